// The help window and its ten topics.
#include "Fixture.h"

#include <array>
#include <string>
#include <vector>

namespace tw {
namespace {

struct Topic {
    std::string title;
    std::array<std::string, 10> lines;
};

// What each topic shows, line by line.
const std::array<Topic, 10> Topics = {{
    {"Name Prompts",
     {{"This is where you key in the names of   ",
       "people who will be playing the game.",
       "",
       "Any time after the first name is        ",
       "entered, pressing return with a blank   ",
       "name will end the name prompts.         ",
       "",
       "Up to seven names can be entered, but if",
       "less than seven are entered, the PC can ",
       "play, too."}}},
    {"Top Ten Scores",
     {{"This is a display of the highest scores ",
       "on this machine for the game.",
       "",
       "This screen is shown when you enter the ",
       "\"TopTen\" (T) command, and also is shown ",
       "automatically whenever someone finishes ",
       "a game which places them on the top ten.",
       "",
       "",
       ""}}},
    {"Statistics",
     {{"This screen shows some statistics for   ",
       "games played in the current session     ",
       "(since the last time Player Names were  ",
       "entered).                               ",
       "",
       "The statistics, for each player,  are:  ",
       "    Low score",
       "    Average score",
       "    High score",
       "    Number of wins (ties included)"}}},
    {"AllScores",
     {{"This screen shows the scores for all    ",
       "players in the game.",
       "",
       "It is shown when you enter the \"All     ",
       "Scores\" (A) command, and is also shown  ",
       "automatically at the end of every game. ",
       "",
       "The player(s) with the highest score are",
       "indicated by a flashing arrow.",
       ""}}},
    {"Can't Use",
     {{"The dice you just rolled can't be used  ",
       "to shut any of the doors still open.",
       "",
       "Sorry, your turn is over!",
       "",
       "If you would prefer not to be told when",
       "a roll is unusable, shut the prompt off",
       "with a (K) command.",
       "",
       ""}}},
    {"Next Player's Turn",
     {{"This prompt is displayed at the start of",
       "each player's turn.  It helps keep",
       "players from accidentally rolling for",
       "the next player.",
       "",
       "If you would prefer not to get this",
       "prompt, use the (N) command to shut it",
       "off.",
       "",
       ""}}},
    {"Roll Prompt",
     {{"This prompt is displayed before each",
       "roll within a player's turn.",
       "",
       "If you would prefer not to get this",
       "prompt, use the (R) command to shut it",
       "off.",
       "",
       "",
       "",
       ""}}},
    {"Door Selection",
     {{"Shut (pull down) doors which add up to  ",
       "the total of your dice.",
       "",
       "For instance, a roll of 5 and 2, ",
       "(totaling 7) can be used to shut door 7,",
       "or doors 6+1, or 5+2, or 4+3, or 4+2+1.",
       "",
       "Doors can be opened or shut using the ",
       "cursor keys or the numeric keys, or",
       "clicked with the mouse."}}},
    {"Dice/Doors Not Equal",
     {{"The numbers on the door(s) you shut",
       "(pulled down) do not add up to the total",
       "of the dice you rolled.",
       "",
       "If there is no combination which will",
       "add up correctly, open all the doors you",
       "shut this roll, and press return to end",
       "your turn.",
       "",
       ""}}},
    {"Yes/No Question",
     {{"Answer the question by either using the",
       "cursor left/right keys to highlight the",
       "answer and pressing return, or by pres-",
       "sing \"Y\" for yes, \"N\" for no.",
       "",
       "",
       "",
       "",
       "",
       ""}}},
}};

class HelpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        FillRect(1, 1, 24, 80, 0x1E, '.');
        SetLegend(Legend::DoorChoice);
        before = vm.Cells(0);
        // The help window as it is first shown, before any key reaches it.
        vm.OnTick = [this] {
            if (shown.empty()) shown = vm.ScreenText();
            last = vm.ScreenText();
        };
    }
    static std::string Repeat(const std::string& glyph, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += glyph;
        return s;
    }
    static std::string Dots(int n) { return Repeat(".", n); }

    Page before{};
    std::string shown, last;
};

class HelpTopicTest : public HelpTest, public ::testing::WithParamInterface<int> {};

