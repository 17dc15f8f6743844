// The renderer's bytes played on a small model of a terminal: the picture
// must come out right, only changed cells may be written, and no cell
// content may ever reach the terminal as a control byte.
#include "platform/terminal/Renderer.h"

#include "platform/Cp437.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace tw {
namespace {

// Plays the subset of escape sequences the renderer may send; anything
// else fails the test.
class ModelTerminal {
public:
    ModelTerminal(int rows, int cols) : rows_(rows), cols_(cols), text_(static_cast<size_t>(rows * cols), "?") {
        styles_.resize(text_.size());
    }

    void Play(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
                size_t end = i + 2;
                while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;
                ASSERT_LT(end, bytes.size());
                Csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (b == '\n') {
                ASSERT_LT(row_, rows_ - 1) << "a line feed on the last row scrolls";
                ++row_;
                i += 1;
            } else if (b == '\r') {
                col_ = 0;
                i += 1;
            } else if (b == '\b') {
                ASSERT_GT(col_, 0);
                --col_;
                i += 1;
            } else {
                ASSERT_GE(b, 0x20) << "raw control byte " << int(b);
                ASSERT_NE(b, 0x7F);
                size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                ASSERT_GE(row_, 0);
                ASSERT_LT(col_, cols_);
                auto at = static_cast<size_t>(row_ * cols_ + col_);
                text_[at] = bytes.substr(i, len);
                styles_[at] = style_;
                written_.insert({row_, col_});
                if (col_ < cols_ - 1) ++col_;  // autowrap is off
                i += len;
            }
        }
    }

    std::string TextAt(int row, int col) const { return text_[static_cast<size_t>(row * cols_ + col)]; }
    const std::string& StyleAt(int row, int col) const { return styles_[static_cast<size_t>(row * cols_ + col)]; }
    std::set<std::pair<int, int>> TakeWritten() { return std::exchange(written_, {}); }

private:
    void Csi(const std::string& params, char final) {
        std::vector<int> p;
        std::string num;
        for (char c : params + ";") {
            if (c == ';') {
                p.push_back(num.empty() ? -1 : std::stoi(num));
                num.clear();
            } else {
                num += c;
            }
        }
        auto n = [&](size_t i) { return i < p.size() && p[i] > 0 ? p[i] : 1; };
        switch (final) {
        case 'H': row_ = n(0) - 1; col_ = n(1) - 1; break;
        case 'A': row_ -= n(0); break;
        case 'B': row_ += n(0); break;
        case 'C': col_ += n(0); break;
        case 'D': col_ -= n(0); break;
        case 'J':
            ASSERT_EQ(params, "2");
            for (auto& t : text_) t = " ";
            break;
        case 'm': Sgr(p); break;
        default: FAIL() << "unexpected CSI " << params << final;
        }
        ASSERT_TRUE(row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) << "cursor left the screen";
    }

    // Keeps the rendition as a canonical text: "b" bold, "r" reverse,
    // "f..." and "g..." the colours as sent.
    void Sgr(const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            int v = p[i] < 0 ? 0 : p[i];
            if (v == 0) {
                bold_ = reverse_ = false;
                fg_ = bg_ = "";
            } else if (v == 1) {
                bold_ = true;
            } else if (v == 7) {
                reverse_ = true;
            } else if (v == 38 || v == 48) {
                std::string& target = v == 38 ? fg_ : bg_;
                size_t count = p.at(i + 1) == 2 ? 4 : 2;
                target.clear();
                for (size_t k = 1; k <= count; ++k) target += std::to_string(p.at(i + k)) + ",";
                i += count;
            } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
                fg_ = std::to_string(v);
            } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) {
                bg_ = std::to_string(v);
            } else {
                FAIL() << "unexpected SGR " << v;
            }
        }
        style_ = std::string(bold_ ? "b" : "") + (reverse_ ? "r" : "") + "f" + fg_ + "g" + bg_;
    }

    int rows_, cols_;
    int row_ = 0, col_ = 0;
    std::vector<std::string> text_, styles_;
    bool bold_ = false, reverse_ = false;
    std::string fg_, bg_, style_;
    std::set<std::pair<int, int>> written_;
};

// The rendition a fresh terminal shows after the renderer's SGR for attr.
std::string ExpectedStyle(uint8_t attr, ColourMode mode, bool swapped = false) {
    ModelTerminal t(1, 2);
    t.Play(SgrChange({}, false, StyleOf(attr, mode, swapped), mode) + "x");
    return t.StyleAt(0, 0);
}

