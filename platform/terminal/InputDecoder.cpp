#include "platform/terminal/InputDecoder.h"

#include "platform/Cp437.h"

#include <optional>

namespace tw {

namespace {

constexpr char Esc = '\x1b';
constexpr size_t LongestSequence = 256;  // anything longer is garbage

// PC scan codes.
enum Scan : uint8_t {
    ShiftTab = 15, F1 = 59, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77,
    End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116,
    CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132,
    CtrlUp = 141, CtrlDown = 145, CtrlIns = 146, CtrlDel = 147,
};

// A key's scan codes alone, with Shift and with Ctrl. Shift does not change
// the PC's cursor keys; it does change the function keys.
struct Modified {
    uint8_t plain, ctrl, shift;
};

constexpr Modified Cursor(uint8_t plain, uint8_t ctrl) { return Modified{plain, ctrl, plain}; }
constexpr Modified Function(int n) {  // F1..F10; F11, F12 as 11, 12
    return n <= 10 ? Modified{static_cast<uint8_t>(58 + n), static_cast<uint8_t>(93 + n), static_cast<uint8_t>(83 + n)}
                   : Modified{static_cast<uint8_t>(122 + n), static_cast<uint8_t>(126 + n), static_cast<uint8_t>(124 + n)};
}

// A key with the xterm modifier parameter (1 + shift 1, alt 2, ctrl 4, meta 8).
// Alt and Meta forms and Ctrl with Shift are unknown to the game: dropped.
std::optional<uint8_t> WithModifier(Modified key, int modifier) {
    int bits = modifier > 0 ? modifier - 1 : 0;
    if (bits & (2 | 8) || bits == (1 | 4)) return std::nullopt;
    if (bits & 4) return key.ctrl;
    if (bits & 1) return key.shift;
    return key.plain;
}

// The final letter of CSI and SS3 forms (xterm, VTE, kitty, alacritty,
// Windows Terminal, tmux, screen).
std::optional<Modified> LetterKey(char c) {
    switch (c) {
    case 'A': return Cursor(Up, CtrlUp);
    case 'B': return Cursor(Down, CtrlDown);
    case 'C': return Cursor(Right, CtrlRight);
    case 'D': return Cursor(Left, CtrlLeft);
    case 'H': return Cursor(Home, CtrlHome);
    case 'F': return Cursor(End, CtrlEnd);
    case 'P': case 'Q': case 'R': case 'S': return Function(c - 'P' + 1);
    default: return std::nullopt;
    }
}

// The number of CSI n ~ (also rxvt's CSI n ^ and CSI n $).
std::optional<Modified> TildeKey(int n) {
    switch (n) {
    case 1: case 7: return Cursor(Home, CtrlHome);
    case 2: return Cursor(Ins, CtrlIns);
    case 3: return Cursor(Del, CtrlDel);
    case 4: case 8: return Cursor(End, CtrlEnd);
    case 5: return Cursor(PgUp, CtrlPgUp);
    case 6: return Cursor(PgDn, CtrlPgDn);
    case 11: case 12: case 13: case 14: case 15: return Function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return Function(n - 11);
    case 23: case 24: return Function(n - 12);
    default: return std::nullopt;
    }
}

// Numeric parameters of a CSI body ("1;5"); missing ones read as -1.
std::vector<int> Parameters(std::string_view body) {
    std::vector<int> out{-1};
    for (char c : body) {
        if (c == ';') {
            out.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& v = out.back();
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > 100000) v = 100000;
        } else {
            out.back() = -2;  // sub-parameters or markers: not a form we know
        }
    }
    return out;
}

int ParamOr(const std::vector<int>& p, size_t i, int fallback) { return i < p.size() && p[i] >= 0 ? p[i] : fallback; }

// CP437 code of a typed character; 0 when it has none.
uint8_t Cp437OfCodePoint(char32_t cp) {
    for (int c = 1; c < 255; ++c)
        if (Cp437Glyph[static_cast<size_t>(c)] == cp) return static_cast<uint8_t>(c);
    return 0;
}

}  // namespace

