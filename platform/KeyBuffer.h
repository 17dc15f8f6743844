// The keyboard BIOS's buffer, for the backends: they put each key in as it
// comes, and the game reads a character key as its code and an extended key
// as 0 and then its scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tw {

class KeyBuffer {
public:
    static constexpr size_t Size = 15;  // as the BIOS's: a full buffer drops keys

    // ch is the character, or 0 for an extended key with its scan code;
    // screen is where it was typed (see Platform::KeyScreen).
    void Put(uint8_t ch, uint8_t scan, int screen = 0) {
        if (keys_.size() < Size) keys_.push_back({ch, scan, screen});
    }

    // The screen of the key Read gives next (of its second half too).
    int FrontScreen() const { return scanWaiting_ ? scanScreen_ : keys_.empty() ? 0 : keys_.front().screen; }

    bool Waiting() const { return scanWaiting_ || !keys_.empty(); }

    uint8_t Read() {
        if (scanWaiting_) {  // the second half of an extended key
            scanWaiting_ = false;
            return scan_;
        }
        if (keys_.empty()) return 0;
        const Key key = keys_.front();
        keys_.pop_front();
        if (key.ch == 0) {
            scanWaiting_ = true;
            scan_ = key.scan;
            scanScreen_ = key.screen;
        }
        return key.ch;
    }

private:
    struct Key {
        uint8_t ch, scan;
        int screen;
    };
    std::deque<Key> keys_;
    bool scanWaiting_ = false;
    uint8_t scan_ = 0;
    int scanScreen_ = 0;
};

}  // namespace tw
