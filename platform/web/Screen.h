// The PC's text screen as pixels for a canvas: 80 x 25 cells of 8 x 16 dots
// in the PC's font and palette. Only cells whose look changed since the last
// paint are painted again, so a frame at a quiet prompt costs nothing.
#pragma once

#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tw {

constexpr int GlyphWidth = 8;
constexpr int GlyphHeight = 16;
constexpr int ScreenPixelWidth = ScreenColCount * GlyphWidth;    // 640
constexpr int ScreenPixelHeight = ScreenRowCount * GlyphHeight;  // 400

// Half a blink period of blinking cells: the same pace as on the terminal
// (the PC's blink runs at about 1.9 Hz); the cursor blinks twice as fast.
constexpr int BlinkHalfMs = 267;
constexpr int CursorBlinkHalfMs = BlinkHalfMs / 2;

// The 16 PC colours as canvas pixels (bytes R, G, B, A in memory).
uint32_t PixelOf(int colour);

// Dots of glyph `code` on line `line` (0..15), the leftmost dot in bit 7.
uint8_t GlyphLine(uint8_t code, int line);

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The hardware cursor as it shows in one frame: the scan lines of its cell
// that it covers, or nothing.
struct CursorLook {
    bool shown = false;
    int row = 1, col = 1;        // 1-based cell
    int firstLine = 0, lastLine = 0;  // 0..15 within the cell
};

// The cursor of shape word `shape` at (row, col). The BIOS shape counts the
// 8 scan lines of a CGA cell; a VGA cell has 16, so the underline (06..07)
// becomes lines 13..14 and the half block (04..07) lines 9..14, as the
// VGA's own cursor emulation places them. A hidden shape, an end line above
// the start line, or the blink's dark phase show nothing.
CursorLook CursorLookOf(uint16_t shape, int row, int col, bool blinkOn);

// The mouse driver's text pointer: the cell under it keeps its character
// and shows its colours inverted, without blink or intensity (the driver's
// default screen mask 77FFh and cursor mask 7700h).
struct PointerLook {
    bool shown = false;
    int row = 1, col = 1;  // 1-based cell
};

class ScreenPainter {
public:
    ScreenPainter();

    // Paints the cells of `page` whose look differs from the last paint and
    // returns the rectangle of pixels that changed (empty when none did).
    // Blinking cells show their foreground only while blinkOn.
    PixelRect Paint(const Page& page, bool blinkOn, const CursorLook& cursor, const PointerLook& pointer = {});

    // RGBA, ScreenPixelWidth x ScreenPixelHeight, row after row.
    const uint32_t* Pixels() const { return pixels_.data(); }

private:
    // Everything that decides a cell's pixels.
    struct Look {
        uint8_t ch = 0, fg = 0, bg = 0;
        int8_t cursorFirst = -1, cursorLast = -1;
        bool operator==(const Look&) const = default;
    };
    void PaintCell(int index, const Look& look);

    std::vector<uint32_t> pixels_;
    std::array<Look, CellsPerPage> painted_{};
    bool paintedOnce_ = false;
};

}  // namespace tw
