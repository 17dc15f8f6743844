// The message box and the yes/no question.
#include "Fixture.h"

#include <string>
#include <vector>

namespace tw {
namespace {

// The tests start from a screen full of dots in 0x1E, so a stray character or colour shows up. Row
// 25 carries the legend, so tests that compare the whole page after a close first put that row
// back by hand.
class DialogTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        FillRect(WholeScreen, 0x1E, '.');  // a backdrop to see what is covered
        // The copy has to come after the fill; taken earlier, it would lack the dots and
        // ScreenRestored would fail after a correct restore.
        before = vm.Cells(0);
    }
    // Compares characters and colours, so a leftover shadow counts as a difference even where the
    // character is right.
    bool ScreenRestored() const { return vm.Cells(0) == before; }

    Page before{};
};

// ---- ShowMessage -----------------------------------------------------------------

struct Placement {
    // The position asked for; ShowMessage may move the box left or up from it.
    int row, col;
    int length;
    int boxRow, boxCol;  // where the box lands
};

class MessagePlacementTest : public DialogTest, public ::testing::WithParamInterface<Placement> {};

// DrawOnly returns with the box still up, so its cells can be read afterwards without queued keys
// or a tick hook.
TEST_P(MessagePlacementTest, BoxLandsWhereTheRulesPutIt) {
    const Placement& p = GetParam();
    std::string text(static_cast<size_t>(p.length), 'm');
    ShowMessage(p.row, p.col, 4, text, Message::DrawOnly, Help::None, "");

    // An edge and a blank on each side make the box length + 4 wide. Ten characters at column 67
    // put the right edge at 67 + 10 + 3 = 80.
    int right = p.boxCol + p.length + 3;
    EXPECT_EQ(vm.CharAt(p.boxRow, p.boxCol), 219);  // █
    EXPECT_EQ(vm.CharAt(p.boxRow, p.boxCol + 1), 223);  // ▀
    EXPECT_EQ(vm.CharAt(p.boxRow + 2, p.boxCol + 1), 220);  // ▄
    EXPECT_EQ(vm.CharAt(p.boxRow + 1, right), 219);
    EXPECT_EQ(vm.TextAt(p.boxRow + 1, p.boxCol + 2, p.length), text);
    EXPECT_EQ(vm.AttrAt(p.boxRow, p.boxCol), ColourOf(4, 12));
    EXPECT_EQ(vm.AttrAt(p.boxRow + 1, p.boxCol + 1), ColourOf(4, 15));
    EXPECT_EQ(vm.AttrAt(p.boxRow + 1, p.boxCol + 2), ColourOf(4, 15));
    // The box is three rows high and its shadow falls on the fourth. For a box on row 23 that
    // would be row 26, off the screen, so there is nothing to read.
    if (p.boxRow + 3 <= 25) {
        EXPECT_EQ(vm.AttrAt(p.boxRow + 3, p.boxCol + 1), Scheme.ShadowColour);
    }
    if (right + 1 <= 80) {
        EXPECT_EQ(vm.AttrAt(p.boxRow + 1, right + 1), Scheme.ShadowColour);
    }
    // Nothing left of the box or above it is touched.
    if (p.boxCol > 1) {
        EXPECT_EQ(vm.CharAt(p.boxRow + 1, p.boxCol - 1), '.');
    }
    EXPECT_EQ(vm.CharAt(p.boxRow - 1, p.boxCol), '.');
}

// The limits follow from the box size. Three rows must end by row 25, so 23 is the last top row.
// Twenty characters need 24 columns, so that box starts no later than 80 - 24 + 1 = 57. With 76
// characters all 80 columns are full.
INSTANTIATE_TEST_SUITE_P(Rules, MessagePlacementTest,
                         ::testing::Values(Placement{5, 10, 5, 5, 10},     // as asked
                                           Placement{5, 70, 10, 5, 67},    // right edge moved to column 80
                                           Placement{5, 67, 10, 5, 67},    // just fits
                                           Placement{24, 10, 5, 23, 10},   // moved up to row 23
                                           Placement{23, 10, 5, 23, 10},
                                           Placement{25, 75, 20, 23, 57},  // both
                                           Placement{3, 1, 76, 3, 1}));

