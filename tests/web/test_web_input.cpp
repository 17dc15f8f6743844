// The page's keys and mouse buttons in the PC's terms.
#include "platform/terminal/InputDecoder.h"
#include "platform/web/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

struct KeyCase {
    const char* label;
    BrowserKey key;
    std::string terminalBytes;  // what a terminal sends for the same key
};

BrowserKey Key(std::string_view name, bool shift = false, bool ctrl = false) { return BrowserKey{name, shift, ctrl, false, false}; }

class SameKeyAsTerminal : public testing::TestWithParam<KeyCase> {};

// Every key the game knows gives the page the very code the terminal gives.
TEST_P(SameKeyAsTerminal, GivesTheTerminalsCode) {
    const KeyCase& c = GetParam();
    InputDecoder decoder;
    decoder.Feed(c.terminalBytes, 0);
    decoder.Expire(1000);
    auto events = decoder.Take();
    ASSERT_EQ(events.size(), 1u) << c.label;
    auto key = PcKeyOf(c.key);
    ASSERT_TRUE(key.has_value()) << c.label;
    EXPECT_EQ(*key, (PcKey{events[0].ch, events[0].scan})) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    GameKeys, SameKeyAsTerminal,
    testing::Values(KeyCase{"letter", Key("q"), "q"}, KeyCase{"capital", Key("Q", true), "Q"},
                    KeyCase{"digit", Key("7"), "7"}, KeyCase{"space", Key(" "), " "},
                    KeyCase{"punctuation", Key("/"), "/"}, KeyCase{"Enter", Key("Enter"), "\r"},
                    KeyCase{"Esc", Key("Escape"), "\x1b"}, KeyCase{"Backspace", Key("Backspace"), "\x7f"},
                    KeyCase{"Tab", Key("Tab"), "\t"}, KeyCase{"Shift-Tab", Key("Tab", true), "\x1b[Z"},
                    KeyCase{"F1", Key("F1"), "\x1bOP"}, KeyCase{"Up", Key("ArrowUp"), "\x1b[A"},
                    KeyCase{"Down", Key("ArrowDown"), "\x1b[B"}, KeyCase{"Left", Key("ArrowLeft"), "\x1b[D"},
                    KeyCase{"Right", Key("ArrowRight"), "\x1b[C"}, KeyCase{"Home", Key("Home"), "\x1b[H"},
                    KeyCase{"End", Key("End"), "\x1b[F"}, KeyCase{"Ins", Key("Insert"), "\x1b[2~"},
                    KeyCase{"Del", Key("Delete"), "\x1b[3~"}, KeyCase{"Ctrl-Left", Key("ArrowLeft", false, true), "\x1b[1;5D"},
                    KeyCase{"Ctrl-Right", Key("ArrowRight", false, true), "\x1b[1;5C"},
                    KeyCase{"Shift-Right is Right", Key("ArrowRight", true), "\x1b[1;2C"},
                    KeyCase{"typed e-acute", Key("é"), "é"}, KeyCase{"typed one half", Key("½"), "½"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return "case" + std::to_string(info.index); });

TEST(WebKeys, KeysAPlayerNeedsToLeaveThePageStayTheBrowsers) {
    const BrowserKey browsers[] = {
        Key("w", false, true),                           // close the tab
        Key("r", false, true),                           // reload
        Key("Tab", false, true),                         // next tab
        Key("PageDown", false, true),                    // next tab
        Key("F5"), Key("F11"), Key("F12"),               // reload, full screen, developer tools
        BrowserKey{"ArrowLeft", false, false, true, false},  // Alt-Left: back
        BrowserKey{"q", false, false, false, true},          // Meta-Q: quit
        BrowserKey{"f", false, false, true, false},          // Alt-F: the browser's menu
    };
    for (const BrowserKey& key : browsers) EXPECT_FALSE(PcKeyOf(key).has_value()) << key.key;
}

TEST(WebKeys, NamesWithoutAPcKeyAreIgnored) {
    for (std::string_view name : {"Shift", "Control", "Dead", "Unidentified", "CapsLock", "€", ""})
        EXPECT_FALSE(PcKeyOf(Key(name)).has_value()) << name;
}

TEST(WebKeys, AltGrTypesItsCharacter) {
    // Windows reports AltGr as Ctrl and Alt together.
    auto key = PcKeyOf(BrowserKey{"@", false, true, true, false});
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, (PcKey{'@', 0}));
}

// ---- Mouse ------------------------------------------------------------------

TEST(WebMouse, BeforeTheGameBracketsAWaitReportsAreReadInOrderAsOnTheTerminal) {
    MouseButtons mouse;
    mouse.Press(1, 4, 12);
    mouse.Release(1);
    auto first = mouse.Poll();
    EXPECT_EQ(first.buttons, 1);
    EXPECT_EQ(first.row, 4);
    EXPECT_EQ(first.col, 12);
    EXPECT_EQ(mouse.Poll().buttons, 0);
    EXPECT_EQ(mouse.Poll().buttons, 0);
}

TEST(WebMouse, APressWhileNoWaitRunsIsDropped) {
    MouseButtons mouse;
    mouse.BeginWait();
    mouse.EndWait();
    mouse.Press(1, 2, 2);
    mouse.Release(1);
    mouse.BeginWait();
    EXPECT_EQ(mouse.Poll().buttons, 0);
}

TEST(WebMouse, AButtonHeldWhenAWaitBeginsReadsUpUntilPressedAgain) {
    MouseButtons mouse;
    mouse.BeginWait();
    mouse.Press(1, 9, 40);
    EXPECT_EQ(mouse.Poll().buttons, 1);  // the press that ends this wait
    mouse.EndWait();
    mouse.BeginWait();
    EXPECT_EQ(mouse.Poll().buttons, 0);  // still held: not a new press
    mouse.Release(1);
    EXPECT_EQ(mouse.Poll().buttons, 0);
    mouse.Press(1, 10, 41);
    auto again = mouse.Poll();
    EXPECT_EQ(again.buttons, 1);
    EXPECT_EQ(again.row, 10);
    EXPECT_EQ(again.col, 41);
}

TEST(WebMouse, AQuickTapBetweenTwoPollsReadsOnceAsAPress) {
    MouseButtons mouse;
    mouse.BeginWait();
    EXPECT_EQ(mouse.Poll().buttons, 0);
    mouse.Press(2, 25, 80);
    mouse.Release(2);
    EXPECT_TRUE(mouse.HasNews()) << "a wait must not sleep on a tap it has not read";
    auto tap = mouse.Poll();
    EXPECT_FALSE(mouse.HasNews());
    EXPECT_EQ(tap.buttons, 2);
    EXPECT_EQ(tap.row, 25);
    EXPECT_EQ(tap.col, 80);
    EXPECT_EQ(mouse.Poll().buttons, 0);
}

TEST(WebMouse, APressOutsideTheScreenCountsOnItsNearestCell) {
    MouseButtons mouse;
    mouse.BeginWait();
    mouse.Press(1, 30, 0);
    auto s = mouse.Poll();
    EXPECT_EQ(s.row, 25);
    EXPECT_EQ(s.col, 1);
}

}  // namespace
}  // namespace tw
