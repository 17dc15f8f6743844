#include "platform/terminal/Colours.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace tw {

namespace {

constexpr int CubeLevel[6] = {0, 95, 135, 175, 215, 255};

int Red(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int Green(uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int Blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// Squared, without the root, since results are only compared with each other.
int Distance(int r, int g, int b, int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// Returns an index into CubeLevel, not a level. A tie keeps the darker step: 115 lies 20 from both
// 95 and 135 and gives 1.
int NearestLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(CubeLevel[i] - v) < std::abs(CubeLevel[best] - v)) best = i;
    return best;
}

void AppendNumber(std::string& out, uint32_t n) { out += std::to_string(n); }

// Adds its own separator, so callers must not put one before it. Bright red as ANSI colour 9 in
// the foreground becomes 60 + 30 + 1 = 91.
void AppendColour(std::string& out, bool foreground, uint32_t colour, ColourMode mode) {
    if (!out.empty()) out += ';';
    switch (mode) {
    case ColourMode::TrueColour:
        out += foreground ? "38;2;" : "48;2;";
        AppendNumber(out, static_cast<uint32_t>(Red(colour)));
        out += ';';
        AppendNumber(out, static_cast<uint32_t>(Green(colour)));
        out += ';';
        AppendNumber(out, static_cast<uint32_t>(Blue(colour)));
        break;
    case ColourMode::Cube256:
        out += foreground ? "38;5;" : "48;5;";
        AppendNumber(out, colour);
        break;
    case ColourMode::Ansi16:
    case ColourMode::Ansi8:
        // 0..7 as 30..37 / 40..47, the bright ones as 90..97 / 100..107.
        AppendNumber(out, (colour >= 8 ? 60u : 0u) + (foreground ? 30u : 40u) + (colour & 7));
        break;
    case ColourMode::Monochrome:
        break;
    }
}

}  // namespace

// Tries the colour cube and the grey ramp and keeps the closer; a tie goes to the cube. For
// 0xAAAAAA the cube offers 175 (distance 75) and the ramp 168 (distance 12), so the result is 232
// + 16 = 248. Indexes 0..15 are never returned, as terminals let users redefine those.
int Nearest256(uint32_t rgb) {
    int r = Red(rgb), g = Green(rgb), b = Blue(rgb);
    int ri = NearestLevel(r), gi = NearestLevel(g), bi = NearestLevel(b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cubeDist = Distance(r, g, b, CubeLevel[ri], CubeLevel[gi], CubeLevel[bi]);
    int grey = (r + g + b) / 3;
    // The + 5 rounds to the nearest step; without the upper clamp, 255 would give step 25, past
    // the ramp's end.
    int gi2 = grey < 8 ? 0 : grey > 238 ? 23 : (grey - 8 + 5) / 10;
    int level = 8 + 10 * gi2;
    int greyDist = Distance(r, g, b, level, level, level);
    return greyDist < cubeDist ? 232 + gi2 : cube;
}

Style StyleOf(uint8_t attr, ColourMode mode, bool swapped) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    Style s;
    switch (mode) {
    case ColourMode::TrueColour:
        s.fg = PcPalette[fg];
        s.bg = PcPalette[bg];
        break;
    case ColourMode::Cube256:
        s.fg = static_cast<uint32_t>(Nearest256(PcPalette[fg]));
        s.bg = static_cast<uint32_t>(Nearest256(PcPalette[bg]));
        break;
    case ColourMode::Ansi16:
        s.fg = static_cast<uint32_t>(AnsiOfPc[fg & 7] + (fg & 8));
        s.bg = static_cast<uint32_t>(AnsiOfPc[bg]);
        break;
    case ColourMode::Ansi8:
        s.fg = static_cast<uint32_t>(AnsiOfPc[fg & 7]);
        s.bg = static_cast<uint32_t>(AnsiOfPc[bg]);
        s.bold = (fg & 8) != 0;
        break;
    case ColourMode::Monochrome:
        // What a monochrome display makes of it: any background is reverse
        // video, the intensity bit is bright, black on black shows nothing.
        s.reverse = bg != 0;
        s.bold = (fg & 8) != 0;
        s.hidden = (attr & 0x77) == 0;
        break;
    }
    // The colours exchanged are the same colours in reverse video, which
    // takes fewer bytes to turn on and off between a block and the half
    // blocks beside it than two colours.
    if (swapped) {
        if (mode == ColourMode::Monochrome) {
            // Black on black shows nothing, whichever way round.
            s.reverse = s.hidden ? s.reverse : !s.reverse;
        } else {
            s.reverse = true;
            // No bright backgrounds in 8 colours: the block's colour loses
            // its bold, which some terminals would show in the background.
            if (mode == ColourMode::Ansi8) s.bold = false;
        }
    }
    return s;
}

std::string SgrChange(const Style& from, bool fromKnown, const Style& to, ColourMode mode) {
    if (fromKnown && from == to) return {};
    std::string params;
    auto add = [&params](std::string_view p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    // Attributes can only be switched off one by one on some terminals; a
    // reset is the portable way, after which everything is given again.
    // Terminals with colours all know reverse video off (27).
    const bool reverseOff = from.reverse && !to.reverse;
    bool reset = !fromKnown || (from.bold && !to.bold) || (reverseOff && mode == ColourMode::Monochrome);
    if (reset) add("0");
    if (to.bold && (reset || !from.bold)) add("1");
    if (to.reverse && (reset || !from.reverse)) add("7");
    if (reverseOff && !reset) add("27");
    if (mode != ColourMode::Monochrome) {
        if (reset || from.fg != to.fg) AppendColour(params, true, to.fg, mode);
        if (reset || from.bg != to.bg) AppendColour(params, false, to.bg, mode);
    }
    if (params.empty()) return {};
    return "\x1b[" + params + "m";
}

}  // namespace tw