TEST_F(DialogTest, OverlongTextAndTitleAreCut) {
    std::string text(90, 't');
    text.replace(75, 1, "E");  // the last character kept
    ShowMessage(3, 1, 4, text, Message::DrawOnly, Help::None, std::string(75, 'T'));
    EXPECT_EQ(vm.TextAt(4, 3, 76), text.substr(0, 76));
    EXPECT_EQ(vm.CharAt(4, 79), ' ');
    EXPECT_EQ(vm.CharAt(4, 80), 219);
    EXPECT_EQ(vm.TextAt(3, 4, 70), std::string(70, 'T'));
}

TEST_F(DialogTest, ModeTwoOnlyDrawsAndLeavesTheBoxUp) {
    ShowMessage(15, 20, 2, "Press ◄┘ to roll!"_cp, Message::DrawOnly, Help::None, "");
    // The box is still visible, but no window is left open for the caller to close.
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_EQ(vm.TextAt(16, 22, 17), "Press ◄┘ to roll!");
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(vm.idleCount, 0);
}

// What closes a waiting box, and what does not, is in the windows' closing table.
TEST_F(DialogTest, WaitingBoxBeepsShowsItsTitleAndGivesTheScreenBack) {
    Options.SoundOn = true;
    std::string titleRow;
    // The box is gone when ShowMessage returns, so its title row has to be read while it waits.
    vm.OnTick = [&] { titleRow = vm.TextAt(2, 20, 12); };
    vm.Key(Key::Esc);
    ShowMessage(2, 20, Scheme.ErrorBg, "Shut tiles do not add up to dice!", Message::WaitForOk, Help::DiceDoorsNotEqual, "Error");

    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(titleRow, "█▀ Error ▀▀▀");
    ASSERT_EQ(vm.tones.size(), 1u);
    EXPECT_EQ(vm.tones[0].hz, 220);
    EXPECT_EQ(vm.tones[0].lengthMs, 50);
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_EQ(Inputs.LegendNo, Legend::MessageOk);
    // The message's legend stays on row 25 after the box closes; copying the old cells back limits
    // the comparison to rows 1 to 24.
    for (int c = 1; c <= 80; ++c) vm.Cells(0)[At(25, c)] = before[At(25, c)];
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(DialogTest, BoxMovedPastTheScreenEdgeIsClippedAndRestored) {
    vm.Key(Key::Esc);
    // Fifteen characters make a box 19 wide, moved to row 23 and columns 62 to 80. Its shadow
    // would lie on row 26 and in column 81, so saving and restoring must work on an area cut at
    // the edges.
    ShowMessage(25, 75, 4, "Clipped message", Message::WaitForOk, Help::None, "");
    for (int c = 1; c <= 80; ++c) vm.Cells(0)[At(25, c)] = before[At(25, c)];  // the legend row
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(DialogTest, HelpFromAWaitingBoxComesBackToTheBox) {
    vm.GameKey(Key::F1);
    vm.Key(Key::Enter);  // closes help; the box stays
    vm.Key(Key::Esc);
    std::vector<std::string> helpTitles;
    // Depth 2 is the box with the help above it, so readings of the box alone are left out.
    vm.OnTick = [&] { if (Windows.Depth == 2) helpTitles.push_back(vm.TextAt(6, 22, 30)); };
    ShowMessage(2, 20, 7, "Shut tiles do not add up to dice!", Message::WaitForOk, Help::DiceDoorsNotEqual, "Error");
    ASSERT_FALSE(helpTitles.empty());
    EXPECT_EQ(helpTitles[0], " Help (Dice/Doors Not Equal) ▀");
    EXPECT_EQ(Inputs.LegendNo, Legend::MessageOk);
    EXPECT_TRUE(vm.ScriptDone());
}

// ---- AskYesNo ----------------------------------------------------------------------

// The question used below: 20 characters at (5, 10); M = 20, so "Yes" covers
// columns 19..21 and "No" 24..25.
const std::string Question = "Do you want to play?";
constexpr int QRow = 5, QCol = 10, M = 20;

// The pause is expected just in the rows that end with a letter key; Enter confirms an answer that
// is already highlighted.
struct Answering {
    std::vector<uint8_t> keys;
    bool defaultAnswer;
    bool answer;
    bool pause;  // the 100 ms with the answer highlighted
};

class AskByKeysTest : public DialogTest, public ::testing::WithParamInterface<Answering> {};

TEST_P(AskByKeysTest, Answers) {
    Options.FastMode = true;  // the pause is taken all the same
    for (uint8_t k : GetParam().keys) vm.GameKey(k);
    // Starts as the opposite of the default, so the rows that expect the default fail if AskYesNo
    // leaves it unwritten.
    bool answer = !GetParam().defaultAnswer;
    AskYesNo(QRow, QCol, Question, GetParam().defaultAnswer, answer);

    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_EQ(vm.NowMs(), GetParam().pause ? 100 : 0);
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(Windows.Depth, 0);
    for (int c = 1; c <= 80; ++c) vm.Cells(0)[At(25, c)] = before[At(25, c)];
    EXPECT_TRUE(ScreenRestored());
}

// 4 and 6 work as Left and Right. A letter answers whatever is highlighted. Esc, x and Up change
// nothing, so the Enter after them still gives the default.
INSTANTIATE_TEST_SUITE_P(
    Keys, AskByKeysTest,
    ::testing::Values(Answering{{'Y'}, false, true, true}, Answering{{'y'}, false, true, true},
                      Answering{{'N'}, true, false, true}, Answering{{'n'}, true, false, true},
                      Answering{{Key::Left, Key::Enter}, false, true, false},
                      Answering{{Key::Right, Key::Enter}, true, false, false},
                      Answering{{'4', Key::Enter}, false, true, false},
                      Answering{{'6', Key::Enter}, true, false, false},
                      Answering{{Key::Enter}, true, true, false}, Answering{{Key::Enter}, false, false, false},
                      Answering{{Key::Left, Key::Right, Key::Left, Key::Enter}, false, true, false},
                      Answering{{Key::Left, 'n'}, true, false, true},
                      Answering{{Key::Esc, 'x', Key::Up, Key::Enter}, true, true, false}));

// The flag answers tells whether the click itself ends the question. For a click that misses,
// answer holds the opposite of the default, not the expected result.
struct ClickAnswer {
    int row, col;
    bool answers;
    bool answer;
};

class AskByClickTest : public DialogTest, public ::testing::WithParamInterface<ClickAnswer> {};

TEST_P(AskByClickTest, ClickOnAWordAnswersAtOnce) {
    SetLegend(Legend::YesNo);
    // Where a click counts, the press alone must finish the question; elsewhere Enter is queued to
    // end it with the default.
    if (GetParam().answers) {
        vm.Press(GetParam().row, GetParam().col);
    } else {
        vm.Click(GetParam().row, GetParam().col);
        vm.Key(Key::Enter);
    }
    bool answer = false;
    // The default is the opposite of the table's answer, so a hit and a miss give different
    // results. A hit at column 18 returns true against a default of No; a miss at column 17 leaves
    // it to Enter, which returns false.
    AskYesNo(QRow, QCol, Question, !GetParam().answer, answer);
    EXPECT_EQ(answer, GetParam().answers ? GetParam().answer : !GetParam().answer);
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(vm.NowMs(), GetParam().answers ? 100 : 0);
}

// Each word answers over its highlighted cells, blanks included: Yes on columns 18 to 22, No on 23
// to 26. Columns 17 and 27 are the first misses on either side.
INSTANTIATE_TEST_SUITE_P(Clicks, AskByClickTest,
                         ::testing::Values(ClickAnswer{QRow + 2, M - 2, true, true},
                                           ClickAnswer{QRow + 2, M + 2, true, true},
                                           ClickAnswer{QRow + 2, M + 3, true, false},
                                           ClickAnswer{QRow + 2, M + 6, true, false},
                                           ClickAnswer{25, 24, true, true},   // legend "Yes"
                                           ClickAnswer{25, 29, true, false},  // legend "No"
                                           ClickAnswer{QRow + 2, M - 3, false, true},
                                           ClickAnswer{QRow + 2, M + 7, false, true},
                                           ClickAnswer{QRow + 1, M, false, false},
                                           ClickAnswer{25, 33, false, true}));  // "←→-Point"

TEST_F(DialogTest, QuestionWindowAndTheChoiceLineColours) {
    std::vector<uint8_t> yesShown, noShown;
    auto choiceAttrs = [&] {
        std::vector<uint8_t> a;
        for (int c = M - 2; c <= M + 6; ++c) a.push_back(vm.AttrAt(QRow + 2, c));
        return a;
    };
    std::string frameTop, questionRow, choiceRow;
    vm.OnTick = [&] {
        // The first tick is read with Yes highlighted, the second after Right has moved the
        // highlight. Once both vectors are filled, later ticks change nothing.
        if (yesShown.empty()) {
            yesShown = choiceAttrs();
            frameTop = vm.TextAt(QRow, QCol, 25);
            questionRow = vm.TextAt(QRow + 1, QCol, 25);
            choiceRow = vm.TextAt(QRow + 2, QCol, 25);
        } else if (noShown.empty()) {
            noShown = choiceAttrs();
        }
    };
    vm.GameKey(Key::Right);
    vm.GameKey(Key::Enter);
    bool answer = false;
    AskYesNo(QRow, QCol, Question, true, answer);

    EXPECT_EQ(frameTop, "╔══════════════════════╗.");
    EXPECT_EQ(questionRow, "║ Do you want to play? ║.");
    EXPECT_EQ(choiceRow, "║        Yes  No       ║.");
    const uint8_t onKey = Scheme.ChoiceOnKeyColour, on = Scheme.ChoiceOnColour, offKey = Scheme.ChoiceOffKeyColour,
                  off = Scheme.ChoiceOffColour;
    // The cells are columns 18 to 26. The blank before each word and its first letter take the key
    // colour, the rest of the word and the blank after it the plain one.
    EXPECT_EQ(yesShown, (std::vector<uint8_t>{onKey, onKey, on, on, on, offKey, offKey, off, off}));
    EXPECT_EQ(noShown, (std::vector<uint8_t>{offKey, offKey, off, off, off, onKey, onKey, on, on}));
    EXPECT_EQ(answer, false);
}

TEST_F(DialogTest, ColumnNinetyNineCentresTheWindowWithItsShadow) {
    std::string row;
    uint8_t shadowLeft = 0, shadowRight = 0;
    vm.OnTick = [&] {
        row = vm.RowText(8);
        // Row 12 lies just below the window's four rows. The shadow starts to the right of column
        // 28, so that cell keeps 0x1E while column 52 is shaded.
        shadowLeft = vm.AttrAt(12, 28);
        shadowRight = vm.AttrAt(12, 52);
    };
    vm.GameKey(Key::Enter);
    bool answer = false;
    // Column 99 asks for centring. The frame takes 24 columns and the shadow one; the 55 to spare
    // split into 27 on the left and 28 on the right.
    AskYesNo(8, 99, Question, true, answer);  // width 25: columns 28..52
    EXPECT_EQ(row, std::string(27, '.') + "╔══════════════════════╗" + std::string(29, '.'));
    EXPECT_EQ(shadowRight, Scheme.ShadowColour);
    EXPECT_EQ(shadowLeft, 0x1E);
    EXPECT_TRUE(answer);
}

class DemoAnswerTest : public DialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DemoAnswerTest, DemonstrationTakesTheDefaultWithoutAnExtraPause) {
    const bool defaultAnswer = GetParam();
    Options.DemoMode = true;
    bool answer = !defaultAnswer;
    AskYesNo(QRow, QCol, Question, defaultAnswer, answer);
    EXPECT_EQ(answer, defaultAnswer);
    // No key is queued, so the question answers itself after one second. Exactly 1000 ms rules out
    // the extra 100 ms that a letter key costs.
    EXPECT_EQ(vm.NowMs(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Defaults, DemoAnswerTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Yes" : "No"); });

TEST_F(DialogTest, F1InAQuestionShowsTheYesNoHelp) {
    std::string title;
    vm.OnTick = [&] { if (Windows.Depth == 2 && title.empty()) title = vm.TextAt(6, 22, 25); };
    vm.GameKey(Key::F1);
    vm.GameKey(Key::Enter);  // closes help
    // The default is No, so the answer Yes can come only from this key, taken after the help has
    // returned to the open question.
    vm.Key('y');
    bool answer = false;
    AskYesNo(QRow + 10, QCol, Question, false, answer);
    EXPECT_EQ(title, " Help (Yes/No Question) ▀");
    EXPECT_TRUE(answer);
    EXPECT_EQ(Inputs.LegendNo, Legend::YesNo);
}

}  // namespace
}  // namespace tw
