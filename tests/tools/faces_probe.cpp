// Test-only program for the look-alikes test: the nine standing doors of the
// board, the six pip faces and the six numeral faces of a die, drawn by the
// game's own routines on the virtual machine, then shown through the real
// terminal backend.
//
//   faces_probe                 show them on the terminal; q ends
//   faces_probe --dump [--mono] print the cells (as screens_probe --dump)
//   faces_probe --faces         where they are: "door N row col rows cols",
//                               "pips N ...", "numerals N ...", and
//                               "pip N row col" for each pip of pip face N
#include "board/Board.h"
#include "game/Game.h"
#include "game/GameState.h"
#include "platform/virtual/VirtualPlatform.h"
#include "rules/Rules.h"
#include "tools/ProbeCommon.h"
#include "tui/Tui.h"

#include <cstdio>
#include <cstring>

using namespace tw;

namespace {

struct Rect {
    int row, col, rows, cols;
};

constexpr int BoardTop = 1, BoardLeft = 7;
constexpr int PipRow = 15, NumeralRow = 20;
constexpr int DieRows = 3, DieCols = 7;

Rect DoorFace(int d) { return {BoardTop + 1, BoardLeft + 7 * d - 5, 5, 7}; }
Rect DieFace(int row, int face) { return {row, 2 + 11 * (face - 1), DieRows, DieCols}; }

// The die of seat 1 for the pips, of seat 7 (black) for the numerals.
uint8_t DieColour(int seat) { return ColourOf(Table.Seats[seat].Colour - 8, 15); }

Page MakeFaces(int displayType) {
    VirtualPlatform vm;
    vm.displayType = displayType;
    ResetAllState();
    InstallPlatform(&vm);
    Options.MonoScheme = displayType == 1;
    SetupColours();
    AssignSeatColours();
    DrawDoorRow(BoardTop, BoardLeft);
    const DiceSet* sets[] = {&PipFaces, &NumeralFaces};
    for (int set = 0; set < 2; ++set) {
        Board.DiceFaces = *sets[set];
        int row = set == 0 ? PipRow : NumeralRow;
        for (int face = 1; face <= 6; ++face) {
            Rect r = DieFace(row, face);
            DrawDie(r.row, r.col, face, DieColour(set == 0 ? 1 : 7), ColourOf(Scheme.BackdropBg, 15), ColourOf(0, 15));
        }
    }
    return vm.Cells(0);
}

void PrintRect(const char* what, int n, const Rect& r) {
    std::printf("%s %d %d %d %d %d\n", what, n, r.row, r.col, r.rows, r.cols);
}

void PrintFaces() {
    for (int d = 1; d <= 9; ++d) PrintRect("door", d, DoorFace(d));
    for (int face = 1; face <= 6; ++face) PrintRect("pips", face, DieFace(PipRow, face));
    for (int face = 1; face <= 6; ++face) PrintRect("numerals", face, DieFace(NumeralRow, face));
    for (int face = 1; face <= 6; ++face) {
        Rect r = DieFace(PipRow, face);
        for (int i = 0; i < DieRows; ++i) {
            const auto& line = PipFaces[static_cast<size_t>(face)][static_cast<size_t>(i)];
            for (int k = 0; k < DieCols; ++k)
                if (static_cast<uint8_t>(line[static_cast<size_t>(k)]) != 219)
                    std::printf("pip %d %d %d\n", face, r.row + i, r.col + k);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--dump") == 0) {
        DumpPage(MakeFaces(argc >= 3 && std::strcmp(argv[2], "--mono") == 0 ? 1 : 2));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--faces") == 0) {
        PrintFaces();
        return 0;
    }
    if (argc == 1) return ShowPage("Faces probe", MakeFaces);
    std::fprintf(stderr, "usage: faces_probe | --dump [--mono] | --faces\n");
    return 2;
}
