// The page's screen: cells painted in the PC's font and palette, only the
// cells that changed, blinking and the cursor shapes.
#include "platform/terminal/Colours.h"
#include "platform/web/Screen.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Checks the painter that turns a page of character cells into canvas pixels, along with its font,
// palette and cursor shapes. The painting tests fill a Page, call Paint and compare the dots with
// what GlyphLine and PixelOf give. A painter remembers what it last painted, so the order of Paint
// calls matters: the rectangle returned covers only what differs from the call before. Paint's
// second argument is the blink phase, true for bright, and NoCursor keeps the cursor out of tests
// that are not about it.
constexpr CursorLook NoCursor{};

// The pixel at dot (dx, dy) of cell (row, col), 1-based cells.
uint32_t PixelAt(const ScreenPainter& painter, int row, int col, int dx, int dy) {
    // Cell (3, 5) starts at x = 4 * GlyphWidth and y = 2 * GlyphHeight; pixels are stored line by
    // line across the whole screen, not cell by cell.
    int x = (col - 1) * GlyphWidth + dx, y = (row - 1) * GlyphHeight + dy;
    return painter.Pixels()[y * ScreenPixelWidth + x];
}

void SetCell(Page& page, int row, int col, uint8_t ch, uint8_t attr) {
    // Row and column must be at least 1: cell (1, 0) would give -1, which the cast turns into a
    // huge index.
    page[static_cast<size_t>((row - 1) * ScreenColCount + col - 1)] = Cell{ch, attr};
}

// Every dot of the cell is the glyph's, in the attribute's two colours.
void ExpectCell(const ScreenPainter& painter, int row, int col, uint8_t ch, int fg, int bg) {
    for (int dy = 0; dy < GlyphHeight; ++dy)
        for (int dx = 0; dx < GlyphWidth; ++dx) {
            // The leftmost dot is the highest bit: dx 0 tests 0x80 and dx 7 tests 0x01.
            bool on = (GlyphLine(ch, dy) & (0x80 >> dx)) != 0;
            // ASSERT leaves this function at the first wrong dot, so a bad cell reports one
            // failure instead of one for each dot.
            ASSERT_EQ(PixelAt(painter, row, col, dx, dy), PixelOf(on ? fg : bg)) << "dot " << dx << "," << dy;
        }
}

TEST(WebScreen, PixelsAreThePcPaletteInCanvasByteOrder) {
    for (int c = 0; c < 16; ++c) {
        uint32_t p = PixelOf(c);
        // Looks at the bytes as they lie in memory, since the canvas reads red, green, blue, alpha
        // in that order whatever the machine's byte order; shifting p would not show that.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
        uint32_t rgb = PcPalette[c];
        EXPECT_EQ(bytes[0], (rgb >> 16) & 0xFF) << c;
        EXPECT_EQ(bytes[1], (rgb >> 8) & 0xFF) << c;
        EXPECT_EQ(bytes[2], rgb & 0xFF) << c;
        EXPECT_EQ(bytes[3], 0xFF) << c;
    }
}

TEST(WebScreen, TheFontHasAGlyphForEveryCodeAndBlanksWhereThePcHasThem) {
    for (int code = 0; code < 256; ++code) {
        int dots = 0;
        // Counts the lines that hold a dot, not the dots themselves; 0 means a blank glyph.
        for (int line = 0; line < GlyphHeight; ++line) dots += GlyphLine(static_cast<uint8_t>(code), line) != 0;
        bool blank = code == 0 || code == ' ' || code == 255;
        EXPECT_EQ(dots == 0, blank) << "code " << code;
    }
    for (int line = 0; line < GlyphHeight; ++line) {
        EXPECT_EQ(GlyphLine(219, line), 0xFF) << "full block, line " << line;
        if (line == 7) continue;  // the font leaves its middle line to neither half
        EXPECT_EQ(GlyphLine(223, line), line < 7 ? 0xFF : 0x00) << "upper half block, line " << line;
        EXPECT_EQ(GlyphLine(220, line), line < 7 ? 0x00 : 0xFF) << "lower half block, line " << line;
    }
}

TEST(WebScreen, OnlyTheCellsThatChangedArePaintedAgain) {
    Page page{};
    ScreenPainter painter;
    // The first call paints the whole screen even for an untouched page, as there is no earlier
    // picture to compare with.
    PixelRect all = painter.Paint(page, true, NoCursor);
    EXPECT_EQ(all.width, ScreenPixelWidth);
    EXPECT_EQ(all.height, ScreenPixelHeight);
    EXPECT_TRUE(painter.Paint(page, true, NoCursor).Empty());  // a still screen costs nothing

    SetCell(page, 3, 5, 'A', 0x1E);
    SetCell(page, 4, 7, 0xDA, 0x47);  // a frame corner
    // One rectangle encloses both changes: columns 5 to 7 make 3 cells across and rows 3 to 4 make
    // 2 down.
    PixelRect r = painter.Paint(page, true, NoCursor);
    EXPECT_EQ(r.x, 4 * GlyphWidth);
    EXPECT_EQ(r.y, 2 * GlyphHeight);
    EXPECT_EQ(r.width, 3 * GlyphWidth);
    EXPECT_EQ(r.height, 2 * GlyphHeight);
    ExpectCell(painter, 3, 5, 'A', 14, 1);
    ExpectCell(painter, 4, 7, 0xDA, 7, 4);
}

