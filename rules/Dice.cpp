// The dice roll: the old dice slide out, two new ones tumble in from the
// screen edges with rattling clicks, and the result dice land in the middle.
#include "platform/Cp437.h"
#include "rules/Rules.h"
#include "tui/Tui.h"

namespace tw {

// Indexed by the face number itself, so entry 0 is blank filler. Full blocks take the foreground
// colour; each ▀ leaves the lower half of its cell in the background colour, and that is the pip.
const DiceSet PipFaces = {{
    {"", "", ""},
    {"███████"_cp, "███▀███"_cp, "███████"_cp},
    {"█▀█████"_cp, "███████"_cp, "█████▀█"_cp},
    {"█▀█████"_cp, "███▀███"_cp, "█████▀█"_cp},
    {"█▀███▀█"_cp, "███████"_cp, "█▀███▀█"_cp},
    {"█▀███▀█"_cp, "███▀███"_cp, "█▀███▀█"_cp},
    {"█▀███▀█"_cp, "█▀███▀█"_cp, "█▀███▀█"_cp},
}};

const DiceSet NumeralFaces = {{
    {"", "", ""},
    {"██▀▀███"_cp, "███ ███"_cp, "██▀ ▀██"_cp},
    {"█▀▀▀▀▀█"_cp, "██▀▀▀ █"_cp, "█ ▀▀▀▀█"_cp},
    {"█▀▀▀▀▀█"_cp, "███▀▀ █"_cp, "█▀▀▀▀ █"_cp},
    {"█▀██▀██"_cp, "█ ▀▀ ▀█"_cp, "████ ██"_cp},
    {"█▀▀▀▀▀█"_cp, "█ ▀▀▀▀█"_cp, "█▀▀▀▀ █"_cp},
    {"█▀▀▀▀▀█"_cp, "█ ▀▀▀▀█"_cp, "█ ▀▀▀ █"_cp},
}};

namespace {

constexpr uint8_t UpperHalf = 223;  // ▀
// A die with its shadow is 4 rows by 8 columns; the ninth column is the backdrop beside it, which
// wipes the trail as the block moves one column a step.
constexpr int SavedRows = 4, SavedCols = 9;

// RattleTone does not look at SoundOn itself, so the check has to come first.
void Rattle() {
    if (Options.SoundOn) RattleTone();
}

// The dice of the last roll, carried to the screen edges.
void SlideOut(int m) {
    std::array<Cell, SavedRows * SavedCols> left{}, right{};
    // Both blocks include column 40, the gap between the dice, so both are saved before either is
    // moved.
    SaveRect({m, 32, SavedRows, SavedCols}, left);
    SaveRect({m, 40, SavedRows, SavedCols}, right);
    for (int x = 32; x >= 1; --x) {
        RestoreRect({m, x, SavedRows, SavedCols}, left);
        RestoreRect({m, 73 - x, SavedRows, SavedCols}, right);
        Machine().Delay(10);
    }
}

void TumbleIn(int m, int dieAttr, int edgeAttr, int shadowAttr) {
    // The dice close in two columns a step, from columns 2 and 71 to 32 and 41. These faces are
    // for show and are not stored.
    for (int s = 1; s <= 16; ++s) {
        DrawDie(m, 2 * s, Machine().Random(6) + 1, dieAttr, edgeAttr, shadowAttr);
        DrawDie(m, 73 - 2 * s, Machine().Random(6) + 1, dieAttr, edgeAttr, shadowAttr);
        Rattle();
        // From the second step the left die uncovers two columns, 2s-2 and 2s-1; at s = 1 that
        // would begin at column 0, off the screen.
        if (s == 1)
            FillRect({m, 1, 4, 1}, Scheme.BackdropColour, ' ');
        else
            FillRect({m, 2 * s - 2, 4, 2}, Scheme.BackdropColour, ' ');
        FillRect({m, 80 - 2 * s, 4, 3}, Scheme.BackdropColour, ' ');
        Machine().Delay(40);
    }
}

}  // namespace

void DrawDie(int row, int col, int face, int dieAttr, int edgeAttr, int shadowAttr) {
    const DieFace& picture = Board.DiceFaces[static_cast<size_t>(face)];
    for (int i = 1; i <= 3; ++i) WriteAt(row + i - 1, col, dieAttr & 0xFF, picture[static_cast<size_t>(i - 1)]);
    if (!Options.MonoScheme) {
        // The upper half keeps the backdrop colour, so the side shadow starts half a row below the
        // die's top.
        WriteAt(row, col + 7, ColourOf(0, Scheme.BackdropBg), "▀"_cp);
        FillRect({row + 1, col + 7, 3, 1}, shadowAttr & 0xFF, ' ');
    }
    WriteAt(row + 3, col, edgeAttr & 0xFF, "▀"_cp);
    FillRect({row + 3, col + 1, 1, 6}, shadowAttr & 0xFF, UpperHalf);
}

void RattleTone() {
    Machine().Tone(131 + Machine().Random(1600));
    Pace(20);
    Machine().Silence();
}

void RollDice() {
    const int m = Layout.MessageRow;
    const int top = Layout.BoardTop;
    if (Options.DemoMode)
        WriteCentred(top + 12, 1, 80, Scheme.ShadowColour, "(Demonstration Mode)");
    else
        FillRect({top + 12, 25, 1, 30}, Scheme.ShadowColour, ' ');
    // Until the new roll is stored the total is 0, for which FindUsableCombo finds no doors.
    Board.Dice[1] = 0;
    Board.Dice[2] = 0;
    const int shadow = Screen.MaxPage > 0 ? ColourOf(0, 15) : ColourOf(Scheme.BackdropBg, 15);
    // Taking 8 off turns a bright seat colour into its dark background, for example 12 into 4.
    const int die = ColourOf(Table.Seats[Table.CurPlayer].Colour - 8, 15);
    const int edge = ColourOf(Scheme.BackdropBg, 15);
    ClearLegend();
    if (!Options.FastMode) {
        SlideOut(m);
        TumbleIn(m, die, edge, shadow);
    }
    for (int i = 1; i <= 2; ++i) {
        // The roll that counts is made here, in fast mode too.
        Board.Dice[i] = Machine().Random(6) + 1;
        DrawDie(m, DieCol(i), Board.Dice[i], die, edge, ColourOf(0, 15));
        Rattle();
    }
}

}  // namespace tw
