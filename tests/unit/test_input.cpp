// The input wait, the key legend on row 25 and the mouse-area test.
#include "Fixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tw {
namespace {

// ---- Legend layouts --------------------------------------------------------------

struct LegendCase {
    // Selects the layout that is drawn and also names the case in a failure message, through
    // PrintTo.
    Legend layout;
    int start;         // first column of the legend
    // Columns count screen cells, not bytes: a glyph such as ◄ takes several bytes here but one
    // column on the row.
    std::string text;  // row 25 from the start column on (UTF-8)
    // Samples, not the whole map: mostly the first and last column of an item and the blank behind
    // it. A code of 0 means that a click there gives no key.
    std::vector<std::pair<int, uint8_t>> map;  // column -> key code of a click there
};

// GoogleTest finds this by the argument's namespace and prints the case with it; it has to stay in
// the same namespace as LegendCase, or failures show the raw bytes of the struct.
void PrintTo(const LegendCase& c, std::ostream* os) { *os << "layout " << static_cast<int>(c.layout); }

class LegendLayoutTest : public GameTest, public ::testing::WithParamInterface<LegendCase> {};

TEST_P(LegendLayoutTest, RowAndMapMatchTheLayout) {
    const LegendCase& c = GetParam();
    WriteAt(25, 1, 0x1E, std::string(80, '#'));  // whatever was there before
    // 99 is none of the codes the cases expect, so a checked column that SetLegend fails to write
    // keeps it and is caught, even where the expected code is 0.
    Inputs.LegendMap.fill(99);
    SetLegend(c.layout);

    EXPECT_EQ(Inputs.LegendNo, c.layout);
    // The padding is plain spaces of one byte each, so start - 1 bytes are also start - 1 columns.
    // The comparison below is then done in bytes on both sides.
    std::string utf8Row = std::string(static_cast<size_t>(c.start - 1), ' ') + c.text;
    std::string shown = vm.RowText(25);
    EXPECT_EQ(shown.substr(0, utf8Row.size()), utf8Row);
    // Everything after the last item is blank.
    EXPECT_EQ(shown.find_first_not_of(' ', utf8Row.size()), std::string::npos) << shown;

    for (auto [col, code] : c.map) EXPECT_EQ(Inputs.LegendMap[static_cast<size_t>(col)], code) << "column " << col;
    // The column just left of the legend must be cleared as well. This needs a start above 1,
    // which holds for the cases here: the leftmost starts at column 9.
    EXPECT_EQ(Inputs.LegendMap[static_cast<size_t>(c.start - 1)], 0);
    EXPECT_EQ(vm.AttrAt(25, 1), Scheme.BackdropColour);
    // Holds for each layout because its first item begins with the key part, not with label text.
    EXPECT_EQ(vm.AttrAt(25, c.start), Scheme.LegendKeyColour);
}

// Worked example for Roll, starting at column 15: "◄┘-Roll" is 7 cells, so columns 15 to 21 give
// 13 and the blank at 22 gives 0. "Sound" follows at 23 with 83, the capital S. F1-Help gives 187,
// which is 59 + 128, the code of an extended key. Items can be pure labels: in NameEntry "◄┘-Done
// with name" gives 0 from end to end, and so does AnyKey. When a text changes, the columns of all
// items behind it shift and must be counted again.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, LegendLayoutTest,
    ::testing::Values(
        LegendCase{Legend::Roll, 15, "◄┘-Roll Sound Fast AllScores TopTen F1-Help Esc-Exit",
                   {{15, 13}, {21, 13}, {22, 0}, {23, 83}, {29, 70}, {34, 65}, {42, 65}, {43, 0},
                    {44, 84}, {51, 187}, {57, 187}, {58, 0}, {59, 27}, {66, 27}, {67, 0}}},
        LegendCase{Legend::DoorChoice, 9, "◄┘-Done ←→↑↓-Select Sound Fast AllScores TopTen F1-Help Esc-Exit",
                   {{9, 13}, {15, 13}, {16, 0}, {17, 0}, {27, 0}, {29, 83}, {72, 27}, {73, 0}}},
        LegendCase{Legend::CloseWindow, 33, "◄┘-Done F1-Help", {{33, 13}, {39, 13}, {40, 0}, {41, 187}, {47, 187}, {48, 0}}},
        LegendCase{Legend::NameEntry, 28, "◄┘-Done with name F1-Help", {{28, 0}, {44, 0}, {45, 0}, {46, 187}, {52, 187}, {53, 0}}},
        LegendCase{Legend::HelpWindow, 32, "◄┘-Done with help", {{32, 13}, {48, 13}, {49, 0}}},
        LegendCase{Legend::Continue, 13, "◄┘-Continue Sound Fast AllScores TopTen F1-Help Esc-Exit",
                   {{13, 13}, {23, 13}, {24, 0}, {25, 83}, {68, 27}, {69, 0}}},
        LegendCase{Legend::AnyKey, 33, "AnyKey-Continue", {{33, 0}, {47, 0}}},
        LegendCase{Legend::ComputerTurn, 34, "Esc-Exit F1-Help", {{34, 27}, {41, 27}, {42, 0}, {43, 187}, {49, 187}, {50, 0}}},
        LegendCase{Legend::MessageOk, 34, "Esc-OK F1-Help", {{34, 27}, {39, 27}, {40, 0}, {41, 187}, {47, 187}, {48, 0}}},
        LegendCase{Legend::YesNo, 24, "Yes No ←→-Point ◄┘-Select F1-Help",
                   {{24, 89}, {26, 89}, {27, 0}, {28, 78}, {29, 78}, {30, 0}, {31, 0}, {38, 0}, {40, 0},
                    {48, 0}, {49, 0}, {50, 187}, {56, 187}, {57, 0}}}));

