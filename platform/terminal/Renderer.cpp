#include "platform/terminal/Renderer.h"

#include "platform/Cp437.h"

#include <algorithm>
#include <string_view>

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

}  // namespace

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
    for (int code = 0; code < 256; ++code) glyphs_[static_cast<size_t>(code)] = GlyphOf(static_cast<uint8_t>(code), settings.utf8);
    for (int swapped = 0; swapped < 2; ++swapped)
        for (int attr = 0; attr < 256; ++attr)
            styles_[static_cast<size_t>(swapped)][static_cast<size_t>(attr)] =
                StyleOf(static_cast<uint8_t>(attr), settings.mode, swapped != 0);
}

Renderer::Look Renderer::LookOf(const Cell& cell) const {
    static const std::string blank = " ";
    const Glyph& g = glyphs_[cell.ch];
    const Style& s = styles_[g.swapped ? 1 : 0][cell.attr];
    return {s.hidden ? blank : g.text, s};
}

std::string Renderer::Render(const Page& page, bool blinkOn) {
    std::string out;
    if (!valid_) {
        out += "\x1b[0m\x1b[2J";
        ForgetCursorAndStyle();
    }
    for (int row = 0; row < ScreenRowCount; ++row) {
        for (int col = 0; col < ScreenColCount; ++col) {
            auto i = static_cast<size_t>(row * ScreenColCount + col);
            Cell shown = ShownCell(page[i], blinkOn);
            if (valid_ && shown == front_[i]) continue;
            MoveTo(out, row, col, page, blinkOn);
            Put(out, shown, col);
            front_[i] = shown;
        }
    }
    valid_ = true;
    return out;
}

// Chooses the shortest way there: absolute, relative, or (on the same row)
// writing the unchanged cells in between again when they share the current
// colours.
void Renderer::MoveTo(std::string& out, int row, int col, const Page& page, bool blinkOn) {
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
                Look look = LookOf(ShownCell(page[static_cast<size_t>(row * ScreenColCount + c)], blinkOn));
                if (!(look.style == style_)) {
                    again = best;  // not possible without a colour change
                    break;
                }
                again += look.text;
            }
            if (again.size() < best.size()) best = again;
        }
    }
    out += best;
    cursorKnown_ = true;
    cursorRow_ = tr;
    cursorCol_ = tc;
}

void Renderer::Put(std::string& out, const Cell& cell, int col) {
    Look look = LookOf(cell);
    out += SgrChange(style_, styleKnown_, look.style, settings_.mode);
    style_ = look.style;
    styleKnown_ = true;
    out += look.text;
    // With autowrap off the cursor stays put in the last column; elsewhere it
    // moves on by one.
    int tc = settings_.left + col;
    if (tc + 1 < settings_.termCols) {
        cursorCol_ = tc + 1;
    } else {
        cursorKnown_ = false;
    }
}

}  // namespace tw
