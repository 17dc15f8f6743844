/*
 * Resets the shared state by assigning each global a fresh object, so a newly added one needs its
 * own line.
 */
#include "game/GameState.h"

namespace tw {

GameState G;

void ResetAllState() {
    G = GameState{};
    Options = OptionFlags{};
    Table = SeatTable{};
    Scheme = ColourScheme{};
    Windows = WindowStack{};
    Inputs = InputState{};
    Texts = ProgramTexts{};
    Board = BoardState{};
    Scores = ScoreKeeping{};
}

}  // namespace tw
