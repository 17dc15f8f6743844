// A person's turn: the door cursor, keys, digits and clicks, the three
// outcomes of Enter, and the prompt boxes around turns and rolls.
#include "Fixture.h"

#include "board/Board.h"
#include "rules/Rules.h"

#include <functional>
#include <set>
#include <vector>

namespace tw {
namespace {

// Door d's box on the board of the turn, standing or pulled down.
Rect DoorOnBoard(int d, bool up) { return DoorBox(Layout.BoardTop, Layout.BoardLeft, d, up); }

// What the player saw at one wait for input.
struct WaitView {
    Page screen{};
    DoorSet up{}, shut{};

    std::string Text(int row, int col, int length) const {
        std::string cp437;
        for (int c = col; c < col + length; ++c) cp437 += static_cast<char>(screen[GameTest::At(row, c)].ch);
        return Cp437ToUtf8(cp437);
    }
    uint8_t Char(int row, int col) const { return screen[GameTest::At(row, col)].ch; }
    uint8_t Attr(int row, int col) const { return screen[GameTest::At(row, col)].attr; }
    bool Shows(std::string_view utf8) const {
        for (int r = 1; r <= 25; ++r)
            if (Text(r, 1, 80).find(utf8) != std::string::npos) return true;
        return false;
    }
    // The door under the double-line cursor frame; 0 for none, -1 for several.
    int CursorDoor() const {
        int found = 0;
        for (int d = 1; d <= 9; ++d) {
            const Rect up = DoorOnBoard(d, true), down = DoorOnBoard(d, false);
            if (Char(up.Row, up.Col) == 201 || Char(down.Row, down.Col) == 201) found = found == 0 ? d : -1;
        }
        return found;
    }
    std::set<int> PulledDoors() const {
        std::set<int> doors;
        for (int d = 1; d <= 9; ++d)
            if (!up[d] && !shut[d]) doors.insert(d);
        return doors;
    }
};

class HumanTurnTest : public GameTest {
protected:
    std::vector<WaitView> waits;  // waits[k]: the screen when the k-th scripted event arrived

    void SetUp() override {
        GameTest::SetUp();
        Options.FastMode = true;
        Options.RollPrompt = false;
        Table.PlayerCount = 2;
        Table.CurPlayer = 1;
        Table.Seats[1].Name = "Ann";
        Table.Seats[2].Name = "Bob";
        Texts.Title = "Tumblewicket";
        Board.DiceFaces = PipFaces;
        DrawDoorRow(Layout.BoardTop, Layout.BoardLeft);
        vm.OnTick = [this] {
            if (!AtNewWait()) return;
            waits.push_back({vm.Cells(0), Board.DoorUp, Board.DoorShut});
        };
    }