void InputDecoder::AddKeyString(std::string sequence, uint8_t scan) {
    // Only escape sequences: single bytes (Backspace as 8 or 127 ...) are
    // handled the same way on every terminal.
    if (sequence.size() < 2 || sequence[0] != Esc || sequence.size() > LongestSequence) return;
    keyStrings_.emplace_back(std::move(sequence), scan);
}

void InputDecoder::Feed(std::string_view bytes, int64_t nowMs) {
    bool wasHolding = !pending_.empty();
    pending_.append(bytes);
    size_t total = pending_.size();
    Parse();
    // The wait for the rest of a sequence runs from when its first byte came.
    if (!pending_.empty() && (!wasHolding || pending_.size() < total)) pendingSince_ = nowMs;
}

void InputDecoder::Expire(int64_t nowMs) {
    if (pending_.empty() || nowMs < Deadline()) return;
    if (pending_[0] == Esc) {
        if (pending_.size() == 1) events_.push_back(InputEvent::Char(27));
        // Whatever else is held is the start of a sequence that never ended.
        pending_.clear();
    } else {
        pending_.erase(0, 1);  // a cut-off UTF-8 character
    }
    Parse();
    pendingSince_ = nowMs;
}

void InputDecoder::Parse() {
    size_t done = 0;
    while (done < pending_.size()) {
        size_t used = DecodeOne(std::string_view(pending_).substr(done));
        if (used == 0) break;
        done += used;
    }
    pending_.erase(0, done);
}

size_t InputDecoder::DecodeOne(std::string_view s) {
    auto b = static_cast<unsigned char>(s[0]);
    if (b != Esc) {
        if (b == 127 || b == 8) {
            events_.push_back(InputEvent::Char(8));
        } else if (b == 0) {
            events_.push_back(InputEvent::Extended(3));  // Ctrl-@ (or Ctrl-Space): the PC gives 0, 3
        } else if (b == '\r' || b == '\n') {
            events_.push_back(InputEvent::Char(13));
        } else if (b < 0x80) {
            events_.push_back(InputEvent::Char(b));
        } else if (utf8_) {
            return DecodeUtf8(s);
        }
        return 1;
    }
    for (const auto& [sequence, scan] : keyStrings_) {
        if (s.substr(0, sequence.size()) == sequence) {
            events_.push_back(InputEvent::Extended(scan));
            return sequence.size();
        }
        if (s.size() < sequence.size() && sequence.compare(0, s.size(), s) == 0) return 0;
    }
    if (s.size() < 2) return 0;
    if (s[1] == '[') return DecodeCsi(s);
    if (s[1] == 'O') return DecodeSs3(s);
    if (s[1] == Esc) {
        events_.push_back(InputEvent::Char(27));  // Esc pressed twice
        return 1;
    }
    return 2;  // Alt and a key: unknown to the game
}

size_t InputDecoder::DecodeCsi(std::string_view s) {
    if (s.size() < 3) return 0;
    if (s[2] == '[') return DecodeLinuxFKey(s);
    if (s[2] == 'M') return DecodeX10Mouse(s);
    size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F && s[i] != '$') ++i;
    if (i == s.size()) return i >= LongestSequence ? i : 0;  // garbage: drop what was seen
    char final = s[i];
    if (!(final >= 0x40 && final <= 0x7E) && final != '$') return i;  // broken off: drop up to here
    std::string_view body = s.substr(2, i - 2);
    if (!body.empty() && body[0] == '<')
        DecodeSgrMouse(body.substr(1), final);
    else
        DecodeCsiKey(body, final);
    return i + 1;
}

// The Linux console: ESC [ [ A .. E are F1 .. F5.
size_t InputDecoder::DecodeLinuxFKey(std::string_view s) {
    if (s.size() < 4) return 0;
    if (s[3] >= 'A' && s[3] <= 'E') {
        events_.push_back(InputEvent::Extended(static_cast<uint8_t>(F1 + s[3] - 'A')));
        return 4;
    }
    return s[3] >= 0x40 && s[3] <= 0x7E ? 4 : 3;
}

