// The presenter's drawing half: turns page 0 into the bytes that bring the
// terminal's picture up to date. A pure function of the cells and what was
// sent before, so it can be tested without a terminal.
#pragma once

#include "platform/Platform.h"
#include "platform/terminal/Colours.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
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
    // plainest form. Inside tmux or screen as outside: what the entry of
    // $TERM says.
    bool eraseFillsColour = false;  // erases take the current background (bce)
    bool eraseChars = false;        // ECH, erasing a count of cells
    bool scrollRegions = false;     // a scroll region with index / reverse index
    bool scrollCounts = false;      // scrolling a region by a count at once
    bool insertDelete = false;      // ICH and DCH, moving the rest of a line
    Repeat repeat = Repeat::Never;
    bool eraseLine = false;         // EL, erasing to the end of the line
    // The DEC line-drawing set as G0 (ESC ( 0, back with ESC ( B): line
    // glyphs as single letters, which REP repeats inside tmux too. Only
    // with UTF-8 glyphs, which look the same as the set's.
    bool lineSet = false;
};

// The letter of the line-drawing set that shows this CP437 code's glyph
// (single lines, their corners and crossings, the medium shade), else 0.
char LineSetLetter(uint8_t code);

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
// How the renderer draws a cell's character: as GlyphOf, but a full block
// as a blank in the block's colour (in monochrome a blank in reverse video),
// since many terminals draw the glyph from a font that does not fill the
// cell's height. The glyph stays where the cell blinks (only the character
// changes with the blink then) and where the block's colour exists only as
// a foreground (a bright colour in 8 colours).
Glyph CellGlyph(const Cell& cell, ColourMode mode, bool utf8);
// The same for text without colours (the last screen left above the
// shell's prompt): there a block needs a mark of its own.
std::string PlainGlyphText(uint8_t code, bool utf8);

// Which colours of a cell can be seen: a blank shows only its background.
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
    // cell was drawn: the caller places it after. Always ends in the
    // ordinary character set, so that whatever is sent next shows as text.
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
    void Put(std::string& out, const Page& shown, int row, int col);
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
        char letter = 0;  // in the line-drawing set, where it has the glyph
    };
    Look LookOf(const Cell& cell) const;
    void SetStyle(std::string& out, const Look& look);
    void SetWrittenStyle(std::string& out, const Look& look, const Look* next);
    std::optional<Look> WrittenAt(const Page& shown, int row, int col) const;
    bool BlankShows(const Style& s, uint32_t colour) const;
    bool BlankLooksSame(const Look& look, const Style& in) const;
    // The cell's text as it goes out: in the line-drawing set while that is
    // on, or where switching to it pays; any other glyph but a blank leaves
    // it first.
    std::string_view TextOf(std::string& out, const Look& look, const Page& shown, int row, int col);
    bool LineSetPays(const Page& shown, int row, int col) const;
    void LeaveLineSet(std::string& out);

    RenderSettings settings_;
    struct Drawn {
        Glyph glyph;
        CellShape shape = CellShape::Other;
        char letter = 0;
    };
    std::array<Drawn, 256> codes_{};   // by code, for all but the full block
    std::array<Drawn, 256> blocks_{};  // the full block, by attribute
    std::array<std::array<Style, 256>, 2> styles_{};  // [swapped][attribute]
    Page front_{};  // what the terminal shows (blink already applied)
    Page given_{};  // the page of the last Render, and its blink phase
    bool givenBlinkOn_ = true, givenBlinks_ = false;
    bool valid_ = false;
    bool cursorKnown_ = false;
    int cursorRow_ = 0, cursorCol_ = 0;  // 0-based terminal cell
    bool styleKnown_ = false;
    Style style_{};
    bool inLineSet_ = false;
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
