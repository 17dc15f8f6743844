// The end of a turn: the shut doors are counted onto the seat's score one
// point at a time, and a perfect round adds its bonus while the doors flash.
#include "board/Board.h"
#include "rules/Rules.h"
#include "scores/Scores.h"
#include "tui/Tui.h"

#include <string>

namespace tw {
namespace {

PlayerSlot& Seat() { return Table.Seats[Table.CurPlayer]; }

// The seat's line of the score panel under the board, redrawn in place.
void RefreshScorePanel() {
    DrawScoreLines(20, Table.CurPlayer, Table.CurPlayer, GameRoundTitle(), false);
}

}  // namespace

void AddPoints(int count, int step) {
    for (int i = 0; i < count; ++i) {
        Seat().Score = static_cast<int16_t>(Seat().Score + step);
        if (Options.FastMode) continue;
        RefreshScorePanel();
        if (Options.SoundOn)
            Beep(Seat().Score * 20, 40);
        else
            Machine().Delay(40);
    }
}

void PerfectRound(int top, int left) {
    const MessageWindow message(Layout.MessageRow, 22, Seat().Colour - 8, "A perfect round!  5 bonus points!");
    AddPoints(5, 1);
    if (!Options.FastMode) {
        for (int flash = 0; flash < 4; ++flash) {
            RaiseAllDoors(top, left, false);
            PullAllDoors(top, left);
        }
    }
}

void ScoreTurn(int top, int left) {
    int count = 0;
    for (int d = 1; d <= 9; ++d) {
        if (!Board.DoorUp[d]) {
            AddPoints(d, 1);
            ++count;
        }
    }
    if (count == 9) PerfectRound(top, left);
    if (Options.FastMode) RefreshScorePanel();
}

}  // namespace tw
