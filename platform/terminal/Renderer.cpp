#include "platform/terminal/Renderer.h"

#include "platform/Cp437.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace tw {

namespace {

// ASCII look-alikes of codes 128..255 (letters lose their accents, lines
// become | - = +). The blocks keep their shapes apart: light and medium
// shade . and :, dark shade and full block the complement of . and blank
// (see Swapped), lower half _, upper half ", left and right half [ and ].
constexpr std::string_view AsciiHigh =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"
    ".:.|++++++|+++++++++-++++++++=+++++++++++++ _[]\""
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
// ... and of the symbols in 0..31, and 127.
constexpr std::string_view AsciiLow = " oov****#o#mfdd*><|!PS_|^v><L-^v";
static_assert(AsciiHigh.size() == 128 && AsciiLow.size() == 32);

constexpr uint8_t DarkShade = 178, FullBlock = 219;

bool Swapped(uint8_t code) { return code == DarkShade || code == FullBlock; }

std::string Number(int n) { return std::to_string(n); }


// Stands for a space at which a line must not break.
constexpr char Glue = '\x01';

std::string SizeText(int cols, int rows, char space = Glue) { return Number(cols) + space + "x" + space + Number(rows); }

// Fills lines word by word; a word longer than a line is cut.
std::vector<std::string> Wrap(const std::vector<std::string>& paragraphs, int cols) {
    std::vector<std::string> lines;
    auto width = static_cast<size_t>(std::max(cols, 1));
    for (const std::string& paragraph : paragraphs) {
        std::string line;
        size_t start = 0;
        while (start <= paragraph.size()) {
            size_t end = std::min(paragraph.find(' ', start), paragraph.size());
            std::string word = paragraph.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.size() + 1 + word.size() <= width) {
                line += ' ' + word;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line = word;
            while (line.size() > width) {
                lines.push_back(line.substr(0, width));
                line.erase(0, width);
            }
        }
        if (!line.empty()) lines.push_back(line);
    }
    for (std::string& line : lines) std::replace(line.begin(), line.end(), Glue, ' ');
    return lines;
}

// The glyphs of the DEC line-drawing set that CP437 has too, by letter:
// what the terminals show for them (the checkerboard is the medium shade).
struct LineLetter {
    char letter;
    char32_t glyph;
};
constexpr LineLetter LineLetters[] = {
    {'a', U'\u2592'}, {'q', U'\u2500'}, {'x', U'\u2502'}, {'l', U'\u250C'}, {'k', U'\u2510'}, {'m', U'\u2514'},
    {'j', U'\u2518'}, {'t', U'\u251C'}, {'u', U'\u2524'}, {'v', U'\u2534'}, {'w', U'\u252C'}, {'n', U'\u253C'},
};

constexpr std::string_view LineSetOn = "\x1b(0", LineSetOff = "\x1b(B";

}  // namespace

char LineSetLetter(uint8_t code) {
    for (const LineLetter& l : LineLetters)
        if (Cp437Glyph[code] == l.glyph) return l.letter;
    return 0;
}

Glyph GlyphOf(uint8_t code, bool utf8) {
    Glyph g;
    if (utf8) {
        AppendUtf8(g.text, Cp437Glyph[code]);
    } else if (code < 32) {
        g.text = std::string(1, AsciiLow[code]);
    } else if (code == 127) {
        g.text = "^";
    } else if (code > 127) {
        g.text = std::string(1, AsciiHigh[code - 128]);
        g.swapped = Swapped(code);
    } else {
        g.text = std::string(1, static_cast<char>(code));
    }
    return g;
}

std::string GlyphText(uint8_t code, bool utf8) { return GlyphOf(code, utf8).text; }

Glyph CellGlyph(const Cell& cell, ColourMode mode, bool utf8) {
    const bool blinks = (cell.attr & 0x80) != 0, bright = (cell.attr & 0x08) != 0;
    if (cell.ch == FullBlock && utf8 && !blinks && !(mode == ColourMode::Ansi8 && bright)) return {" ", true};
    return GlyphOf(cell.ch, utf8);
}

