// The scoreboard: score lines, leader arrows, top-ten marks and the window.
#include "Fixture.h"

#include "scores/Scores.h"

#include <set>

namespace tw {
namespace {



// Draws score lines on the virtual screen and reads the cells back, checking characters and
// attributes by row and column. The base fixture names seven seats and covers the page with a
// sentinel character, so a cell that DrawScoreLines left alone can be told from one it blanked.
// Derived fixtures add tables of scores, and the last one also keeps a picture of the page while
// ShowScoreWindow waits, because that call puts the old screen back before it returns. Scores and
// the top-ten list are shared state, so a test sets them before it draws.
constexpr uint8_t FullCell = 219, HalfCell = 221, Sentinel = '.';

class ScoreboardTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        const char* names[] = {"", "Ann", "Bob", "Cy", "Di", "Ed", "Flo", "PC"};
        for (int p = 1; p <= 7; ++p) Table.Seats[p].Name = names[p];
        FillRect(WholeScreen, 0x5F, Sentinel);
    }

    // Columns of a row holding the character ch.
    std::set<int> ColumnsOf(int row, uint8_t ch) const {
        std::set<int> cols;
        for (int c = 1; c <= 80; ++c)
            if (vm.CharAt(row, c) == ch) cols.insert(c);
        return cols;
    }

    // Nothing of the row was written outside columns from..to.
    void ExpectUntouchedOutside(int row, int from, int to) const {
        for (int c = 1; c <= 80; ++c)
            if (c < from || c > to) {
                EXPECT_EQ(vm.CharAt(row, c), Sentinel) << "row " << row << " col " << c;
            }
    }
};

// Five points fill one cell, and a remainder of 3 or 4 adds a half cell: 12 gives two full cells
// and nothing more, 13 gives two and a half, 15 gives three. The 50 cells are therefore full at
// 250.
struct BarCase {
    int score;
    int fullCells;
    bool halfCell;
    int trackStart;  // first track cell, counted from the bar's start
};

class ScoreBarTest : public ScoreboardTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ScoreBarTest, BarShowsFullCellsHalfCellAndTrack) {
    const BarCase& bc = GetParam();
    Table.Seats[2].Score = static_cast<int16_t>(bc.score);
    DrawScoreLines(20, 2, 2, "", false);

    const uint8_t seatAttr = ColourOf(0, Table.Seats[2].Colour);
    const uint8_t trackAttr = ColourOf(0, 7);
    for (int k = 0; k < 50; ++k) {
        const int col = 24 + k;
        SCOPED_TRACE("bar cell " + std::to_string(k));
        if (k < bc.fullCells) {
            EXPECT_EQ(vm.CharAt(21, col), FullCell);
            EXPECT_EQ(vm.AttrAt(21, col), seatAttr);
        } else if (k < bc.trackStart) {
            ASSERT_TRUE(bc.halfCell);
            EXPECT_EQ(vm.CharAt(21, col), HalfCell);
            EXPECT_EQ(vm.AttrAt(21, col), seatAttr);
        } else {
            // The track is drawn with the same character as the half cell, so the attribute alone
            // tells them apart.
            EXPECT_EQ(vm.CharAt(21, col), HalfCell);
            EXPECT_EQ(vm.AttrAt(21, col), trackAttr);
        }
    }
    // Checks the table itself: the track has to follow the last bar cell directly.
    EXPECT_EQ(bc.fullCells + (bc.halfCell ? 1 : 0), bc.trackStart);
    // Without a frame the line owns columns 9 to 73, from the name's first letter to the fiftieth
    // bar cell at 24 + 49.
    ExpectUntouchedOutside(21, 9, 73);
}

INSTANTIATE_TEST_SUITE_P(Scores, ScoreBarTest,
                         ::testing::Values(BarCase{0, 0, false, 0}, BarCase{3, 0, true, 1}, BarCase{12, 2, false, 2},
                                           BarCase{13, 2, true, 3}, BarCase{14, 2, true, 3},
                                           BarCase{15, 3, false, 3}, BarCase{249, 49, true, 50},
                                           BarCase{250, 50, false, 50}));

TEST_F(ScoreboardTest, LineShowsNameAndScoreInSeatColours) {
    Table.Seats[3].Score = 0;
    DrawScoreLines(20, 3, 3, "", false);
    EXPECT_EQ(vm.TextAt(21, 9, 2), "Cy");
    // The name uses the seat's foreground less 8, the dark partner of the bright colour the score
    // is in: 11 becomes 3.
    EXPECT_EQ(vm.AttrAt(21, 9), ColourOf(7, 11 - 8));
    EXPECT_EQ(vm.TextAt(21, 19, 4), "   0");
    EXPECT_EQ(vm.AttrAt(21, 22), ColourOf(7, 11));
    EXPECT_EQ(vm.CharAt(21, 23), Sentinel);  // no arrow, and the line is bare
    EXPECT_EQ(vm.CharAt(20, 7), Sentinel);

    Table.Seats[3].Score = 137;
    DrawScoreLines(20, 3, 3, "", false);
    EXPECT_EQ(vm.TextAt(21, 19, 4), " 137");
}

