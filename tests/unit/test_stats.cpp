// The statistics of a group of players and their window.
#include "Fixture.h"

#include "scores/Scores.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tw {
namespace {

// Plays finished games by writing scores straight into the table's seats and checks the low,
// average, high and win figures that UpdateStats builds from them, then the window that ShowStats
// draws. Seats count from 1, so the first score given lands in seat 1. The games work on the
// shared Table and Scores, so a PlayGame adds to what earlier games of the test left until
// NewGroup clears the figures.
class StatsTest : public GameTest {
protected:
    // One finished game: the seats' scores. The last scoreboard drawn shows
    // a single seat with another score, as the last turn's score line does:
    // the wins are counted against the whole table's best all the same.
    static void PlayGame(const std::vector<int>& scores) {
        Table.PlayerCount = static_cast<int>(scores.size());
        for (size_t i = 0; i < scores.size(); ++i) Table.Seats[i + 1].Score = static_cast<int16_t>(scores[i]);
        DrawScoreLines(20, 1, 1, "", false);
        ++Scores.GameNo;
        UpdateStats();
    }

    // What player-name entry does to the statistics of a new group.
    static void NewGroup() {
        // GameNo is left alone, since it counts on across groups. The totals and StatsGames go
        // together: an average needs both to cover the same games.
        Scores.Stats = {};
        Scores.StatsGames = 0;
    }
};

struct SeatWant {
    int low, avg, high, wins;
};

struct StatsCase {
    const char* what;
    std::vector<std::vector<int>> games;
    std::vector<SeatWant> want;  // seats 1..n after all games
};

class UpdateStatsTest : public StatsTest, public ::testing::WithParamInterface<StatsCase> {};

TEST_P(UpdateStatsTest, AccumulatesOverTheGroupsGames) {
    for (const auto& game : GetParam().games) PlayGame(game);
    for (size_t i = 0; i < GetParam().want.size(); ++i) {
        const SeatStats& st = Scores.Stats[i + 1];
        const SeatWant& w = GetParam().want[i];
        EXPECT_EQ(st.Low, w.low) << "seat " << i + 1;
        EXPECT_EQ(st.Avg, w.avg) << "seat " << i + 1;
        EXPECT_EQ(st.High, w.high) << "seat " << i + 1;
        EXPECT_EQ(st.Wins, w.wins) << "seat " << i + 1;
    }
}

// In ZeroIsReplacedByAHigherScore seat 1 scores 0 and 25: the low becomes 25, yet the zero game
// still counts in the average, 25 / 2 cut to 12. A best score of zero wins nothing. Seat 2's 1 and
// 2 in AverageIsCutNotRounded average 1.5 and must give 1, which rounding halves to even would
// not.
INSTANTIATE_TEST_SUITE_P(
    Games, UpdateStatsTest,
    ::testing::Values(
        StatsCase{"FirstGame", {{120, 95}}, {{120, 120, 120, 1}, {95, 95, 95, 0}}},
        StatsCase{"TieGivesEachAWin", {{80, 110, 110}}, {{80, 80, 80, 0}, {110, 110, 110, 1}, {110, 110, 110, 1}}},
        StatsCase{"ZeroIsReplacedByAHigherScore", {{0, 30}, {25, 10}}, {{25, 12, 25, 1}, {10, 20, 30, 1}}},
        StatsCase{"NobodyWinsWithAllZero", {{0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        StatsCase{"AverageIsCutNotRounded", {{100, 1}, {101, 2}}, {{100, 100, 101, 2}, {1, 1, 2, 0}}},
        StatsCase{"AverageHalvesStayDown", {{100, 150}, {101, 150}}, {{100, 100, 101, 0}, {150, 150, 150, 2}}},
        StatsCase{"LowKeepsTheLowest", {{90}, {60}, {75}}, {{60, 75, 90, 3}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StatsTest, TotalsOverTwoGamesAverageDown) {
    PlayGame({100, 7});
    PlayGame({101, 7});
    EXPECT_EQ(Scores.Stats[1].Avg, 100);  // 201 / 2
    EXPECT_DOUBLE_EQ(Scores.Stats[1].Total, 201);
    EXPECT_EQ(Scores.StatsGames, 2);
}

TEST_F(StatsTest, NewGroupStartsFromZeroWhileGameNumbersGoOn) {
    PlayGame({200, 150, 100});
    PlayGame({180, 160, 90});
    NewGroup();
    PlayGame({60, 40});
    EXPECT_EQ(Scores.GameNo, 3);
    EXPECT_EQ(Scores.Stats[1].Low, 60);
    EXPECT_EQ(Scores.Stats[1].Avg, 60);  // one game of this group, not three
    EXPECT_EQ(Scores.Stats[1].High, 60);
    EXPECT_EQ(Scores.Stats[1].Wins, 1);
    EXPECT_EQ(Scores.Stats[2].Avg, 40);
    EXPECT_EQ(Scores.Stats[2].Wins, 0);
    // The seat beyond the new group keeps what it had.
    EXPECT_EQ(Scores.Stats[3].High, 0);
    // The group's second game: 60 + 80 gives 140 / 2 = 70 and 40 + 90 gives 130 / 2 = 65, with no
    // part left of the games before NewGroup.
    PlayGame({80, 90});
    EXPECT_EQ(Scores.Stats[1].Avg, 70);
    EXPECT_EQ(Scores.Stats[2].Avg, 65);
}

TEST_F(StatsTest, SeatsAboveThePlayerCountAreLeftAlone) {
    Scores.Stats[3] = SeatStats{55, 55, 55, 55, 1};
    // A score of 200 would beat both players, so counting seat 3 by mistake would show as a total
    // of 255 and a second win.
    Table.Seats[3].Score = 200;
    PlayGame({10, 20});
    EXPECT_DOUBLE_EQ(Scores.Stats[3].Total, 55);
    EXPECT_EQ(Scores.Stats[3].Wins, 1);
}

// ---- The window -----------------------------------------------------------------

class ShowStatsTest : public StatsTest {
protected:
    // Ann's 120 and 7 give 127 / 2 = 63.5, shown as 63. GameNo becomes 3 after only two games, so
    // the heading's number cannot come from StatsGames. The screen is saved last, since PlayGame
    // draws on it.
    void SetUp() override {
        StatsTest::SetUp();
        Table.Seats[1].Name = "Ann";
        Table.Seats[2].Name = "PC";
        PlayGame({120, 95});
        PlayGame({7, 95});
        Scores.GameNo = 3;
        before = Rows();
    }
    std::string before;
    static constexpr int C = 24, R = 5;
};

TEST_F(ShowStatsTest, ShowsEachSeatsColumnsUnderTheirHeadings) {
    vm.Key(Key::Enter);
    std::vector<std::string> rows;
    std::vector<uint8_t> attrs;
    vm.OnTick = [&] {
        if (!rows.empty()) return;
        for (int r = R; r <= R + 5; ++r) rows.push_back(vm.TextAt(r, C, 34));
        // Column 55 holds the digit of the wins and column 40 the last digit of the low, so the
        // seat's colour is checked beyond the name too.
        attrs = {vm.AttrAt(R + 1, C + 2), vm.AttrAt(R + 2, C + 2), vm.AttrAt(R + 2, 55), vm.AttrAt(R + 3, 40),
                 vm.AttrAt(R + 4, C + 10), vm.AttrAt(R + 5, C + 10)};
    };

    ShowStats();

    // Stops here if no tick ran, since the rows below are read by index.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "╔═ Stats after game  3 ══════════╗");
    EXPECT_EQ(rows[1], "║ Player      Low  Avg High Wins ║");
    EXPECT_EQ(rows[2], "║ Ann           7   63  120    1 ║");
    EXPECT_EQ(rows[3], "║ PC           95   95   95    1 ║");
    EXPECT_EQ(rows[4], "╚════════════════════════════════╝");
    EXPECT_EQ(attrs[0], ColourOf(7, 15));
    EXPECT_EQ(attrs[1], ColourOf(7, Table.Seats[1].Colour));
    EXPECT_EQ(attrs[2], ColourOf(7, Table.Seats[1].Colour));
    EXPECT_EQ(attrs[3], ColourOf(7, Table.Seats[2].Colour));
    EXPECT_EQ(attrs[4], Scheme.ScoresFrameColour);
    EXPECT_EQ(attrs[5], Scheme.ShadowColour);  // the shadow row below

    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_TRUE(vm.ScriptDone());
}

}  // namespace
}  // namespace tw
