// The PC's colours in each colour mode, and how the mode is chosen.
#include "platform/terminal/Colours.h"
#include "platform/terminal/TermCaps.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// The PC colours 0 to 15 are matched against the fixed part of the 256-colour palette: the 6x6x6
// cube at 16 to 231 and the greys from 232. No expected entry is below 16, since those sixteen
// commonly follow the user's own colour scheme.
TEST(Nearest256, EachPcColourGetsItsCubeOrGreyEntry) {
    // Cube entries are 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215 and 255. Brown,
    // 170,85,0, is nearest to levels 3, 1 and 0, so 16 + 108 + 6 = 130. Light grey, 170,170,170,
    // goes to grey 248 (168 in each channel), which is closer than the cube's 175.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(Nearest256(PcPalette[c]), expected[c]) << "PC colour " << c;
}

struct SgrCase {
    // The low four bits are the foreground, bits 4 to 6 the background and bit 7 the blink: 0x4A
    // is colour 10 on colour 4.
    uint8_t attr;
    ColourMode mode;
    const char* sgr;
};

TEST(Sgr, AttributeFromScratchInEachMode) {
    // PC and ANSI numbers have red and blue exchanged: in 0x14 the foreground 4 is red, ANSI 1,
    // giving 31, and the background 1 is blue, ANSI 4, giving 44. Monochrome has only bold and
    // reverse to work with, so 0x0F becomes 1 and 0x70 becomes 7.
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
    // Passing false says that the previous style is not known, so each expected string starts with
    // a reset (0) and then states the whole style.
    for (const auto& c : cases)
        EXPECT_EQ(SgrChange({}, false, StyleOf(c.attr, c.mode), c.mode), c.sgr)
            << "attr " << std::hex << int(c.attr) << " mode " << int(c.mode);
}

TEST(Sgr, OnlyWhatChangedIsSent) {
    auto mode = ColourMode::Ansi8;
    // With 8 colours yellow is brown plus bold, so these three styles differ from brown in one
    // respect each: the bold or the background.
    Style brown = StyleOf(0x06, mode), yellow = StyleOf(0x0E, mode), brownOnRed = StyleOf(0x46, mode);
    EXPECT_EQ(SgrChange(brown, true, brown, mode), "");
    EXPECT_EQ(SgrChange(brown, true, brownOnRed, mode), "\x1b[41m");
    EXPECT_EQ(SgrChange(brown, true, yellow, mode), "\x1b[1m");
    // The reset clears the colours too, so 33 and 40 are sent again although neither changed.
    EXPECT_EQ(SgrChange(yellow, true, brown, mode), "\x1b[0;33;40m");  // bold off needs a reset
    // Neither bold nor reverse can make black on black invisible, so the style carries a flag for
    // it.
    EXPECT_TRUE(StyleOf(0x00, ColourMode::Monochrome).hidden);
}

struct ModeCase {
    const char* colorterm;
    const char* noColor;
    // 0 means an entry without colours, -1 no entry at all; in the -1 rows the outcome follows the
    // terminal's name.
    int databaseColours;
    const char* term;
    ColourMode mode;
};

