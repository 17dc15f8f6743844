/*
 * Paints a text page into an array of RGBA pixels and reports the rectangle that changed. Paint
 * reduces each cell to a Look, its glyph, two colours and cursor lines after blink and pointer are
 * applied, and compares it with the Look painted there last; PaintCell runs where they differ.
 * CursorLookOf prepares the cursor that Paint expects, turning the BIOS shape into glyph lines.
 */
#include "platform/web/Screen.h"

#include "platform/terminal/Colours.h"

#include <algorithm>

namespace tw {

namespace {

constexpr uint8_t Font[256 * GlyphHeight] = {
#include "platform/web/PcFont.inc"
};

}  // namespace

uint32_t PixelOf(int colour) {
    // The palette holds red in the high byte, so red and blue change places: 0xAA5500 becomes
    // 0xFF0055AA, with alpha full.
    uint32_t rgb = PcPalette[colour & 15];
    // Little-endian memory order R, G, B, A, as canvas image data has it.
    return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

uint8_t GlyphLine(uint8_t code, int line) { return Font[code * GlyphHeight + std::clamp(line, 0, GlyphHeight - 1)]; }

CursorLook CursorLookOf(uint16_t shape, int row, int col, bool blinkOn) {
    CursorLook look;
    int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
    // Bits 5 and 6 of the start byte both clear: the cursor shows.
    if ((shape & 0x6000) != 0 || end < start || !blinkOn) return look;
    look.shown = true;
    look.row = std::clamp(row, 1, ScreenRowCount);
    look.col = std::clamp(col, 1, ScreenColCount);
    look.firstLine = std::clamp(2 * start + 1, 0, GlyphHeight - 1);
    // With start and end equal, say 3, the first line is 7 and twice the end just 6; the lower
    // bound raises it to 7, so one line still shows.
    look.lastLine = std::clamp(2 * end, look.firstLine, GlyphHeight - 1);
    return look;
}

ScreenPainter::ScreenPainter() : pixels_(static_cast<size_t>(ScreenPixelWidth * ScreenPixelHeight), PixelOf(0)) {}

PixelRect ScreenPainter::Paint(const Page& page, bool blinkOn, const CursorLook& cursor, const PointerLook& pointer) {
    // An index of -1 matches no cell, so a hidden cursor or pointer needs no further test in the
    // loop.
    int cursorIndex = cursor.shown ? (cursor.row - 1) * ScreenColCount + cursor.col - 1 : -1;
    int pointerIndex = pointer.shown ? (std::clamp(pointer.row, 1, ScreenRowCount) - 1) * ScreenColCount +
                                           std::clamp(pointer.col, 1, ScreenColCount) - 1
                                     : -1;
    int top = ScreenRowCount, bottom = -1, left = ScreenColCount, right = -1;
    for (int i = 0; i < CellsPerPage; ++i) {
        const Cell& cell = page[static_cast<size_t>(i)];
        Look look;
        look.ch = cell.ch;
        // The pointer's cell: (attr AND 77h) XOR 77h.
        const uint8_t attr = i == pointerIndex ? static_cast<uint8_t>((cell.attr & 0x77) ^ 0x77) : cell.attr;
        // With blinking on, the attribute's top bit is the blink and the
        // background has only the three low bits of the high nibble.
        look.bg = static_cast<uint8_t>((attr >> 4) & 7);
        bool dark = (attr & 0x80) != 0 && !blinkOn;
        // In the dark phase the glyph takes the background's colour: 0x9E has background 1 and
        // foreground 14, and is painted 1 on 1.
        look.fg = dark ? look.bg : static_cast<uint8_t>(attr & 15);
        if (i == cursorIndex) {
            look.cursorFirst = static_cast<int8_t>(cursor.firstLine);
            look.cursorLast = static_cast<int8_t>(cursor.lastLine);
        }
        // The look includes the cursor's lines, so a moved cursor repaints both the cell it left
        // and the one it entered. The first paint skips nothing, as painted_ does not describe the
        // pixels yet.
        if (paintedOnce_ && look == painted_[static_cast<size_t>(i)]) continue;
        PaintCell(i, look);
        painted_[static_cast<size_t>(i)] = look;
        int row = i / ScreenColCount, col = i % ScreenColCount;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, col);
        right = std::max(right, col);
    }
    paintedOnce_ = true;
    if (bottom < 0) return {};
    // One rectangle around all changes: cells at row 0, column 0 and row 2, column 5 give 6 cells
    // by 3, unchanged ones between them included.
    return PixelRect{left * GlyphWidth, top * GlyphHeight, (right - left + 1) * GlyphWidth,
                     (bottom - top + 1) * GlyphHeight};
}

void ScreenPainter::PaintCell(int index, const Look& look) {
    uint32_t fg = PixelOf(look.fg), bg = PixelOf(look.bg);
    int x0 = (index % ScreenColCount) * GlyphWidth, y0 = (index / ScreenColCount) * GlyphHeight;
    for (int line = 0; line < GlyphHeight; ++line) {
        // The cursor fills its lines in the cell's foreground colour.
        bool cursorLine = line >= look.cursorFirst && line <= look.cursorLast;
        uint8_t dots = cursorLine ? 0xFF : GlyphLine(look.ch, line);
        uint32_t* out = &pixels_[static_cast<size_t>((y0 + line) * ScreenPixelWidth + x0)];
        // The top bit is the leftmost dot: 0xC0 puts the foreground in the first two dots.
        for (int dot = 0; dot < GlyphWidth; ++dot) out[dot] = (dots & (0x80 >> dot)) ? fg : bg;
    }
}

}  // namespace tw
