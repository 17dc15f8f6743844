// A player for recorded runs on the test machine: keys and clicks of someone
// who knows the game a little, each at its time, drawn from a seed, then Esc
// and Yes until the program ends. With commands, the option keys, the
// windows and the imitation DOS screen come in too.
#pragma once

#include "platform/virtual/VirtualPlatform.h"

#include <cstdint>
#include <random>

namespace tw {

inline void ScriptPlayer(VirtualPlatform& vm, uint32_t seed, int events, bool commands = false) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const uint8_t play[] = {13, 13, 13, 13, 13, 'y', 'n', '1', '2', '3', '4', '5', '6', '7', '8', '9', 203, 205};
    const uint8_t command[] = {'s', 'f', 'd', 'r', 'n', 'p', 'k', 'a', 't', 'b', 187, 27};
    int64_t at = 0;
    vm.Type("Ann\r\r", 0);
    for (int i = 0; i < events; ++i) {
        at += pick(5) == 0 ? pick(1200) : 5 + pick(60);
        if (pick(6) == 0) {
            vm.Press(2 + pick(10), 9 + pick(63), 1, at);
            vm.Release(at + 40);
        } else if (commands && pick(12) == 0) {
            const uint8_t key = command[pick(sizeof command)];
            vm.GameKey(key, at);
            if (key == 'b') vm.Type("GO\r", at += 300);  // back from the imitation DOS screen
            if (key == 27) vm.Key('n', at += 100);       // and stay
        } else {
            vm.GameKey(play[pick(sizeof play)], at);
        }
    }
    for (int i = 0; i < 40; ++i) {
        vm.Key(27, at += 50);
        vm.Key('y', at += 50);
    }
}

}  // namespace tw