TEST_F(ScoreboardTest, LeadersCarryTheArrow) {
    Table.Seats[1].Score = 40;
    Table.Seats[2].Score = 25;
    Table.Seats[3].Score = 40;
    // Seats 1 and 3 tie at 40, so both lead. Seat 2's arrow cell is blank, not a sentinel, because
    // the framed window clears its inside.
    DrawScoreLines(10, 1, 3, "All Scores", true);
    EXPECT_EQ(vm.CharAt(11, 23), 27);
    EXPECT_EQ(vm.AttrAt(11, 23), ColourOf(7, 10 + 16));
    EXPECT_EQ(vm.CharAt(12, 23), ' ');
    EXPECT_EQ(vm.CharAt(13, 23), 27);
    EXPECT_EQ(vm.AttrAt(13, 23), ColourOf(7, 11 + 16));
}

TEST_F(ScoreboardTest, NoArrowWhenEveryScoreIsZeroOrOnTheOneSeatPanel) {
    DrawScoreLines(10, 1, 3, "", true);
    for (int r = 11; r <= 13; ++r) EXPECT_EQ(vm.CharAt(r, 23), ' ') << r;

    // Seat 4 now has the highest score at the table, yet a panel whose first and last seat are the
    // same shows no arrow.
    Table.Seats[4].Score = 90;
    DrawScoreLines(20, 4, 4, "Game:  1 Round:  3", true);
    EXPECT_EQ(vm.CharAt(21, 23), ' ');
}

TEST_F(ScoreboardTest, FrameTitleAndShadow) {
    Table.Seats[1].Score = 10;
    DrawScoreLines(20, 1, 1, "Game:  1 Round:  3", true);
    EXPECT_EQ(vm.CharAt(20, 7), 201);   // ╔
    EXPECT_EQ(vm.CharAt(20, 75), 187);  // ╗
    EXPECT_EQ(vm.CharAt(22, 7), 200);   // ╚
    EXPECT_EQ(vm.CharAt(22, 75), 188);  // ╝
    EXPECT_EQ(vm.AttrAt(20, 7), Scheme.ScoresFrameColour);
    EXPECT_EQ(vm.TextAt(20, 9, 20), " Game:  1 Round:  3 ");
    EXPECT_EQ(vm.AttrAt(20, 10), Scheme.ScoresTextColour);
    EXPECT_EQ(vm.AttrAt(21, 8), Scheme.ScoresTextColour);
    EXPECT_EQ(vm.AttrAt(23, 8), Scheme.ShadowColour);
    EXPECT_EQ(vm.AttrAt(21, 76), Scheme.ShadowColour);

    // The 33 cells read are a blank, the 30 letters that are kept, a blank and the border going
    // on.
    DrawScoreLines(20, 1, 1, std::string(40, 'x'), true);
    EXPECT_EQ(vm.TextAt(20, 9, 33), " " + std::string(30, 'x') + " ═");  // cut to 30
}

// A mark's offset is 16 + score / 5, with the score held to 0..250: 33 gives 22, 200 gives 56 and
// 999 gives 66. Counted from column 7 that is the last full cell of the score's bar, so 200 stands
// in column 63; a score below 5 falls in column 23, just before the bar. The sets hide a double:
// with 0 and 0 both lower marks share offset 16.
struct MarkCase {
    int lowest, best;
    std::set<int> upper, lower;  // offsets from the scoreboard column
};

class TopTenMarkTest : public ScoreboardTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(TopTenMarkTest, MarksStandOnTheBorders) {
    const MarkCase& mc = GetParam();
    Scores.TopTen[10].Score = static_cast<int16_t>(mc.lowest);
    Scores.TopTen[1].Score = static_cast<int16_t>(mc.best);
    Table.Seats[1].Score = 30;
    Table.Seats[2].Score = 20;
    DrawScoreLines(16, 1, 2, "All Scores", true);

