/*
 * Turns the machine's page 0 and cursor into escape sequences and writes them to standard output.
 * A present asks the renderer for the cells that changed, lets PlaceCursor append the cursor's
 * part to the same string, and sends both in one piece. The shown* fields remember the cursor the
 * terminal was last told of, so an unchanged one costs no bytes. Configure must come before the
 * first Present, as it gives the renderer its offsets. Once a write through Send fails, lost_
 * turns later sends and presents into nothing.
 */
#include "platform/terminal/TerminalScreen.h"

#include "platform/terminal/TermCaps.h"
#include "platform/terminal/TerminalInput.h"
#include "platform/terminal/TerminalSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace tw {

namespace {

// Half a blink period: the PC's blink runs at about 1.9 Hz.
constexpr int BlinkHalfMs = 267;

// The phase comes from the clock alone, with no stored state: at 300 ms 300 / 267 is 1, odd, so
// blinking cells are dark until 534 ms.
bool BlinkOn() { return (MonotonicMs() / BlinkHalfMs) % 2 == 0; }

}  // namespace

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        // A signal that arrives before a byte went out is no failure: the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure too, as the loop would otherwise spin without getting
        // further.
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

TerminalScreen::TerminalScreen() { stats_.startMs = MonotonicMs(); }

void TerminalScreen::Configure(const TermCaps& caps, int termRows, int termCols) {
    caps_ = caps;
    RenderSettings settings;
    settings.mode = caps.mode;
    settings.utf8 = caps.utf8;
    // A terminal of 40 rows around the 25 of the game leaves 15, so top is 7; a terminal that is
    // too small gets 0 rather than a negative offset.
    settings.top = std::max(0, (termRows - ScreenRowCount) / 2);
    settings.left = std::max(0, (termCols - ScreenColCount) / 2);
    settings.termCols = termCols;
    UseAbilities(caps, settings);
    renderer_.Configure(settings);
    // The offsets may have moved, so the remembered cursor position no longer tells where the
    // terminal's cursor stands.
    shownCursorKnown_ = false;
}

int TerminalScreen::MsToBlink(const Page& page) {
    bool blinking = std::any_of(page.begin(), page.end(), [](const Cell& c) { return (c.attr & 0x80) != 0; });
    if (!blinking) return IdleCapMs;
    // The time left in the running half period, from 1 to 267: at 600 ms, 600 % 267 is 66, so the
    // next change is 201 ms away.
    return static_cast<int>(BlinkHalfMs - MonotonicMs() % BlinkHalfMs);
}

void TerminalScreen::Present(const Platform& machine) {
    // Without the terminal taken, a frame would land on the user's main screen.
    if (lost_ || !TerminalTaken()) return;
    std::string out = renderer_.Render(machine.Cells(0), BlinkOn());
    bool drew = !out.empty();
    PlaceCursor(machine, out, drew);
    if (out.empty()) return;
    Send(out);
    ++stats_.presents;
    stats_.largestPresent = std::max(stats_.largestPresent, static_cast<int64_t>(out.size()));
}

void TerminalScreen::PlaceCursor(const Platform& machine, std::string& out, bool drew) {
    uint16_t shape = machine.CursorShape();
    bool visible = (shape & CursorHidden) == 0;
    int row = std::clamp(machine.CursorRow(), 1, ScreenRowCount), col = std::clamp(machine.CursorCol(), 1, ScreenColCount);
    // Drawing cells moves the terminal's own cursor, so after a draw a visible cursor is placed
    // again even when the machine's has not moved. For a hidden one just the visibility counts.
    if (shownCursorKnown_ && !drew && visible == shownVisible_ && (!visible || (shape == shownShape_ &&
                                                                                 row == shownRow_ && col == shownCol_)))
        return;
    if (!visible) {
        if (!shownCursorKnown_ || shownVisible_) out += "\x1b[?25l";
    } else {
        if (!shownCursorKnown_ || shape != shownShape_ || !shownVisible_) {
            // Lines 6..7 of 8 are the underline; anything taller shows as a block.
            int start = (shape >> 8) & 0x1F;
            out += start >= 6 ? "\x1b[4 q" : "\x1b[2 q";
        }
        const RenderSettings& s = renderer_.Settings();
        // The sequence counts from 1 and the renderer from 0: with top 7, cursor row 1 is sent as
        // 8 and told to the renderer as 7.
        out += "\x1b[" + std::to_string(s.top + row) + ";" + std::to_string(s.left + col) + "H";
        renderer_.CursorPlaced(s.top + row - 1, s.left + col - 1);
        if (!shownCursorKnown_ || !shownVisible_) out += "\x1b[?25h";
    }
    shownCursorKnown_ = true;
    shownVisible_ = visible;
    shownShape_ = shape;
    shownRow_ = row;
    shownCol_ = col;
}

void TerminalScreen::ShowNotice(const std::string& title, int termCols, int termRows) {
    // The style is reset before the clear, as many terminals erase with the current background
    // colour.
    std::string text = "\x1b[0m\x1b[2J";
    std::vector<std::string> lines = NoticeLines(title, termCols, termRows);
    for (size_t i = 0; i < lines.size(); ++i) text += "\x1b[" + std::to_string(i + 1) + "H" + lines[i];
    Send(text);
    renderer_.ForgetCursorAndStyle();
}

// A text-mode program's last screen stays in place when it ends, the prompt
// coming up at the cursor; here the alternate screen is gone, so the rows
// above the cursor are written again, as plain glyphs, on the main screen.
void TerminalScreen::LeaveLastScreen(const Platform& machine) {
    const Page& page = machine.Cells(0);
    // The cursor's own row is left out for the prompt: at row 10 nine rows are written, at row 1
    // none.
    int rows = std::clamp(machine.CursorRow() - 1, 0, ScreenRowCount);
    std::string text;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < ScreenColCount; ++c)
            line += PlainGlyphText(page[static_cast<size_t>(r * ScreenColCount + c)].ch, caps_.utf8);
        // For a row of nothing but spaces the search gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\r\n";
    }
    WriteAll(STDOUT_FILENO, text);
}

void TerminalScreen::Send(std::string_view bytes) {
    if (lost_) return;
    stats_.bytes += static_cast<int64_t>(bytes.size());
    // With SIGPIPE ignored by InstallSignalHandlers, a closed terminal shows up here as a failed
    // write instead of ending the process.
    if (!WriteAll(STDOUT_FILENO, bytes)) lost_ = true;
}

void TerminalScreen::WriteStats() {
    if (statsWritten_) return;
    // Set before the file is tried, so a failed open is not tried again by a later call.
    statsWritten_ = true;
    const char* path = std::getenv("TW_TERMINAL_STATS");
    if (path == nullptr || *path == '\0') return;
    FILE* file = std::fopen(path, "we");
    if (file == nullptr) return;
    std::fprintf(file, "bytes %lld\npresents %lld\nlargest_present %lld\ndelay_ms %lld\nwall_ms %lld\n",
                 static_cast<long long>(stats_.bytes), static_cast<long long>(stats_.presents),
                 static_cast<long long>(stats_.largestPresent), static_cast<long long>(stats_.delayAskedMs),
                 static_cast<long long>(MonotonicMs() - stats_.startMs));
    std::fclose(file);
}

}  // namespace tw
