/*
 * Waits on standard input and up to two other descriptors at once, passes the bytes through the
 * decoder, and sends the finished events to the key buffer or the mouse latch. Once lost_ is set,
 * Read leaves standard input out of the poll but still serves the other descriptors and the
 * decoder's held bytes.
 */
#include "platform/terminal/TerminalInput.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tw {

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalInput::Configure(const TermCaps& caps) {
    decoder_.SetUtf8(caps.utf8);
    for (const auto& [sequence, scan] : caps.keyStrings) decoder_.AddKeyString(sequence, scan);
}

bool TerminalInput::Read(int timeoutMs, int wakeFd, int watchFd) {
    if (timeoutMs == 0 && !decoder_.Holding() && MonotonicMs() == lastEmptyLookMs_ && watchFd < 0) return false;
    // Held bytes shorten the wait: with 20 ms to the deadline, a timeout of 500 becomes 20, and a
    // deadline already past gives 0. The clamp needs a timeout of at least 0.
    if (decoder_.Holding())
        timeoutMs = static_cast<int>(std::clamp<int64_t>(decoder_.Deadline() - MonotonicMs(), 0, timeoutMs));
    // The watched descriptor is polled with a negative number while unused:
    // poll passes over it.
    struct pollfd fds[3] = {{wakeFd, POLLIN, 0}, {watchFd, POLLIN, 0}, {lost_ ? -1 : STDIN_FILENO, POLLIN, 0}};
    int ready = poll(fds, 3, timeoutMs);
    const bool watched = ready > 0 && watchFd >= 0 && (fds[1].revents & POLLIN) != 0;
    // Any event counts, not just POLLIN: a hang-up must reach read, whose end of file or error
    // sets lost_.
    if (ready > 0 && !lost_ && fds[2].revents) {
        char bytes[4096];
        ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) {
            decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), MonotonicMs());
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            lost_ = true;
        }
    }
    decoder_.Expire(MonotonicMs());
    lastEmptyLookMs_ = ready == 0 ? MonotonicMs() : -1;
    std::vector<InputEvent> events = decoder_.Take();
    for (const InputEvent& e : events) Deliver(e);
    return !events.empty() || watched;
}

bool TerminalInput::Discard(int wakeFd) {
    struct pollfd fds[2] = {{wakeFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // An interrupted wait counts as success, so the caller can go on to handle the signal.
    if (poll(fds, 2, -1) < 0) return errno == EINTR;
    if (fds[1].revents) {
        char discard[256];
        if (read(STDIN_FILENO, discard, sizeof discard) <= 0) lost_ = true;
    }
    return true;
}

void TerminalInput::Deliver(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) {
        keys_.Put(e.ch, e.scan);
        return;
    }
    int col = e.col - left_, row = e.row - top_;
    bool inside = col >= 1 && col <= ScreenColCount && row >= 1 && row <= ScreenRowCount;
    // A release outside the area still goes through, moved to the nearest edge cell; dropped, it
    // would leave the button held down.
    if (e.press && !inside) return;
    int buttons = e.press ? (mouse_.Buttons() | e.buttons) : (mouse_.Buttons() & ~e.buttons);
    mouse_.Change(buttons, std::clamp(col, 1, ScreenColCount), std::clamp(row, 1, ScreenRowCount));
}

}  // namespace tw
