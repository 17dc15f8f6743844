// The browser's keys and mouse buttons in the PC's terms. Pure functions and
// state, free of the browser, so they can be tested anywhere.
#pragma once

#include <cstdint>
#include <deque>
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

// The mouse driver's view of the buttons, with the game's rule for waits:
// the status is a poll of the present, and belongs to the wait that is
// running. A press made while no wait runs is dropped; a button already held
// when a wait begins reads as up until it is released and pressed again; a
// press and release that both fall between two polls of one wait still read
// once as a press. Until the game brackets a wait for the first time, the
// reports are kept in order and read one per poll, as the terminal does.
class MouseButtons {
public:
    struct Status {
        int buttons = 0;  // 1 left, 2 right, 4 middle
        int row = 1, col = 1;
    };

    void Press(int button, int row, int col);
    void Release(int button);
    void BeginWait();
    void EndWait();
    Status Poll();
    // A press or release not read yet: a poll now would see something new.
    bool HasNews() const { return !queue_.empty() || tapped_ != 0; }

private:
    static constexpr size_t QueueSize = 32;
    void Report();

    bool bracketed_ = false;  // the game has begun a wait at least once
    bool waiting_ = false;
    int held_ = 0;            // buttons down now
    int stale_ = 0;           // held since before the running wait began
    int tapped_ = 0;          // pressed in this wait since the last poll
    Status last_;
    std::deque<Status> queue_;  // reports not read yet, before bracketing
};

}  // namespace tw
