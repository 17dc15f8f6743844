// The renderer's bytes played on a small model of a terminal: the picture
// must come out right, only changed cells may be written, and no cell
// content may ever reach the terminal as a control byte.
#include "platform/terminal/Renderer.h"

#include "PageLooks.h"
#include "StrictTerminal.h"
#include "platform/Cp437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tw {
namespace {

// The terminal as the backend leaves it for the renderer: autowrap off.
StrictTerminal Terminal(int rows, int cols) {
    StrictTerminal t(rows, cols);
    // With autowrap off a glyph in the last column leaves the cursor on its row, so the bottom
    // right cell can be written without scrolling the screen.
    t.Play("\x1b[?7l");
    return t;
}

// A macro and not a function, so that a failed ASSERT leaves the test itself. It can therefore be
// used only where the function returns void. The bytes are evaluated once, so a call to Render may
// stand in there.
#define PLAY(terminal, bytes) ASSERT_TRUE((terminal).Play(bytes)) << (terminal).Error()

// Since 7 is odd, any 256 cells in a row go through every character code once, control codes
// included. The attribute changes every 9 cells in steps of 13, which gives short runs of one
// colour and blinking cells too.
Page TestPicture() {
    Page page{};
    for (int i = 0; i < CellsPerPage; ++i)
        page[static_cast<size_t>(i)] = Cell{static_cast<uint8_t>(i * 7), static_cast<uint8_t>((i / 9) * 13)};
    return page;
}

// Compares how cells look and not the bytes that drew them: the expected cell first goes through
// ShownCell for the blink phase. The page is looked up at the margins given by the settings. A
// failed ASSERT ends only this helper, and the caller goes on.
void ExpectShows(const StrictTerminal& t, const Page& page, const RenderSettings& s, bool blinkOn) {
    PageLooks looks(s.mode, s.utf8);
    for (int r = 0; r < ScreenRowCount; ++r) {
        for (int c = 0; c < ScreenColCount; ++c) {
            CellLook want = looks.Of(ShownCell(page[static_cast<size_t>(r * ScreenColCount + c)], blinkOn));
            CellLook got = t.At(s.top + r, s.left + c);
            ASSERT_EQ(got, want) << "cell " << r + 1 << "," << c + 1 << ": shows " << Describe(got) << ", wants "
                                 << Describe(want);
        }
    }
}

// The rows and cols are those of the model terminal, which may be larger than the page; cols has
// to agree with the terminal width inside the settings.
struct TerminalSetup {
    const char* name;
    RenderSettings settings;
    int rows, cols;
};

const TerminalSetup Setups[] = {
    {"truecolour", {ColourMode::TrueColour, true, 0, 0, 80}, 25, 80},
    {"256 centred", {ColourMode::Cube256, true, 3, 10, 100}, 31, 100},
    {"16 colours", {ColourMode::Ansi16, true, 0, 0, 80}, 25, 80},
    {"8 colours ascii", {ColourMode::Ansi8, false, 1, 1, 82}, 27, 82},
    {"monochrome", {ColourMode::Monochrome, true, 0, 0, 80}, 25, 80},
    // With erases, scroll regions and repeat, as the entries of xterm (in
    // tmux too, repeating after ASCII only), tmux and the Linux console have
    // them; centred, where scrolling whole rows is not allowed.
    {"xterm abilities", {ColourMode::Cube256, true, 0, 0, 80, true, true, true, true, true, Repeat::AfterAny, true}, 25, 80},
    {"xterm in tmux", {ColourMode::Ansi16, true, 0, 0, 80, true, true, true, true, true, Repeat::AfterAscii, true}, 25, 80},
    // Lines from the DEC line-drawing set, which the model checks too.
    {"xterm in tmux line set", {ColourMode::Ansi16, true, 0, 0, 80, true, true, true, true, true, Repeat::AfterAscii, true, true}, 25, 80},
    {"plain line set", {ColourMode::Cube256, true, 1, 2, 84, false, false, false, false, false, Repeat::Never, false, true}, 27, 84},
    {"tmux abilities", {ColourMode::Cube256, true, 0, 0, 80, false, false, true, true, true, Repeat::Never, true}, 25, 80},
    {"console abilities ascii", {ColourMode::Ansi8, false, 0, 0, 80, true, true, true, false, true, Repeat::Never, true}, 25, 80},
    {"centred abilities", {ColourMode::TrueColour, true, 2, 5, 90, true, true, true, true, true, Repeat::AfterAny, true}, 29, 90},
    {"monochrome abilities", {ColourMode::Monochrome, true, 0, 0, 80, true, true, true, true, true, Repeat::AfterAny, true}, 25, 80},
};

void PrintTo(const TerminalSetup& s, std::ostream* os) { *os << s.name; }

class RendererSetup : public ::testing::TestWithParam<TerminalSetup> {};

// After each round two things are checked: that the terminal shows the page, and that no more was
// written than the changes called for.
TEST_P(RendererSetup, RandomChangesKeepTheTerminalEqualToThePage) {
    const TerminalSetup& setup = GetParam();
    Renderer renderer(setup.settings);
    StrictTerminal terminal = Terminal(setup.rows, setup.cols);
    Page page = TestPicture();
    PLAY(terminal, renderer.Render(page, true));
    ExpectShows(terminal, page, setup.settings, true);

    // A fixed seed gives the same rounds on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::set<std::pair<int, int>> changed;
        int changes = 1 + static_cast<int>(random() % 30);
        for (int k = 0; k < changes; ++k) {
            int at = static_cast<int>(random() % CellsPerPage);
            Cell& cell = page[static_cast<size_t>(at)];
            // Mostly neighbours in the same colours, which invites rewriting
            // cells in between instead of moving.
            Cell next = random() % 3 ? Cell{static_cast<uint8_t>(random()), cell.attr}
                                     : Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
            // Kept in terminal coordinates, margins included, because the model reports written
            // cells that way. Writing the same value over a cell is no change.
            if (!(next == cell)) changed.insert({setup.settings.top + at / 80, setup.settings.left + at % 80});
            cell = next;
        }
        // Every fifth round is drawn with blinking cells in their dark phase.
        bool blinkOn = round % 5 != 4;
        PLAY(terminal, renderer.Render(page, blinkOn));
        ExpectShows(terminal, page, setup.settings, blinkOn);
        std::set<std::pair<int, int>> written = terminal.TakeWritten();
        for (const auto& cell : changed) EXPECT_TRUE(written.count(cell)) << "changed cell not sent";
        // Left out are rounds where more than the changes is rightly sent. In the dark phase and
        // in the round after it all blinking cells switch, and in round 0 the written cells still
        // include the first full drawing.
        if (blinkOn && round % 5 != 0) {
            // Cells that were not changed are only written again between
            // changed cells on the same row.
            for (const auto& [r, c] : written) {
                if (changed.count({r, c})) continue;
                bool between = false;
                // A cell may be rewritten only with a changed cell on both sides of it in the same
                // row: changes in columns 10 and 14 allow 11 to 13, but not 9 or 15.
                for (const auto& [r1, c1] : changed)
                    for (const auto& [r2, c2] : changed)
                        between = between || (r1 == r && r2 == r && c1 < c && c < c2);
                EXPECT_TRUE(between) << "unchanged cell " << r << "," << c << " sent";
            }
        }
    }
}