TEST(WebScreen, ABlinkingCellShowsItsForegroundOnlyInTheBrightPhase) {
    Page page{};
    SetCell(page, 10, 40, '6', 0xCE);  // blinking yellow on red: background 4, not 12
    ScreenPainter painter;
    painter.Paint(page, true, NoCursor);
    ExpectCell(painter, 10, 40, '6', 14, 4);
    // The page is the same as before; the phase alone makes the blinking cell count as changed,
    // and no other cell is painted with it.
    PixelRect r = painter.Paint(page, false, NoCursor);
    EXPECT_EQ(r.width, GlyphWidth);
    EXPECT_EQ(r.height, GlyphHeight);
    ExpectCell(painter, 10, 40, '6', 4, 4);
}

TEST(WebScreen, CursorShapesCoverTheVgaLinesOfTheirCell) {
    struct Case {
        uint16_t shape;
        bool shown;
        int first, last;
    } cases[] = {
        {0x0607, true, 13, 14},  // underline
        {0x0407, true, 9, 14},   // half block
        {0x0007, true, 1, 14},   // full block
        {0x2607, false, 0, 0},   // hidden by bit 5
        {0x4607, false, 0, 0},   // hidden by bit 6
        {0x0706, false, 0, 0},   // end above start
    };
    for (const Case& c : cases) {
        CursorLook look = CursorLookOf(c.shape, 24, 1, true);
        EXPECT_EQ(look.shown, c.shown) << std::hex << c.shape;
        if (!c.shown) continue;
        EXPECT_EQ(look.firstLine, c.first) << std::hex << c.shape;
        EXPECT_EQ(look.lastLine, c.last) << std::hex << c.shape;
    }
    EXPECT_FALSE(CursorLookOf(0x0607, 24, 1, false).shown) << "the blink's dark phase";
}

TEST(WebScreen, TheCursorIsDrawnInTheCellsForegroundAndGoesWithItsBlink) {
    Page page{};
    SetCell(page, 2, 3, ' ', 0x1F);
    ScreenPainter painter;
    // The cell holds a space, so a dot in colour 15 can only come from the cursor.
    painter.Paint(page, true, CursorLookOf(0x0607, 2, 3, true));
    for (int dy = 0; dy < GlyphHeight; ++dy)
        EXPECT_EQ(PixelAt(painter, 2, 3, 0, dy), PixelOf(dy == 13 || dy == 14 ? 15 : 1)) << "line " << dy;
    // The cell's contents have not changed, so the painter must also repaint the cell the cursor
    // has left.
    PixelRect r = painter.Paint(page, true, CursorLookOf(0x0607, 2, 3, false));
    EXPECT_EQ(r.width, GlyphWidth);
    ExpectCell(painter, 2, 3, ' ', 15, 1);
}

TEST(WebScreen, ThePointersCellShowsItsColoursInvertedWithoutBlinkOrIntensity) {
    struct Case {
        uint8_t attr;
        int fg, bg;
    } cases[] = {
        {0x1E, 1, 6},  // yellow on blue: blue on brown
        {0x70, 7, 0},  // black on grey: grey on black
        {0xCE, 1, 3},  // blinking yellow on red: no blink, blue on cyan
        {0x0F, 0, 7},  // bright white on black: black on grey
    };
    for (const Case& c : cases) {
        Page page{};
        SetCell(page, 12, 40, 'W', c.attr);
        ScreenPainter painter;
        for (bool blinkOn : {true, false}) {
            painter.Paint(page, blinkOn, NoCursor, PointerLook{true, 12, 40});
            ExpectCell(painter, 12, 40, 'W', c.fg, c.bg);
        }
    }
}

TEST(WebScreen, AMovingPointerRepaintsTheCellItLeftAndTheCellItReached) {
    Page page{};
    for (int col = 1; col <= ScreenColCount; ++col) SetCell(page, 5, col, 'x', 0x1F);
    ScreenPainter painter;
    painter.Paint(page, true, NoCursor, PointerLook{true, 5, 10});
    ExpectCell(painter, 5, 10, 'x', 0, 6);
    PixelRect r = painter.Paint(page, true, NoCursor, PointerLook{true, 5, 12});
    EXPECT_EQ(r.x, 9 * GlyphWidth);
    EXPECT_EQ(r.width, 3 * GlyphWidth);
    EXPECT_EQ(r.height, GlyphHeight);
    ExpectCell(painter, 5, 10, 'x', 15, 1);
    ExpectCell(painter, 5, 12, 'x', 0, 6);
    painter.Paint(page, true, NoCursor, PointerLook{});  // hidden
    ExpectCell(painter, 5, 12, 'x', 15, 1);
}

}  // namespace
}  // namespace tw