// An item is coloured in two parts, and the hyphen already belongs to the label: "Esc" fills
// columns 59 to 61 and the label colour starts at 62.
TEST_F(GameTest, KeyGlyphsAndLabelsHaveTheirColours) {
    SetLegend(Legend::Roll);
    EXPECT_EQ(vm.AttrAt(25, 15), Scheme.LegendKeyColour);  // ◄
    EXPECT_EQ(vm.AttrAt(25, 16), Scheme.LegendKeyColour);  // ┘
    EXPECT_EQ(vm.AttrAt(25, 17), Scheme.LegendTextColour);  // -Roll
    EXPECT_EQ(vm.AttrAt(25, 22), Scheme.BackdropColour);   // the blank between items
    EXPECT_EQ(vm.AttrAt(25, 59), Scheme.LegendKeyColour);  // Esc
    EXPECT_EQ(vm.AttrAt(25, 62), Scheme.LegendTextColour);  // -Exit
}

TEST_F(GameTest, ClearLegendBlanksTheRow) {
    // A layout with clickable items comes first, so that there are text and key codes for
    // ClearLegend to remove.
    SetLegend(Legend::DoorChoice);
    ClearLegend();
    EXPECT_EQ(Inputs.LegendNo, Legend::None);
    EXPECT_EQ(vm.RowText(25), std::string(80, ' '));
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(Inputs.LegendMap[static_cast<size_t>(c)], 0);
}

// SetLegend draws every time, while WaitKey draws only when the wanted layout differs from
// Inputs.LegendNo. Code that writes over row 25 by other means therefore has to call SetLegend or
// ClearLegend itself; a following WaitKey with the same layout leaves the damage standing.
TEST_F(GameTest, SetLegendRedrawsTheSameLayoutButWaitKeyDoesNot) {
    SetLegend(Legend::CloseWindow);
    WriteAt(25, 33, 0x1E, "XX");
    SetLegend(Legend::CloseWindow);
    EXPECT_EQ(vm.TextAt(25, 33, 2), "◄┘");

    WriteAt(25, 33, 0x1E, "XX");
    // The key is scripted before the call, since a person's wait with an empty script throws
    // ScriptExhausted.
    vm.Key('a');
    WaitKey(Help::None, Legend::CloseWindow, false);
    EXPECT_EQ(vm.TextAt(25, 33, 2), "XX");

    vm.Key('a');
    WaitKey(Help::None, Legend::MessageOk, false);
    EXPECT_EQ(Inputs.LegendNo, Legend::MessageOk);
    EXPECT_EQ(vm.TextAt(25, 34, 6), "Esc-OK");
}

