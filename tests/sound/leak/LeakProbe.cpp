// A throwaway program for the leak check of the sound tests: it opens and
// closes the machine's default output, as the device test does, and with
// "own" also loses a block of its own, as a fault of ours would.
#include "platform/sound/Speaker.h"

#include <cstdio>
#include <cstring>

namespace {

// Kept out of line so that its name is on the leak's stack.
[[gnu::noinline]] void LeakOnPurpose() {
    const int* lost = new int[64];
    std::printf("lost a block at %p\n", static_cast<const void*>(lost));
}

}  // namespace

int main(int argc, char** argv) {
    const bool own = argc > 1 && std::strcmp(argv[1], "own") == 0;
    if (auto device = tw::DefaultSoundDevice()) {
        std::printf("default output: %d samples a second\n", device->Open());
    }
    if (own) {
        LeakOnPurpose();
    }
    return 0;
}
