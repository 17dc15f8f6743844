// A person's turn: rolls, door selection by keys, digits and clicks, the
// confirmation with Enter, and the prompt boxes shown around turns and rolls.
#include "rules/Rules.h"

#include "board/Board.h"
#include "platform/Cp437.h"
#include "tui/Tui.h"

#include <string>

namespace tw {

namespace {

// The frame of door d of the board at (r, c), where the door stands now.
void DrawDoorFrame(int r, int c, int d, Frame style, int attr) {
    FrameBox(DoorBox(r, c, d, Board.DoorUp[d]), style, attr, NoAttr, NoAttr, Scheme.DoorColour, "");
}

bool Shut(int d) { return Board.DoorShut[d]; }
bool Standing(int d) { return Board.DoorUp[d]; }

int LowestOpenDoor() {
    for (int d = 1; d <= 9; ++d)
        if (!Shut(d)) return d;
    return 1;
}

int HighestOpenDoor() {
    for (int d = 9; d >= 1; --d)
        if (!Shut(d)) return d;
    return 9;
}

// The nearest door that is not shut in direction step (+1 or -1); the
// cursor stays when every door that way is shut.
int StepCursor(int cursor, int step) {
    for (int d = cursor + step; d >= 1 && d <= 9; d += step)
        if (!Shut(d)) return d;
    return cursor;
}

// The wait of the three prompts: only Enter, typed or clicked inside the
// box, ends it; every command key is acted on and the prompt stays.
void WaitForEnter(Help helpTopic, Legend legend, const Rect& box) {
    WaitToClose(helpTopic, box, legend, HandCommandUp);
}

int SeatColour() { return Table.Seats[Table.CurPlayer].Colour; }

struct Turn {
    int Top, Left;
    int Cursor = 1;
    int TurnSum = 0;
    int ShutCount = 0;
    bool RollDone = false;
    bool EndTurn = false;
};

// The key a left click on the board or the dice stands for (0 elsewhere);
// a click on a door also puts the cursor there.
uint8_t KeyOfClick(Turn& t, const Input& in) {
    if (!in.LeftClickIn(WholeScreen)) return 0;
    const int top = t.Top, left = t.Left;
    uint8_t key = 0;
    if (const int c = DoorAtColumn(left, in.Col); c != 0) {
        if (in.LeftClickIn(DoorBox(top, left, c, true)) && Standing(c)) {
            t.Cursor = c;
            key = Key::Down;
        } else if (in.LeftClickIn(DoorBox(top, left, c, false)) && !Standing(c) && !Shut(c)) {
            t.Cursor = c;
            key = Key::Up;
        }
    }
    if (in.LeftClickIn(DiceBox())) key = Key::Enter;
    return key;
}

void Confirm(Turn& t) {
    if (t.TurnSum == 0) {
        bool end = false;
        AskYesNo(Layout.MessageRow, 51, "End your turn?"_cp, false, end);
        t.EndTurn = end;
    } else if (t.TurnSum == Board.Dice[1] + Board.Dice[2]) {
        t.RollDone = true;
        for (int d = 1; d <= 9; ++d) {
            if (!Standing(d) && !Shut(d)) {
                ShutDoor(t.Top, t.Left, d);
                ++t.ShutCount;
            }
        }
    } else {
        ShowMessage(Layout.BoardTop + 1, 20, Scheme.ErrorBg, "Shut tiles do not add up to dice!"_cp, Message::WaitForOk,
                    Help::DiceDoorsNotEqual, "Error"_cp);
    }
}

void ActOnKey(Turn& t, uint8_t key) {
    switch (key) {
    case Key::Tab:
    case Key::Right:
        if (t.Cursor < 9) t.Cursor = StepCursor(t.Cursor, +1);
        break;
    case Key::ShiftTab:
    case Key::Left:
        if (t.Cursor > 1) t.Cursor = StepCursor(t.Cursor, -1);
        break;
    case Key::Up:
        if (!Standing(t.Cursor) && !Shut(t.Cursor)) {
            RaiseDoor(t.Top, t.Left, t.Cursor);
            t.TurnSum -= t.Cursor;
        }
        break;
    case Key::Down:
        if (Standing(t.Cursor)) {
            PullDoor(t.Top, t.Left, t.Cursor);
            t.TurnSum += t.Cursor;
        }
        break;
    case Key::Enter:
        Confirm(t);
        break;
    case Key::Home:
        t.Cursor = LowestOpenDoor();
        break;
    case Key::End:
        t.Cursor = HighestOpenDoor();
        break;
    default:
        break;
    }
}

// Ends when the roll is used or the turn is over, or when demonstration mode
// has been switched on: then the game plays on by itself.
void SelectDoors(Turn& t) {
    int prevCursor = t.Cursor;
    while (!t.RollDone && !t.EndTurn && t.ShutCount != 9 && !ComputerPlaysPeople()) {
        ShowDoorCursor(t.Top, t.Left, t.Cursor);
        Input in = WaitKey(Help::DoorSelection, Legend::DoorChoice, false);
        uint8_t key = in.Kind == InputKind::Click ? KeyOfClick(t, in) : in.GameKey();
        HandCommandUp(key, in.Screen);
        if (key >= '1' && key <= '9') {
            const int d = key - '0';
            if (!Shut(d)) {
                t.Cursor = d;
                key = Standing(d) ? Key::Down : Key::Up;
            }
        }
        if (!ComputerPlaysPeople()) ActOnKey(t, key);
        if (t.Cursor != prevCursor) {
            HideDoorCursor(t.Top, t.Left, prevCursor);
            prevCursor = t.Cursor;
        }
    }
}

}  // namespace

void HumanTurn(int top, int left) {
    Turn t{top, left};
    do {
        if (Options.RollPrompt) ShowRollPrompt();
        RollDice();
        t.Cursor = LowestOpenDoor();
        t.TurnSum = 0;
        t.RollDone = false;
        if (Options.CantUseMsg && FindUsableCombo().empty()) {
            CantUseRoll(Layout.MessageRow, 49);
            t.EndTurn = true;
        }
        if (!t.EndTurn) SelectDoors(t);
        HideDoorCursor(top, left, t.Cursor);
        if (ComputerPlaysPeople() && !t.EndTurn && t.ShutCount != 9) {
            // Demonstration mode switched on during the turn, or the seat's
            // screen gone: the seat's rolls are played as the computer plays
            // its own, starting from the dice on the table.
            FinishTurnAsComputer(top, left, t.ShutCount, !t.RollDone);
            return;
        }
    } while (!t.EndTurn && t.ShutCount != 9);
}

void ShowDoorCursor(int r, int c, int d) { DrawDoorFrame(r, c, d, Frame::Double, ColourOf(Scheme.DoorBg, SeatColour())); }

void HideDoorCursor(int r, int c, int d) { DrawDoorFrame(r, c, d, Frame::Single, Scheme.DoorColour); }

void NextPlayerPrompt() {
    const std::string& name = Table.Seats[Table.CurPlayer].Name;
    FillRect({Layout.MessageRow, 1, 4, 80}, Scheme.BackdropColour, ' ');
    const int w = static_cast<int>(name.size()) + 25;
    const int col = CentreCol(w);
    const std::string text = std::string("Press ◄┘ for "_cp) + name + "'s turn.";
    const Rect box = ShowMessage(Layout.MessageRow, col, SeatColour() - 8, text, Message::DrawOnly, Help::None, "");
    WaitForEnter(Help::NextPlayer, Legend::Continue, box);
    FillRect({Layout.MessageRow, 1, 4, 80}, Scheme.BackdropColour, ' ');
}

// A prompt box in a window of its own over the board, waiting for Enter.
void PromptInWindow(int row, int col, std::string_view text, Help helpTopic, Legend legend) {
    const MessageWindow prompt(row, col, SeatColour() - 8, text);
    WaitForEnter(helpTopic, legend, prompt.Box());
}

void ShowRollPrompt() {
    PromptInWindow(Layout.MessageRow, 30, "Press ◄┘ to roll!"_cp, Help::RollPrompt, Legend::Roll);
}

void CantUseRoll(int row, int col) {
    PromptInWindow(row, col, "Sorry, can't use this roll!"_cp, Help::CantUse, Legend::Continue);
}

}  // namespace tw
