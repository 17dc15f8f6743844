/*
 * Interprets terminal output byte by byte and keeps the resulting screen as a grid of cells. Play
 * splits the stream into escape sequences, control bytes and characters, and hands them to Csi,
 * Sgr and Printable, which change the cursor, the rendition and the cells. Writes and erasures go
 * through Put, which also records the touched positions. Failures go through Fail, whose stored
 * message makes later Play calls return false at once. At and LookOf reduce a stored cell to what
 * can be seen, so two screens can be compared by appearance.
 */
#include "StrictTerminal.h"

#include <algorithm>

namespace tw {

namespace {

// The default foreground and background stay apart once reverse video
// exchanges them.
constexpr TermColour DefaultFg{TermColour::Kind::Default, 0}, DefaultBg{TermColour::Kind::Default, 1};

// The value of a default colour matters here: LookOf sets it to 0 or 1, so a reversed default can
// still be named.
std::string ColourName(const TermColour& c) {
    switch (c.kind) {
    case TermColour::Kind::Default: return c.value == 0 ? "default fg" : "default bg";
    case TermColour::Kind::Index: return "#" + std::to_string(c.value);
    case TermColour::Kind::Rgb: return "rgb " + std::to_string(c.value);
    }
    return "?";
}

// Judges by the lead byte alone: 0xE2, which starts the line-drawing characters, gives 3.
size_t Utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

// Letters of the DEC line-drawing set, as xterm and tmux show them: the
// lines and the checkerboard. The model takes only these and the blank
// there; other characters differ from one terminal to the next (tmux makes
// arrows of + , - .).
struct LineGlyph {
    char letter;
    const char* glyph;
};
constexpr LineGlyph LineGlyphs[] = {
    {'a', "▒"}, {'j', "┘"}, {'k', "┐"}, {'l', "┌"}, {'m', "└"}, {'n', "┼"},
    {'q', "─"}, {'t', "├"}, {'u', "┤"}, {'v', "┴"}, {'w', "┬"}, {'x', "│"},
};

}  // namespace

CellLook LookOf(const std::string& text, const TermRendition& r) {
    TermColour fg = r.fg.kind == TermColour::Kind::Default ? DefaultFg : r.fg;
    TermColour bg = r.bg.kind == TermColour::Kind::Default ? DefaultBg : r.bg;
    // Reversed defaults give background value 1 turned to 0, so a reversed blank does not compare
    // equal to a plain one.
    if (r.reverse) std::swap(fg, bg);
    CellLook look;
    look.bg = bg;
    // A blank returns before foreground and boldness are filled in, so blanks that differ only in
    // those compare equal.
    if (text == " ") return look;
    look.text = text;
    look.fg = fg;
    look.bold = r.bold;
    return look;
}

std::string Describe(const CellLook& look) {
    if (look.text == " ") return "blank on " + ColourName(look.bg);
    return "\"" + look.text + "\" " + ColourName(look.fg) + " on " + ColourName(look.bg) + (look.bold ? " bold" : "");
}

StrictTerminal::StrictTerminal(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols)), bottom_(rows - 1) {}

CellLook StrictTerminal::At(int row, int col) const {
    const TermCell& c = cells_[Index(row, col)];
    return LookOf(c.text, c.rendition);
}

// Keeps only the first message, with the cursor counted from 1 as in the sequences themselves. The
// result is false so that callers can return it directly.
bool StrictTerminal::Fail(std::string why) {
    if (error_.empty())
        error_ = why + " (cursor at row " + std::to_string(row_ + 1) + ", column " + std::to_string(col_ + 1) + ")";
    return false;
}