    auto absolute = [](const std::set<int>& offsets) {
        std::set<int> cols;
        for (int o : offsets) cols.insert(7 + o);
        return cols;
    };
    EXPECT_EQ(ColumnsOf(16, 209), absolute(mc.upper));  // ╤
    EXPECT_EQ(ColumnsOf(19, 207), absolute(mc.lower));  // ╧
    for (int c : absolute(mc.lower)) EXPECT_EQ(vm.AttrAt(19, c), Scheme.ScoresFrameColour);
    // Column 76 is the shadow, the outermost column the window may touch on the right; a mark not
    // held to the bar's ends would land beyond it.
    for (int r = 16; r <= 19; ++r) ExpectUntouchedOutside(r, 7, 76);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TopTenMarkTest,
    ::testing::Values(MarkCase{0, 0, {}, {16}},                  // empty list
                      MarkCase{14, 200, {56}, {18, 56}},         // a lowest of 14 has no upper mark
                      MarkCase{15, 200, {19, 56}, {19, 56}},
                      MarkCase{33, 250, {22, 66}, {22, 66}},
                      MarkCase{-30, 999, {66}, {16, 66}},        // a damaged file: marks at the bar's ends
                      MarkCase{-32768, 32767, {66}, {16, 66}}));

struct WildScoreCase {
    int score;
    int fullCells;
};

class WildSeatScoreTest : public ScoreboardTest, public ::testing::WithParamInterface<WildScoreCase> {};

// Scores outside 0 to 250 must not lengthen the bar or run it backwards. Comparing characters is
// enough here, as the track looks like half cells.
TEST_P(WildSeatScoreTest, BarStaysInItsFiftyCells) {
    Table.Seats[1].Score = static_cast<int16_t>(GetParam().score);
    Table.Seats[2].Score = 0;
    DrawScoreLines(16, 1, 2, "", true);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(vm.CharAt(17, 24 + k), k < GetParam().fullCells ? FullCell : HalfCell) << k;
    EXPECT_EQ(vm.CharAt(17, 74), ' ');  // the window's last inner column
    EXPECT_EQ(vm.CharAt(17, 75), 186);  // ║
    for (int r = 16; r <= 19; ++r) ExpectUntouchedOutside(r, 7, 76);
}

INSTANTIATE_TEST_SUITE_P(Scores, WildSeatScoreTest,
                         ::testing::Values(WildScoreCase{-30, 0}, WildScoreCase{-32768, 0}, WildScoreCase{999, 50},
                                           WildScoreCase{32767, 50}));

// ---- The all-seats window ------------------------------------------------------

class ScoreWindowTest : public ScoreboardTest {
protected:
    // The screen as it stood at the first wait.
    Page atWait{};
    // Keeps the first picture: later waits must not overwrite it, and a test can tell a window
    // that never waited.
    bool waited = false;

    void SetUp() override {
        ScoreboardTest::SetUp();
        vm.OnTick = [this] {
            if (!waited) atWait = vm.Cells(0);
            waited = true;
        };
    }

    uint8_t WaitChar(int row, int col) const { return atWait[At(row, col)].ch; }
};

class WindowTopTest : public ScoreWindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(WindowTopTest, TopFollowsTheSeatCount) {
    const auto [count, top] = GetParam();
    Table.PlayerCount = count;
    const Page before = vm.Cells(0);
    vm.Key(Key::Enter);
    ShowScoreWindow("All Scores");

    ASSERT_TRUE(waited);
    EXPECT_EQ(WaitChar(top, 7), 201);               // ╔
    EXPECT_EQ(WaitChar(top + count + 1, 7), 200);   // ╚
    EXPECT_EQ(WaitChar(top + 1, 9), 'A');           // seat 1's name
    EXPECT_EQ(WaitChar(top + count, 9), static_cast<uint8_t>(Table.Seats[count].Name[0]));
    // Rows 15 to 24 are cleared around the window; rows above 15 keep theirs.
    EXPECT_EQ(WaitChar(24, 1), ' ');
    EXPECT_EQ(WaitChar(14, 1), Sentinel);
    EXPECT_EQ(FirstDifference(vm.Cells(0), before), "");  // row 25 is the legend's
    EXPECT_EQ(Windows.Depth, 0);
}

// The top is 17 - (seats - 1) / 2 in whole numbers, so it rises one row for every two more seats:
// 4 seats give 16, 7 give 14.
INSTANTIATE_TEST_SUITE_P(Seats, WindowTopTest,
                         ::testing::Values(std::pair{1, 17}, std::pair{2, 17}, std::pair{3, 16}, std::pair{4, 16},
                                           std::pair{5, 15}, std::pair{6, 15}, std::pair{7, 14}));

TEST_F(ScoreWindowTest, SevenSeatsSpanRowsFourteenToTwentyTwo) {
    Table.PlayerCount = 7;
    // Gives offset 16 + 20 / 5 = 20, looked for on both borders below.
    Scores.TopTen[10].Score = 20;
    vm.Key(Key::Enter);
    ShowScoreWindow("End Of Game  1");
    EXPECT_EQ(WaitChar(14, 7), 201);
    EXPECT_EQ(WaitChar(22, 7), 200);
    EXPECT_EQ(WaitChar(22, 7 + 20), 207);  // the lower mark on the bottom border
    EXPECT_EQ(WaitChar(14, 7 + 20), 209);
}

}  // namespace
}  // namespace tw
