/*
 * Translates browser key and mouse reports into PC key codes, screen cells and driver button bits.
 * PcKeyOf splits keys into typed text, converted through CP437, and named keys, looked up in a
 * table; an empty result leaves the key to the browser. The mouse functions keep no state of their
 * own: the buttons held down live in the MouseLatch that the caller passes in.
 */
#include "platform/web/Input.h"

#include "platform/Cp437.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// PC scan codes of the keys the game knows.
enum Scan : uint8_t {
    ShiftTab = 15, F1 = 59, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
    PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlHome = 119,
    CtrlUp = 141, CtrlDown = 145, CtrlIns = 146, CtrlDel = 147,
};

struct NamedKey {
    std::string_view name;
    PcKey plain;
    std::optional<PcKey> ctrl;  // nothing: with Ctrl the key is the browser's
};

constexpr PcKey Char(uint8_t c) { return PcKey{c, 0}; }
constexpr PcKey Ext(uint8_t scan) { return PcKey{0, scan}; }

// Names must match KeyboardEvent.key exactly, including case. A key missing here stays with the
// browser.
const NamedKey NamedKeys[] = {
    {"Enter", Char(13), std::nullopt},
    {"Escape", Char(27), std::nullopt},
    {"Backspace", Char(8), std::nullopt},
    {"Tab", Char(9), std::nullopt},
    {"F1", Ext(F1), std::nullopt},
    {"ArrowUp", Ext(Up), Ext(CtrlUp)},
    {"ArrowDown", Ext(Down), Ext(CtrlDown)},
    {"ArrowLeft", Ext(Left), Ext(CtrlLeft)},
    {"ArrowRight", Ext(Right), Ext(CtrlRight)},
    {"Home", Ext(Home), Ext(CtrlHome)},
    {"End", Ext(End), Ext(CtrlEnd)},
    {"PageUp", Ext(PgUp), std::nullopt},
    {"PageDown", Ext(PgDn), std::nullopt},
    {"Insert", Ext(Ins), Ext(CtrlIns)},
    {"Delete", Ext(Del), Ext(CtrlDel)},
};

// The one code point of a key's text, or nothing when it is a key name.
std::optional<char32_t> SingleCodePoint(std::string_view s) {
    if (s.empty()) return std::nullopt;
    size_t i = 0;
    char32_t cp = detail::DecodeUtf8(s.data(), s.size(), i);
    // A key name leaves bytes over after the first code point: "Enter" stops at i = 1 of 5, while
    // "é" uses up both its bytes and counts as text.
    if (i != s.size() || cp > 0x10FFFF) return std::nullopt;
    return cp;
}

}  // namespace

std::optional<PcKey> PcKeyOf(const BrowserKey& key) {
    if (key.meta) return std::nullopt;
    // Must be known before the modifier test below, which would otherwise turn away characters
    // typed with AltGr.
    bool altGr = key.ctrl && key.alt;
    if (auto cp = SingleCodePoint(key.key)) {
        if ((key.ctrl || key.alt) && !altGr) return std::nullopt;
        if (*cp < 0x20 || *cp == 0x7F) return std::nullopt;
        // ASCII keeps its value; other characters are looked up, so "é" (U+00E9) becomes 0x82.
        int code = *cp < 0x80 ? static_cast<int>(*cp) : detail::Cp437Code(*cp);
        if (code <= 0 || code == 0x7F) return std::nullopt;  // no CP437 code: not a key the PC has
        return Char(static_cast<uint8_t>(code));
    }
    if (key.alt) return std::nullopt;
    for (const NamedKey& named : NamedKeys) {
        if (named.name != key.key) continue;
        // Tested before Shift, so Ctrl-Shift-Tab also stays with the browser. Shift changes no
        // named key except Tab.
        if (key.ctrl) return named.ctrl;
        if (named.name == "Tab" && key.shift) return Ext(ShiftTab);
        return named.plain;
    }
    return std::nullopt;
}

// ---- Mouse ----------------------------------------------------------------

CellPos CellAt(double x, double y, double width, double height) {
    // Written as a negation so that NaN is caught along with zero and negative sizes; the result
    // is then cell 1, 1.
    if (!(width > 0) || !(height > 0)) return {};
    // With 80 columns over 800 pixels, x = 25 gives floor(2.5) + 1 = 3. A point exactly on the
    // right edge gives 81, which the clamp brings back to 80.
    int col = static_cast<int>(std::floor(x * ScreenColCount / width)) + 1;
    int row = static_cast<int>(std::floor(y * ScreenRowCount / height)) + 1;
    return {std::clamp(row, 1, ScreenRowCount), std::clamp(col, 1, ScreenColCount)};
}

// The two numberings order the middle and right buttons differently, so a plain shift by the
// button number would swap them.
int ButtonBit(int browserButton) {
    switch (browserButton) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 2;
    default: return 0;
    }
}

// The latch takes the whole set of buttons, so the new bit is merged with those held: right (2)
// pressed while left (1) is down gives 3. Positions go in as column, then row, counted in cells.
void PressButton(MouseLatch& mouse, int bit, CellPos at) { mouse.Change(mouse.Buttons() | bit, at.col, at.row); }

// Clears just this bit, so other buttons stay down: releasing left from 3 leaves 2.
void ReleaseButton(MouseLatch& mouse, int bit, CellPos at) { mouse.Change(mouse.Buttons() & ~bit, at.col, at.row); }

}  // namespace tw
