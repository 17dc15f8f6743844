// The page's keys and mouse buttons in the PC's terms.
#include "platform/terminal/InputDecoder.h"
#include "platform/web/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

// Checks how a browser's keys and mouse events are turned into the codes and button bits the game
// reads. A key case sends one key down two paths, InputDecoder for the terminal's bytes and
// PcKeyOf for the browser's name, and both must end in the same PcKey, so the terminal is the
// yardstick. Other key tests name the input for which PcKeyOf must return nothing. The mouse tests
// turn pixels into cells with CellAt, then drive a MouseLatch through PressButton and
// ReleaseButton and read it back with Poll. Their order of calls matters, because a press counts
// only between BeginWait and EndWait.
struct KeyCase {
    const char* label;
    BrowserKey key;
    std::string terminalBytes;  // what a terminal sends for the same key
};

// Leaves the last two flags, Alt and Meta, off; a test that needs either builds its BrowserKey
// directly.
BrowserKey Key(std::string_view name, bool shift = false, bool ctrl = false) { return BrowserKey{name, shift, ctrl, false, false}; }

class SameKeyAsTerminal : public testing::TestWithParam<KeyCase> {};

// Every key the game knows gives the page the very code the terminal gives.
TEST_P(SameKeyAsTerminal, GivesTheTerminalsCode) {
    const KeyCase& c = GetParam();
    InputDecoder decoder;
    decoder.Feed(c.terminalBytes, 0);
    // A lone \x1b may also be the start of a sequence such as \x1b[A. Moving the clock from 0 to
    // 1000 lets the decoder settle it as the Esc key before the events are taken.
    decoder.Expire(1000);
    auto events = decoder.Take();
    // Exactly one event: a sequence split into several keys fails here, and events[0] below is not
    // read from an empty list.
    ASSERT_EQ(events.size(), 1u) << c.label;
    auto key = PcKeyOf(c.key);
    ASSERT_TRUE(key.has_value()) << c.label;
    EXPECT_EQ(*key, (PcKey{events[0].ch, events[0].scan})) << c.label;
}

// The tests are named by index because gtest allows only letters, digits and underscores in a
// name, and labels such as "Shift-Tab" hold others. The last two cases are several bytes each in
// UTF-8 but must still decode to a single event.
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
    // It is the modifier that decides for several of these: ArrowLeft has a code alone and with
    // Ctrl in the cases above, but none with Alt.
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
    // A single character is not enough to get a code: "½" above is in the PC's character set and
    // has one, "€" is not and has none.
    for (std::string_view name : {"Shift", "Control", "Dead", "Unidentified", "CapsLock", "€", ""})
        EXPECT_FALSE(PcKeyOf(Key(name)).has_value()) << name;
}

// Ctrl-W and Alt-F above give no code, so the two modifiers must be looked at together: with both
// set, the character counts as typed text.
TEST(WebKeys, AltGrTypesItsCharacter) {
    // Windows reports AltGr as Ctrl and Alt together.
    auto key = PcKeyOf(BrowserKey{"@", false, true, true, false});
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, (PcKey{'@', 0}));
}

// ---- Mouse ------------------------------------------------------------------
// The latch as the page drives it: one button at a time, cells from pixels.

struct CellCase {
    const char* label;
    // The point and the size of the canvas as displayed, in the same pixels; the row and column
    // expected from them count from 1.
    double x, y, width, height;
    int row, col;
};

TEST(WebMouse, APointOnTheCanvasIsTheCellUnderIt) {
    // The cell size follows from the displayed size: at 1280 by 800 a cell is 1280 / 80 = 16 wide
    // and 800 / 25 = 32 high, so 15.9 is still column 1 and 16 is column 2. Points outside are
    // pulled to the nearest edge, each axis by itself, and a canvas of size 0 gives cell 1, 1.
    const CellCase cases[] = {
        {"top left dot", 0, 0, 640, 400, 1, 1},
        {"bottom right dot", 639.5, 399.5, 640, 400, 25, 80},
        {"last dot of the first cell, twice the size", 15.9, 31.9, 1280, 800, 1, 1},
        {"first dot of the next cell, twice the size", 16, 32, 1280, 800, 2, 2},
        {"left of and below the screen", -5, 900, 1280, 800, 25, 1},
        {"right of and above the screen", 2000, -1, 1280, 800, 1, 80},
        {"a canvas not laid out yet", 100, 100, 0, 0, 1, 1},
    };
    for (const CellCase& c : cases) {
        CellPos at = CellAt(c.x, c.y, c.width, c.height);
        EXPECT_EQ(at.row, c.row) << c.label;
        EXPECT_EQ(at.col, c.col) << c.label;
    }
}