TEST(ColourModeChoice, FromEnvironmentAndDatabase) {
    // A non-empty NO_COLOR beats everything, and a database count of 0 beats COLORTERM. A count of
    // 8 does not: "24bit" still gives true colour there. Other COLORTERM values, such as "yes",
    // leave the choice to the count.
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

TEST(TerminalAbilities, RepeatOnlyAfterAsciiWhereItIsMishandledAfterOthers) {
    struct Case {
        bool entryHasRep;
        const char* term;
        // Null is an unset $TMUX, and an empty one counts the same.
        const char* tmux;
        Repeat repeat;
    };
    // Without the entry's repeat the answer is Never, whatever the surroundings. With it, tmux is
    // recognised by $TMUX or by the terminal's name; $TMUX matters because TERM may still say
    // xterm inside tmux.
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
    struct Case {
        const char* term;
        const char* tmux;  // $TMUX, or null
        bool bce, ech, el, scrollRegions, scrollCounts, insertDelete;
        // tmux-256color expects Never here, though the test above gives AfterAscii for that name,
        // because there the repeat ability is passed in as present and here it comes from the
        // entry.
        Repeat repeat;
        bool lineSet;
    };
    const char* inTmux = "/tmp/tmux-1000/default,4242,0";
    // These rows depend on the terminal database installed on the machine running the test. An
    // unknown name must leave every ability off, so that only basic sequences are used.
    const Case cases[] = {
        {"xterm-256color", nullptr, true, true, true, true, true, true, Repeat::AfterAny, true},
        // The console's and tmux's entries say their line-drawing set fails
        // under UTF-8; vt100 shifts out to it.
        {"linux", nullptr, true, true, true, true, false, true, Repeat::Never, false},
        {"tmux-256color", nullptr, false, false, true, true, true, true, Repeat::Never, false},
        {"vt100", nullptr, false, false, true, true, false, false, Repeat::Never, false},
        {"no-such-terminal", nullptr, false, false, false, false, false, false, Repeat::Never, false},
        // Inside tmux what the entry says, but no repeat after a character
        // other than ASCII.
        {"xterm-256color", inTmux, true, true, true, true, true, true, Repeat::AfterAscii, true},
        {"tmux-256color", inTmux, false, false, true, true, true, true, Repeat::Never, false},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so no ability carries over from the row before.
        RenderSettings settings;
        UseAbilities(TermCapsOf(c.term, -1, c.tmux), settings);
        const std::string name = std::string(c.term) + (c.tmux ? " in tmux" : "");
        EXPECT_EQ(settings.eraseFillsColour, c.bce) << name;
        EXPECT_EQ(settings.eraseChars, c.ech) << name;
        EXPECT_EQ(settings.eraseLine, c.el) << name;
        EXPECT_EQ(settings.scrollRegions, c.scrollRegions) << name;
        EXPECT_EQ(settings.scrollCounts, c.scrollCounts) << name;
        EXPECT_EQ(settings.insertDelete, c.insertDelete) << name;
        EXPECT_EQ(settings.repeat, c.repeat) << name;
        EXPECT_EQ(settings.lineSet, c.lineSet) << name;
    }
}

// The line-drawing set only where it is the DEC set in G0 and every line
// glyph and the shade are at their own letters.
TEST(TerminalAbilities, LineSetOnlyWhereItIsTheDecSet) {
    // The string is a list of pairs, a DEC letter and then the code the terminal uses for that
    // glyph. In the DEC set both are the same, so "qq" puts the horizontal line at q.
    const char* dec = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    struct Case {
        const char* what;
        // In order: the glyph pairs, the sequence that enters the set, the one that leaves it, and
        // whether it fails under UTF-8.
        AlternateSet set;
        bool lineSet;
    };
    // The first row meets every condition. The last has the right switches and all its lines at
    // their own letters, yet is refused because the pair for the shade, a, is absent.
    const Case cases[] = {
        {"the DEC set in G0", {dec, "\x1b(0", "\x1b(B", false}, true},
        {"broken under UTF-8", {dec, "\x1b(0", "\x1b(B", true}, false},
        {"shifted out to G1", {dec, "\x0e", "\x0f", false}, false},
        {"no switch back", {dec, "\x1b(0", nullptr, false}, false},
        {"no acsc", {nullptr, "\x1b(0", "\x1b(B", false}, false},
        // The shade is not at its letter: a PC font's code for it.
        {"shade elsewhere", {"``a\xb1qqxxllkkmmjjttuuvvwwnn", "\x1b[11m", "\x1b[10m", false}, false},
        {"shade missing", {"``qqxxllkkmmjjttuuvvwwnn", "\x1b(0", "\x1b(B", false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseLineSet(c.set), c.lineSet) << c.what;
}

TEST(TerminalAbilities, NcursesNoUtf8AcsOverridesTheEntry) {
    struct Case {
        const char* env;
        int u8;
        bool broken;
    };
    // A non-empty variable wins in both directions: "0" clears a U8 of 1, and "2" marks the set
    // broken despite a U8 of 0. Otherwise U8 decides, and -1, a missing U8, counts as not broken.
    const Case cases[] = {
        {nullptr, -1, false}, {nullptr, 1, true}, {"", 1, true},  // unset or empty: the entry says
        {"1", -1, true},      {"0", 1, false},    {"2", 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineSetBrokenInUtf8(c.env, c.u8), c.broken) << (c.env ? c.env : "unset") << " U8 " << c.u8;
}

}  // namespace
}  // namespace tw