// Bands of rows moving up and down (a roll-up, a curtain, a window sliding
// in), runs of blanks and of one glyph, and a few stray changes: the
// terminal must show the page after every frame.
TEST_P(RendererSetup, MovingBandsAndRunsKeepTheTerminalEqualToThePage) {
    const TerminalSetup& setup = GetParam();
    Renderer renderer(setup.settings);
    StrictTerminal terminal = Terminal(setup.rows, setup.cols);
    Page page = TestPicture();
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        // The band has at least three rows and ends on row 24 at the latest: a top of 19 gives a
        // bottom from 21 to 24.
        int top = static_cast<int>(random() % 20), bottom = top + 2 + static_cast<int>(random() % (23 - top));
        int shift = 1 + static_cast<int>(random() % 4);
        // A shift longer than the band would leave none of its old rows in view, so there would be
        // no movement to find.
        if (shift > bottom - top) shift = 1;
        Page next = page;
        auto row = [](Page& p, int r) { return p.begin() + r * ScreenColCount; };
        bool up = random() % 2 == 0;
        for (int r = top; r <= bottom; ++r) {
            // Moving up, a row takes its content from below. Rows are read from the old page and
            // written to the new one, so the order of the loop does not matter.
            int from = up ? r + shift : r - shift;
            if (from >= top && from <= bottom) std::copy_n(row(page, from), ScreenColCount, row(next, r));
            else std::fill_n(row(next, r), ScreenColCount, Cell{random() % 2 ? uint8_t{' '} : uint8_t{0xB1}, static_cast<uint8_t>(random() % 128)});
        }
        // And the rest of a row moved sideways, as a tumbling die does.
        int sideRow = static_cast<int>(random() % 25), from = static_cast<int>(random() % 60);
        // From 4 columns left to 4 right; 0 leaves the row as it is.
        int side = static_cast<int>(random() % 9) - 4;
        // A second copy, so that cells already moved are not read again as sources.
        Page shifted = next;
        for (int c = from; c < 80; ++c) {
            int src = c - side;
            shifted[static_cast<size_t>(sideRow * 80 + c)] =
                src >= from && src < 80 ? next[static_cast<size_t>(sideRow * 80 + src)] : Cell{' ', 0x5F};
        }
        next = shifted;
        // Stray cells after the move, so that a band found by the renderer does not match
        // perfectly and has to be patched.
        for (int k = 0; k < 3; ++k) next[random() % CellsPerPage] = Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
        page = next;
        // Every seventh frame is in the dark phase, so movement and blinking meet as well.
        PLAY(terminal, renderer.Render(page, round % 7 != 6));
        ExpectShows(terminal, page, setup.settings, round % 7 != 6);
    }
}

