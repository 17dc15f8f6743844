// The screen output unit and the mouse interface.
#include "Fixture.h"

namespace tw {
namespace {

using ScreenTest = GameTest;

TEST_F(ScreenTest, TextRunsIntoTheNextRowAndStopsAtTheLastCell) {
    WriteAt(3, 75, 0x1F, "ABCDEFGHIJ");
    EXPECT_EQ(vm.TextAt(3, 75, 6), "ABCDEF");
    EXPECT_EQ(vm.TextAt(4, 1, 4), "GHIJ");
    EXPECT_EQ(vm.AttrAt(4, 4), 0x1F);

    // Past the last cell of the page nothing is written, and nothing else is touched.
    Page before = vm.Cells(1);
    // Three letters fit; comparing page 1 shows that the rest did not spill into the page after
    // it.
    WriteAt(25, 78, 0x2E, "XYZ-overflow");
    EXPECT_EQ(vm.TextAt(25, 78, 3), "XYZ");
    EXPECT_EQ(vm.Cells(1), before);
}

TEST_F(ScreenTest, CentringPutsTheOddBlankOnTheRight) {
    // The left margin is the free width halved and rounded down: 77 / 2 = 38 blanks put abc at
    // column 39, with 39 blanks after it.
    struct Case { std::string text; int col; } cases[] = {{"abc", 39}, {"abcd", 39}, {std::string(80, 'x'), 1}};
    for (const auto& c : cases) {
        FillRect({1, 1, 1, 80}, 0x07, ' ');
        WriteCentred(1, 1, 80, 0x07, c.text);
        EXPECT_EQ(vm.CharAt(1, c.col), static_cast<uint8_t>(c.text[0])) << c.text;
        if (c.col > 1) {
            EXPECT_EQ(vm.CharAt(1, c.col - 1), ' ') << c.text;
        }
    }
    Page before = vm.Cells(0);
    WriteCentred(1, 1, 80, 0x4F, "");
    EXPECT_EQ(vm.Cells(0), before);
}

TEST_F(ScreenTest, ControlCodesAreStoredAsGlyphs) {
    WriteAt(1, 1, 0x07, "\x11\xD9\x1B");
    EXPECT_EQ(vm.TextAt(1, 1, 3), "◄┘←");
}

TEST_F(ScreenTest, RectanglesChangeOnlyTheirCells) {
    FillRect(WholeScreen, 0x5F, '.');
    Page before = vm.Cells(0);
    // A rectangle is row, column, height, width; with a height or width of zero nothing is
    // touched.
    FillRect({5, 10, 0, 4}, 0x4F, '#');
    ColourRect({5, 10, 3, 0}, 0x4F);
    EXPECT_EQ(vm.Cells(0), before);

    ColourRect({5, 10, 3, 4}, 0x4F);
    // The scan goes one cell beyond the rectangle on each side to catch an edge that is off by
    // one.
    for (int r = 4; r <= 8; ++r)
        for (int c = 9; c <= 14; ++c) {
            bool inside = r >= 5 && r <= 7 && c >= 10 && c <= 13;
            EXPECT_EQ(vm.AttrAt(r, c), inside ? 0x4F : 0x5F) << r << "," << c;
            EXPECT_EQ(vm.CharAt(r, c), '.');
        }
}

TEST_F(ScreenTest, SaveFillRestoreGivesTheScreenBack) {
    // Each row gets its own letter and attribute, so a row restored in the wrong place would show.
    for (int r = 1; r <= 25; ++r) WriteAt(r, 1, r, std::string(80, static_cast<char>('A' + r % 26)));
    Page before = vm.Cells(0);
    CellBuffer buf{};
    SaveRect({5, 10, 3, 4}, buf);
    FillRect({5, 10, 3, 4}, 0x70, 'x');
    RestoreRect({5, 10, 3, 4}, buf);
    EXPECT_EQ(vm.Cells(0), before);
}

TEST_F(ScreenTest, RectanglesBeyondTheScreenAreClipped) {
    Page before = vm.Cells(1);
    FillRect({23, 77, 4, 6}, 0x4F, '#');  // reaches row 26 and column 82
    EXPECT_EQ(vm.CharAt(25, 80), '#');
    EXPECT_EQ(vm.CharAt(23, 77), '#');
    EXPECT_NE(vm.CharAt(24, 1), '#');  // nothing wrapped to the next row
    EXPECT_EQ(vm.Cells(1), before);

    CellBuffer buf{};
    // Cells are stored by the full width of 4, so (25,80) is entry 5 although just two columns of
    // a row are on the screen.
    SaveRect({24, 79, 3, 4}, buf);  // the on-screen part keeps its place in the buffer
    EXPECT_EQ(buf[0].ch, '#');
    EXPECT_EQ(buf[1].ch, '#');
    // Blanks the saved corner, so that the hash sign read below can come only from the buffer.
    FillRect({24, 79, 2, 2}, 0x07, ' ');
    RestoreRect({24, 79, 3, 4}, buf);
    EXPECT_EQ(vm.CharAt(25, 80), '#');

    // A buffer smaller than the rectangle is never overrun.
    std::array<Cell, 4> small{};
    SaveRect(WholeScreen, small);
    RestoreRect(WholeScreen, small);
}

TEST_F(ScreenTest, WritePagesAndTheVisiblePage) {
    SetWritePage(1);
    WriteAt(1, 1, 0x07, "hidden");
    EXPECT_EQ(vm.TextAt(1, 1, 6, 1), "hidden");
    EXPECT_NE(vm.TextAt(1, 1, 6, 0), "hidden");
    SetWritePage(9);  // above MaxPage: ignored
    EXPECT_EQ(Screen.WritePage, 1);
    // Must come before MaxPage drops to 0: a refused SetWritePage keeps the current page, so page
    // 1 would otherwise stay selected.
    SetWritePage(0);

    Screen.MaxPage = 0;
    SetWritePage(1);
    WriteAt(2, 1, 0x07, "shown");
    EXPECT_EQ(vm.TextAt(2, 1, 5, 0), "shown");
}

TEST_F(ScreenTest, CursorVisibilityKeepsTheShape) {
    SetCursorShape(Screen.UnderlineCursor);
    // Hiding is laid over the shape rather than replacing it, so visibility 0 brings the shape
    // back without setting it again.
    SetCursorVisibility(CursorHidden);
    EXPECT_EQ(vm.CursorShape(), 0x2607);
    SetCursorVisibility(0);
    EXPECT_EQ(vm.CursorShape(), Screen.UnderlineCursor);
}

TEST_F(ScreenTest, MouseCellsAreEightDriverUnits) {
    vm.BeginInputWait();
    // The far corner makes an error of one in the conversion between cells and driver units
    // visible.
    vm.Press(25, 80);
    vm.Idle();
    CellMouse mouse = MouseCellStatus();
    EXPECT_EQ(mouse.Buttons, 1);
    EXPECT_EQ(mouse.Col, 80);
    EXPECT_EQ(mouse.Row, 25);

    MouseWindow(1, 1, 80, 25);
    MouseMoveTo(80, 25);
    vm.Release();
    vm.Idle();
    mouse = MouseCellStatus();
    EXPECT_EQ(mouse.Buttons, 0);
    EXPECT_EQ(mouse.Col, 80);
    EXPECT_EQ(mouse.Row, 25);
    vm.EndInputWait();
}

}  // namespace
}  // namespace tw