// ---- ReadInput ---------------------------------------------------------------------

TEST_F(GameTest, CharacterAndExtendedKeysGiveTheirCodes) {
    struct Case {
        bool extended;
        uint8_t code;
        uint8_t key;
    };
    // A character keeps its code; an extended key gets 128 added in 8 bits. So 72 becomes 200 and
    // 59 becomes 187, but 130 + 128 = 258 wraps round to 2. That is also the code of a control
    // character, which is why the Extended flag is checked along with the code.
    for (Case c : {Case{false, 'a', 'a'}, Case{false, 13, 13}, Case{false, 8, 8}, Case{true, 72, 200},
                   Case{true, 59, 187}, Case{true, 15, 143}, Case{true, 116, 244}, Case{true, 130, 2}}) {
        if (c.extended)
            vm.Extended(c.code);
        else
            vm.Key(c.code);
        Input in = ReadInput(false, WaitKind::ForPerson);
        EXPECT_TRUE(in.Kind == InputKind::Key && in.Key == c.key && in.Extended == c.extended) << int(c.code);
    }
}

TEST_F(GameTest, LeftClickOnALegendItemGivesItsKey) {
    SetLegend(Legend::Roll);
    vm.Click(25, 60);  // "Esc-Exit"
    EXPECT_TRUE(ReadInput(false, WaitKind::ForPerson).IsKey(Key::Esc));
    vm.Click(25, 55);  // "F1-Help": an extended key
    // IsKey(Key::F1) also needs the Extended flag, so the click must deliver the kind of the key
    // and not just the 187 from the map.
    EXPECT_TRUE(ReadInput(false, WaitKind::ForPerson).IsKey(Key::F1));
}

// A spot on row 25 where the legend has no key code.
struct NoKeyClick {
    Legend layout;
    int col;
};

class ClickWithoutKeyTest : public GameTest, public ::testing::WithParamInterface<NoKeyClick> {};

TEST_P(ClickWithoutKeyTest, EndsTheWaitWithNoKey) {
    SetLegend(GetParam().layout);
    vm.Click(25, GetParam().col);
    Input in = ReadInput(false, WaitKind::ForPerson);
    // The click is not swallowed: it ends the wait and hands over its place and button, so that
    // the caller can decide what it means.
    EXPECT_EQ(in.Kind, InputKind::Click);
    EXPECT_EQ(in.Key, 0);
    EXPECT_EQ(in.Buttons, 1);
    EXPECT_EQ(in.Row, 25);
    EXPECT_EQ(in.Col, GetParam().col);
}

// Blank columns, the separators, and items that are only labels.
INSTANTIATE_TEST_SUITE_P(BlanksAndLabels, ClickWithoutKeyTest,
                         ::testing::Values(NoKeyClick{Legend::Roll, 1}, NoKeyClick{Legend::Roll, 22}, NoKeyClick{Legend::Roll, 80},
                                           NoKeyClick{Legend::NameEntry, 30}, NoKeyClick{Legend::DoorChoice, 20}, NoKeyClick{Legend::AnyKey, 40},
                                           NoKeyClick{Legend::YesNo, 35}, NoKeyClick{Legend::YesNo, 45}));

TEST_F(GameTest, RightAndMiddleButtonsEndTheWaitWithoutAKey) {
    SetLegend(Legend::Roll);
    // Buttons is a set of bits: 1 is left, 2 right, 4 middle, and 3 is left and right together.
    // The legend turns a click into a key only when the value is exactly 1.
    for (int buttons : {2, 4, 3}) {
        vm.Click(25, 60, buttons);  // on "Esc-Exit", but not the left button alone
        Input in = ReadInput(false, WaitKind::ForPerson);
        EXPECT_EQ(in.Kind, InputKind::Click);
        EXPECT_EQ(in.Buttons, buttons);
    }
    // Away from row 25 the position is passed on in the same way.
    vm.Click(10, 12, 2);
    Input in = ReadInput(false, WaitKind::ForPerson);
    EXPECT_EQ(in.Buttons, 2);
    EXPECT_EQ(in.Row, 10);
    EXPECT_EQ(in.Col, 12);
}