TEST_P(RendererSetup, UnchangedPageSendsNothing) {
    Renderer renderer(GetParam().settings);
    Page page = TestPicture();
    renderer.Render(page, true);
    // Not even a cursor move or a colour reset may be sent for a page that is already shown.
    EXPECT_EQ(renderer.Render(page, true), "");
}

// The terminal is filled behind the renderer's back after Invalidate. It is left with reverse
// magenta switched on and the cursor in the last row, so the next frame must set its colours and
// position anew as well as every cell.
TEST_P(RendererSetup, InvalidateRedrawsEverything) {
    const TerminalSetup& setup = GetParam();
    Renderer renderer(setup.settings);
    Page page = TestPicture();
    renderer.Render(page, true);
    renderer.Invalidate();
    // A screen full of something else: whatever the renderer relied on
    // would show.
    StrictTerminal terminal = Terminal(setup.rows, setup.cols);
    for (int r = 0; r < setup.rows; ++r) PLAY(terminal, "\x1b[" + std::to_string(r + 1) + "H\x1b[7;35m" + std::string(static_cast<size_t>(setup.cols), 'X'));
    PLAY(terminal, renderer.Render(page, true));
    ExpectShows(terminal, page, setup.settings, true);
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererSetup, ::testing::ValuesIn(Setups),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a name:
                             // "256 centred" becomes "256_centred".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The 7 x 5 block must be written cell for cell and nothing else, so the cursor has to move from
// row to row without touching the cells in between.
TEST(Renderer, RectangleChangeSendsOnlyItsCells) {
    Renderer renderer;
    StrictTerminal terminal = Terminal(25, 80);
    Page page = TestPicture();
    PLAY(terminal, renderer.Render(page, true));
    // Empties the record of the first drawing, so that only the second frame is compared.
    terminal.TakeWritten();
    std::set<std::pair<int, int>> rect;
    for (int r = 10; r < 17; ++r)
        for (int c = 29; c < 34; ++c) {
            page[static_cast<size_t>(r * 80 + c)] = Cell{0xDB, 0x4F};
            rect.insert({r, c});
        }
    PLAY(terminal, renderer.Render(page, true));
    EXPECT_EQ(terminal.TakeWritten(), rect);
    ExpectShows(terminal, page, renderer.Settings(), true);
}

// ---- Using what the terminal can do ---------------------------------------------

RenderSettings Abilities(bool on, Repeat repeat = Repeat::AfterAny) {
    RenderSettings s;
    s.mode = ColourMode::Cube256;
    s.eraseFillsColour = s.eraseChars = s.eraseLine = s.scrollRegions = s.scrollCounts = s.insertDelete = on;
    s.repeat = on ? repeat : Repeat::Never;
    return s;
}

// The bytes of going from `from` to `to`, checked on the model.
std::string Step(const RenderSettings& settings, const Page& from, const Page& to) {
    // Draws the first page, then returns the bytes of the second frame alone. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value. The model is always 25 x
    // 80, so settings with margins need a terminal of their own.
    Renderer renderer(settings);
    StrictTerminal terminal = Terminal(25, 80);
    EXPECT_TRUE(terminal.Play(renderer.Render(from, true))) << terminal.Error();
    terminal.TakeWritten();
    std::string bytes = renderer.Render(to, true);
    EXPECT_TRUE(terminal.Play(bytes)) << terminal.Error();
    ExpectShows(terminal, to, settings, true);
    return bytes;
}

// Whether the bytes hold a CSI top;bottom r.
bool SetsScrollRegion(const std::string& bytes) {
    // Skips digits and semicolons after each CSI and looks at the byte that ends it. In
    // "\x1b[5;21r" the end is at 6 and the semicolon at 3, so it counts. A bare "\x1b[r", which
    // gives the margins back, has no semicolon and does not.
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && bytes[end] == 'r' && bytes.find(';', at) < end) return true;
    }
    return false;
}

