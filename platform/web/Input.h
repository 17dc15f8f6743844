// The browser's keys and mouse buttons in the PC's terms. Pure functions,
// free of the browser, so they can be tested anywhere.
#pragma once

#include "platform/MouseLatch.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tw {

// A keydown as the browser reports it: KeyboardEvent.key and the modifiers.
struct BrowserKey {
    std::string_view key;
    bool shift = false, ctrl = false, alt = false, meta = false;
};

// A key as the keyboard BIOS gives it: a character code, or 0 and a scan code.
struct PcKey {
    uint8_t ch = 0;
    uint8_t scan = 0;
    bool operator==(const PcKey&) const = default;
};

// The PC key for a browser key, or nothing when the key is not the game's:
// then the browser keeps it (Ctrl and a letter, Alt and Meta combinations,
// Ctrl-Tab, Ctrl-PageUp/Down, function keys other than F1), so a player can
// always close, reload or leave the page. Typed characters come as their
// CP437 codes; Ctrl with Alt is taken as AltGr, which types characters.
std::optional<PcKey> PcKeyOf(const BrowserKey& key);

// ---- Mouse ----------------------------------------------------------------
// The rules for presses and waits are the shared MouseLatch's; the browser's
// part is the cell under the pointer and one button at a time.

struct CellPos {
    int row = 1, col = 1;  // 1-based
};

// The cell under a point given in CSS pixels from the canvas's top left,
// the canvas shown width x height; a point off the screen counts on its
// nearest cell.
CellPos CellAt(double x, double y, double width, double height);

// The driver's bit (1 left, 2 right, 4 middle) of MouseEvent.button (0 left,
// 1 middle, 2 right), or 0 for a button the game does not have.
int ButtonBit(int browserButton);

// The browser reports one button at a time; the latch is told the buttons
// down after it. A release is told at the cell of the press, as the pointer
// may be off the canvas by then.
void PressButton(MouseLatch& mouse, int bit, CellPos at);
void ReleaseButton(MouseLatch& mouse, int bit, CellPos at);

}  // namespace tw
