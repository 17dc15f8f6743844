// The PC's colours in each colour mode, and how the mode is chosen.
#include "platform/terminal/Colours.h"
#include "platform/terminal/TermCaps.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Entries from 16 up are a 6 x 6 x 6 cube, numbered 16 + 36r + 6g + b, followed by greys from 232.
// Brown, 170,85,0, is nearest to the cube levels 175,95,0, which are steps 3,1,0: 16 + 108 + 6 =
// 130. The two greys of the PC come closer to the grey ramp, at 248 and 240.
TEST(Nearest256, EachPcColourGetsItsCubeOrGreyEntry) {
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(Nearest256(PcPalette[c]), expected[c]) << "PC colour " << c;
}

// The low four bits of attr are the foreground, the next three the background and the top one
// blinking.
struct SgrCase {
    uint8_t attr;
    ColourMode mode;
    const char* sgr;
};

// PC and ANSI number their colours differently: blue is 1 on the PC and 4 in ANSI, red the other
// way round. So 0x14, foreground 4 on background 1, becomes 31;44.
TEST(Sgr, AttributeFromScratchInEachMode) {
    const SgrCase cases[] = {
        {0x06, ColourMode::TrueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
        {0x1F, ColourMode::TrueColour, "\x1b[0;38;2;255;255;255;48;2;0;0;170m"},
        {0xFE, ColourMode::TrueColour, "\x1b[0;38;2;255;255;85;48;2;170;170;170m"},  // blink bit is not a colour
        {0x06, ColourMode::Cube256, "\x1b[0;38;5;130;48;5;16m"},
        {0x4A, ColourMode::Cube256, "\x1b[0;38;5;83;48;5;124m"},
        {0x14, ColourMode::Ansi16, "\x1b[0;31;44m"},   // PC red on PC blue
        {0x36, ColourMode::Ansi16, "\x1b[0;33;46m"},   // brown on cyan
        {0x0C, ColourMode::Ansi16, "\x1b[0;91;40m"},   // bright red
        {0x09, ColourMode::Ansi16, "\x1b[0;94;40m"},   // bright blue
        {0x0E, ColourMode::Ansi8, "\x1b[0;1;33;40m"},  // yellow: bold brown
        {0x71, ColourMode::Ansi8, "\x1b[0;34;47m"},
        {0x07, ColourMode::Monochrome, "\x1b[0m"},
        {0x0F, ColourMode::Monochrome, "\x1b[0;1m"},
        {0x70, ColourMode::Monochrome, "\x1b[0;7m"},
        {0x87, ColourMode::Monochrome, "\x1b[0m"},     // blinking: drawn by the presenter
        {0x8F, ColourMode::Monochrome, "\x1b[0;1m"},
        {0xF0, ColourMode::Monochrome, "\x1b[0;7m"},
    };
    // With false as the second argument the terminal's current style counts as unknown, so each
    // sequence begins with the reset 0 and states everything.
    for (const auto& c : cases)
        EXPECT_EQ(SgrChange({}, false, StyleOf(c.attr, c.mode), c.mode), c.sgr)
            << "attr " << std::hex << int(c.attr) << " mode " << int(c.mode);
}

TEST(Sgr, OnlyWhatChangedIsSent) {
    auto mode = ColourMode::Ansi8;
    Style brown = StyleOf(0x06, mode), yellow = StyleOf(0x0E, mode), brownOnRed = StyleOf(0x46, mode);
    EXPECT_EQ(SgrChange(brown, true, brown, mode), "");
    // Both styles have the foreground 33, so the background alone is sent.
    EXPECT_EQ(SgrChange(brown, true, brownOnRed, mode), "\x1b[41m");
    // In eight colours yellow is brown with bold on, so bold is the only difference.
    EXPECT_EQ(SgrChange(brown, true, yellow, mode), "\x1b[1m");
    EXPECT_EQ(SgrChange(yellow, true, brown, mode), "\x1b[0;33;40m");  // bold off needs a reset
    // Black on black has no colours to hide behind in monochrome, so the style carries a flag
    // instead.
    EXPECT_TRUE(StyleOf(0x00, ColourMode::Monochrome).hidden);
}

// A null pointer stands for a variable that is not set, and -1 colours for a terminal the database
// does not have.
struct ModeCase {
    const char* colorterm;
    const char* noColor;
    int databaseColours;
    const char* term;
    ColourMode mode;
};

// The cases fix an order of precedence. A non-empty NO_COLOR wins over everything, then a count of
// 0 colours gives monochrome even with truecolor set. After that truecolor or 24bit beats the
// count, other values of COLORTERM are ignored, and the count chooses between 256, 16 and 8
// colours. Only when the count is -1 does the name of the terminal decide.
TEST(ColourModeChoice, FromEnvironmentAndDatabase) {
    const ModeCase cases[] = {
        {"truecolor", nullptr, 256, "xterm-256color", ColourMode::TrueColour},
        {"24bit", nullptr, 8, "xterm", ColourMode::TrueColour},
        {"yes", nullptr, 256, "xterm-256color", ColourMode::Cube256},
        {nullptr, nullptr, 256, "tmux-256color", ColourMode::Cube256},
        {nullptr, nullptr, 16, "rxvt-16color", ColourMode::Ansi16},
        {nullptr, nullptr, 8, "linux", ColourMode::Ansi8},
        {nullptr, nullptr, 0, "vt100", ColourMode::Monochrome},
        {"truecolor", "1", 256, "xterm-256color", ColourMode::Monochrome},
        {nullptr, "", 256, "xterm-256color", ColourMode::Cube256},  // an empty NO_COLOR does not count
        {"truecolor", nullptr, 0, "vt100", ColourMode::Monochrome},
        {nullptr, nullptr, -1, "xterm-256color", ColourMode::Cube256},  // not in the database
        {nullptr, nullptr, -1, "rxvt-unicode", ColourMode::Ansi8},
        {nullptr, nullptr, -1, "some-printer", ColourMode::Monochrome},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseColourMode(c.colorterm, c.noColor, c.databaseColours, c.term), c.mode)
            << c.term << " " << (c.colorterm ? c.colorterm : "-") << " " << c.databaseColours;
}

// An entry without the repeat ability always gives Never. With it, a non-empty TMUX value or a
// terminal name of the tmux or screen kind limits the repeat to ASCII; an empty TMUX value counts
// as not set.
TEST(TerminalAbilities, RepeatOnlyAfterAsciiWhereItIsMishandledAfterOthers) {
    struct Case {
        bool entryHasRep;
        const char* term;
        const char* tmux;
        Repeat repeat;
    };
    const Case cases[] = {
        {true, "xterm-256color", nullptr, Repeat::AfterAny},
        {true, "xterm-256color", "", Repeat::AfterAny},
        {true, "xterm-256color", "/tmp/tmux-1000/default,4242,0", Repeat::AfterAscii},
        {true, "tmux-256color", nullptr, Repeat::AfterAscii},
        {true, "screen.xterm-256color", nullptr, Repeat::AfterAscii},
        {false, "xterm-256color", nullptr, Repeat::Never},
        {false, "linux", "/tmp/tmux-1000/default,4242,0", Repeat::Never},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRepeat(c.entryHasRep, c.term, c.tmux), c.repeat) << c.term << " " << (c.tmux ? c.tmux : "-");
}

// From the terminal database as Debian ships it.
TEST(TerminalAbilities, ReadFromTheDatabaseEntry) {
    // The flags stand in the order in which the loop below checks them. An unknown terminal must
    // come out with every ability off.
    struct Case {
        const char* term;
        bool bce, ech, scrollRegions, scrollCounts, insertDelete;
        Repeat repeat;
    };
    const Case cases[] = {
        {"xterm-256color", true, true, true, true, true, Repeat::AfterAny},
        {"linux", true, true, true, false, true, Repeat::Never},
        {"tmux-256color", false, false, true, true, true, Repeat::Never},
        {"vt100", false, false, true, false, false, Repeat::Never},
        {"no-such-terminal", false, false, false, false, false, Repeat::Never},
    };
    for (const Case& c : cases) {
        TermCaps caps = TermCapsOf(c.term, -1, nullptr);
        EXPECT_EQ(caps.eraseFillsColour, c.bce) << c.term;
        EXPECT_EQ(caps.eraseChars, c.ech) << c.term;
        EXPECT_EQ(caps.scrollRegions, c.scrollRegions) << c.term;
        EXPECT_EQ(caps.scrollCounts, c.scrollCounts) << c.term;
        EXPECT_EQ(caps.insertDelete, c.insertDelete) << c.term;
        EXPECT_EQ(caps.repeat, c.repeat) << c.term;
    }
    // Inside tmux only what leaves tmux's copy of the screen the same
    // however it was reached: no erases, no scrolling.
    RenderSettings settings;
    // The table above gives xterm-256color every ability when TMUX is not set, so what is missing
    // here is taken away by the TMUX value alone.
    UseAbilities(TermCapsOf("xterm-256color", -1, "/tmp/tmux-1000/default,4242,0"), settings);
    EXPECT_FALSE(settings.eraseFillsColour);
    EXPECT_FALSE(settings.scrollRegions);
    EXPECT_TRUE(settings.exactCells);
    EXPECT_EQ(settings.repeat, Repeat::AfterAscii);
}

}  // namespace
}  // namespace tw