bool StrictTerminal::Play(std::string_view bytes) {
    if (!error_.empty()) return false;
    // New bytes join whatever the last call left incomplete, and parsing starts again from the
    // beginning of that remainder.
    pending_.append(bytes);
    size_t i = 0;
    const std::string& s = pending_;
    // Drops what has been played and keeps the tail. i must still point at the start of the
    // unfinished sequence or character, so it is advanced only once the whole of it is there.
    auto keep = [&] {
        pending_.erase(0, i);
        return true;
    };
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b == 0x1b) {
            if (i + 1 >= s.size()) return keep();
            char kind = s[i + 1];
            if (kind == '[') {
                // Digits, semicolons and the question mark lie in this range; the byte after them
                // has to be the final one.
                size_t end = i + 2;
                while (end < s.size() && s[end] >= 0x30 && s[end] <= 0x3F) ++end;
                if (end >= s.size()) return keep();
                if (s[end] < 0x40 || s[end] > 0x7E) return Fail("CSI with intermediate bytes");
                std::string params = s.substr(i + 2, end - i - 2);
                char final = s[end];
                i = end + 1;
                if (!Csi(params, final)) return false;
                continue;
            }
            if (kind == '(' || kind == ')') {
                if (i + 2 >= s.size()) return keep();
                // G0 ASCII or the line-drawing set; G1 may be the
                // line-drawing set, since it is never shifted in (SO is
                // refused).
                if (s[i + 2] != 'B' && s[i + 2] != '0') return Fail(std::string("character set ") + kind + s[i + 2]);
                // Only G0 changes what is shown; a G1 choice is accepted without effect.
                if (kind == '(') lineSet_ = s[i + 2] == '0';
                i += 3;
                // A repeat is accepted only directly after a character or another repeat, so
                // anything in between forgets the character.
                last_.clear();
                continue;
            }
            i += 2;
            last_.clear();
            wrapPending_ = false;
            if (kind == 'M') {
                // Reverse index: on the region's top row the content moves down instead of the
                // cursor. Above the region the cursor stops at row 0.
                if (row_ == top_) ScrollDown(top_, bottom_, 1);
                else if (row_ > 0) --row_;
            } else if (kind == '7') {
                // The character set and the modes are not saved. A restore with no save before it
                // goes to the top left with the default rendition.
                saved_ = {row_, col_, rendition_};
            } else if (kind == '8') {
                row_ = saved_.row;
                col_ = saved_.col;
                rendition_ = saved_.rendition;
            } else if (kind != '=' && kind != '>') {
                return Fail(std::string("ESC ") + kind);
            }
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            ++i;
            last_.clear();
            wrapPending_ = false;
            switch (b) {
            case '\r': col_ = 0; break;
            case '\n': LineFeed(); break;
            case '\b':
                if (col_ == 0) return Fail("backspace at the left edge");
                --col_;
                break;
            // Stops lie at multiples of 8: column 5 goes to 8, and in 80 columns 75 stops at 79.
            case '\t': col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8); break;
            case 0x0F: break;  // SI: G0, in use already
            default: return Fail("control byte " + std::to_string(b));
            }
            continue;
        }
        size_t len = Utf8Length(b);
        // A character cut between two calls waits in pending_ for its remaining bytes.
        if (i + len > s.size()) return keep();
        std::string text = s.substr(i, len);
        i += len;
        if (!Printable(text)) return false;
        // Stored as sent, not as translated, because a repeat passes through Printable and its
        // line-set lookup again.
        last_ = text;
    }
    pending_.clear();
    return true;
}

// Draws one character at the cursor. The order matters: a postponed wrap comes first, then the
// insert shift, so that the shift happens on the row the character really lands on.
bool StrictTerminal::Printable(const std::string& sent) {
    std::string text = sent;
    if (InLineSet() && sent != " ") {
        const auto* line = std::find_if(std::begin(LineGlyphs), std::end(LineGlyphs),
                                        [&sent](const LineGlyph& g) { return sent.size() == 1 && sent[0] == g.letter; });
        if (line == std::end(LineGlyphs)) return Fail("\"" + sent + "\" in the line-drawing set");
        text = line->glyph;
    }
    // A character in the last column leaves the cursor there and only notes the wrap. With 80
    // columns, the character after column 79 goes to column 0 of the next row; wrapping at once
    // would scroll the screen as soon as the bottom right cell was filled.
    if (wrapPending_ && autowrap_) {
        col_ = 0;
        LineFeed();
    }
    wrapPending_ = false;
    if (insert_) {
        // Makes room by moving the rest of the row one cell right; the last cell is lost. Put then
        // fills the cell left behind, and the moved cells do not count as written.
        auto rowStart = cells_.begin() + static_cast<long>(Index(row_, 0));
        std::move_backward(rowStart + col_, rowStart + cols_ - 1, rowStart + cols_);
    }
    Put(row_, col_, text, rendition_);
    if (col_ < cols_ - 1) ++col_;
    else wrapPending_ = autowrap_;
    return true;
}

void StrictTerminal::Put(int row, int col, const std::string& text, const TermRendition& r) {
    TermCell& c = cells_[Index(row, col)];
    c.text = text;
    c.rendition = r;
    written_.insert({row, col});
}

// Erased cells take the current background, nothing else (bce).
void StrictTerminal::Erase(int row, int fromCol, int toCol) {
    // Bold, reverse and foreground stay at their defaults whatever the current rendition is.
    TermRendition blank;
    blank.bg = rendition_.bg;
    // Clipping to the row lets callers pass a range that runs past the right edge.
    for (int c = std::max(fromCol, 0); c < std::min(toCol, cols_); ++c) Put(row, c, " ", blank);
}