std::string PlainGlyphText(uint8_t code, bool utf8) {
    if (!utf8 && Swapped(code)) return code == FullBlock ? "#" : "%";
    return GlyphText(code, utf8);
}

std::vector<std::string> NoticeLines(const std::string& title, int cols, int rows) {
    const std::string need = SizeText(ScreenColCount, ScreenRowCount), now = SizeText(cols, rows);
    const std::vector<std::vector<std::string>> texts = {
        {title + " needs a terminal of at least " + need + ".", "This one is " + now + ": please make it larger."},
        {title + " needs at least " + need + ".", "This one is " + now + ": please make it larger."},
        {"Needs at least " + need + ".", "This one is " + now + "."},
        {"Needs " + need + ",", "this is " + now + "."},
    };
    for (const auto& text : texts) {
        std::vector<std::string> lines = Wrap(text, cols);
        bool fits = static_cast<int>(lines.size()) <= rows;
        for (const std::string& line : lines) fits = fits && static_cast<int>(line.size()) <= cols;
        if (fits) return lines;
    }
    // Too small even for that: the sizes, broken where they must be.
    std::vector<std::string> lines = Wrap({SizeText(ScreenColCount, ScreenRowCount, ' '), SizeText(cols, rows, ' ')}, cols);
    lines.resize(static_cast<size_t>(std::clamp(rows, 0, static_cast<int>(lines.size()))));
    return lines;
}

Cell ShownCell(const Cell& cell, bool blinkOn) {
    if (!blinkOn && (cell.attr & 0x80)) return Cell{' ', cell.attr};
    return cell;
}

void Renderer::Configure(const RenderSettings& settings) {
    settings_ = settings;
    valid_ = false;
    // Without UTF-8 a line is a look-alike, which the set would not show.
    const bool lines = settings.utf8 && settings.lineSet;
    inLineSet_ = false;
    auto drawn = [](Glyph g, char letter) {
        CellShape shape = g.text == " " ? CellShape::Blank : CellShape::Other;
        return Drawn{std::move(g), shape, letter};
    };
    for (int i = 0; i < 256; ++i) {
        auto code = static_cast<uint8_t>(i);
        codes_[static_cast<size_t>(i)] = drawn(GlyphOf(code, settings.utf8), lines ? LineSetLetter(code) : '\0');
        blocks_[static_cast<size_t>(i)] = drawn(CellGlyph(Cell{FullBlock, code}, settings.mode, settings.utf8), '\0');
    }
    for (int swapped = 0; swapped < 2; ++swapped)
        for (int attr = 0; attr < 256; ++attr)
            styles_[static_cast<size_t>(swapped)][static_cast<size_t>(attr)] =
                StyleOf(static_cast<uint8_t>(attr), settings.mode, swapped != 0);
}

Renderer::Look Renderer::LookOf(const Cell& cell) const {
    static const std::string blank = " ";
    const Drawn& d = cell.ch == FullBlock ? blocks_[cell.attr] : codes_[cell.ch];
    const Style& s = styles_[d.glyph.swapped ? 1 : 0][cell.attr];
    if (s.hidden) return {blank, s, CellShape::Blank};
    return {d.glyph.text, s, d.shape, d.letter};
}

