// The help window and its ten topics.
#include "Fixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw {
namespace {

// Checks that the help window shows the expected text and colours for a topic, waits for a key,
// and then puts back the screen and legend it found. The expected topics come from a text file
// that is read once and shared by the tests, and one test checks the shape of that file by itself.
// The fixture paints a dotted background, keeps a copy of it, and captures the window from the
// tick callback while it is open. Keys must be queued before ShowHelp is called, since the call
// returns only after the script has answered it.
struct Topic {
    std::string title;
    std::vector<std::string> lines;  // forty columns each, as inside the frame
};

// What each topic shows, read from help_topics.txt beside this file: a title line, then the topic's lines
// between bars, so that trailing blanks survive editors; lines starting with '#' are notes.
std::vector<Topic> ReadTopics() {
    // Located through the source path, so the source tree has to be present when the tests run.
    const auto name = std::filesystem::path(__FILE__).parent_path() / "help_topics.txt";
    std::ifstream in(name);
    if (!in) throw std::runtime_error("cannot read " + name.string());
    std::vector<Topic> topics;
    for (std::string line; std::getline(in, line);) {
        // Empty lines are skipped, so a blank line of a topic must be written as blanks between
        // bars.
        if (line.empty() || line[0] == '#') continue;
        // The size check keeps a lone bar from serving as both ends, and the last check keeps
        // back() off an empty vector. A line "|ab  |" is stored as "ab  ".
        if (line.size() >= 2 && line.front() == '|' && line.back() == '|' && !topics.empty())
            topics.back().lines.push_back(line.substr(1, line.size() - 2));
        else
            topics.push_back({line, {}});
    }
    return topics;
}

const std::vector<Topic>& Topics() {
    // Initialised at the first call. If reading throws, the static stays uninitialised and the
    // next call tries again.
    static const std::vector<Topic> topics = ReadTopics();
    return topics;
}

TEST(HelpTopicsFile, HoldsTenTopicsOfTenLinesFortyWide) {
    ASSERT_EQ(Topics().size(), static_cast<size_t>(HelpTopicCount));
    for (const Topic& topic : Topics()) {
        ASSERT_EQ(topic.lines.size(), 10u) << topic.title;
        // size() counts bytes, so this equals forty columns only for single-byte characters.
        for (const std::string& line : topic.lines) EXPECT_EQ(line.size(), 40u) << topic.title << ": " << line;
    }
}

class HelpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Dots rather than blanks, so that a cell the window fails to restore shows up in the
        // comparison.
        FillRect({1, 1, 24, 80}, 0x1E, '.');
        SetLegend(Legend::DoorChoice);
        before = vm.Cells(0);
        // The help window as it is first shown, before any key reaches it.
        vm.OnTick = [this] {
            if (shown.empty()) shown = vm.ScreenText();
            last = vm.ScreenText();
        };
    }
    // The glyph is a string because the block characters take several bytes in UTF-8.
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
    ASSERT_EQ(Topics().size(), static_cast<size_t>(HelpTopicCount));
    // Topics are numbered from 1 but stored from 0; the size assertion above keeps the index in
    // range.
    const Topic& topic = Topics()[static_cast<size_t>(GetParam() - 1)];
    vm.Key(Key::Enter);
    ShowHelp(static_cast<Help>(GetParam()));

    const std::vector<std::string> rows = Lines(shown);
    ASSERT_EQ(rows.size(), 25u);
    std::string title = " Help (" + topic.title + ") ";
    // Each window row is 19 dots, 44 columns of window and 17 dots, 80 in all. A title of 11
    // characters is followed by 41 - 11 = 30 bars.
    EXPECT_EQ(rows[5], Dots(19) + "█▀" + title + Repeat("▀", 41 - static_cast<int>(title.size())) + "█" + Dots(17));
    EXPECT_EQ(rows[6], Dots(19) + "█" + std::string(42, ' ') + "█" + Dots(17));
    ASSERT_EQ(topic.lines.size(), 10u);
    for (size_t i = 0; i < topic.lines.size(); ++i)
        EXPECT_EQ(rows[7 + i], Dots(19) + "█ " + topic.lines[i] + " █" + Dots(17)) << "line " << i + 1;
    EXPECT_EQ(rows[17], Dots(19) + "█" + std::string(42, ' ') + "█" + Dots(17));
    EXPECT_EQ(rows[18], Dots(19) + "█" + Repeat("▄", 42) + "█" + Dots(17));
    EXPECT_EQ(rows[19], Dots(80));  // the shadow changes colours only
    EXPECT_NE(rows[24].find("◄┘-Done with help"), std::string::npos);

    EXPECT_TRUE(vm.Cells(0) == before);
    EXPECT_EQ(Inputs.LegendNo, Legend::DoorChoice);
    EXPECT_EQ(Windows.Depth, 0);
}

// The end is exclusive, hence the + 1 to include the last topic.
INSTANTIATE_TEST_SUITE_P(AllTopics, HelpTopicTest, ::testing::Range(1, HelpTopicCount + 1));

TEST_F(HelpTest, ColoursOfFrameTextAndShadow) {
    // Replaces the fixture's callback, so the colours are checked while the window is open. AttrAt
    // counts from 1: column 20 is the frame, right after the 19 dots.
    vm.OnTick = [&] {
        EXPECT_EQ(vm.AttrAt(6, 20), Scheme.HelpFrameColour);
        EXPECT_EQ(vm.AttrAt(6, 23), Scheme.HelpTextColour);  // the title
        EXPECT_EQ(vm.AttrAt(8, 22), Scheme.HelpTextColour);
        EXPECT_EQ(vm.AttrAt(18, 62), Scheme.HelpTextColour);
        EXPECT_EQ(vm.AttrAt(19, 63), Scheme.HelpFrameColour);
        EXPECT_EQ(vm.AttrAt(20, 21), Scheme.ShadowColour);
        EXPECT_EQ(vm.AttrAt(7, 64), Scheme.ShadowColour);
        // Still background: the shadow starts one column to the right of the frame.
        EXPECT_EQ(vm.AttrAt(20, 20), 0x1E);
    };
    vm.Key(Key::Enter);
    ShowHelp(Help::DoorSelection);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(HelpTest, NoAutomaticAnswerInDemonstrationMode) {
    Options.DemoMode = true;
    Options.FastMode = true;
    // No key is queued, so the exception shows that help asked for one, and the clock at 0 shows
    // that no time passed first.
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