// The browser numbers the middle button 1 and the right one 2, while the bits put right before
// middle, so the number cannot simply be used as a shift. A button without a bit gives 0.
TEST(WebMouse, TheBrowsersButtonsAreTheDriversBits) {
    EXPECT_EQ(ButtonBit(0), 1);  // left
    EXPECT_EQ(ButtonBit(2), 2);  // right
    EXPECT_EQ(ButtonBit(1), 4);  // middle
    EXPECT_EQ(ButtonBit(3), 0);  // back and forward are the browser's
    EXPECT_EQ(ButtonBit(4), 0);
}

TEST(WebMouse, APressWhileNoWaitRunsIsDropped) {
    MouseLatch mouse{1, 1};
    mouse.BeginWait();
    mouse.EndWait();
    // Both events fall between two waits, so the next wait must find neither a report to read nor
    // a button down.
    PressButton(mouse, 1, {2, 2});
    ReleaseButton(mouse, 1, {2, 2});
    mouse.BeginWait();
    EXPECT_FALSE(mouse.ReportWaiting());
    EXPECT_EQ(mouse.Poll().buttons, 0);
}

TEST(WebMouse, AButtonHeldWhenAWaitBeginsReadsUpUntilPressedAgain) {
    MouseLatch mouse{1, 1};
    mouse.BeginWait();
    PressButton(mouse, 1, {9, 40});
    EXPECT_EQ(mouse.Poll().buttons, 1);  // the press that ends this wait
    mouse.EndWait();
    // The new wait masks buttons that are already down, otherwise the press that ended the last
    // wait would end this one too. The release lifts the mask, so the polls read 1, 0, 0 and then
    // 1 for the second press.
    mouse.BeginWait();
    EXPECT_EQ(mouse.Poll().buttons, 0);  // still held: not a new press
    ReleaseButton(mouse, 1, {9, 40});
    EXPECT_EQ(mouse.Poll().buttons, 0);
    PressButton(mouse, 1, {10, 41});
    auto again = mouse.Poll();
    EXPECT_EQ(again.buttons, 1);
    // y is the row and x the column, the reverse of the usual order of the pair passed to
    // PressButton.
    EXPECT_EQ(again.y, 10);
    EXPECT_EQ(again.x, 41);
}

TEST(WebMouse, AQuickTapBetweenTwoPollsReadsOnceAsAPress) {
    MouseLatch mouse{1, 1};
    mouse.BeginWait();
    EXPECT_EQ(mouse.Poll().buttons, 0);
    PressButton(mouse, 2, {25, 80});
    ReleaseButton(mouse, 2, {25, 80});
    EXPECT_TRUE(mouse.ReportWaiting()) << "the page's Idle must not sleep on a tap it has not read";
    // The press is kept although the button is already up again, together with the cell it
    // happened in. The release is left for the poll after it, and only then is nothing waiting.
    auto tap = mouse.Poll();
    EXPECT_EQ(tap.buttons, 2);
    EXPECT_EQ(tap.y, 25);
    EXPECT_EQ(tap.x, 80);
    EXPECT_EQ(mouse.Poll().buttons, 0);
    EXPECT_FALSE(mouse.ReportWaiting());
}

TEST(WebMouse, OneButtonsReleaseLeavesTheOtherDown) {
    MouseLatch mouse{1, 1};
    mouse.BeginWait();
    PressButton(mouse, 1, {5, 5});
    PressButton(mouse, 2, {5, 5});
    ReleaseButton(mouse, 1, {5, 5});
    // Three changes came in before the first poll, and each poll hands out one in order: 1, then 1
    // + 2 = 3, then 3 - 1 = 2. Merging them into the final 2 would lose the left button's press.
    EXPECT_EQ(mouse.Poll().buttons, 1);
    EXPECT_EQ(mouse.Poll().buttons, 3);
    EXPECT_EQ(mouse.Poll().buttons, 2);
    EXPECT_EQ(mouse.Buttons(), 2);
}

}  // namespace
}  // namespace tw