namespace {

constexpr size_t RowCells = ScreenColCount;

static_assert(sizeof(Cell) == 2, "cells are compared as bytes");

bool SameRow(const Page& a, int rowA, const Page& b, int rowB) {
    return std::memcmp(&a[static_cast<size_t>(rowA * ScreenColCount)], &b[static_cast<size_t>(rowB * ScreenColCount)],
                       RowCells * sizeof(Cell)) == 0;
}

// Whether a cell of this shape looks the same drawn in `shown` as in
// `wanted`: a blank shows only its background (or its foreground in reverse
// video).
bool LooksSame(CellShape shape, const Style& shown, const Style& wanted) {
    if (shown == wanted) return true;
    if (shown.reverse != wanted.reverse || shown.hidden != wanted.hidden) return false;
    if (shape == CellShape::Blank) return shown.reverse ? shown.fg == wanted.fg : shown.bg == wanted.bg;
    return false;
}

uint64_t RowHash(const Page& page, int row) {
    uint64_t h = 14695981039346656037ull;
    for (int c = 0; c < ScreenColCount; ++c) {
        const Cell& cell = page[static_cast<size_t>(row * ScreenColCount + c)];
        h = (h ^ (static_cast<uint64_t>(cell.ch) << 8 | cell.attr)) * 1099511628211ull;
    }
    return h;
}

// Scrolling costs a dozen bytes or so besides the rows it brings in; it has
// to save more than that.
constexpr int LeastScrollGain = 24;
// Moving cells along a row: by up to a few columns, when it saves more
// cells than the move, its colours and its command cost in bytes.
constexpr int MaxShift = 4, LeastShiftGain = 8;

}  // namespace

std::string Renderer::Render(const Page& page, bool blinkOn) {
    // Most presents find the page as it was (the game polls and pauses far
    // more often than it draws): no cell to look at then.
    if (valid_ && std::memcmp(page.data(), given_.data(), sizeof(Page)) == 0 && (blinkOn == givenBlinkOn_ || !givenBlinks_))
        return {};
    given_ = page;
    givenBlinkOn_ = blinkOn;
    givenBlinks_ = false;
    Page shown;
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i] = ShownCell(page[i], blinkOn);
        givenBlinks_ = givenBlinks_ || (page[i].attr & 0x80) != 0;
    }
    std::string out;
    if (!valid_) {
        out += "\x1b[0m\x1b[2J";
        ForgetCursorAndStyle();
    } else {
        ScrollMovedRows(out, shown);
    }
    for (int row = 0; row < ScreenRowCount; ++row) {
        if (valid_ && SameRow(shown, row, front_, row)) continue;
        if (valid_) ShiftMovedCells(out, shown, row);
        const size_t rowStart = static_cast<size_t>(row) * RowCells;
        int col = 0;
        while (col < ScreenColCount) {
            size_t i = rowStart + static_cast<size_t>(col);
            if (valid_ && shown[i] == front_[i]) {
                ++col;
                continue;
            }
            // The cells that look like this one, up to the last of them
            // that changed.
            Look look = LookOf(shown[i]);
            int end = col + 1;
            for (int c = col + 1; c < ScreenColCount; ++c) {
                size_t j = rowStart + static_cast<size_t>(c);
                if (!(shown[j] == shown[i])) {
                    Look other = LookOf(shown[j]);
                    if (other.text != look.text || !LooksSame(look.shape, other.style, look.style)) break;
                }
                if (!valid_ || !(shown[j] == front_[j])) end = c + 1;
            }
            PutRun(out, shown, row, col, end);
            col = end;
        }
    }
    LeaveLineSet(out);
    front_ = shown;
    valid_ = true;
    return out;
}