// With a shift of 3 the rows from 4 to 20 take their content from three rows below, so the picture
// moves up and rows 18 to 20 become blank. With -2 it moves down and rows 4 and 5 become blank.
TEST(Renderer, RowsThatMovedAreScrolledNotRedrawn) {
    Page before = TestPicture();
    for (int shift : {3, -2}) {
        Page after = before;
        for (int r = 4; r <= 20; ++r) {
            int from = r + shift;
            for (int c = 0; c < 80; ++c)
                after[static_cast<size_t>(r * 80 + c)] =
                    from >= 4 && from <= 20 ? before[static_cast<size_t>(from * 80 + c)] : Cell{' ', 0x5F};
        }
        std::string scrolled = Step(Abilities(true), before, after);
        std::string drawn = Step(Abilities(false), before, after);
        // Rows count from 1 on the terminal, so the band from 4 to 20 is the region 5;21.
        EXPECT_NE(scrolled.find("\x1b[5;21r"), std::string::npos) << "shift " << shift;
        // Scrolling must cost less than a tenth of drawing the band again.
        EXPECT_LT(scrolled.size() * 10, drawn.size()) << "shift " << shift;
        // Without an erase in the current colours the rows brought in would
        // not be known, and a page narrower than the terminal would take
        // the margins along.
        RenderSettings noBce = Abilities(true);
        noBce.eraseFillsColour = false;
        EXPECT_FALSE(SetsScrollRegion(Step(noBce, before, after)));
        RenderSettings centred = Abilities(true);
        centred.left = 1;
        centred.termCols = 82;
        // Done by hand because Step plays on a terminal 80 columns wide, and this one has a margin
        // on each side.
        Renderer renderer(centred);
        StrictTerminal terminal = Terminal(25, 82);
        PLAY(terminal, renderer.Render(before, true));
        std::string bytes = renderer.Render(after, true);
        PLAY(terminal, bytes);
        ExpectShows(terminal, after, centred, true);
        EXPECT_FALSE(SetsScrollRegion(bytes));
    }
}

// A die tumbling in from the right edge: the rest of its row moves left.
TEST(Renderer, CellsThatMovedAlongARowAreShiftedNotRedrawn) {
    Page before{};
    for (int c = 0; c < 80; ++c) before[static_cast<size_t>(16 * 80 + c)] = Cell{' ', 0x5F};
    const std::string text = "\xDB\xDF\xDB two dice \xDF\xDB\xDF";
    for (size_t i = 0; i < text.size(); ++i)
        before[16 * 80 + 55 + i] = Cell{static_cast<uint8_t>(text[i]), 0x2F};
    for (int shift : {-2, 3}) {
        Page after = before;
        for (int c = 40; c < 80; ++c) {
            int from = c - shift;
            after[static_cast<size_t>(16 * 80 + c)] =
                from >= 40 && from < 80 ? before[static_cast<size_t>(16 * 80 + from)] : Cell{' ', 0x5F};
        }
        std::string shifted = Step(Abilities(true), before, after);
        EXPECT_NE(shifted.find(shift < 0 ? "\x1b[2P" : "\x1b[3@"), std::string::npos) << shift;
    }
}