// X10 mouse: ESC [ M b x y, each plus 32.
size_t InputDecoder::DecodeX10Mouse(std::string_view s) {
    if (s.size() < 6) return 0;
    int b = static_cast<unsigned char>(s[3]) - 32;
    int col = static_cast<unsigned char>(s[4]) - 32, row = static_cast<unsigned char>(s[5]) - 32;
    if (b >= 0 && col >= 1 && row >= 1 && (b & (32 | 64)) == 0) {
        constexpr int Mask[4] = {1, 4, 2, 7};
        events_.push_back(InputEvent::Mouse(Mask[b & 3], (b & 3) != 3, col, row));
    }
    return 6;
}

// SGR mouse: ESC [ < b ; x ; y M (press) or m (release); params is what
// follows the '<'.
void InputDecoder::DecodeSgrMouse(std::string_view params, char final) {
    auto p = Parameters(params);
    if ((final == 'M' || final == 'm') && p.size() == 3 && p[0] >= 0 && p[1] >= 1 && p[2] >= 1 &&
        (p[0] & (32 | 64)) == 0 && (p[0] & 3) != 3) {
        constexpr int Mask[3] = {1, 4, 2};
        events_.push_back(InputEvent::Mouse(Mask[p[0] & 3], final == 'M', p[1], p[2]));
    }
}

// A key: ESC [ A, ESC [ 1 ; 5 D, ESC [ 3 ~, ESC [ Z and the rxvt forms.
void InputDecoder::DecodeCsiKey(std::string_view body, char final) {
    auto p = Parameters(body);
    if (p.size() > 2 || (p.size() == 2 && p[1] == -2) || p[0] == -2) return;

    std::optional<uint8_t> scan;
    if (final == '~' || final == '^' || final == '$') {
        if (auto key = TildeKey(ParamOr(p, 0, -1))) {
            int modifier = final == '^' ? 5 : final == '$' ? 2 : ParamOr(p, 1, 1);
            scan = WithModifier(*key, modifier);
        }
    } else if (final == 'Z' && p.size() == 1 && p[0] < 0) {
        scan = ShiftTab;
    } else if (final >= 'a' && final <= 'd' && p.size() == 1 && p[0] < 0) {
        scan = LetterKey(static_cast<char>(final - 'a' + 'A'))->plain;  // rxvt: Shift and an arrow
    } else if (auto key = LetterKey(final)) {
        // ESC [ A, ESC [ 1 ; 5 D; the Linux console's F keys come as [[A.
        if (ParamOr(p, 0, 1) == 1) scan = WithModifier(*key, ParamOr(p, 1, 1));
    }
    if (scan) events_.push_back(InputEvent::Extended(*scan));
}

size_t InputDecoder::DecodeSs3(std::string_view s) {
    size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i == s.size()) return i >= LongestSequence ? i : 0;
    char final = s[i];
    if (!(final >= 0x40 && final <= 0x7E)) return i;
    auto p = Parameters(s.substr(2, i - 2));
    int modifier = ParamOr(p, p.size() - 1, 1);
    if (auto key = LetterKey(final)) {
        if (auto scan = WithModifier(*key, modifier)) events_.push_back(InputEvent::Extended(*scan));
    } else if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl and an arrow
        events_.push_back(InputEvent::Extended(LetterKey(static_cast<char>(final - 'a' + 'A'))->ctrl));
    } else if (final == 'M') {  // the keypad's Enter
        events_.push_back(InputEvent::Char(13));
    } else if (final >= 'j' && final <= 'y') {  // the keypad in application mode
        constexpr std::string_view Keypad = "*+,-./0123456789";
        events_.push_back(InputEvent::Char(static_cast<uint8_t>(Keypad[static_cast<size_t>(final - 'j')])));
    }
    return i + 1;
}

size_t InputDecoder::DecodeUtf8(std::string_view s) {
    auto b = static_cast<unsigned char>(s[0]);
    size_t need = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (need == 0 || b >= 0xF8) return 1;  // not a lead byte
    char32_t cp = b & (0x7F >> need);
    for (size_t k = 1; k < need; ++k) {
        if (k >= s.size()) return 0;
        auto c = static_cast<unsigned char>(s[k]);
        if ((c & 0xC0) != 0x80) return k;  // broken off: drop the part seen
        cp = (cp << 6) | (c & 0x3F);
    }
    if (uint8_t code = Cp437OfCodePoint(cp); code >= 0x80) events_.push_back(InputEvent::Char(code));
    return need;
}

}  // namespace tw