void Renderer::PutRun(std::string& out, const Page& shown, int row, int col, int end) {
    const Cell& first = shown[static_cast<size_t>(row) * RowCells + static_cast<size_t>(col)];
    Look look = LookOf(first);
    const size_t n = static_cast<size_t>(end - col);
    MoveTo(out, row, col, shown);
    const int tc = settings_.left + col;
    const bool toEdge = settings_.left + end == settings_.termCols;

    // An erase (to the end of the line, or of a count of cells) gives
    // blanks the current background and nothing else, so not reverse
    // video; in colour a blank in reverse video (a full block) is a blank
    // in its foreground colour.
    Style eraseStyle = look.style;
    if (eraseStyle.reverse && settings_.mode != ColourMode::Monochrome) {
        eraseStyle.bg = eraseStyle.fg;
        eraseStyle.reverse = false;
    }
    std::string erase;
    if (look.shape == CellShape::Blank && settings_.eraseFillsColour && !eraseStyle.reverse) {
        if (toEdge && settings_.eraseLine) erase = "\x1b[K";
        else if (settings_.eraseChars) erase = "\x1b[" + Number(static_cast<int>(n)) + "X";
    }
    // A line glyph either way: the text set or the line-drawing set is
    // chosen for the first cell, and a repeat follows it in the same set.
    const std::string_view text = TextOf(out, look, shown, row, col);
    // An erase leaves the cursor where it was: what follows on the row
    // needs a move, some four bytes. Nothing follows a run to the edge.
    const size_t plainCost = n * text.size();
    const size_t eraseCost = erase.empty() ? SIZE_MAX : erase.size() + (toEdge ? 0 : 4);
    const bool ascii = text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80;
    std::string repeat;
    if (n > 1 && (settings_.repeat == Repeat::AfterAny || (settings_.repeat == Repeat::AfterAscii && ascii)))
        repeat = "\x1b[" + Number(static_cast<int>(n - 1)) + "b";
    const size_t repeatCost = repeat.empty() ? SIZE_MAX : text.size() + repeat.size();

    if (eraseCost < plainCost && eraseCost <= repeatCost) {
        // Only blanks are erased, and a blank is one in either set.
        SetStyle(out, Look{look.text, eraseStyle, look.shape});
        out += erase;
        return;
    }
    if (repeatCost < plainCost) {
        const std::optional<Look> next = WrittenAt(shown, row, end);
        SetWrittenStyle(out, look, next ? &*next : nullptr);
        out += text;
        out += repeat;
        if (tc + static_cast<int>(n) < settings_.termCols) cursorCol_ = tc + static_cast<int>(n);
        else cursorKnown_ = false;
        return;
    }
    for (int c = col; c < end; ++c) Put(out, shown, row, c);
}

// Cells of a row of the new page that differ from a row the terminal shows.
int Renderer::Differing(const Page& shown, int row, int frontRow) const {
    int n = 0;
    for (int c = 0; c < ScreenColCount; ++c)
        n += shown[static_cast<size_t>(row * ScreenColCount + c)] == front_[static_cast<size_t>(frontRow * ScreenColCount + c)] ? 0 : 1;
    return n;
}

// The best band of rows that the new page shows `shift` rows higher than
// the terminal does (lower when negative): rows whose picture is already
// there, counted against the rows the scroll brings in.
Renderer::Band Renderer::BestBand(const Page& shown, int shift, const RowHashes& now, const RowHashes& was) const {
    Band best;
    auto moved = [&](int r) {
        auto from = static_cast<size_t>(r + shift);
        return r + shift >= 0 && r + shift < ScreenRowCount && now[static_cast<size_t>(r)] == was[from] &&
               SameRow(shown, r, front_, r + shift);
    };
    const int k = shift > 0 ? shift : -shift;
    for (int r = 0; r < ScreenRowCount;) {
        if (!moved(r)) {
            ++r;
            continue;
        }
        int start = r;
        while (r < ScreenRowCount && moved(r)) ++r;
        // Page rows start..r-1 are on the terminal already, shift rows away;
        // the region also holds the k rows the scroll brings in.
        Band band{shift > 0 ? start : start + shift, shift > 0 ? r - 1 + shift : r - 1, shift, 0};
        int firstIn = shift > 0 ? band.bottom - k + 1 : band.top;
        const Cell fill{' ', shown[static_cast<size_t>(firstIn * ScreenColCount)].attr};
        int before = 0, after = k;
        for (int row = band.top; row <= band.bottom; ++row) before += Differing(shown, row, row);
        for (int row = firstIn; row < firstIn + k; ++row)
            for (int c = 0; c < ScreenColCount; ++c)
                after += shown[static_cast<size_t>(row * ScreenColCount + c)] == fill ? 0 : 1;
        band.gain = before - after;
        if (band.gain > best.gain) best = band;
    }
    return best;
}