TEST(Renderer, BlankRunsAreErasedWhereTheEraseTakesTheColour) {
    Page before{};
    Page after = before;
    for (int c = 10; c < 70; ++c) after[static_cast<size_t>(3 * 80 + c)] = Cell{' ', 0x1E};  // middle of a row
    for (int c = 30; c < 80; ++c) after[static_cast<size_t>(5 * 80 + c)] = Cell{' ', 0x2F};  // to its end
    std::string erased = Step(Abilities(true, Repeat::Never), before, after);
    EXPECT_NE(erased.find("\x1b[60X"), std::string::npos);
    EXPECT_NE(erased.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(erased.find("\x1b[50X"), std::string::npos);
    // A run of full blocks is a run of blanks in the block's colour.
    Page blocks = before;
    for (int c = 20; c < 80; ++c) blocks[static_cast<size_t>(7 * 80 + c)] = Cell{0xDB, 0x1E};
    std::string blocksErased = Step(Abilities(true, Repeat::Never), before, blocks);
    EXPECT_NE(blocksErased.find("\x1b[K"), std::string::npos);
    RenderSettings noEraseLine = Abilities(true, Repeat::Never);
    noEraseLine.eraseLine = false;
    EXPECT_NE(Step(noEraseLine, before, after).find("\x1b[50X"), std::string::npos);
    // Not to the end of the page when the terminal is wider.
    RenderSettings centred = Abilities(true, Repeat::Never);
    centred.termCols = 81;
    std::string narrow = Step(centred, before, after);
    EXPECT_EQ(narrow.find("\x1b[K"), std::string::npos);
    EXPECT_NE(narrow.find("\x1b[50X"), std::string::npos);
    RenderSettings noBce = Abilities(true, Repeat::Never);
    noBce.eraseFillsColour = false;
    std::string written = Step(noBce, before, after);
    EXPECT_EQ(written.find('X'), std::string::npos);
    EXPECT_EQ(written.find('K'), std::string::npos);
    // In monochrome a background is reverse video, which no erase gives.
    RenderSettings mono = Abilities(true, Repeat::Never);
    mono.mode = ColourMode::Monochrome;
    std::string reverse = Step(mono, before, after);
    EXPECT_EQ(reverse.find('X'), std::string::npos);
    EXPECT_EQ(reverse.find('K'), std::string::npos);
}

TEST(Renderer, RunsOfOneGlyphAreRepeatedWhereTheTerminalCan) {
    Page before{};
    Page after = before;
    for (int c = 5; c < 45; ++c) after[static_cast<size_t>(2 * 80 + c)] = Cell{0xB1, 0x19};  // shade
    for (int c = 5; c < 45; ++c) after[static_cast<size_t>(4 * 80 + c)] = Cell{0xCD, 0x19};  // double line
    for (int c = 5; c < 45; ++c) after[static_cast<size_t>(6 * 80 + c)] = Cell{'-', 0x19};
    auto repeats = [](const std::string& bytes) {
        // This list hides the page of the same name outside the lambda.
        std::vector<std::string> before;  // the character before each REP
        for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
            size_t end = bytes.find_first_not_of("0123456789", at + 2);
            // Three bytes are one whole shade or line glyph in UTF-8. For an ASCII character only
            // the last of the three belongs to it, which is why the check below looks at back().
            if (end != std::string::npos && bytes[end] == 'b') before.push_back(bytes.substr(at - 3, 3));
        }
        return before;
    };
    // One repeat for each of the three runs of 40 cells.
    EXPECT_EQ(repeats(Step(Abilities(true, Repeat::AfterAny), before, after)).size(), 3u);
    // tmux: only after an ASCII character.
    std::vector<std::string> ascii = repeats(Step(Abilities(true, Repeat::AfterAscii), before, after));
    // Shade and double line are not ASCII, so only the run of hyphens may still be repeated.
    ASSERT_EQ(ascii.size(), 1u);
    EXPECT_EQ(ascii[0].back(), '-');
    EXPECT_TRUE(repeats(Step(Abilities(false), before, after)).empty());
}