// Copies from the top down so that a row is read before it is overwritten. With top equal to
// bottom it only erases that row. Only the erased row counts as written, not the copied ones.
void StrictTerminal::ScrollUp(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
        for (int r = top; r < bottom; ++r)
            std::copy_n(cells_.begin() + static_cast<long>(Index(r + 1, 0)), cols_, cells_.begin() + static_cast<long>(Index(r, 0)));
        Erase(bottom, 0, cols_);
    }
}

// Works from the bottom up, since the other direction would copy the top row over the whole
// region.
void StrictTerminal::ScrollDown(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
        for (int r = bottom; r > top; --r)
            std::copy_n(cells_.begin() + static_cast<long>(Index(r - 1, 0)), cols_, cells_.begin() + static_cast<long>(Index(r, 0)));
        Erase(top, 0, cols_);
    }
}

// The column is kept. Below the scroll region, the last row of the screen neither scrolls nor
// moves the cursor.
void StrictTerminal::LineFeed() {
    if (row_ == bottom_) ScrollUp(top_, bottom_, 1);
    else if (row_ < rows_ - 1) ++row_;
}

bool StrictTerminal::Csi(std::string_view params, char final) {
    bool priv = !params.empty() && params[0] == '?';
    if (priv) params.remove_prefix(1);
    std::vector<int> p;
    std::string num;
    // The added semicolon closes the last number. Omitted values become -1, so "5;" gives 5 and
    // -1, and an empty string gives a single -1.
    for (char c : std::string(params) + ";") {
        if (c == ';') {
            p.push_back(num.empty() ? -1 : std::stoi(num));
            num.clear();
        } else if (c >= '0' && c <= '9') {
            num += c;
        } else {
            return Fail("odd parameter in CSI " + std::string(params) + final);
        }
    }
    // For counts and positions, omitted or 0 means 1; for modes, raw turns omitted into 0. A bare
    // H thus goes to the top left, and a bare J erases from the cursor on.
    auto n = [&](size_t k) { return k < p.size() && p[k] > 0 ? p[k] : 1; };
    auto raw = [&](size_t k) { return k < p.size() && p[k] >= 0 ? p[k] : 0; };
    if (final != 'b') last_.clear();
    // A colour change between two characters must not cancel the postponed wrap, and a repeat has
    // to carry it out.
    if (final != 'm' && final != 'b') wrapPending_ = false;
    auto inside = [&] { return row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_; };

    if (priv) {
        if (final != 'h' && final != 'l') return Fail("private CSI ?" + std::string(params) + final);
        for (int mode : p) {
            // Only autowrap changes the model; the other listed modes are accepted and ignored.
            if (mode == 7) autowrap_ = final == 'h';
            else if (mode != 1 && mode != 12 && mode != 25 && mode != 1000 && mode != 1006 && mode != 1049)
                return Fail("private mode " + std::to_string(mode));
        }
        return true;
    }
    switch (final) {
    case 'H':
    case 'f':
        row_ = n(0) - 1;
        col_ = n(1) - 1;
        break;
    // Moves are not clamped: going up from row 0 gives -1, which the check after the switch
    // reports instead of hiding.
    case 'A': row_ -= n(0); break;
    case 'B': row_ += n(0); break;
    case 'C': col_ += n(0); break;
    case 'D': col_ -= n(0); break;
    case 'G': col_ = n(0) - 1; break;
    case 'd': row_ = n(0) - 1; break;
    case 'J': {
        int mode = raw(0);
        if (mode > 2) return Fail("CSI " + std::to_string(mode) + "J");
        if (mode == 0) {
            Erase(row_, col_, cols_);
            for (int r = row_ + 1; r < rows_; ++r) Erase(r, 0, cols_);
        } else if (mode == 1) {
            for (int r = 0; r < row_; ++r) Erase(r, 0, cols_);
            // The end of the range is exclusive, so the added 1 includes the cursor's own cell.
            Erase(row_, 0, col_ + 1);
        } else {
            for (int r = 0; r < rows_; ++r) Erase(r, 0, cols_);
        }
        break;
    }
    case 'K': {
        int mode = raw(0);
        if (mode > 2) return Fail("CSI " + std::to_string(mode) + "K");
        // Mode 0 runs from the cursor to the end, 1 from the start through the cursor, 2 over the
        // whole row.
        Erase(row_, mode == 0 ? col_ : 0, mode == 1 ? col_ + 1 : cols_);
        break;
    }
    case 'X': Erase(row_, col_, col_ + n(0)); break;
    case 'b': {
        if (last_.empty()) return Fail("repeat with no character before it");
        // The character stays remembered afterwards, so a second repeat in a row works too.
        std::string text = last_;
        for (int k = 0; k < n(0); ++k)
            if (!Printable(text)) return false;
        break;
    }
    case 'r': {
        // "2;5" gives rows 1 to 4 counted from 0; without parameters the region is the whole
        // screen again. A region needs at least two rows.
        int top = n(0) - 1, bottom = p.size() > 1 && p[1] > 0 ? p[1] - 1 : rows_ - 1;
        if (top >= bottom || bottom >= rows_) return Fail("scroll region " + std::string(params));
        top_ = top;
        bottom_ = bottom;
        row_ = col_ = 0;
        break;
    }
    case 'S': ScrollUp(top_, bottom_, n(0)); break;
    case 'T': ScrollDown(top_, bottom_, n(0)); break;
    case 'L':
    case 'M':
        if (row_ < top_ || row_ > bottom_) return Fail("line insert or delete outside the scroll region");
        // Only the rows from the cursor to the region's bottom take part. With the cursor on row 3
        // and the bottom at 10, a larger count is cut to 8.
        if (final == 'L') ScrollDown(row_, bottom_, std::min(n(0), bottom_ - row_ + 1));
        else ScrollUp(row_, bottom_, std::min(n(0), bottom_ - row_ + 1));
        col_ = 0;
        break;
    case '@':
    case 'P': {
        // At column 78 of 80 a count of 5 becomes 2, which keeps the iterators within the row.
        int count = std::min(n(0), cols_ - col_);
        auto rowStart = cells_.begin() + static_cast<long>(Index(row_, 0));
        if (final == '@') {
            // The ranges may overlap, so inserting moves from the right end and deleting from the
            // left. The Erase after each also refills cells whose text was moved away.
            std::move_backward(rowStart + col_, rowStart + cols_ - count, rowStart + cols_);
            Erase(row_, col_, col_ + count);
        } else {
            std::move(rowStart + col_ + count, rowStart + cols_, rowStart + col_);
            Erase(row_, cols_ - count, cols_);
        }
        break;
    }
    case 'h':
    case 'l':
        if (raw(0) != 4 || p.size() != 1) return Fail("mode " + std::string(params) + final);
        insert_ = final == 'h';
        break;
    // Returns directly, because a rendition change cannot move the cursor.
    case 'm': return Sgr(p);
    case 't': break;  // window title stack: nothing on the screen
    default: return Fail("CSI " + std::string(params) + final);
    }
    if (!inside()) return Fail("cursor left the screen after CSI " + std::string(params) + final);
    return true;
}