// Finds bands of whole rows that the new page shows higher or lower than
// the terminal does (a roll-up, a curtain, a window sliding in) and moves
// them with a scroll region, so that only the rows it brings in are drawn.
// The page must span the terminal's width, and the rows brought in must
// take the current background.
void Renderer::ScrollMovedRows(std::string& out, const Page& shown) {
    if (!settings_.scrollRegions || !settings_.eraseFillsColour || settings_.left != 0 ||
        settings_.termCols != ScreenColCount)
        return;
    std::array<bool, ScreenRowCount> changed{};
    int changedRows = 0;
    for (int r = 0; r < ScreenRowCount; ++r) {
        changed[static_cast<size_t>(r)] = !SameRow(shown, r, front_, r);
        changedRows += changed[static_cast<size_t>(r)] ? 1 : 0;
    }
    if (changedRows < 3) return;  // a twinkle or a cursor: nothing has moved
    RowHashes now{}, was{};
    for (int r = 0; r < ScreenRowCount; ++r) now[static_cast<size_t>(r)] = RowHash(shown, r);

    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < ScreenRowCount; ++r) was[static_cast<size_t>(r)] = RowHash(front_, r);
        // Only shifts that take a changed row to where the terminal shows it.
        std::array<bool, 2 * ScreenRowCount> tried{};
        Band best;
        best.gain = LeastScrollGain;
        for (int r = 0; r < ScreenRowCount; ++r) {
            if (!changed[static_cast<size_t>(r)]) continue;
            for (int q = 0; q < ScreenRowCount; ++q) {
                int shift = q - r;
                auto slot = static_cast<size_t>(shift + ScreenRowCount);
                if (shift == 0 || tried[slot] || was[static_cast<size_t>(q)] != now[static_cast<size_t>(r)]) continue;
                tried[slot] = true;
                Band band = BestBand(shown, shift, now, was);
                if (band.gain > best.gain) best = band;
            }
        }
        if (best.shift == 0) return;
        Scroll(out, best.top, best.bottom, best.shift, shown);
    }
}