// Inside tmux a run of lines or of the shade is repeated as a letter of the
// line-drawing set; the set is left before other text, and at the end of
// every render, so that whatever follows is text.
TEST(Renderer, LineRunsRepeatAsLettersOfTheLineSet) {
    Page box{};
    auto put = [&box](int row, int col, const std::string& codes, uint8_t attr) {
        for (size_t i = 0; i < codes.size(); ++i)
            box[static_cast<size_t>(row * 80 + col) + i] = Cell{static_cast<uint8_t>(codes[i]), attr};
    };
    put(3, 10, "\xDA" + std::string(30, '\xC4') + "\xBF", 0x1F);
    put(4, 10, "\xB3 Roll \xB3" + std::string(25, '\xB1'), 0x1F);
    put(5, 10, "\xC0" + std::string(30, '\xC4') + "\xD9", 0x1F);
    put(6, 10, std::string(40, '\xB1') + "text", 0x19);
    RenderSettings tmux = Abilities(true, Repeat::AfterAscii);
    tmux.mode = ColourMode::Ansi16;
    tmux.lineSet = true;
    for (bool full : {true, false}) {
        Renderer renderer(tmux);
        StrictTerminal terminal = Terminal(25, 80);
        if (!full) {
            PLAY(terminal, renderer.Render(Page{}, true));
        }
        std::string bytes = renderer.Render(box, true);
        PLAY(terminal, bytes);
        ExpectShows(terminal, box, tmux, true);
        EXPECT_FALSE(terminal.InLineSet()) << "left in the line-drawing set";
        EXPECT_NE(bytes.find("\x1b(0"), std::string::npos);
        EXPECT_NE(bytes.find("q\x1b[29b"), std::string::npos) << "the top and bottom lines";
        EXPECT_NE(bytes.find("a\x1b[39b"), std::string::npos) << "the shade";
        EXPECT_EQ(bytes.find("\u2500"), std::string::npos) << "a line glyph in UTF-8";
        // Text only after the set is left.
        EXPECT_LT(bytes.rfind("\x1b(B", bytes.find("text")), bytes.find("text"));
    }
    // Without the set, or without UTF-8 (look-alikes then), none of it.
    RenderSettings noSet = tmux, ascii = tmux;
    noSet.lineSet = false;
    ascii.utf8 = false;
    for (const RenderSettings& s : {noSet, ascii}) {
        Renderer renderer(s);
        EXPECT_EQ(renderer.Render(box, true).find("\x1b("), std::string::npos);
    }
}

TEST(Renderer, BlanksKeepTheForegroundTheyCannotShow) {
    Page before{};
    Page after = before;
    for (int c = 0; c < 8; ++c) after[static_cast<size_t>(c)] = Cell{' ', static_cast<uint8_t>(0x10 + c)};
    std::string bytes = Step(Abilities(false), before, after);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'm'), 1) << "one colour change for blanks of one background";
    // A full block is a blank in reverse video showing the foreground; a
    // blank of that colour beside it needs no change, nor does the next
    // block.
    Page blocks = before;
    blocks[0] = blocks[2] = Cell{0xDB, 0x16};
    blocks[1] = Cell{' ', 0x6F};  // the block's brown as a background
    bytes = Step(Abilities(false), before, blocks);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'm'), 1) << "one colour change for blocks and a blank of one colour";
}

TEST(Renderer, BlinkingCellsAloneToggle) {
    Renderer renderer;
    StrictTerminal terminal = Terminal(25, 80);
    Page page{};
    // Bit 7 makes the first cell blink; its neighbour has the same colours without it and must
    // stay untouched.
    page[5] = Cell{'B', 0x8E};
    page[6] = Cell{'s', 0x0E};
    PLAY(terminal, renderer.Render(page, true));
    EXPECT_EQ(terminal.TextAt(0, 5), "B");
    terminal.TakeWritten();
    PLAY(terminal, renderer.Render(page, false));
    EXPECT_EQ(terminal.TextAt(0, 5), " ");
    // The dark phase rewrites the blinking cell as a blank and sends nothing else.
    EXPECT_EQ(terminal.TakeWritten(), (std::set<std::pair<int, int>>{{0, 5}}));
    PLAY(terminal, renderer.Render(page, true));
    EXPECT_EQ(terminal.TextAt(0, 5), "B");
}

TEST(Renderer, LastCellOfTheScreenIsWrittenWithoutScrolling) {
    RenderSettings s;
    Renderer renderer(s);
    StrictTerminal terminal = Terminal(25, 80);
    Page page{};
    page[CellsPerPage - 1] = Cell{'Z', 0x07};
    page[CellsPerPage - 2] = Cell{'Y', 0x07};
    PLAY(terminal, renderer.Render(page, true));
    // Had the screen scrolled, the Z would now stand one row higher.
    EXPECT_EQ(terminal.TextAt(24, 79), "Z");
    page[0] = Cell{'A', 0x07};  // the cursor is lost after the last column
    PLAY(terminal, renderer.Render(page, true));
    EXPECT_EQ(terminal.TextAt(0, 0), "A");
}

// ---- Glyphs -------------------------------------------------------------------