Page TestPicture() {
    Page page{};
    for (int i = 0; i < CellsPerPage; ++i)
        page[static_cast<size_t>(i)] = Cell{static_cast<uint8_t>(i * 7), static_cast<uint8_t>((i / 9) * 13)};
    return page;
}

void ExpectShows(const ModelTerminal& t, const Page& page, const RenderSettings& s, bool blinkOn) {
    for (int r = 0; r < ScreenRowCount; ++r) {
        for (int c = 0; c < ScreenColCount; ++c) {
            Cell cell = ShownCell(page[static_cast<size_t>(r * ScreenColCount + c)], blinkOn);
            Glyph glyph = GlyphOf(cell.ch, s.utf8);
            Style style = StyleOf(cell.attr, s.mode, glyph.swapped);
            ASSERT_EQ(t.TextAt(s.top + r, s.left + c), style.hidden ? " " : glyph.text)
                << "cell " << r + 1 << "," << c + 1;
            ASSERT_EQ(t.StyleAt(s.top + r, s.left + c), ExpectedStyle(cell.attr, s.mode, glyph.swapped))
                << "cell " << r + 1 << "," << c + 1 << " attr " << int(cell.attr);
        }
    }
}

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
};

void PrintTo(const TerminalSetup& s, std::ostream* os) { *os << s.name; }

class RendererSetup : public ::testing::TestWithParam<TerminalSetup> {};

TEST_P(RendererSetup, RandomChangesKeepTheTerminalEqualToThePage) {
    const TerminalSetup& setup = GetParam();
    Renderer renderer(setup.settings);
    ModelTerminal terminal(setup.rows, setup.cols);
    Page page = TestPicture();
    terminal.Play(renderer.Render(page, true));
    ExpectShows(terminal, page, setup.settings, true);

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
            if (!(next == cell)) changed.insert({setup.settings.top + at / 80, setup.settings.left + at % 80});
            cell = next;
        }
        bool blinkOn = round % 5 != 4;
        terminal.Play(renderer.Render(page, blinkOn));
        ExpectShows(terminal, page, setup.settings, blinkOn);
        std::set<std::pair<int, int>> written = terminal.TakeWritten();
        for (const auto& cell : changed) EXPECT_TRUE(written.count(cell)) << "changed cell not sent";
        if (blinkOn && round % 5 != 0) {
            // Cells that were not changed are only written again between
            // changed cells on the same row.
            for (const auto& [r, c] : written) {
                if (changed.count({r, c})) continue;
                bool between = false;
                for (const auto& [r1, c1] : changed)
                    for (const auto& [r2, c2] : changed)
                        between = between || (r1 == r && r2 == r && c1 < c && c < c2);
                EXPECT_TRUE(between) << "unchanged cell " << r << "," << c << " sent";
            }
        }
    }
}

TEST_P(RendererSetup, UnchangedPageSendsNothing) {
    Renderer renderer(GetParam().settings);
    Page page = TestPicture();
    renderer.Render(page, true);
    EXPECT_EQ(renderer.Render(page, true), "");
}

