// The terminal's writing half: page 0 and the cursor sent as the changes
// since the last present, the notice for a small terminal, the last screen
// left on the main screen at the end, and the counts for measuring.
#pragma once

#include "platform/Platform.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TermCaps.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// Writes all of data, again after an interruption: false when a write failed.
bool WriteAll(int fd, std::string_view data);

class TerminalScreen {
public:
    // The longest sleep of a still screen: waits are woken by input and
    // signals anyway.
    static constexpr int IdleCapMs = 250;

    TerminalScreen();
    // The terminal's abilities and size: the game's area is centred in it.
    void Configure(const TermCaps& caps, int termRows, int termCols);
    int Top() const { return renderer_.Settings().top; }
    int Left() const { return renderer_.Settings().left; }

    // Sends what changed on page 0 and where the cursor is now.
    void Present(const Platform& machine);
    // Nothing is known of what the terminal shows: the next present sends
    // the cursor whole.
    void ForgetCursor() { shownCursorKnown_ = false; }
    void ShowNotice(const std::string& title, int termCols, int termRows);
    // The rows above the cursor, as plain glyphs, for the main screen.
    void LeaveLastScreen(const Platform& machine);
    void Send(std::string_view bytes);

    // A write failed: the terminal went away under us, and nothing more is sent.
    bool Lost() const { return lost_; }
    void MarkLost() { lost_ = true; }

    // Milliseconds to the next blink of a blinking cell on the page, else
    // IdleCapMs.
    static int MsToBlink(const Page& page);
    // The pauses' time, for the counts.
    void CountPause(int64_t ms) { stats_.delayAskedMs += ms; }
    // Writes the counts once, when TW_TERMINAL_STATS names a file.
    void WriteStats();

private:
    void PlaceCursor(const Platform& machine, std::string& out, bool drew);

    // Opt-in counts for measuring the backend.
    struct OutputStats {
        int64_t bytes = 0;           // everything sent to the terminal but the final restore
        int64_t presents = 0;        // presents that sent something
        int64_t largestPresent = 0;  // bytes
        int64_t delayAskedMs = 0;    // the pauses' time (a wait that input ended, as far as it went)
        int64_t startMs = 0;
    };

    TermCaps caps_;
    Renderer renderer_;
    bool lost_ = false;
    bool shownCursorKnown_ = false;
    bool shownVisible_ = false;
    uint16_t shownShape_ = 0;
    int shownRow_ = 0, shownCol_ = 0;
    OutputStats stats_;
    bool statsWritten_ = false;
};

}  // namespace tw
