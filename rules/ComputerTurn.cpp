// The computer's turn: roll, take the first usable combination of doors,
// shut it, and roll again until a roll can't be used or every door is shut.
#include "board/Board.h"
#include "game/Game.h"
#include "rules/Rules.h"
#include "tui/Tui.h"

namespace tw {
namespace {

// Keys are looked at once per roll, so the command keys work between rolls.
void CheckKeys() {
    G.LastKey = 0;
    if (Machine().KeyWaiting()) WaitKey(0, 80, false, "");
    DispatchCommand();
}

// Highest door pulled first, lowest locked first.
void ShutDoors(int top, int left, const std::string& combo, int& lockedCount) {
    for (char digit : combo) {
        int d = digit - '0';
        if (G.DoorUp[static_cast<size_t>(d)]) {
            PullDoor(top, left, d);
            Pace(25);
        }
    }
    Pace(50);
    for (auto it = combo.rbegin(); it != combo.rend(); ++it) {
        LockDoor(top, left, *it - '0');
        ++lockedCount;
        Pace(25);
    }
}

}  // namespace

void ComputerTurn(int top, int left) {
    ClearLegend();
    int lockedCount = 0;
    bool done = false;
    while (!done) {
        bool usedRoll = false;
        if (G.Options.DemoMode && G.Options.RollPrompt) ShowRollPrompt();
        RollDice();
        Pace(500);
        CheckKeys();
        std::string combo = FindUsableCombo();
        if (!combo.empty()) {
            ShutDoors(top, left, combo, lockedCount);
            usedRoll = true;
        }
        Pace(1000);
        if (!usedRoll || lockedCount == 9) done = true;
    }
    G.LastKey = 0;
}

}  // namespace tw
