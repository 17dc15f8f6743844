// A strict model of an xterm-like terminal, for checking what a renderer
// sends: it plays the sequences a screen renderer may use (cursor moves,
// renditions, erases, repeat, scroll regions, line and character insert and
// delete, the DEC line-drawing set in G0) and refuses anything else,
// and anything that leaves the screen. Cells keep the glyph they show and
// what can be seen of their rendition.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

// A colour as the terminal was told it: the default, a palette index, or RGB.
struct TermColour {
    enum class Kind : uint8_t { Default, Index, Rgb } kind = Kind::Default;
    uint32_t value = 0;
    bool operator==(const TermColour&) const = default;
};

struct TermRendition {
    TermColour fg, bg;
    bool bold = false, reverse = false;
    bool operator==(const TermRendition&) const = default;
};

// What a cell looks like: its text, and for anything but a blank its
// colours (reverse video already applied) and boldness; a blank is only
// its background.
struct CellLook {
    std::string text = " ";
    TermColour fg, bg;
    bool bold = false;
    bool operator==(const CellLook&) const = default;
};
CellLook LookOf(const std::string& text, const TermRendition& r);
std::string Describe(const CellLook& look);

class StrictTerminal {
public:
    StrictTerminal(int rows, int cols);

    // Plays the bytes; false (and Error() says why) at the first thing the
    // model does not accept. A sequence may be split between two calls.
    bool Play(std::string_view bytes);
    const std::string& Error() const { return error_; }

    CellLook At(int row, int col) const;  // 0-based
    const std::string& TextAt(int row, int col) const { return cells_[Index(row, col)].text; }
    // The rendition exactly as kept, colours a cell does not show included.
    const TermRendition& RenditionAt(int row, int col) const { return cells_[Index(row, col)].rendition; }
    // Whether characters now go through the line-drawing set.
    bool InLineSet() const { return lineSet_; }
    // Cells written (by a character, an erase or a repeat) since the last call.
    std::set<std::pair<int, int>> TakeWritten() { return std::exchange(written_, {}); }

private:
    struct TermCell {
        std::string text = " ";
        TermRendition rendition;
    };
    size_t Index(int row, int col) const { return static_cast<size_t>(row * cols_ + col); }
    bool Fail(std::string why);
    bool Printable(const std::string& sent);
    bool Csi(std::string_view params, char final);
    bool Sgr(const std::vector<int>& p);
    void Put(int row, int col, const std::string& text, const TermRendition& r);
    void Erase(int row, int fromCol, int toCol);  // [fromCol, toCol)
    void ScrollUp(int top, int bottom, int n);    // rows [top, bottom]
    void ScrollDown(int top, int bottom, int n);
    void LineFeed();

    int rows_, cols_;
    std::vector<TermCell> cells_;
    int row_ = 0, col_ = 0;
    bool wrapPending_ = false;
    bool autowrap_ = true;
    bool insert_ = false;  // IRM
    bool lineSet_ = false;  // G0 is the line-drawing set
    int top_ = 0, bottom_;  // the scroll region
    TermRendition rendition_;
    struct Saved {
        int row = 0, col = 0;
        TermRendition rendition;
    } saved_;  // DECSC
    std::string last_;  // the character REP repeats; empty when there is none
    std::string pending_;  // an incomplete sequence or character
    std::string error_;
    std::set<std::pair<int, int>> written_;
};

}  // namespace tw