TEST_P(HelpTopicTest, ShowsTheTopicsTenLines) {
    const Topic& topic = Topics[static_cast<size_t>(GetParam() - 1)];
    vm.Key(Key::Enter);
    ShowHelp(static_cast<Help>(GetParam()));

    std::vector<std::string> rows;
    for (size_t start = 0; start < shown.size();) {
        size_t end = shown.find('\n', start);
        rows.push_back(shown.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(rows.size(), 25u);
    std::string title = " Help (" + topic.title + ") ";
    EXPECT_EQ(rows[5], Dots(19) + "█▀" + title + Repeat("▀", 41 - static_cast<int>(title.size())) + "█" + Dots(17));
    EXPECT_EQ(rows[6], Dots(19) + "█" + std::string(42, ' ') + "█" + Dots(17));
    for (size_t i = 0; i < 10; ++i) {
        std::string line = topic.lines[i];
        line.resize(40, ' ');
        EXPECT_EQ(rows[7 + i], Dots(19) + "█ " + line + " █" + Dots(17)) << "line " << i + 1;
    }
    EXPECT_EQ(rows[17], Dots(19) + "█" + std::string(42, ' ') + "█" + Dots(17));
    EXPECT_EQ(rows[18], Dots(19) + "█" + Repeat("▄", 42) + "█" + Dots(17));
    EXPECT_EQ(rows[19], Dots(80));  // the shadow changes colours only
    EXPECT_NE(rows[24].find("◄┘-Done with help"), std::string::npos);

    EXPECT_TRUE(vm.Cells(0) == before);
    EXPECT_EQ(Inputs.LegendNo, Legend::DoorChoice);
    EXPECT_EQ(Windows.Depth, 0);
}

INSTANTIATE_TEST_SUITE_P(AllTopics, HelpTopicTest, ::testing::Range(1, HelpTopicCount + 1));

TEST_F(HelpTest, ColoursOfFrameTextAndShadow) {
    vm.OnTick = [&] {
        EXPECT_EQ(vm.AttrAt(6, 20), Scheme.HelpFrameColour);
        EXPECT_EQ(vm.AttrAt(6, 23), Scheme.HelpTextColour);  // the title
        EXPECT_EQ(vm.AttrAt(8, 22), Scheme.HelpTextColour);
        EXPECT_EQ(vm.AttrAt(18, 62), Scheme.HelpTextColour);
        EXPECT_EQ(vm.AttrAt(19, 63), Scheme.HelpFrameColour);
        EXPECT_EQ(vm.AttrAt(20, 21), Scheme.ShadowColour);
        EXPECT_EQ(vm.AttrAt(7, 64), Scheme.ShadowColour);
        EXPECT_EQ(vm.AttrAt(20, 20), 0x1E);
    };
    vm.Key(Key::Enter);
    ShowHelp(Help::DoorSelection);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(HelpTest, OnlyEnterOrAClickInsideTheFrameCloses) {
    vm.GameKey(Key::PgUp);
    vm.GameKey(Key::PgDn);
    vm.Key(Key::Esc);
    vm.GameKey(Key::F1);  // help does not nest
    vm.Key('y');
    vm.Click(5, 30);    // above the frame
    vm.Click(20, 40);   // on the shadow
    vm.Click(12, 64);   // on the shadow
    vm.Click(12, 40, 2);  // right button inside
    vm.Click(25, 60);   // the legend's blank part
    vm.Key(Key::Enter);
    ShowHelp(Help::Statistics);
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(last, shown);  // nothing changed until Enter
    EXPECT_EQ(Windows.Depth, 0);
}

TEST_F(HelpTest, ClicksThatClose) {
    for (auto [row, col] : {std::pair{6, 20}, std::pair{19, 63}, std::pair{12, 40}, std::pair{25, 32},
                            std::pair{25, 48}}) {
        vm.Press(row, col);
        ShowHelp(Help::NamePrompts);
        EXPECT_EQ(Windows.Depth, 0) << row << "," << col;
        vm.Release();
        vm.Idle();
        Inputs.MouseButtons = 0;
    }
    EXPECT_TRUE(vm.Cells(0) == before);
}

TEST_F(HelpTest, NoAutomaticAnswerInDemonstrationMode) {
    Options.DemoMode = true;
    Options.FastMode = true;
    EXPECT_THROW(ShowHelp(Help::CantUse), ScriptExhausted);
    EXPECT_EQ(vm.NowMs(), 0);
}

TEST_F(HelpTest, TheLegendBeforeHelpComesBackEvenWhenThereWasNone) {
    ClearLegend();
    vm.Key(Key::Enter);
    ShowHelp(Help::AllScores);
    EXPECT_EQ(Inputs.LegendNo, Legend::None);
    EXPECT_EQ(vm.RowText(25), std::string(80, ' '));
}

}  // namespace
}  // namespace tw