// Applies the parameters from left to right, so "0;1" ends bold while "1;0" ends plain. An omitted
// one counts as 0, which makes an empty list a full reset.
bool StrictTerminal::Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i] < 0 ? 0 : p[i];
        if (v == 0) {
            rendition_ = {};
        } else if (v == 1) {
            rendition_.bold = true;
        } else if (v == 7) {
            rendition_.reverse = true;
        } else if (v == 22) {
            rendition_.bold = false;
        } else if (v == 27) {
            rendition_.reverse = false;
        } else if (v == 38 || v == 48) {
            TermColour& target = v == 38 ? rendition_.fg : rendition_.bg;
            if (i + 2 < p.size() && p[i + 1] == 5) {
                target = {TermColour::Kind::Index, static_cast<uint32_t>(p[i + 2])};
                // Steps over the two extra parameters; otherwise the palette number would be read
                // as a rendition code of its own.
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                // Packs the three parts into one number: 255, 128, 0 becomes 16744448.
                target = {TermColour::Kind::Rgb,
                          static_cast<uint32_t>((p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4])};
                i += 4;
            } else {
                return Fail("malformed extended colour");
            }
        } else if (v >= 30 && v <= 37) {
            rendition_.fg = {TermColour::Kind::Index, static_cast<uint32_t>(v - 30)};
        } else if (v >= 90 && v <= 97) {
            // Bright colours take palette entries 8 to 15: 91 gives 9, the same value as "38;5;9",
            // so both spellings compare equal.
            rendition_.fg = {TermColour::Kind::Index, static_cast<uint32_t>(v - 90 + 8)};
        } else if (v >= 40 && v <= 47) {
            rendition_.bg = {TermColour::Kind::Index, static_cast<uint32_t>(v - 40)};
        } else if (v >= 100 && v <= 107) {
            rendition_.bg = {TermColour::Kind::Index, static_cast<uint32_t>(v - 100 + 8)};
        } else if (v == 39) {
            rendition_.fg = {};
        } else if (v == 49) {
            rendition_.bg = {};
        } else {
            return Fail("SGR " + std::to_string(v));
        }
    }
    return true;
}

}  // namespace tw