// The first wait ends on the press itself, while the button is still down. The second has to let
// the release go by before it accepts anything from the mouse, and then finds the 'k'.
TEST_F(GameTest, AHeldButtonIsWaitedOutBeforeTheNextWait) {
    vm.Press(10, 10);
    vm.Release();
    vm.Key('k');
    EXPECT_EQ(ReadInput(false, WaitKind::ForPerson).Buttons, 1);

    Input in = ReadInput(false, WaitKind::ForPerson);  // the same press must not end this wait
    EXPECT_TRUE(in.IsKey('k'));
    EXPECT_EQ(in.Buttons, 0);
    EXPECT_TRUE(vm.ScriptDone());
}

// No release is scripted, so a wait that insisted on the release before looking at the keyboard
// would run out of script and throw.
TEST_F(GameTest, AKeyTypedWhileAButtonIsDownWins) {
    vm.Press(5, 5);
    vm.Idle();  // the button goes down before the wait starts
    vm.TypeAhead('q');
    EXPECT_TRUE(ReadInput(false, WaitKind::ForPerson).IsKey('q'));
}

TEST_F(GameTest, ALookOnceReturnsNothingWithoutIdling) {
    vm.Key('z');  // comes only when the program idles
    EXPECT_TRUE(ReadInput(false, WaitKind::LookOnce).IsNothing());
    EXPECT_EQ(vm.idleCount, 0);
}

// A look once takes what the pump brought in: a key whose time has come, a
// key typed ahead, a click.
TEST_F(GameTest, ALookOnceTakesWhatCameBeforeIt) {
    // With time 0 the key is already due at the current clock, so it arrives without any idling,
    // unlike a key scripted with no time.
    vm.Key('z', 0);
    EXPECT_TRUE(ReadInput(false, WaitKind::LookOnce).IsKey('z'));
    vm.TypeAhead(Key::Up);
    EXPECT_TRUE(ReadInput(false, WaitKind::LookOnce).IsKey(Key::Up));
    EXPECT_EQ(vm.idleCount, 0);
}

TEST_F(GameTest, APersonsWaitIdlesUntilSomethingComes) {
    // With nothing scripted, the exception is the proof that the wait keeps idling and does not
    // come back with an empty Input.
    EXPECT_THROW(ReadInput(false, WaitKind::ForPerson), ScriptExhausted);
    vm.Key('z', 500);
    EXPECT_TRUE(ReadInput(false, WaitKind::ForPerson).IsKey('z'));
    EXPECT_EQ(vm.NowMs(), 500);
}

TEST_F(GameTest, WithoutAMouseAPressIsNoInput) {
    Inputs.MousePresent = false;
    vm.Press(20, 20);
    // Brings the scripted press into effect first, so that the look finds a button that is really
    // down and has to ignore it.
    vm.Idle();
    EXPECT_TRUE(ReadInput(false, WaitKind::LookOnce).IsNothing());
}

TEST_F(GameTest, TheTextCursorFollowsShowCursor) {
    vm.Key('a');
    ReadInput(true, WaitKind::ForPerson);
    // CursorHidden is a bit within the cursor shape, so it is masked out and the remaining bits
    // are left open.
    EXPECT_EQ(vm.CursorShape() & CursorHidden, 0);
    vm.Key('a');
    ReadInput(false, WaitKind::ForPerson);
    EXPECT_EQ(vm.CursorShape() & CursorHidden, CursorHidden);
}

// ---- WaitKey -------------------------------------------------------------------------

class DemoWaitTest : public GameTest {
protected:
    // The base set-up runs first, so that nothing it sets can switch demonstration mode off again.
    void SetUp() override {
        GameTest::SetUp();
        Options.DemoMode = true;
    }
};

// Nothing is scripted: the Enter comes from WaitKey itself, after 1000 ms on the virtual clock.
TEST_F(DemoWaitTest, AnswersEnterAfterOneSecond) {
    EXPECT_TRUE(WaitKey(Help::RollPrompt, Legend::Roll, false).IsKey(Key::Enter));
    EXPECT_EQ(vm.NowMs(), 1000);
    EXPECT_EQ(Inputs.LegendNo, Legend::Roll);
}

