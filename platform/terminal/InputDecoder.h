// The presenter's reading half: turns the bytes a terminal sends into PC key
// codes and mouse reports. A pure function of bytes and time, so it can be
// tested with the sequences real terminals send.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

struct InputEvent {
    enum class Kind { Key, Mouse };
    Kind kind = Kind::Key;
    // Key: a character code, or 0 and the scan code of an extended key.
    uint8_t ch = 0;
    uint8_t scan = 0;
    // Mouse: the buttons that went down or up (1 left, 2 right, 4 middle;
    // 7 for a report that does not say which), at a 1-based terminal cell.
    int buttons = 0;
    bool press = false;
    int col = 0, row = 0;

    static InputEvent Char(uint8_t c) { return InputEvent{Kind::Key, c, 0, 0, false, 0, 0}; }
    static InputEvent Extended(uint8_t scan) { return InputEvent{Kind::Key, 0, scan, 0, false, 0, 0}; }
    static InputEvent Mouse(int buttons, bool press, int col, int row) {
        return InputEvent{Kind::Mouse, 0, 0, buttons, press, col, row};
    }
    bool operator==(const InputEvent&) const = default;
};

class InputDecoder {
public:
    // A lone Esc is told from the start of a sequence by this much silence.
    static constexpr int EscapeWaitMs = 25;

    // Key strings the terminal database gives for $TERM, tried before the
    // built-in forms.
    void AddKeyString(std::string sequence, uint8_t scan);

    // Typed characters beyond ASCII come as UTF-8 (else they are dropped).
    void SetUtf8(bool utf8) { utf8_ = utf8; }

    void Feed(std::string_view bytes, int64_t nowMs);
    // Once the wait has passed, a held-back Esc is delivered and a sequence
    // cut off for good is dropped.
    void Expire(int64_t nowMs);
    // Bytes held back for the rest of a sequence; Expire is due at Deadline().
    bool Holding() const { return !pending_.empty(); }
    int64_t Deadline() const { return pendingSince_ + EscapeWaitMs; }

    std::vector<InputEvent> Take() { return std::exchange(events_, {}); }

private:
    // Decodes the sequence at the start of pending_: the number of bytes it
    // takes (0 while incomplete); events_ gets what it means, if anything.
    size_t DecodeOne(std::string_view s);
    size_t DecodeCsi(std::string_view s);
    size_t DecodeLinuxFKey(std::string_view s);
    size_t DecodeX10Mouse(std::string_view s);
    void DecodeSgrMouse(std::string_view params, char final);
    void DecodeCsiKey(std::string_view body, char final);
    size_t DecodeSs3(std::string_view s);
    size_t DecodeUtf8(std::string_view s);
    void Parse();

    std::vector<std::pair<std::string, uint8_t>> keyStrings_;
    bool utf8_ = true;
    std::string pending_;
    int64_t pendingSince_ = 0;
    std::vector<InputEvent> events_;
};

}  // namespace tw