// A die tumbling along its row: the cells from some column on are what the
// terminal shows a few columns further right (or left). Deleting (or
// inserting) cells there moves all of them at once; the cells that come in
// are blanks in the current colours. The row must reach the terminal's
// right edge, since the whole rest of the line moves.
void Renderer::ShiftMovedCells(std::string& out, const Page& shown, int row) {
    if (!settings_.insertDelete || !settings_.eraseFillsColour ||
        settings_.left + ScreenColCount != settings_.termCols)
        return;
    auto at = [row](const Page& p, int c) -> const Cell& { return p[static_cast<size_t>(row * ScreenColCount + c)]; };
    for (int pass = 0; pass < 2; ++pass) {
        // A move cannot gain more cells than are wrong now.
        if (Differing(shown, row, row) <= LeastShiftGain) return;
        // Cells of the row that moving gains, against the move's own bytes.
        int bestGain = LeastShiftGain, bestCol = 0, bestShift = 0;
        std::array<int, ScreenColCount + 1> moved{};  // from c on: cells right after the move, less right now
        for (int shift = -MaxShift; shift <= MaxShift; ++shift) {
            if (shift == 0) continue;
            const int k = shift > 0 ? shift : -shift;
            // Nor more than the wrong cells it would make right, and the k
            // that come in.
            int couldGain = k;
            for (int c = std::max(0, shift); c < std::min(ScreenColCount, ScreenColCount + shift); ++c)
                couldGain += at(shown, c) == at(front_, c - shift) && !(at(shown, c) == at(front_, c)) ? 1 : 0;
            if (couldGain <= bestGain) continue;
            auto now = [&](int c) { return at(shown, c) == at(front_, c) ? 1 : 0; };
            // A delete brings blanks in at the row's end, in the colours of
            // its last cell; an insert at its own column.
            const Cell endFill{' ', at(shown, ScreenColCount - 1).attr};
            moved[ScreenColCount] = 0;
            for (int c = ScreenColCount - 1; c >= 0; --c) {
                int from = c - shift;
                int right = shift < 0 ? (from < ScreenColCount ? at(shown, c) == at(front_, from) : at(shown, c) == endFill)
                                      : (from >= 0 && at(shown, c) == at(front_, from));
                moved[static_cast<size_t>(c)] = moved[static_cast<size_t>(c + 1)] + right - now(c);
            }
            for (int a = 0; a + k < ScreenColCount; ++a) {
                int gain;
                const Cell fill = shift < 0 ? endFill : Cell{' ', at(shown, a).attr};
                if (styles_[0][fill.attr].reverse) continue;
                if (shift < 0) {
                    gain = moved[static_cast<size_t>(a)];
                } else {
                    gain = moved[static_cast<size_t>(a + k)];
                    for (int c = a; c < a + k; ++c) gain += (at(shown, c) == fill ? 1 : 0) - now(c);
                }
                if (gain > bestGain) {
                    bestGain = gain;
                    bestCol = a;
                    bestShift = shift;
                }
            }
        }
        if (bestShift == 0) return;
        const int k = bestShift > 0 ? bestShift : -bestShift;
        const int firstIn = bestShift < 0 ? ScreenColCount - k : bestCol;
        const Cell fill{' ', at(shown, firstIn).attr};
        MoveTo(out, row, bestCol, shown);
        SetStyle(out, Look{" ", styles_[0][fill.attr], CellShape::Blank});
        out += "\x1b[" + Number(k) + (bestShift < 0 ? "P" : "@");
        auto line = front_.begin() + row * ScreenColCount;
        if (bestShift < 0) {
            std::copy(line + bestCol + k, line + ScreenColCount, line + bestCol);
        } else {
            std::copy_backward(line + bestCol, line + ScreenColCount - k, line + ScreenColCount);
        }
        std::fill_n(line + firstIn, k, fill);
    }
}

// Scrolls page rows top..bottom by shift (up when positive) and keeps the
// picture of the terminal in step; the rows brought in are blanks in the
// colours of the first of them.
void Renderer::Scroll(std::string& out, int top, int bottom, int shift, const Page& shown) {
    const int k = shift > 0 ? shift : -shift;
    const int firstIn = shift > 0 ? bottom - k + 1 : top;
    const Cell fill{' ', shown[static_cast<size_t>(firstIn * ScreenColCount)].attr};
    const Style& style = styles_[0][fill.attr];
    if (style.reverse) return;  // an erase would not give reverse video
    SetStyle(out, Look{" ", style, CellShape::Blank});
    const int t = settings_.top;
    out += "\x1b[" + Number(t + top + 1) + ";" + Number(t + bottom + 1) + "r";
    if (shift > 0) {
        out += "\x1b[" + Number(t + bottom + 1) + "H";
        out += settings_.scrollCounts && k > 1 ? "\x1b[" + Number(k) + "S" : std::string(static_cast<size_t>(k), '\n');
    } else {
        out += "\x1b[" + Number(t + top + 1) + "H";
        if (settings_.scrollCounts && k > 1) {
            out += "\x1b[" + Number(k) + "T";
        } else {
            for (int i = 0; i < k; ++i) out += "\x1bM";
        }
    }
    out += "\x1b[r";  // the whole screen again; the cursor goes home
    cursorKnown_ = true;
    cursorRow_ = 0;
    cursorCol_ = 0;

    auto row = [this](int r) { return front_.begin() + r * ScreenColCount; };
    if (shift > 0) {
        for (int r = top; r <= bottom - k; ++r) std::copy_n(row(r + k), ScreenColCount, row(r));
    } else {
        for (int r = bottom; r >= top + k; --r) std::copy_n(row(r - k), ScreenColCount, row(r));
    }
    for (int r = firstIn; r < firstIn + k; ++r) std::fill_n(row(r), ScreenColCount, fill);
}

