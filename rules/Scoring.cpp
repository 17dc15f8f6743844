// The end of a turn: the shut doors are counted onto the seat's score one
// point at a time, and a perfect round adds its bonus while the doors flash.
#include "board/Board.h"
#include "rules/Rules.h"
#include "scores/Scores.h"
#include "tui/Tui.h"

#include <string>

namespace tw {
namespace {

PlayerSlot& Seat() { return G.Seats[static_cast<size_t>(G.CurPlayer)]; }

// The seat's line of the score panel under the board, redrawn in place.
void RefreshScorePanel() {
    std::string title = "Game:" + NumText(G.GameNo, 2) + " Round:" + NumText(G.RoundNo, 2);
    DrawScoreLines(20, G.CurPlayer, G.CurPlayer, title, false);
}

}  // namespace

void AddPoints(int count, int step) {
    for (int i = 0; i < count; ++i) {
        Seat().Score = static_cast<int16_t>(Seat().Score + step);
        if (G.Options.FastMode) continue;
        RefreshScorePanel();
        if (G.Options.SoundOn)
            Beep(Seat().Score * 20, 40);
        else
            Machine().Delay(40);
    }
}

void PerfectRound(int top, int left) {
    PushWindow(G.MessageRow, 22, 4, 38);
    ShowMessage(G.MessageRow, 22, Seat().Colour - 8, "A perfect round!  5 bonus points!", 2, 0, "");
    AddPoints(5, 1);
    if (!G.Options.FastMode) {
        for (int flash = 0; flash < 4; ++flash) {
            RaiseAllDoors(top, left, false);
            PullAllDoors(top, left);
        }
    }
    PopWindow();
}

void ScoreTurn(int top, int left) {
    int count = 0;
    for (int d = 1; d <= 9; ++d) {
        if (!G.DoorUp[static_cast<size_t>(d)]) {
            AddPoints(d, 1);
            ++count;
        }
    }
    if (count == 9) PerfectRound(top, left);
    if (G.Options.FastMode) RefreshScorePanel();
}

}  // namespace tw