TEST_F(DemoWaitTest, AnswersAtOnceInFastMode) {
    Options.FastMode = true;
    EXPECT_TRUE(WaitKey(Help::RollPrompt, Legend::Roll, false).IsKey(Key::Enter));
    EXPECT_EQ(vm.NowMs(), 0);
}

TEST_F(DemoWaitTest, AKeyPressedMeanwhileIsReturnedInstead) {
    vm.TypeAhead(Key::Esc);
    EXPECT_TRUE(WaitKey(Help::RollPrompt, Legend::Roll, false).IsKey(Key::Esc));
    EXPECT_EQ(vm.NowMs(), 0);
}

// The pause ends when a key comes and hands that key over.
TEST_F(DemoWaitTest, ThePauseEndsOnAKeyTypedDuringIt) {
    struct Case {
        const char* what;
        bool fast;
        // Receives the clock at the start of the case, because the clock runs on from one case to
        // the next.
        std::function<void(VirtualPlatform&, int64_t)> script;
        uint8_t key;
        // In milliseconds from the start of the case, not on the absolute clock.
        int64_t endsAt;
    };
    const Case cases[] = {
        {"a key 500 ms in", false, [](VirtualPlatform& v, int64_t t) { v.Key('N', t + 500); }, 'N', 500},
        {"an extended key 300 ms in", false, [](VirtualPlatform& v, int64_t t) { v.Extended(59, t + 300); }, Key::F1, 300},
        {"a key after the pause", false, [](VirtualPlatform& v, int64_t t) { v.Key('N', t + 1500); }, Key::Enter, 1000},
        {"a key whose time came before the pause", false, [](VirtualPlatform& v, int64_t t) { v.Key('N', t); }, 'N', 0},
        {"fast mode, a key typed ahead", true, [](VirtualPlatform& v, int64_t) { v.TypeAhead('y'); }, 'y', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vm.DropScript();
        Options.FastMode = c.fast;
        const int64_t start = vm.NowMs();
        c.script(vm, start);
        Input in = WaitKey(Help::None, Legend::Roll, false);
        EXPECT_TRUE(in.IsKey(c.key)) << int(in.Key);
        EXPECT_EQ(vm.NowMs() - start, c.endsAt);
        // The key scripted for 1500 ms is still to come when its case ends at 1000 ms. Unless the
        // script and the keyboard buffer are emptied, it would answer the following case.
        vm.DropScript();
        while (vm.KeyWaiting()) vm.ReadKey();
        vm.Delay(2000);
    }
}

// The help window is not answered by the demonstration: it stays until the scripted Enter. The
// prompt's own pause then runs in full, which gives the 1000 ms, and ScriptDone shows that the
// Enter went to the help window and not to the prompt.
TEST_F(DemoWaitTest, HelpWaitsForARealKeyThenThePromptAnswersItself) {
    vm.TypeAhead(Key::F1);
    vm.Key(Key::Enter);  // closes the help window
    EXPECT_TRUE(WaitKey(Help::RollPrompt, Legend::Roll, false).IsKey(Key::Enter));
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(vm.NowMs(), 1000);
}

TEST_F(GameTest, F1OpensHelpAndThePromptKeepsWaitingWithItsLegend) {
    SetLegend(Legend::Roll);
    std::string legendDuringHelp;
    std::string titleRow;
    // While WaitKey runs, the test can look at the screen only from this hook. It copies both rows
    // once, at the first tick with a window open; later ticks leave the copies alone.
    vm.OnTick = [&] {
        if (legendDuringHelp.empty() && Windows.Depth == 1) {
            legendDuringHelp = vm.RowText(25);
            titleRow = vm.RowText(6);
        }
    };
    // Taken with the legend already drawn, so the comparison at the end covers row 25 as well as
    // the area under the help window.
    std::string before = vm.ScreenText();
    vm.GameKey(Key::F1);
    vm.Key(Key::Enter);  // closes help
    vm.Key('S');
    EXPECT_TRUE(WaitKey(Help::RollPrompt, Legend::Roll, false).IsKey('S'));

    EXPECT_NE(titleRow.find("Help (Roll Prompt)"), std::string::npos) << titleRow;
    EXPECT_NE(legendDuringHelp.find("◄┘-Done with help"), std::string::npos);
    EXPECT_EQ(vm.ScreenText(), before);
    EXPECT_EQ(Inputs.LegendNo, Legend::Roll);
}

TEST_F(GameTest, AClickThatClosesHelpDoesNotEndThePrompt) {
    SetLegend(Legend::CloseWindow);
    vm.GameKey(Key::F1);
    vm.Click(10, 30);  // inside the help frame
    // This Enter is meant for the prompt. If the click had not closed the help window, Enter would
    // have done so, and the prompt would have run out of script.
    vm.Key(Key::Enter);
    EXPECT_TRUE(WaitKey(Help::TopTen, Legend::CloseWindow, false).IsKey(Key::Enter));
    EXPECT_EQ(Inputs.LegendNo, Legend::CloseWindow);
    EXPECT_TRUE(vm.ScriptDone());
}

// With Help::None there is nothing to open, so F1 is handed back like any other key and no window
// appears.
TEST_F(GameTest, F1WithoutAHelpTopicGoesToTheCaller) {
    vm.GameKey(Key::F1);
    EXPECT_TRUE(WaitKey(Help::None, Legend::ComputerTurn, false).IsKey(Key::F1));
    EXPECT_EQ(Windows.Depth, 0);
}

TEST_F(GameTest, AClickAnywhereEndsTheWaitForTheCallerToPlace) {
    vm.Click(12, 40);
    Input in = WaitKey(Help::None, Legend::CloseWindow, false);
    // Two rectangles of a single cell, side by side: the first holds the click at row 12, column
    // 40, the second starts one column further right and must not.
    EXPECT_TRUE(in.LeftClickIn(Rect{12, 40, 1, 1}));
    EXPECT_FALSE(in.LeftClickIn(Rect{12, 41, 1, 1}));
    EXPECT_EQ(in.Key, 0);
}

// Every person's wait waits, whoever's seat it is: only the computer's turn
// looks and goes on, and it does that itself.
TEST_F(GameTest, APersonsWaitBlocksAlsoAtAComputerSeat) {
    for (bool computer : {false, true}) {
        Table.Seats[1].IsComputer = computer;
        // Starts each round with an empty script, so that the throw below can only come from a
        // wait with nothing to receive.
        vm.DropScript();
        EXPECT_THROW(WaitKey(Help::NamePrompts, Legend::NameEntry, true), ScriptExhausted);  // waits, does not spin
        vm.Key('x');
        EXPECT_TRUE(WaitKey(Help::NamePrompts, Legend::NameEntry, true).IsKey('x'));
    }
}

// ---- Keys and their kind ------------------------------------------------------

// A typed character above 127 shares its code with an extended key: it is
// never that key.
TEST_F(GameTest, AKeyIsAGameKeyOnlyWhenItsKindAgrees) {
    struct Case {
        const char* what;
        Input in;
        // The code GameKey must give; 0 stands for input that is no key of the game.
        uint8_t gameKey;
    };
    const Case cases[] = {
        {"Shift-Tab", Input::OfKey(Key::ShiftTab, true), Key::ShiftTab},
        {"A ring, typed", Input::OfKey(143), 0},
        {"F1", Input::OfKey(Key::F1, true), Key::F1},
        {"a box corner with F1's code, typed", Input::OfKey(187), 0},
        {"Enter", Input::OfKey(Key::Enter), Key::Enter},
        {"a letter", Input::OfKey('y'), 'y'},
        {"an extended key past the game's codes (scan 130)", Input::OfKey(2, true), 0},
        {"a click", Input{InputKind::Click, 0, false, 1, 3, 3}, 0},
        {"nothing", Input{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.in.GameKey(), c.gameKey);
        // IsKey has to follow the same rule as GameKey, even when asked for the input's own code.
        // A typed 143 is not Key::ShiftTab, although 15 + 128 is 143 too, and a click or an empty
        // Input, whose Key is 0, must not count as key 0.
        EXPECT_EQ(c.in.IsKey(c.in.Key), c.gameKey != 0);
    }
}

}  // namespace
}  // namespace tw