// Chooses the shortest way there: absolute, relative, or (on the same row)
// writing the unchanged cells in between again when they share the current
// colours.
void Renderer::MoveTo(std::string& out, int row, int col, const Page& shown) {
    int tr = settings_.top + row, tc = settings_.left + col;
    if (cursorKnown_ && cursorRow_ == tr && cursorCol_ == tc) return;
    std::string best = "\x1b[" + Number(tr + 1) + (tc == 0 ? "" : ";" + Number(tc + 1)) + "H";
    if (cursorKnown_) {
        std::string rel;
        int dr = tr - cursorRow_, dc = tc - cursorCol_;
        if (dr > 0) rel = dr <= 3 ? std::string(static_cast<size_t>(dr), '\n') : "\x1b[" + Number(dr) + "B";
        if (dr < 0) rel = "\x1b[" + (dr == -1 ? "" : Number(-dr)) + "A";
        if (tc == 0 && dc != 0) {
            rel += '\r';
        } else if (dc > 0) {
            rel += "\x1b[" + (dc == 1 ? "" : Number(dc)) + "C";
        } else if (dc < 0) {
            rel += dc >= -3 ? std::string(static_cast<size_t>(-dc), '\b') : "\x1b[" + Number(-dc) + "D";
        }
        if (rel.size() < best.size()) best = rel;
        if (dr == 0 && dc > 0 && styleKnown_) {
            std::string again;
            int fromCol = cursorCol_ - settings_.left;
            for (int c = fromCol; c < col && again.size() < best.size(); ++c) {
                Look look = LookOf(shown[static_cast<size_t>(row * ScreenColCount + c)]);
                const bool sameSet = !inLineSet_ || look.letter != 0 || look.shape == CellShape::Blank;
                const bool sameColours = LooksSame(look.shape, style_, look.style) || BlankLooksSame(look, style_);
                if (!sameColours || !sameSet) {
                    again = best;  // not possible without a colour or set change
                    break;
                }
                if (inLineSet_ && look.letter != 0) again += look.letter;
                else again += look.text;
            }
            if (again.size() < best.size()) best = again;
        }
    }
    out += best;
    cursorKnown_ = true;
    cursorRow_ = tr;
    cursorCol_ = tc;
}

// Changes the colours only as far as the cell shows them: a blank keeps
// the foreground.
void Renderer::SetStyle(std::string& out, const Look& look) {
    if (styleKnown_ && LooksSame(look.shape, style_, look.style)) return;
    Style style = look.style;
    if (styleKnown_ && !style.reverse && !style_.reverse) {
        if (look.shape == CellShape::Blank) {
            style.fg = style_.fg;
            style.bold = style_.bold;
        }
    }
    out += SgrChange(style_, styleKnown_, style, settings_.mode);
    style_ = style;
    styleKnown_ = true;
}

// The look of the cell at this column when it is to be written.
std::optional<Renderer::Look> Renderer::WrittenAt(const Page& shown, int row, int col) const {
    if (col >= ScreenColCount) return std::nullopt;
    const size_t i = static_cast<size_t>(row) * RowCells + static_cast<size_t>(col);
    if (valid_ && shown[i] == front_[i]) return std::nullopt;
    return LookOf(shown[i]);
}

// Whether a written blank shows this colour in this rendition, as it is
// sure to with the background, or in reverse video the foreground (not
// bold, which some terminals would brighten).
bool Renderer::BlankShows(const Style& s, uint32_t colour) const {
    if (settings_.mode == ColourMode::Monochrome || s.hidden) return false;
    return s.reverse ? !s.bold && s.fg == colour : s.bg == colour;
}