    void Roll(int die1, int die2) { vm.ScriptRandom({die1 - 1, die2 - 1}); }
    void Keys(std::initializer_list<uint8_t> keys) {
        for (uint8_t k : keys) vm.GameKey(k);
    }
    // Nothing pulled: Enter asks "End your turn?" and Y answers it.
    void EndTurnScript() { Keys({Key::Enter, 'y'}); }
    void ShutBeforehand(std::initializer_list<int> doors) {
        for (int d : doors) {
            PullDoor(Layout.BoardTop, Layout.BoardLeft, d);
            ShutDoor(Layout.BoardTop, Layout.BoardLeft, d);
        }
    }
    void Play() { HumanTurn(Layout.BoardTop, Layout.BoardLeft); }
    std::set<int> Shut() const {
        std::set<int> doors;
        for (int d = 1; d <= 9; ++d)
            if (Board.DoorShut[d]) doors.insert(d);
        return doors;
    }
};

// ---- The three outcomes of Enter ---------------------------------------------------

TEST_F(HumanTurnTest, RightSumShutsThePulledDoors) {
    Roll(3, 4);
    Keys({'3', '4', Key::Enter});
    Roll(1, 1);
    EndTurnScript();
    Play();

    EXPECT_EQ(Shut(), (std::set<int>{3, 4}));
    EXPECT_FALSE(Board.DoorUp[3]);
    EXPECT_FALSE(Board.DoorUp[4]);
    EXPECT_TRUE(Board.DoorUp[5]);
    const Rect three = DoorOnBoard(3, false);
    EXPECT_EQ(vm.AttrAt(three.Row + 1, three.Col + 1), ColourOf(Scheme.DoorBg, Table.Seats[1].Colour));  // faded digit
    EXPECT_TRUE(vm.ScriptDone());
    // After the shut a new roll: its wait shows the cursor on the lowest open door.
    ASSERT_EQ(waits.size(), 5u);
    EXPECT_EQ(waits[3].CursorDoor(), 1);
}

TEST_F(HumanTurnTest, WrongSumShowsTheErrorBoxAndLeavesTheDoorsDown) {
    Roll(3, 4);
    Keys({'3', '5', Key::Enter, Key::Enter /* ignored by the box */, Key::Esc, '5', '4', Key::Enter});
    Roll(2, 2);
    EndTurnScript();
    Play();

    const WaitView& error = waits[3];
    EXPECT_EQ(error.Text(2, 22, 7), " Error ");
    EXPECT_EQ(error.Text(3, 22, 33), "Shut tiles do not add up to dice!");
    EXPECT_EQ(error.Attr(3, 22), ColourOf(Scheme.ErrorBg, 15));
    EXPECT_TRUE(waits[4].Shows("Shut tiles do not add up to dice!"));  // Enter did not close it
    EXPECT_FALSE(waits[5].Shows("Shut tiles"));
    EXPECT_EQ(waits[5].PulledDoors(), (std::set<int>{3, 5}));
    EXPECT_EQ(Shut(), (std::set<int>{3, 4}));
    EXPECT_TRUE(Board.DoorUp[5]);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(HumanTurnTest, EnterWithNothingPulledAsksAndNoKeepsTheSameRoll) {
    Roll(2, 3);
    Keys({Key::Enter, Key::Enter /* the default, No */, '5', Key::Enter});
    Roll(6, 6);
    EndTurnScript();
    Play();

    const WaitView& ask = waits[1];
    EXPECT_EQ(ask.Text(16, 53, 14), "End your turn?");
    EXPECT_EQ(ask.Char(17, 62), 'N');
    EXPECT_EQ(ask.Attr(17, 62), Scheme.ChoiceOnKeyColour);  // "No" highlighted: the default
    EXPECT_EQ(ask.Attr(17, 57), Scheme.ChoiceOffKeyColour);
    EXPECT_FALSE(waits[2].Shows("End your turn?"));
    EXPECT_EQ(waits[2].CursorDoor(), 1);
    // The 5 was accepted, so it was still the roll of 2 and 3.
    EXPECT_EQ(Shut(), (std::set<int>{5}));
    EXPECT_EQ(Board.Dice[1] + Board.Dice[2], 12);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(HumanTurnTest, PullingAndRaisingAgainLeavesNothingToConfirm) {
    Roll(3, 4);
    Keys({'3', Key::Up, '6', '6', Key::Enter, 'y'});
    Play();  // a sum left over would show the error box, which ignores the y
    EXPECT_TRUE(Shut().empty());
    for (int d = 1; d <= 9; ++d) EXPECT_TRUE(Board.DoorUp[d]) << d;
    EXPECT_TRUE(waits[5].Shows("End your turn?"));
    EXPECT_TRUE(vm.ScriptDone());
}

// ---- Keys and digits in door selection --------------------------------------------------

struct Step {
    uint8_t key;
    int cursor;          // where the cursor is afterwards
    std::set<int> down;  // pulled, not yet shut
};

struct KeyCase {
    const char* name;
    std::vector<int> shut;  // shut before the turn
    int die1, die2;
    int startCursor;
    std::vector<Step> steps;  // ending with nothing pulled
};

void PrintTo(const KeyCase& kc, std::ostream* os) { *os << kc.name; }

class DoorKeysTest : public HumanTurnTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DoorKeysTest, CursorAndDoorsFollowTheKeys) {
    const KeyCase& kc = GetParam();
    for (int d : kc.shut) ShutBeforehand({d});
    Roll(kc.die1, kc.die2);
    for (const Step& s : kc.steps) vm.GameKey(s.key);
    EndTurnScript();
    Play();

    ASSERT_EQ(waits.size(), kc.steps.size() + 2);
    EXPECT_EQ(waits[0].CursorDoor(), kc.startCursor);
    for (size_t k = 0; k < kc.steps.size(); ++k) {
        SCOPED_TRACE("after key " + std::to_string(k) + " (" + std::to_string(kc.steps[k].key) + ")");
        EXPECT_EQ(waits[k + 1].CursorDoor(), kc.steps[k].cursor);
        EXPECT_EQ(waits[k + 1].PulledDoors(), kc.steps[k].down);
    }
    EXPECT_TRUE(waits.back().Shows("End your turn?"));
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(waits.back().CursorDoor(), kc.steps.back().cursor);
    const Rect last = DoorOnBoard(kc.steps.back().cursor, true);
    EXPECT_EQ(vm.CharAt(last.Row, last.Col), 218);  // hidden at the end: single frame
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DoorKeysTest,
    ::testing::Values(
        KeyCase{"AllStanding",
                {},
                6,
                6,
                1,
                {{Key::End, 9, {}},
                 {Key::Tab, 9, {}},
                 {Key::Right, 9, {}},
                 {Key::Left, 8, {}},
                 {Key::Down, 8, {8}},
                 {Key::Down, 8, {8}},  // already down
                 {Key::Home, 1, {8}},
                 {Key::ShiftTab, 1, {8}},
                 {Key::Left, 1, {8}},
                 {Key::Up, 1, {8}},  // standing
                 {'4', 4, {4, 8}},
                 {Key::Right, 5, {4, 8}},
                 {'8', 8, {4}},
                 {Key::Up, 8, {4}},
                 {Key::Right, 9, {4}},
                 {'4', 4, {}}}},
        KeyCase{"SomeShut",
                {1, 5, 8, 9},
                1,
                1,
                2,
                {{Key::Right, 3, {}},
                 {Key::Tab, 4, {}},
                 {Key::Right, 6, {}},  // over the shut 5
                 {Key::Right, 7, {}},
                 {Key::Tab, 7, {}},  // only shut doors to the right
                 {Key::End, 7, {}},
                 {Key::Home, 2, {}},
                 {Key::Left, 2, {}},
                 {Key::ShiftTab, 2, {}},
                 {'5', 2, {}},  // a shut door's digit
                 {'9', 2, {}},
                 {Key::Down, 2, {2}},
                 {Key::ShiftTab, 2, {2}},
                 {Key::Up, 2, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed character from the upper half of code page 437 shares its code with
// an extended key (Å 143 is Shift-Tab, ╨ 208 is Down): it is not that key.
TEST_F(HumanTurnTest, TypedCharactersWithADoorKeysCodeDoNothing) {
    Roll(6, 6);
    Keys({Key::Right});  // the cursor on door 2
    for (uint8_t code : {Key::ShiftTab, Key::Left, Key::Home, Key::Down, Key::End, Key::Up}) vm.Key(code);
    Keys({Key::ShiftTab});  // the real key still works
    EndTurnScript();
    Play();

    ASSERT_EQ(waits.size(), 10u);
    for (size_t k = 2; k <= 7; ++k) {
        SCOPED_TRACE("after typed character " + std::to_string(k - 1));
        EXPECT_EQ(waits[k].CursorDoor(), 2);
        EXPECT_TRUE(waits[k].PulledDoors().empty());
    }
    EXPECT_EQ(waits[8].CursorDoor(), 1);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(HumanTurnTest, CursorFrameIsDoubleInTheSeatColour) {
    Table.CurPlayer = 2;
    Roll(1, 2);
    EndTurnScript();
    Play();
    const Rect one = DoorOnBoard(1, true);
    EXPECT_EQ(waits[0].Char(one.Row, one.Col), 201);
    EXPECT_EQ(waits[0].Char(one.Bottom(), one.Right()), 188);
    EXPECT_EQ(waits[0].Attr(one.Row, one.Col), ColourOf(Scheme.DoorBg, Table.Seats[2].Colour));
    EXPECT_EQ(waits[0].Attr(one.Row + 1, one.Col + 1), Scheme.DigitColour);  // the digit keeps its colour
    EXPECT_EQ(vm.CharAt(one.Row, one.Col), 218);
    EXPECT_EQ(vm.AttrAt(one.Row, one.Col), Scheme.DoorColour);
}

// ---- Clicks ------------------------------------------------------------------------------

struct ClickCase {
    int row, col;
    int pulls;  // the door pulled down, 0 for none
};

class DoorClickTest : public HumanTurnTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoorClickTest, UpperHalfOfAStandingDoorPullsIt) {
    const ClickCase& cc = GetParam();
    Roll(6, 6);
    vm.Click(cc.row, cc.col);
    if (cc.pulls != 0) Keys({Key::Enter, Key::Esc, Key::Up});  // wrong sum; raise it again
    EndTurnScript();
    Play();
    const std::set<int> expected = cc.pulls ? std::set<int>{cc.pulls} : std::set<int>{};
    EXPECT_EQ(waits[2].PulledDoors(), expected);
    if (cc.pulls != 0) {
        EXPECT_EQ(waits[2].CursorDoor(), cc.pulls);
    }
    EXPECT_TRUE(Shut().empty());
    EXPECT_TRUE(vm.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Clicks, DoorClickTest,
                         ::testing::Values(ClickCase{2, 9, 1}, ClickCase{6, 15, 1}, ClickCase{4, 16, 2},
                                           ClickCase{3, 22, 2}, ClickCase{5, 65, 9}, ClickCase{2, 71, 9},
                                           ClickCase{4, 8, 0}, ClickCase{4, 72, 0}, ClickCase{1, 30, 0},
                                           ClickCase{7, 30, 0},     // lower half, door standing
                                           ClickCase{11, 30, 0}));  // lower half, door standing

TEST_F(HumanTurnTest, LowerHalfOfAPulledDoorRaisesItAndUpperHalfDoesNothing) {
    Roll(6, 6);
    Keys({'4'});
    vm.Click(4, 30);   // upper half over the pulled door 4: nothing
    vm.Click(7, 36);   // lower half: raised
    vm.Click(8, 31);   // lower half, now standing: nothing
    EndTurnScript();
    Play();
    EXPECT_EQ(waits[1].PulledDoors(), (std::set<int>{4}));
    EXPECT_EQ(waits[3].PulledDoors(), (std::set<int>{4}));
    EXPECT_EQ(waits[5].PulledDoors(), (std::set<int>{}));
    EXPECT_EQ(waits[7].PulledDoors(), (std::set<int>{}));
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(HumanTurnTest, ShutDoorsIgnoreClicks) {
    ShutBeforehand({4});
    Roll(1, 1);
    vm.Click(9, 30);   // the shut door in the lower half
    vm.Click(3, 30);   // its empty slot above
    EndTurnScript();
    Play();
    EXPECT_EQ(waits[4].PulledDoors(), (std::set<int>{}));
    EXPECT_EQ(waits[4].CursorDoor(), 1);
    EXPECT_EQ(Shut(), (std::set<int>{4}));
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(HumanTurnTest, AClickOnTheDiceIsEnter) {
    Roll(2, 3);
    Keys({'5'});
    vm.Click(18, 48);  // the dice shadow: nothing
    vm.Click(19, 40);  // below the dice: nothing
    vm.Click(16, 40);  // Enter: the 5 is shut
    Roll(1, 1);
    vm.Click(15, 47);  // Enter with nothing pulled
    Keys({'y'});
    Play();
    EXPECT_EQ(Shut(), (std::set<int>{5}));
    EXPECT_EQ(waits[5].PulledDoors(), (std::set<int>{5}));  // the first two clicks did nothing
    EXPECT_TRUE(waits.back().Shows("End your turn?"));
    EXPECT_TRUE(vm.ScriptDone());
}

// ---- Ends of a turn ------------------------------------------------------------------

TEST_F(HumanTurnTest, AnUnusableRollEndsTheTurnWithTheNotice) {
    Options.CantUseMsg = true;
    ShutBeforehand({2});
    Roll(1, 1);
    Keys({Key::Enter});
    Play();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].Text(16, 51, 27), "Sorry, can't use this roll!");
    EXPECT_EQ(waits[0].CursorDoor(), 0);  // no door selection
    EXPECT_EQ(Shut(), (std::set<int>{2}));
    EXPECT_NE(vm.TextAt(16, 51, 27), "Sorry, can't use this roll!");  // the notice is gone
    EXPECT_EQ(Windows.Depth, 0);
}

TEST_F(HumanTurnTest, AUsableRollGoesOnToSelectionWithTheCheckOn) {
    Options.CantUseMsg = true;
    ShutBeforehand({2});
    Roll(1, 2);  // 3 is still open
    EndTurnScript();
    Play();
    EXPECT_FALSE(waits[0].Shows("Sorry"));
    EXPECT_EQ(waits[0].CursorDoor(), 1);
}

TEST_F(HumanTurnTest, WithTheCheckOffAnUnusableRollStillOffersSelection) {
    ShutBeforehand({2});
    Roll(1, 1);
    EndTurnScript();
    Play();
    EXPECT_FALSE(waits[0].Shows("Sorry"));
    EXPECT_EQ(waits[0].CursorDoor(), 1);
    EXPECT_TRUE(waits[1].Shows("End your turn?"));
}

TEST_F(HumanTurnTest, TheNinthShutDoorEndsTheTurnWithoutAnotherRoll) {
    Options.RollPrompt = true;
    const struct {
        int die1, die2;
        std::initializer_list<uint8_t> doors;
    } rolls[] = {{4, 5, {'9'}}, {4, 4, {'8'}}, {3, 4, {'7'}}, {3, 3, {'6'}}, {4, 5, {'5', '4'}}, {3, 3, {'3', '2', '1'}}};
    for (const auto& r : rolls) {
        Roll(r.die1, r.die2);
        Keys({Key::Enter});  // the roll prompt
        Keys(r.doors);
        Keys({Key::Enter});
    }
    Play();  // one more roll prompt would find the script empty
    EXPECT_EQ(Shut().size(), 9u);
    EXPECT_TRUE(vm.ScriptDone());
    for (int d = 1; d <= 9; ++d) {
        const Rect down = DoorOnBoard(d, false);
        EXPECT_NE(vm.CharAt(down.Row, down.Col), 201) << d;  // no cursor left
    }
}

TEST_F(HumanTurnTest, ACommandKeyIsDispatchedDuringSelection) {
    Roll(1, 2);
    Keys({'A', Key::Enter /* closes the score window */});
    EndTurnScript();
    Play();
    EXPECT_TRUE(waits[1].Shows("All Scores"));
    EXPECT_FALSE(waits[2].Shows("All Scores"));
    EXPECT_EQ(waits[2].CursorDoor(), 1);
    EXPECT_TRUE(vm.ScriptDone());
}

// Switched on during the seat's own turn, demonstration mode plays the rest
// of the turn as the computer plays: the door pulled for a sum not confirmed
// goes back up, the roll on the table is used, and the unusable next roll
// ends the turn. No question is asked on the way.
class DemoSwitchedOnTest : public HumanTurnTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DemoSwitchedOnTest, PlaysThePersonsTurnOn) {
    const bool fast = GetParam();
    Options.FastMode = fast;
    auto roll = [&](int a, int b) {
        if (!fast)
            for (int i = 0; i < 32; ++i) vm.ScriptRandom({0});  // the tumbling faces
        Roll(a, b);
    };
    ShutBeforehand({1, 2, 4, 5, 6, 8, 9});
    roll(3, 4);
    Keys({'3', 'D', 'y'});
    roll(1, 1);
    bool asked = false;
    vm.OnTick = [&] {
        if (vm.ScreenText().find("End your turn?") != std::string::npos) asked = true;
        if (vm.NowMs() > 120000) throw std::runtime_error("the turn never ended");
    };
    Play();
    vm.OnTick = nullptr;
    EXPECT_TRUE(Options.DemoMode);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Shut(), (std::set<int>{1, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(Board.DoorUp[3]);
    EXPECT_TRUE(vm.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Speeds, DemoSwitchedOnTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Fast" : "NormalSpeed"); });

// ---- The prompt boxes -----------------------------------------------------------------

struct PromptCase {
    const char* name;
    std::function<void()> show;
    int col;  // the box's left column; its top row is 15
    std::string text;
    int width;  // of the box
    std::string legend;
    bool restores;  // brings back what it covered; the next-player prompt clears instead
};

void PrintTo(const PromptCase& pc, std::ostream* os) { *os << pc.name; }

class PromptTest : public HumanTurnTest, public ::testing::WithParamInterface<PromptCase> {
protected:
    void SetUp() override {
        HumanTurnTest::SetUp();
        Table.CurPlayer = 2;  // colour 12: the box on red
        FillRect({12, 1, 13, 80}, 0x5F, '.');
    }
};

// What ends a prompt, and what does not, is in the windows' closing table.
TEST_P(PromptTest, ShowsItsBoxAndOutlastsTheCommands) {
    const PromptCase& pc = GetParam();
    const int last = pc.col + pc.width - 1;
    const Page before = vm.Cells(0);
    Keys({Key::Esc, Key::Enter /* No to the exit question */, 'A', Key::Enter /* closes the scores */, Key::Enter});
    pc.show();

    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(Windows.Depth, 0);
    const WaitView& w = waits[0];
    EXPECT_EQ(w.Text(16, pc.col + 2, pc.width - 4), pc.text);
    EXPECT_EQ(w.Attr(16, pc.col + 2), ColourOf(12 - 8, 15));
    EXPECT_EQ(w.Char(15, pc.col), 219);
    EXPECT_EQ(w.Attr(15, pc.col), ColourOf(4, 12));
    EXPECT_EQ(w.Char(15, last), 219);
    EXPECT_NE(w.Char(15, last + 1), 219);  // the box ends at its last column
    EXPECT_NE(w.Text(25, 1, 80).find(pc.legend), std::string::npos) << w.Text(25, 1, 80);
    EXPECT_TRUE(waits[1].Shows("Exit Tumblewicket?"));
    EXPECT_TRUE(waits[3].Shows("All Scores"));
    ASSERT_EQ(waits.size(), 5u);
    for (size_t k : {2u, 4u})
        EXPECT_EQ(waits[k].Text(16, pc.col + 2, pc.width - 4), pc.text) << "prompt gone at wait " << k;
    if (pc.restores) {
        EXPECT_EQ(FirstDifference(vm.Cells(0), before), "");
    } else {
        for (int r = 15; r <= 18; ++r) EXPECT_EQ(vm.TextAt(r, 1, 80), std::string(80, ' ')) << r;
        EXPECT_EQ(vm.AttrAt(16, 40), Scheme.BackdropColour);
        EXPECT_EQ(vm.CharAt(19, 1), '.');
    }
}

INSTANTIATE_TEST_SUITE_P(Prompts, PromptTest,
                         ::testing::Values(PromptCase{"RollPrompt", ShowRollPrompt, 30, "Press ◄┘ to roll!", 21,
                                                      "◄┘-Roll Sound Fast", true},
                                           PromptCase{"CantUse", [] { CantUseRoll(15, 49); }, 49,
                                                      "Sorry, can't use this roll!", 31, "◄┘-Continue Sound", true},
                                           PromptCase{"NextPlayer", NextPlayerPrompt, 27,
                                                      "Press ◄┘ for Bob's turn.", 28, "◄┘-Continue Sound", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HumanTurnTest, NextPlayerPromptCentresOnTheNameLength) {
    Table.CurPlayer = 1;
    Table.Seats[1].Name = "Maximilian";  // w = 35
    Keys({Key::Enter});
    NextPlayerPrompt();
    EXPECT_EQ(waits[0].Text(16, 25, 31), "Press ◄┘ for Maximilian's turn.");
    EXPECT_EQ(waits[0].Char(15, 23), 219);
    EXPECT_EQ(waits[0].Char(15, 57), 219);
    EXPECT_NE(waits[0].Char(15, 58), 219);
}

}  // namespace
}  // namespace tw
