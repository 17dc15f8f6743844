/*
 * Turns the messages between a host and a joined screen into bytes and back, and keeps the joined
 * side's state. Writer and Reader share one layout: a kind byte, then the fields in a fixed order,
 * so each Encode visitor has to match its case in DecodeClient or DecodeHost. Decoding yields a
 * message only when its fields pass their checks and no byte is left over. MakeFrame reduces a
 * picture to the cells that changed; GuestState::Take applies such frames in the order they come,
 * and TakePicture and TakeTones hand over what has gathered.
 */
#include "net/Protocol.h"

#include <algorithm>

namespace tw::net::protocol {

namespace {

class Writer {
public:
    explicit Writer(Kind kind) {
        out_.reserve(64);
        U8(static_cast<uint8_t>(kind));
    }
    // Keeps only the low eight bits of v, so callers pass values that already fit.
    void U8(int v) { out_.push_back(static_cast<uint8_t>(v)); }
    // Low byte first, as Reader::U16 expects: 0x1234 goes out as 0x34, 0x12.
    void U16(int v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    // Writes no length, so the reader must know it beforehand, as with the token in a Welcome.
    void Text(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
    // A byte of length, then the text.
    void SizedText(const std::string& s) {
        U8(static_cast<int>(s.size()));
        Text(s);
    }
    void Cells(const std::vector<Cell>& cells) {
        for (const Cell& c : cells) {
            U8(c.ch);
            U8(c.attr);
        }
    }
    // Moves the bytes out, so a Writer is finished after this call.
    Bytes Done() { return std::move(out_); }

private:
    Bytes out_;
};

// Reads fields front to back; any read past the end fails the whole message.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool U8(int& v) {
        if (pos_ >= bytes_.size()) return false;
        v = bytes_[pos_++];
        return true;
    }
    // v is overwritten even when the value is out of range; callers must go by the result, not by
    // v.
    bool U8In(int& v, int lo, int hi) { return U8(v) && v >= lo && v <= hi; }
    bool U16(int& v) {
        int lo = 0, hi = 0;
        if (!U8(lo) || !U8(hi)) return false;
        v = lo | (hi << 8);
        return true;
    }
    bool Text(size_t n, std::string& s) {
        // pos_ never passes the end, so the subtraction cannot wrap around. Comparing what is left
        // with n also avoids a sum that could overflow.
        if (bytes_.size() - pos_ < n) return false;
        s.assign(bytes_.begin() + static_cast<ptrdiff_t>(pos_), bytes_.begin() + static_cast<ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }
    bool Cells(size_t n, std::vector<Cell>& cells) {
        // Dividing what is left by the two bytes of a cell comes before the resize, so a large
        // count in a short message fails without allocating for it.
        if ((bytes_.size() - pos_) / 2 < n) return false;
        cells.resize(n);
        for (Cell& c : cells) {
            c.ch = bytes_[pos_++];
            c.attr = bytes_[pos_++];
        }
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

bool AllOf(const std::string& s, bool (*ok)(char)) { return std::all_of(s.begin(), s.end(), ok); }
// Printable ASCII without the space; ReasonChar below differs only in letting the space through.
bool CodeChar(char c) { return c >= 0x21 && c <= 0x7E; }
// Lower case only: a token with A to F is not valid.
bool HexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool ReasonChar(char c) { return c >= 0x20 && c <= 0x7E; }

bool ValidCode(const std::string& code) {
    return !code.empty() && code.size() <= MaxCodeLength && AllOf(code, CodeChar);
}
bool ValidToken(const std::string& token) { return token.size() == TokenLength && AllOf(token, HexChar); }

bool ReadHeader(Reader& in, Frame& f) {
    int flags = 0, border = 0, shape = 0;
    if (!in.U8In(flags, 0, 1) || !in.U8In(f.cursorRow, 1, ScreenRowCount) || !in.U8In(f.cursorCol, 1, ScreenColCount) ||
        !in.U16(shape) || !in.U8In(border, 0, 15) || !in.U8In(f.displayType, 1, 2))
        return false;
    f.full = flags == 1;
    f.cursorShape = static_cast<uint16_t>(shape);
    f.border = border;
    return true;
}

// Reads either form of a frame. A full one has no run count or start, just every cell of the page,
// and becomes a single run whose start stays at its default. Otherwise a count of runs follows,
// and that count may be 0 when only the cursor, border or display type changed.
std::optional<HostMessage> ReadFrame(Reader& in) {
    Frame f;
    if (!ReadHeader(in, f)) return std::nullopt;
    if (f.full) {
        Run page;
        if (!in.Cells(CellsPerPage, page.cells)) return std::nullopt;
        f.runs.push_back(std::move(page));
        return f;
    }
    int count = 0;
    if (!in.U16(count) || count > CellsPerPage) return std::nullopt;
    int end = 0;  // where the run before ended; runs go forward and never overlap
    for (int i = 0; i < count; ++i) {
        Run run;
        int length = 0;
        if (!in.U16(run.start) || !in.U16(length)) return std::nullopt;
        // Because start is at least end, which begins at 0, the last test has a valid start to
        // subtract. After a run of 4 cells at 10, end is 14: a next start of 13 is refused, 14 is
        // accepted. ApplyFrame copies without checking bounds and relies on this.
        if (run.start < end || length < 1 || length > CellsPerPage - run.start) return std::nullopt;
        if (!in.Cells(static_cast<size_t>(length), run.cells)) return std::nullopt;
        end = run.start + length;
        f.runs.push_back(std::move(run));
    }
    return f;
}

Cell At(const Picture& p, int i) { return p.cells[static_cast<size_t>(i)]; }

}  // namespace

bool ValidReason(const std::string& text) {
    return !text.empty() && text.size() <= MaxReasonLength && AllOf(text, ReasonChar);
}

Bytes Encode(const ClientMessage& message) {
    struct Visit {
        Bytes operator()(const Hello& m) const {
            Writer w(Kind::Hello);
            w.U8(m.version);
            w.SizedText(m.code);
            w.SizedText(m.token);
            return w.Done();
        }
        Bytes operator()(const Key& m) const {
            Writer w(Kind::Key);
            w.U8(m.code);
            w.U8(m.extended ? 1 : 0);
            return w.Done();
        }
        Bytes operator()(const Mouse& m) const {
            Writer w(Kind::Mouse);
            w.U8(m.buttons);
            w.U8(m.row);
            w.U8(m.col);
            return w.Done();
        }
    };
    return std::visit(Visit{}, message);
}

Bytes Encode(const HostMessage& message) {
    struct Visit {
        Bytes operator()(const Welcome& m) const {
            Writer w(Kind::Welcome);
            w.U8(m.version);
            w.U8(m.screen);
            w.Text(m.token);
            w.U8(m.displayType);
            return w.Done();
        }
        Bytes operator()(const Refused& m) const {
            Writer w(Kind::Refused);
            w.SizedText(m.reason);
            return w.Done();
        }
        Bytes operator()(const Frame& m) const {
            Writer w(Kind::Frame);
            w.U8(m.full ? 1 : 0);
            w.U8(m.cursorRow);
            w.U8(m.cursorCol);
            w.U16(m.cursorShape);
            w.U8(m.border);
            w.U8(m.displayType);
            if (m.full) {
                // A full frame must hold one run with the whole page, as MakeFrame and ReadFrame
                // build it; an empty runs would make front() undefined.
                w.Cells(m.runs.front().cells);
                return w.Done();
            }
            w.U16(static_cast<int>(m.runs.size()));
            for (const Run& r : m.runs) {
                w.U16(r.start);
                w.U16(static_cast<int>(r.cells.size()));
                w.Cells(r.cells);
            }
            return w.Done();
        }
        Bytes operator()(const Tone& m) const {
            Writer w(Kind::Tone);
            w.U16(m.hz);
            return w.Done();
        }
        Bytes operator()(const Ended&) const { return Writer(Kind::Ended).Done(); }
    };
    return std::visit(Visit{}, message);
}

// out is set only after a message's fields have all passed, so an unknown kind, a short message
// and a value out of range all end as nullopt.
std::optional<ClientMessage> DecodeClient(std::span<const uint8_t> bytes) {
    Reader in(bytes);
    int kind = 0;
    if (!in.U8(kind)) return std::nullopt;
    std::optional<ClientMessage> out;
    switch (static_cast<Kind>(kind)) {
    case Kind::Hello: {
        Hello m;
        int version = 0, codeLength = 0, tokenLength = 0;
        // The order of the tests is the order of the bytes, and && stops at the first failure. An
        // empty token is accepted, for a screen that joins without an earlier one; any other must
        // have the full form.
        if (in.U8(version) && in.U8In(codeLength, 1, MaxCodeLength) && in.Text(static_cast<size_t>(codeLength), m.code) &&
            in.U8(tokenLength) && in.Text(static_cast<size_t>(tokenLength), m.token) && ValidCode(m.code) &&
            (m.token.empty() || ValidToken(m.token))) {
            m.version = static_cast<uint8_t>(version);
            out = m;
        }
        break;
    }
    case Kind::Key: {
        int code = 0, extended = 0;
        if (in.U8(code) && in.U8In(extended, 0, 1)) out = Key{static_cast<uint8_t>(code), extended == 1};
        break;
    }
    case Kind::Mouse: {
        Mouse m;
        if (in.U8In(m.buttons, 0, 7) && in.U8In(m.row, 1, ScreenRowCount) && in.U8In(m.col, 1, ScreenColCount)) out = m;
        break;
    }
    default:
        break;
    }
    // Leftover bytes refuse even a message that was read correctly, so each kind has exactly one
    // length for its contents.
    if (!in.AtEnd()) return std::nullopt;
    return out;
}

std::optional<HostMessage> DecodeHost(std::span<const uint8_t> bytes) {
    Reader in(bytes);
    int kind = 0;
    if (!in.U8(kind)) return std::nullopt;
    std::optional<HostMessage> out;
    switch (static_cast<Kind>(kind)) {
    case Kind::Welcome: {
        Welcome m;
        int version = 0;
        // Screen 0 is the host's own keyboard, so a joined screen starts at 1. The version is
        // passed on unchecked here, and GuestState::Take compares it.
        if (in.U8(version) && in.U8In(m.screen, 1, 255) && in.Text(TokenLength, m.token) && ValidToken(m.token) &&
            in.U8In(m.displayType, 1, 2)) {
            m.version = static_cast<uint8_t>(version);
            out = m;
        }
        break;
    }
    case Kind::Refused: {
        Refused m;
        int length = 0;
        if (in.U8(length) && in.Text(static_cast<size_t>(length), m.reason) && ValidReason(m.reason)) out = m;
        break;
    }
    case Kind::Frame:
        out = ReadFrame(in);
        break;
    case Kind::Tone: {
        Tone m;
        if (in.U16(m.hz) && m.hz <= MaxToneHz) out = m;
        break;
    }
    case Kind::Ended:
        out = Ended{};
        break;
    default:
        break;
    }
    if (!in.AtEnd()) return std::nullopt;
    return out;
}

// Brings the values into the ranges ReadHeader accepts, then picks the smaller form: the runs of
// changed cells, or the whole page. Without a last picture there is nothing to compare with, so
// the frame is full.
Frame MakeFrame(const Picture* last, const Picture& now) {
    Frame f;
    f.cursorRow = std::clamp(now.cursorRow, 1, ScreenRowCount);
    f.cursorCol = std::clamp(now.cursorCol, 1, ScreenColCount);
    f.cursorShape = now.cursorShape;
    f.border = now.border & 15;
    f.displayType = now.displayType == 1 ? 1 : 2;
    if (last) {
        // A gap of two cells or fewer costs no more inside a run than a new
        // run's start and length would.
        constexpr int MaxGap = 2;
        // The 2 is the run count; each run then adds 4 bytes for start and length and 2 per cell,
        // matching what Encode writes.
        size_t bytes = FrameHeaderSize + 2;
        for (int i = 0; i < CellsPerPage;) {
            if (At(*last, i) == At(now, i)) {
                ++i;
                continue;
            }
            int end = i + 1, gap = 0;
            // Looks ahead until three unchanged cells in a row, while end stays just after the
            // last changed one, so no run finishes with unchanged cells. If cells 10 and 13
            // changed, one run of 4 cells covers 10 to 13 and takes 12 bytes, the same as two runs
            // of one cell at 6 each.
            for (int j = end; j < CellsPerPage && gap <= MaxGap; ++j) {
                if (At(*last, j) == At(now, j)) {
                    ++gap;
                } else {
                    end = j + 1;
                    gap = 0;
                }
            }
            Run run{i, std::vector<Cell>(now.cells.begin() + i, now.cells.begin() + end)};
            bytes += 4 + 2 * run.cells.size();
            f.runs.push_back(std::move(run));
            i = end;
        }
        // On a tie the full frame wins, since it depends on no earlier picture. Identical pictures
        // leave no runs and send little more than the header.
        if (bytes < FullFrameSize) return f;
        f.runs.clear();
    }
    f.full = true;
    f.runs.push_back(Run{0, std::vector<Cell>(now.cells.begin(), now.cells.end())});
    return f;
}

// Cells outside the runs keep their contents, so a frame that is not full gives the right picture
// only on top of the one it was made against. The other fields come whole with each frame.
void ApplyFrame(const Frame& frame, Picture& picture) {
    for (const Run& r : frame.runs)
        std::copy(r.cells.begin(), r.cells.end(), picture.cells.begin() + r.start);
    picture.cursorRow = frame.cursorRow;
    picture.cursorCol = frame.cursorCol;
    picture.cursorShape = frame.cursorShape;
    picture.border = frame.border;
    picture.displayType = frame.displayType;
}

// Tests its own result with DecodeClient. A token that does not decode is dropped and the screen
// joins as a new one; if the code itself is unusable, the result is empty, which callers must
// check for.
Bytes HelloFor(const std::string& code, const std::string& token) {
    Bytes hello = Encode(ClientMessage{Hello{Version, code, token}});
    if (!DecodeClient(hello)) hello = Encode(ClientMessage{Hello{Version, code, ""}});
    if (!DecodeClient(hello)) hello.clear();
    return hello;
}

// The first message has to be a Welcome or a Refused; after a Welcome, neither is accepted again
// and both count as Misplaced. A Welcome with another version is treated as a refusal, and leaves
// screen and token unset.
GuestState::Step GuestState::Take(const HostMessage& message) {
    if (!welcomed_) {
        if (const auto* refused = std::get_if<Refused>(&message)) {
            reason_ = refused->reason;
            return Step::Refused;
        }
        const auto* welcome = std::get_if<Welcome>(&message);
        if (!welcome) return Step::Misplaced;
        if (welcome->version != Version) {
            reason_ = "the host plays another version of the game's network";
            return Step::Refused;
        }
        welcomed_ = true;
        screen_ = welcome->screen;
        token_ = welcome->token;
        return Step::Welcomed;
    }
    if (const auto* frame = std::get_if<Frame>(&message)) {
        // Changes need the page they change.
        if (!frame->full && !havePage_) return Step::Misplaced;
        ApplyFrame(*frame, picture_);
        // Frames that arrive before TakePicture is called merge into picture_, so only the newest
        // is seen, whereas tones are queued one by one.
        havePage_ = newPicture_ = true;
        return Step::Changed;
    }
    if (const auto* tone = std::get_if<Tone>(&message)) {
        tones_.push_back(tone->hz);
        return Step::Changed;
    }
    if (std::holds_alternative<Ended>(message)) return Step::Ended;
    return Step::Misplaced;
}

bool GuestState::TakePicture(Picture& picture) {
    if (!newPicture_) return false;
    picture = picture_;
    newPicture_ = false;
    return true;
}

std::vector<int> GuestState::TakeTones() {
    std::vector<int> out;
    // The swap leaves tones_ empty, so each tone is handed over once.
    out.swap(tones_);
    return out;
}

}  // namespace tw::net::protocol
