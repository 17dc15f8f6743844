// The presenter's drawing half: turns page 0 into the bytes that bring the
// terminal's picture up to date. A pure function of the cells and what was
// sent before, so it can be tested without a terminal.
#pragma once

#include "platform/Platform.h"
#include "platform/terminal/Colours.h"

#include <array>
#include <string>
#include <vector>

namespace tw {

// Where the terminal's repeat command (REP) may follow a character.
enum class Repeat { Never, AfterAscii, AfterAny };

struct RenderSettings {
    ColourMode mode = ColourMode::TrueColour;
    bool utf8 = true;           // glyphs as UTF-8, else ASCII look-alikes
    int top = 0, left = 0;      // 0-based terminal cell of the page's corner
    int termCols = 80;          // the terminal's width, for the last column
    // What the terminal can do beyond moving and writing; all off is the
    // plainest form.
    bool eraseFillsColour = false;  // erases take the current background (bce)
    bool eraseChars = false;        // ECH, erasing a count of cells
    bool scrollRegions = false;     // a scroll region with index / reverse index
    bool scrollCounts = false;      // scrolling a region by a count at once
    bool insertDelete = false;      // ICH and DCH, moving the rest of a line
    Repeat repeat = Repeat::Never;
    // Every cell drawn in its own colours and characters: no erases, no
    // scrolling, no colours a cell does not show left as they were. A
    // multiplexer keeps its own copy of the screen (for its other clients,
    // its capture and copy modes) and keeps an erased or scrolled-in cell
    // otherwise than a written one.
    bool exactCells = false;
};

// How a CP437 code is drawn: its glyph in UTF-8, or an ASCII look-alike.
// Without UTF-8 a full block is a blank in the block's colour, so some
// look-alikes are drawn with the cell's colours exchanged. Never a control
// character.
struct Glyph {
    std::string text;
    bool swapped = false;
};
Glyph GlyphOf(uint8_t code, bool utf8);
std::string GlyphText(uint8_t code, bool utf8);
// The same for text without colours (the last screen left above the
// shell's prompt): there a block needs a mark of its own.
std::string PlainGlyphText(uint8_t code, bool utf8);

// Which colours of a cell can be seen: a blank shows only its background.
// (A full block would show only its foreground, but many fonts leave a
// line of background above or below it.)
enum class CellShape : uint8_t { Blank, Other };

class Renderer {
public:
    explicit Renderer(const RenderSettings& settings = {}) { Configure(settings); }

    // New settings (a resize, another colour mode): the next Render draws
    // everything.
    void Configure(const RenderSettings& settings);
    const RenderSettings& Settings() const { return settings_; }

    // Forget what the terminal shows: the next Render clears it and draws
    // every cell.
    void Invalidate() { valid_ = false; }

    // The bytes that make the terminal show `page`; blinking cells show as
    // blanks while blinkOn is false. Leaves the cursor wherever the last
    // cell was drawn: the caller places it after.
    std::string Render(const Page& page, bool blinkOn);

    // After bytes of its own (a notice, the cursor placement) the caller
    // tells the renderer that cursor and colours are no longer known.
    void ForgetCursorAndStyle() { cursorKnown_ = false; styleKnown_ = false; }
    // The caller put the cursor at this 0-based terminal cell.
    void CursorPlaced(int row, int col) {
        cursorKnown_ = true;
        cursorRow_ = row;
        cursorCol_ = col;
    }

private:
    void MoveTo(std::string& out, int row, int col, const Page& shown);
    void Put(std::string& out, const Cell& cell, int col);
    // Writes cells [col, end) of a row, all of one look, the cheapest way:
    // one by one, by repeating the first, or by erasing them.
    void PutRun(std::string& out, const Page& shown, int row, int col, int end);
    // Scrolls bands of rows that moved up or down, when that saves bytes.
    void ScrollMovedRows(std::string& out, const Page& shown);
    struct Band {
        int top = 0, bottom = 0, shift = 0, gain = 0;
    };
    using RowHashes = std::array<uint64_t, ScreenRowCount>;
    Band BestBand(const Page& shown, int shift, const RowHashes& now, const RowHashes& was) const;
    // Moves the rest of a row sideways (inserting or deleting cells) where
    // its cells moved along it, when that saves bytes.
    void ShiftMovedCells(std::string& out, const Page& shown, int row);
    void Scroll(std::string& out, int top, int bottom, int shift, const Page& shown);
    int Differing(const Page& shown, int row, int frontRow) const;

    // A cell's text and rendition, from tables built once per setting, and
    // which of its colours show.
    struct Look {
        const std::string& text;
        const Style& style;
        CellShape shape;
    };
    Look LookOf(const Cell& cell) const;
    void SetStyle(std::string& out, const Look& look);

    RenderSettings settings_;
    std::array<Glyph, 256> glyphs_{};
    std::array<CellShape, 256> shapes_{};
    std::array<std::array<Style, 256>, 2> styles_{};  // [swapped][attribute]
    Page front_{};  // what the terminal shows (blink already applied)
    Page given_{};  // the page of the last Render, and its blink phase
    bool givenBlinkOn_ = true, givenBlinks_ = false;
    bool valid_ = false;
    bool cursorKnown_ = false;
    int cursorRow_ = 0, cursorCol_ = 0;  // 0-based terminal cell
    bool styleKnown_ = false;
    Style style_{};
};

// The notice shown while the terminal is smaller than the page: lines of
// at most `cols` characters, at most `rows` of them. The size needed and the
// size now are never broken across lines; where the whole text does not fit
// a shorter one is taken, and on the smallest terminals as much as fits,
// the sizes first.
std::vector<std::string> NoticeLines(const std::string& title, int cols, int rows);

// The cell as it looks in the current blink phase.
Cell ShownCell(const Cell& cell, bool blinkOn);

}  // namespace tw