// Whether a blank written in `in` looks as the cell does.
bool Renderer::BlankLooksSame(const Look& look, const Style& in) const {
    const uint32_t colour = look.style.reverse ? look.style.fg : look.style.bg;
    return look.shape == CellShape::Blank && BlankShows(look.style, colour) && BlankShows(in, colour);
}

// A blank that is written, not erased, shows one colour, which the colours
// in use may show already, or show with one colour changed, in or out of
// reverse video: whichever takes fewer bytes, counting the change to the
// cell written next (null when none is known).
void Renderer::SetWrittenStyle(std::string& out, const Look& look, const Look* next) {
    Style near = style_;
    (near.reverse ? near.fg : near.bg) = look.style.reverse ? look.style.fg : look.style.bg;
    if (!styleKnown_ || !BlankLooksSame(look, near)) {
        SetStyle(out, look);
        return;
    }
    if (BlankLooksSame(look, style_)) return;
    const std::string change = SgrChange(style_, true, near, settings_.mode);
    std::string usual;
    SetStyle(usual, look);
    auto then = [&](const Style& from) {
        if (next == nullptr || BlankLooksSame(*next, from)) return size_t{0};
        return SgrChange(from, true, next->style, settings_.mode).size();
    };
    if (change.size() + then(near) < usual.size() + then(style_)) {
        out += change;
        style_ = near;
    } else {
        out += usual;
    }
}

void Renderer::Put(std::string& out, const Page& shown, int row, int col) {
    Look look = LookOf(shown[static_cast<size_t>(row) * RowCells + static_cast<size_t>(col)]);
    const std::optional<Look> next = WrittenAt(shown, row, col + 1);
    SetWrittenStyle(out, look, next ? &*next : nullptr);
    std::string_view text = TextOf(out, look, shown, row, col);
    out += text;
    // With autowrap off the cursor stays put in the last column; elsewhere it
    // moves on by one.
    int tc = settings_.left + col;
    if (tc + 1 < settings_.termCols) {
        cursorCol_ = tc + 1;
    } else {
        cursorKnown_ = false;
    }
}

std::string_view Renderer::TextOf(std::string& out, const Look& look, const Page& shown, int row, int col) {
    if (look.letter != 0 && (inLineSet_ || LineSetPays(shown, row, col))) {
        if (!inLineSet_) out += LineSetOn;
        inLineSet_ = true;
        return {&look.letter, 1};
    }
    if (look.shape != CellShape::Blank) LeaveLineSet(out);
    return look.text;
}

void Renderer::LeaveLineSet(std::string& out) {
    if (inLineSet_) out += LineSetOff;
    inLineSet_ = false;
}

// Whether the line glyphs about to be written from this cell on, before the
// next glyph that needs the text set, save more as letters than switching
// there and back costs. A run of one glyph counts as its repeat would.
bool Renderer::LineSetPays(const Page& shown, int row, int col) const {
    const size_t cost = LineSetOn.size() + LineSetOff.size();
    size_t gain = 0;
    const Cell* last = nullptr;  // the cell written just before, on the same row
    for (size_t i = static_cast<size_t>(row) * RowCells + static_cast<size_t>(col); i < shown.size(); ++i) {
        if (i % RowCells == 0) last = nullptr;
        if (valid_ && shown[i] == front_[i]) {
            last = nullptr;
            continue;
        }
        Look look = LookOf(shown[i]);
        if (look.letter == 0) {
            if (look.shape != CellShape::Blank) return false;
            last = nullptr;
            continue;
        }
        const size_t saved = look.text.size() - 1;
        if (last == nullptr || !(*last == shown[i])) gain += saved;
        else if (settings_.repeat == Repeat::AfterAscii) gain += look.text.size();  // repeated only as a letter
        else if (settings_.repeat == Repeat::Never) gain += saved;
        if (gain > cost) return true;
        last = &shown[i];
    }
    return false;
}

}  // namespace tw