TEST(Glyphs, NoCodeIsSentAsAControlByte) {
    for (bool utf8 : {true, false}) {
        for (int code = 0; code < 256; ++code) {
            std::string text = GlyphText(static_cast<uint8_t>(code), utf8);
            ASSERT_FALSE(text.empty());
            // Read as unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be
            // negative and fail the first check.
            for (unsigned char b : text) {
                EXPECT_GE(b, 0x20) << "code " << code;
                EXPECT_NE(b, 0x7F) << "code " << code;
                if (!utf8) {
                    // Without UTF-8 each byte must be printable ASCII, from 0x20 to 0x7E.
                    EXPECT_LT(b, 0x7F) << "code " << code << " is not ASCII";
                }
            }
        }
    }
}

// Both texts are the exact bytes to be sent, so the first one may be several bytes long for a
// single cell.
struct GlyphCase {
    uint8_t code;
    const char* utf8;
    const char* ascii;
};

// In ASCII the full block is a blank and the codes 176 and 178 are both a dot. The text alone does
// not tell them apart; the colours drawn with it have to, as AsciiBlocksStayApartInEveryMode
// checks.
TEST(Glyphs, TableOfLookAlikes) {
    const GlyphCase cases[] = {
        {0, " ", " "},   {255, " ", " "},  {27, "←", "<"},  {26, "→", ">"},  {1, "☺", "o"},   {17, "◄", "<"},
        {217, "┘", "+"}, {201, "╔", "+"},  {205, "═", "="}, {179, "│", "|"}, {196, "─", "-"}, {219, "█", " "},
        {176, "░", "."}, {177, "▒", ":"},  {178, "▓", "."}, {220, "▄", "_"}, {223, "▀", "\""}, {221, "▌", "["},
        {222, "▐", "]"}, {127, "⌂", "^"},  {130, "é", "e"}, {225, "ß", "B"}, {'A', "A", "A"}, {'~', "~", "~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlyphText(c.code, true), c.utf8) << int(c.code);
        EXPECT_EQ(GlyphText(c.code, false), c.ascii) << int(c.code);
    }
    // Without colours a block drawn as a coloured blank would vanish.
    EXPECT_EQ(PlainGlyphText(219, false), "#");
    EXPECT_EQ(PlainGlyphText(178, false), "%");
    EXPECT_EQ(PlainGlyphText(219, true), "█");
    EXPECT_EQ(PlainGlyphText(223, false), "\"");
}

// Without UTF-8 the blocks must stay apart from each other and from the
// blank, glyph and colours together, or a die's pips and a door's digit
// vanish into their faces.
TEST(Glyphs, AsciiBlocksStayApartInEveryMode) {
    const uint8_t blocks[] = {' ', 176, 177, 178, 219, 220, 221, 222, 223};
    for (ColourMode mode : {ColourMode::Cube256, ColourMode::Ansi16, ColourMode::Ansi8, ColourMode::Monochrome}) {
        for (uint8_t attr : {uint8_t{0x4F}, uint8_t{0x2F}, uint8_t{0x0F}, uint8_t{0x07}, uint8_t{0x70}}) {
            RenderSettings settings;
            settings.mode = mode;
            settings.utf8 = false;
            Renderer renderer(settings);
            Page page{};
            for (size_t i = 0; i < std::size(blocks); ++i) page[i] = Cell{blocks[i], attr};
            StrictTerminal terminal = Terminal(25, 80);
            PLAY(terminal, renderer.Render(page, true));
            std::set<std::string> looks;
            for (size_t i = 0; i < std::size(blocks); ++i) looks.insert(Describe(terminal.At(0, static_cast<int>(i))));
            EXPECT_EQ(looks.size(), std::size(blocks)) << "mode " << int(mode) << " attr " << int(attr);
        }
    }
    // A full block is a blank in the block's colour: exact where the
    // background can take that colour, bright ones included.
    Glyph full = GlyphOf(219, false);
    EXPECT_EQ(full.text, " ");
    EXPECT_TRUE(full.swapped);
    // The colours exchanged by reverse video.
    EXPECT_EQ(SgrChange({}, false, StyleOf(0x2F, ColourMode::Cube256, true), ColourMode::Cube256), "\x1b[0;7;38;5;231;48;5;34m");
    EXPECT_EQ(SgrChange({}, false, StyleOf(0x2F, ColourMode::Ansi16, true), ColourMode::Ansi16), "\x1b[0;7;97;42m");
    EXPECT_EQ(SgrChange({}, false, StyleOf(0x4F, ColourMode::Ansi8, true), ColourMode::Ansi8), "\x1b[0;7;37;41m");
    EXPECT_EQ(SgrChange({}, false, StyleOf(0x0F, ColourMode::Monochrome, true), ColourMode::Monochrome), "\x1b[0;1;7m");
}

// A full block is drawn as a blank in the block's colour, which fills the
// cell whatever the font; in monochrome a blank in reverse video. The glyph
// stays where the cell blinks and where 8 colours have the block's bright
// colour only as a bold foreground.
TEST(Glyphs, FullBlockIsABlankInTheBlocksColour) {
    const TermColour defaultFg{TermColour::Kind::Default, 0}, defaultBg{TermColour::Kind::Default, 1};
    auto index = [](uint32_t v) { return TermColour{TermColour::Kind::Index, v}; };
    auto blank = [](TermColour bg) { return CellLook{" ", {}, bg, false}; };
    auto block = [](TermColour fg, TermColour bg, bool bold) { return CellLook{"█", fg, bg, bold}; };
    struct Case {
        ColourMode mode;
        uint8_t attr;
        CellLook on, off;  // in the blink's two phases
    };
    const Case cases[] = {
        {ColourMode::TrueColour, 0x1E, blank({TermColour::Kind::Rgb, 0xFFFF55}), {}},
        {ColourMode::Cube256, 0x1E, blank(index(227)), {}},
        {ColourMode::Cube256, 0x47, blank(index(248)), {}},
        {ColourMode::Ansi16, 0x1E, blank(index(11)), {}},
        {ColourMode::Ansi16, 0x71, blank(index(4)), {}},
        {ColourMode::Ansi8, 0x12, blank(index(2)), {}},
        {ColourMode::Ansi8, 0x1E, block(index(3), index(4), true), {}},
        {ColourMode::Monochrome, 0x07, blank(defaultFg), {}},
        {ColourMode::Monochrome, 0x70, blank(defaultBg), {}},
        {ColourMode::Monochrome, 0x00, blank(defaultBg), {}},  // black on black: nothing
        {ColourMode::Cube256, 0x9E, block(index(227), index(19), false), blank(index(19))},
        {ColourMode::Monochrome, 0x8F, block(defaultFg, defaultBg, true), blank(defaultBg)},
    };
    for (const Case& c : cases) {
        const bool blinks = (c.attr & 0x80) != 0;
        RenderSettings settings;
        settings.mode = c.mode;
        Renderer renderer(settings);
        StrictTerminal terminal = Terminal(25, 80);
        Page page{};
        for (int col = 0; col < 3; ++col) page[static_cast<size_t>(col)] = Cell{219, c.attr};
        std::string bytes = renderer.Render(page, true);
        PLAY(terminal, bytes);
        EXPECT_EQ(terminal.At(0, 1), c.on) << "mode " << int(c.mode) << " attr " << int(c.attr) << ": shows "
                                           << Describe(terminal.At(0, 1)) << ", wants " << Describe(c.on);
        EXPECT_EQ(bytes.find("█") != std::string::npos, c.on.text == "█") << "mode " << int(c.mode) << " attr " << int(c.attr);
        if (!blinks) continue;
        PLAY(terminal, renderer.Render(page, false));
        EXPECT_EQ(terminal.At(0, 1), c.off) << "mode " << int(c.mode) << " attr " << int(c.attr) << ": shows "
                                            << Describe(terminal.At(0, 1)) << ", wants " << Describe(c.off);
    }
}

TEST(Glyphs, EscapeInANameIsDrawnAsAnArrow) {
    Renderer renderer;
    Page page{};
    // Ten bytes that a terminal would take as "clear the screen" and "set the title", ended by a
    // BEL. The two ESC are at 0 and 4 and the BEL at 9, each of which must take up one visible
    // cell.
    const std::string name = "\x1b[2J\x1b]0;x\x07";
    for (size_t i = 0; i < name.size(); ++i) page[i] = Cell{static_cast<uint8_t>(name[i]), 0x07};
    StrictTerminal terminal = Terminal(25, 80);
    PLAY(terminal, renderer.Render(page, true));  // fails on any raw control byte
    EXPECT_EQ(terminal.TextAt(0, 0), "←");
    EXPECT_EQ(terminal.TextAt(0, 9), "•");
}

}  // namespace
}  // namespace tw