TEST_P(RendererSetup, InvalidateRedrawsEverything) {
    const TerminalSetup& setup = GetParam();
    Renderer renderer(setup.settings);
    Page page = TestPicture();
    renderer.Render(page, true);
    renderer.Invalidate();
    ModelTerminal terminal(setup.rows, setup.cols);
    terminal.Play(renderer.Render(page, true));
    ExpectShows(terminal, page, setup.settings, true);
    EXPECT_EQ(terminal.TakeWritten().size(), static_cast<size_t>(CellsPerPage));
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererSetup, ::testing::ValuesIn(Setups),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(Renderer, RectangleChangeSendsOnlyItsCells) {
    Renderer renderer;
    ModelTerminal terminal(25, 80);
    Page page = TestPicture();
    terminal.Play(renderer.Render(page, true));
    terminal.TakeWritten();
    std::set<std::pair<int, int>> rect;
    for (int r = 10; r < 17; ++r)
        for (int c = 29; c < 34; ++c) {
            page[static_cast<size_t>(r * 80 + c)] = Cell{0xDB, 0x4F};
            rect.insert({r, c});
        }
    terminal.Play(renderer.Render(page, true));
    EXPECT_EQ(terminal.TakeWritten(), rect);
    ExpectShows(terminal, page, renderer.Settings(), true);
}

TEST(Renderer, BlinkingCellsAloneToggle) {
    Renderer renderer;
    ModelTerminal terminal(25, 80);
    Page page{};
    page[5] = Cell{'B', 0x8E};
    page[6] = Cell{'s', 0x0E};
    terminal.Play(renderer.Render(page, true));
    EXPECT_EQ(terminal.TextAt(0, 5), "B");
    terminal.TakeWritten();
    terminal.Play(renderer.Render(page, false));
    EXPECT_EQ(terminal.TextAt(0, 5), " ");
    EXPECT_EQ(terminal.TakeWritten(), (std::set<std::pair<int, int>>{{0, 5}}));
    terminal.Play(renderer.Render(page, true));
    EXPECT_EQ(terminal.TextAt(0, 5), "B");
}

TEST(Renderer, LastCellOfTheScreenIsWrittenWithoutScrolling) {
    RenderSettings s;
    Renderer renderer(s);
    ModelTerminal terminal(25, 80);
    Page page{};
    page[CellsPerPage - 1] = Cell{'Z', 0x07};
    page[CellsPerPage - 2] = Cell{'Y', 0x07};
    terminal.Play(renderer.Render(page, true));
    EXPECT_EQ(terminal.TextAt(24, 79), "Z");
    page[0] = Cell{'A', 0x07};  // the cursor is lost after the last column
    terminal.Play(renderer.Render(page, true));
    EXPECT_EQ(terminal.TextAt(0, 0), "A");
}

// ---- Glyphs -------------------------------------------------------------------

TEST(Glyphs, NoCodeIsSentAsAControlByte) {
    for (bool utf8 : {true, false}) {
        for (int code = 0; code < 256; ++code) {
            std::string text = GlyphText(static_cast<uint8_t>(code), utf8);
            ASSERT_FALSE(text.empty());
            for (unsigned char b : text) {
                EXPECT_GE(b, 0x20) << "code " << code;
                EXPECT_NE(b, 0x7F) << "code " << code;
                if (!utf8) {
                    EXPECT_LT(b, 0x7F) << "code " << code << " is not ASCII";
                }
            }
        }
    }
}

struct GlyphCase {
    uint8_t code;
    const char* utf8;
    const char* ascii;
};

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
}

// Without UTF-8 the blocks must stay apart from each other and from the
// blank, glyph and colours together, or a die's pips and a door's digit
// vanish into their faces.
TEST(Glyphs, AsciiBlocksStayApartInEveryMode) {
    const uint8_t blocks[] = {' ', 176, 177, 178, 219, 220, 221, 222, 223};
    for (ColourMode mode : {ColourMode::Cube256, ColourMode::Ansi16, ColourMode::Ansi8, ColourMode::Monochrome}) {
        for (uint8_t attr : {uint8_t{0x4F}, uint8_t{0x2F}, uint8_t{0x0F}, uint8_t{0x07}, uint8_t{0x70}}) {
            std::set<std::pair<std::string, std::string>> looks;
            for (uint8_t code : blocks) {
                Glyph g = GlyphOf(code, false);
                looks.insert({g.text, ExpectedStyle(attr, mode, g.swapped)});
            }
            EXPECT_EQ(looks.size(), std::size(blocks)) << "mode " << int(mode) << " attr " << int(attr);
        }
    }
    // A full block is a blank in the block's colour: exact where the
    // background can take that colour, bright ones included.
    Glyph full = GlyphOf(219, false);
    EXPECT_EQ(full.text, " ");
    EXPECT_TRUE(full.swapped);
    Style white = StyleOf(0x2F, ColourMode::Cube256, true);
    EXPECT_EQ(white.bg, static_cast<uint32_t>(Nearest256(PcPalette[15])));
    EXPECT_EQ(white.fg, static_cast<uint32_t>(Nearest256(PcPalette[2])));
    EXPECT_EQ(SgrChange({}, false, StyleOf(0x2F, ColourMode::Ansi16, true), ColourMode::Ansi16), "\x1b[0;32;107m");
    EXPECT_EQ(SgrChange({}, false, StyleOf(0x4F, ColourMode::Ansi8, true), ColourMode::Ansi8), "\x1b[0;31;47m");
    EXPECT_EQ(SgrChange({}, false, StyleOf(0x0F, ColourMode::Monochrome, true), ColourMode::Monochrome), "\x1b[0;1;7m");
}

TEST(Glyphs, EscapeInANameIsDrawnAsAnArrow) {
    Renderer renderer;
    Page page{};
    const std::string name = "\x1b[2J\x1b]0;x\x07";
    for (size_t i = 0; i < name.size(); ++i) page[i] = Cell{static_cast<uint8_t>(name[i]), 0x07};
    ModelTerminal terminal(25, 80);
    terminal.Play(renderer.Render(page, true));  // fails on any raw control byte
    EXPECT_EQ(terminal.TextAt(0, 0), "←");
    EXPECT_EQ(terminal.TextAt(0, 9), "•");
}

}  // namespace
}  // namespace tw
