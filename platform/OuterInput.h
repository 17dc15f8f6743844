// For the platforms that run the game over another one (a recording, a
// shared game): the input the outer platform took in, piece by piece, so
// that the inner one can deliver it as its own.
#pragma once

#include "platform/MouseLatch.h"
#include "platform/Platform.h"

#include <cstdint>
#include <vector>

namespace tw {

struct OuterInput {
    enum class Kind { Character, Extended, Mouse };
    Kind kind = Kind::Character;
    uint8_t code = 0;               // a character or a scan code
    int buttons = 0, row = 1, col = 1;  // a mouse change: the buttons down and the cell
};

// Every key waiting in outer, and every mouse report it holds as far as the
// game can tell one from the next (the buttons and the cell); lastMouse is
// the cell and buttons last taken, kept by the caller between calls.
std::vector<OuterInput> TakeOuterInput(Platform& outer, MouseLatch::Report& lastMouse);

}  // namespace tw
