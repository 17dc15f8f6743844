// The door board: nine numbered doors that stand in the upper half of the
// board or lie pulled down in the lower half, moved row by row with a tone.
#include "board/Board.h"
#include "platform/Cp437.h"
#include "tui/Tui.h"

namespace tw {

// Keeps the door model and the screen in step: the moves below set a door's flag through SetDoorUp
// or SetDoorShut, then redraw or recolour that door's cells. DoorBox gives the geometry for
// drawing, moving and finding doors by column. PullDoor and RaiseDoor lift the door's picture off
// the screen itself, so a door must already be drawn where the model says it is. DrawDoorRow
// brings both to that starting state. Entry 0 of this table is blank so that a door's number
// indexes its digit directly.
const std::array<std::array<std::string_view, 3>, 10> DigitGlyphs = {{
    {"", "", ""},
    {" ▄█  "_cp, "  █  "_cp, " ▄█▄ "_cp},
    {"█▀▀▀█"_cp, "▄▄▄▄█"_cp, "█▄▄▄▄"_cp},
    {"█▀▀▀█"_cp, "   ▄█"_cp, "█▄▄▄█"_cp},
    {"█  █ "_cp, "█▄▄█▄"_cp, "   █ "_cp},
    {"█▀▀▀▀"_cp, "▀▀▀▀█"_cp, "█▄▄▄█"_cp},
    {"█▀▀▀▀"_cp, "█▀▀▀█"_cp, "█▄▄▄█"_cp},
    {"█▀▀▀█"_cp, "  ▄▀ "_cp, "▄▀   "_cp},
    {"▄▀▀▀▄"_cp, "▄▀▀▀▄"_cp, "▀▄▄▄▀"_cp},
    {"█▀▀▀█"_cp, "▀▀▀▀█"_cp, "█▄▄▄█"_cp},
}};

namespace {

constexpr uint8_t ShadeChar = 177;  // ▒
int DoorCol(int c, int d) { return DoorBox(0, c, d, true).Col; }

// The digit of a pulled-down door, recoloured in place.
void ColourDigit(int r, int c, int d, int attr) { ColourRect({r + Layout.DoorDrop + 1, c + 7 * d - 4, 3, 5}, attr); }

// The current player's colour on the door's background, or 7 in the mono scheme.
uint8_t ShutDigitColour() {
    return ColourOf(Scheme.DoorBg, Options.MonoScheme ? 7 : Table.Seats[Table.CurPlayer].Colour);
}

}  // namespace

// With c = 7, door 1 covers columns 9 to 15 and door 2 starts at 16: the boxes touch without a
// gap.
Rect DoorBox(int r, int c, int d, bool up) {
    // Seven columns a door, the first door two columns in from the board's edge.
    return Rect{up ? r + 1 : r + Layout.DoorDrop, c + DoorCols * d - 5, DoorRows, DoorCols};
}

int DoorAtColumn(int c, int col) {
    for (int d = 1; d <= 9; ++d) {
        const Rect box = DoorBox(0, c, d, true);
        if (box.Col <= col && col <= box.Right()) return d;
    }
    return 0;
}

int DieCol(int i) { return 9 * i + 23; }

// A die is three rows of seven cells with a row of shadow under it.
Rect DiceBox() { return Rect{Layout.MessageRow, DieCol(1), 4, DieCol(2) + 7 - DieCol(1)}; }

// Draws only and leaves the model alone, so the caller must see that up agrees with it.
void DrawDoor(int r, int c, int d, bool up) {
    int x = DoorCol(c, d);
    int top = DoorBox(r, c, d, up).Row;
    FrameBox({top, x, DoorRows, DoorCols}, Frame::Single, Scheme.DoorColour, Scheme.DoorColour, NoAttr, Scheme.DoorColour, "");
    for (int i = 1; i <= 3; ++i)
        WriteAt(top + i, x + 1, up ? Scheme.DigitColour : Scheme.DigitDownColour, DigitGlyphs[static_cast<size_t>(d)][static_cast<size_t>(i - 1)]);
}

void PullDoor(int r, int c, int d) {
    SetDoorUp(d, false);
    int x = DoorCol(c, d);
    std::array<Cell, DoorRows * DoorCols> door{};
    // The picture is saved before the first step because each step writes over rows the door still
    // covers. Its digit keeps whatever colour it had.
    SaveRect({r + 1, x, DoorRows, DoorCols}, door);
    for (int k = 1; k <= Layout.DoorDrop - 1; ++k) {
        // The top row the door is leaving becomes board again, then the door lands one row lower;
        // the last step puts it at r + DoorDrop.
        FillRect({r + k, x, 1, DoorCols}, Scheme.BoardColour, ShadeChar);
        RestoreRect({r + k + 1, x, DoorRows, DoorCols}, door);
        Pace(15);
    }
    Beep(440, 20);
}

void RaiseDoor(int r, int c, int d) {
    SetDoorUp(d, true);
    int x = DoorCol(c, d);
    std::array<Cell, DoorRows * DoorCols> door{};
    SaveRect({r + Layout.DoorDrop, x, DoorRows, DoorCols}, door);
    for (int k = Layout.DoorDrop - 1; k >= 1; --k) {
        RestoreRect({r + k, x, DoorRows, DoorCols}, door);
        // The door now ends at r + k + 4, so the row just below it is the one it has left.
        FillRect({r + k + 5, x, 1, DoorCols}, Scheme.SlotColour, ShadeChar);
        Pace(15);
    }
    Beep(880, 20);
}

// Recolours the digit at its lowered place, so the door must be pulled down first.
void ShutDoor(int r, int c, int d) {
    SetDoorShut(d, true);
    struct Step {
        int Attr, Hz;
    };
    const Step steps[3] = {{Scheme.DigitDownColour, 220}, {Scheme.DigitDimColour, 110}, {ShutDigitColour(), 55}};
    for (const Step& step : steps) {
        ColourDigit(r, c, d, step.Attr);
        // Fast mode skips the tones and waits, but the digit still ends in the last colour.
        if (!Options.FastMode) {
            Beep(step.Hz, 10);
            Machine().Delay(100);
        }
    }
}

void ReopenDoor(int r, int c, int d) {
    SetDoorShut(d, false);
    for (int attr : {Scheme.DigitDimColour, Scheme.DigitDownColour, Scheme.DigitColour}) {
        ColourDigit(r, c, d, attr);
        Pace(100);
    }
}

void ShuffleDoors(int r, int c, int count) {
    for (int i = 0; i < count; ++i) {
        int d = Machine().Random(9) + 1;
        if (Board.DoorUp[d])
            PullDoor(r, c, d);
        else
            RaiseDoor(r, c, d);
    }
}

void RaiseAllDoors(int r, int c, bool reopen) {
    for (int d = 1; d <= 9; ++d) {
        if (Board.DoorUp[d]) continue;
        // Reopening comes before raising: it recolours the lowered digit, and the raise then
        // carries that colour up.
        if (reopen && Board.DoorShut[d]) ReopenDoor(r, c, d);
        RaiseDoor(r, c, d);
    }
}

void PullAllDoors(int r, int c) {
    for (int d = 1; d <= 9; ++d)
        if (Board.DoorUp[d]) PullDoor(r, c, d);
}

void DrawDoorRow(int r, int c) {
    FillRect(WholeScreen, Scheme.BackdropColour, ' ');
    FrameBox({r, c + 1, Layout.DoorDrop + 6, 65}, Frame::Block, Scheme.BoardColour, Scheme.BoardColour, Scheme.ShadowColour, Scheme.BoardColour, "");
    FillRect({r + 6, c + 2, 5, 63}, Scheme.SlotColour, ShadeChar);
    StandAllDoors();
    for (int d = 1; d <= 9; ++d) DrawDoor(r, c, d, true);
}

}  // namespace tw
