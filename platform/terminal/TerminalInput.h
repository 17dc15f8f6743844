// The terminal's reading half: bytes from standard input, decoded, into the
// keyboard buffer and the mouse status. Mouse positions are cells of the
// game's 80 x 25 area, wherever the area sits in the terminal.
#pragma once

#include "platform/KeyBuffer.h"
#include "platform/MouseLatch.h"
#include "platform/terminal/InputDecoder.h"
#include "platform/terminal/TermCaps.h"

#include <cstdint>

namespace tw {

class TerminalInput {
public:
    void Configure(const TermCaps& caps);
    // The terminal cell just above and left of the game's area.
    void SetOrigin(int top, int left) {
        top_ = top;
        left_ = left;
    }

    // Waits up to timeoutMs for input or for a byte on wakeFd (a signal's
    // note), or until watchFd (when not -1) is readable, and takes in what
    // came: true when that was a key or a mouse report, or watchFd is
    // readable. A look without waiting in the same millisecond as a look that
    // found nothing is skipped: the game looks several times over after each
    // pause, and each look costs a system call.
    bool Read(int timeoutMs, int wakeFd, int watchFd = -1);
    // Blocks until input or a byte on wakeFd comes, and throws the input away:
    // keys typed at the notice for a small terminal are not the game's. False
    // when the wait itself failed.
    bool Discard(int wakeFd);

    // End of file or a read error: the terminal has gone.
    bool Lost() const { return lost_; }
    // The terminal has gone by the other way: standard input is not read again.
    void MarkLost() { lost_ = true; }
    bool Waiting() const { return keys_.Waiting() || mouse_.ReportWaiting(); }

    KeyBuffer& Keys() { return keys_; }
    MouseLatch& Mouse() { return mouse_; }

private:
    void Deliver(const InputEvent& e);

    InputDecoder decoder_;
    KeyBuffer keys_;
    MouseLatch mouse_{1, 1};  // positions in cells of the 80 x 25 area
    int top_ = 0, left_ = 0;
    bool lost_ = false;
    int64_t lastEmptyLookMs_ = -1;
};

// The monotonic clock, in milliseconds.
int64_t MonotonicMs();

}  // namespace tw
