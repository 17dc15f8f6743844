// The computer's turn: roll, take the first usable combination of doors,
// shut it, and roll again until a roll can't be used or every door is shut.
#include "board/Board.h"
#include "rules/Rules.h"
#include "tui/Tui.h"

namespace tw {
namespace {

// Keys are looked at once per roll, so the command keys work between rolls;
// the computer never waits for them.
void CheckKeys() {
    Machine().Pump();
    if (!Machine().KeyWaiting()) return;
    if (Inputs.LegendNo != Legend::ComputerTurn) SetLegend(Legend::ComputerTurn);
    const Input in = ReadInput(false, WaitKind::LookOnce);
    HandCommandUp(in.GameKey(), in.Screen);
}

// Highest door pulled first, lowest shut first.
void ShutDoors(int top, int left, const std::string& combo, int& shutCount) {
    for (char digit : combo) {
        int d = digit - '0';
        if (Board.DoorUp[d]) {
            PullDoor(top, left, d);
            Pace(25);
        }
    }
    Pace(50);
    for (auto it = combo.rbegin(); it != combo.rend(); ++it) {
        ShutDoor(top, left, *it - '0');
        ++shutCount;
        Pace(25);
    }
}

// Rolls (unless the dice already show this turn's roll) and uses each roll
// until one can't be used or every door is shut.
void PlayRolls(int top, int left, int shutCount, bool rolled) {
    for (bool done = false; !done; rolled = false) {
        if (!rolled) {
            if (ComputerPlaysPeople() && Options.RollPrompt) ShowRollPrompt();
            RollDice();
        }
        Pace(500);
        CheckKeys();
        std::string combo = FindUsableCombo();
        if (!combo.empty()) ShutDoors(top, left, combo, shutCount);
        Pace(1000);
        done = combo.empty() || shutCount == 9;
    }
}

}  // namespace

void ComputerTurn(int top, int left) {
    ClearLegend();
    PlayRolls(top, left, 0, false);
}

void FinishTurnAsComputer(int top, int left, int shutCount, bool rolled) {
    ClearLegend();
    // Doors pulled for a sum not confirmed go back up first.
    for (int d = 1; d <= 9; ++d)
        if (!Board.DoorUp[d] && !Board.DoorShut[d]) RaiseDoor(top, left, d);
    PlayRolls(top, left, shutCount, rolled);
}

}  // namespace tw
