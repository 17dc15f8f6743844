// The main loop's own answers; every other part of
// the running program's state belongs to the layer that uses it (tui/State.h,
// board/Board.h, scores/Scores.h).
#pragma once

#include "board/Board.h"
#include "scores/Scores.h"
#include "tui/Tui.h"

#include <string>

namespace tw {

struct GameState {
    bool PlayAgain = false;      // the answer to "Play again?"
    bool SamePlayers = false;    // the answer to "Same players?"
    bool PlayAgainstPC = false;  // the answer to the computer-seat question of the name entry
};

extern GameState G;

// Every part of the state back to how a fresh program starts.
void ResetAllState();

}  // namespace tw
