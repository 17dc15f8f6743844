// How the PC's 16 colours and text attributes are shown on a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace tw {

// What the terminal can show, best first.
enum class ColourMode { TrueColour, Cube256, Ansi16, Ansi8, Monochrome };

// The PC palette, 0xRRGGBB.
inline constexpr uint32_t PcPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// ANSI colour number of each PC colour 0..7 (the PC puts blue first, ANSI red).
inline constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Nearest entry of the xterm 256-colour cube or grey ramp (16..255).
int Nearest256(uint32_t rgb);

// The terminal's rendition of one attribute byte. Bit 7 is blink, which the
// presenter draws itself; the background is then the low three bits of the
// high nibble.
struct Style {
    // Colour in the mode's own terms: an RGB value (TrueColour), a palette
    // index (Cube256, Ansi16, Ansi8); unused in Monochrome.
    uint32_t fg = 0, bg = 0;
    bool bold = false;
    bool reverse = false;
    bool hidden = false;  // monochrome "invisible" attribute: drawn as blanks
    bool operator==(const Style&) const = default;
};

// swapped: the attribute's colours exchanged (by reverse video), for a glyph
// that stands in for its complement (a blank in the colour of a full block).
Style StyleOf(uint8_t attr, ColourMode mode, bool swapped = false);

// The SGR sequence that turns `from` into `to`; empty when they are equal.
// With `from` unknown (after a reset or at start) pass fromKnown = false.
std::string SgrChange(const Style& from, bool fromKnown, const Style& to, ColourMode mode);

}  // namespace tw
