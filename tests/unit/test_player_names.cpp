// The entry of player names: the prompts, the computer seat, demonstration
// names and the opening slide of the board.
#include "Fixture.h"

#include "board/Board.h"
#include "game/Game.h"

#include <string>
#include <vector>

namespace tw {
namespace {

class PlayerNamesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        InitSession();
        G.PlayAgain = true;  // a later game: no opening slide unless a test asks for it
        DrawDoorRow(Layout.BoardTop, Layout.BoardLeft);
        Scores.Stats[2].Total = 99;
        Scores.Stats[5].Wins = 3;
        Scores.StatsGames = 4;
        vm.OnTick = [this] {
            if (AtNewWait()) {
                waitScreens.push_back(vm.ScreenText());
                countAtWait.push_back(Table.PlayerCount);
                seatAtWait.push_back(Table.CurPlayer);
            }
        };
    }

    void Names(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) vm.Type(line + "\r");
    }

    void ExpectSeat(int p, const std::string& name, bool computer) {
        const PlayerSlot& seat = Table.Seats[p];
        EXPECT_EQ(seat.Name, name) << "seat " << p;
        EXPECT_EQ(seat.IsComputer, computer) << "seat " << p;
    }

    // Whether the computer question was on the screen at some wait, and the
    // seat count then.
    int CountAtComputerQuestion() const {
        for (size_t i = 0; i < waitScreens.size(); ++i)
            if (waitScreens[i].find("Play against the PC?") != std::string::npos) return countAtWait[i];
        return -1;
    }

    bool SomeWaitShows(const std::string& text) const {
        for (const std::string& screen : waitScreens)
            if (screen.find(text) != std::string::npos) return true;
        return false;
    }

    void ExpectStatsCleared() {
        for (int p = 1; p <= 7; ++p) {
            const SeatStats& s = Scores.Stats[p];
            EXPECT_TRUE(s.Total == 0 && s.Avg == 0 && s.Low == 0 && s.High == 0 && s.Wins == 0) << "seat " << p;
        }
        EXPECT_EQ(Scores.StatsGames, 0);
    }

    std::vector<std::string> waitScreens;  // the screen at each wait for input
    std::vector<int> countAtWait;
    std::vector<int> seatAtWait;
};

class ComputerQuestionTest : public PlayerNamesTest, public ::testing::WithParamInterface<char> {};

TEST_P(ComputerQuestionTest, TwoNamesThenBlankAsksForTheComputer) {
    const char answer = GetParam();
    Table.Seats[3].IsComputer = true;  // left over from an earlier entry
    Names({"Ann", "Bob", ""});
    vm.Key(static_cast<uint8_t>(answer));
    EnterPlayerNames();
    EXPECT_EQ(CountAtComputerQuestion(), 2);
    ExpectSeat(1, "Ann", false);
    ExpectSeat(2, "Bob", false);
    if (answer == 'y') {
        EXPECT_EQ(Table.PlayerCount, 3);
        ExpectSeat(3, "PC", true);
    } else {
        EXPECT_EQ(Table.PlayerCount, 2);
        EXPECT_FALSE(Table.Seats[3].IsComputer);
    }
    EXPECT_EQ(G.PlayAgainstPC, answer == 'y');
    EXPECT_EQ(Table.CurPlayer, 1);
    EXPECT_TRUE(Inputs.MouseCursorOn);
    EXPECT_EQ(Windows.Depth, 0);
    ExpectStatsCleared();
    EXPECT_TRUE(vm.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Answers, ComputerQuestionTest, ::testing::Values('y', 'n'),
                         [](const auto& info) { return std::string(info.param == 'y' ? "Yes" : "No"); });

TEST_F(PlayerNamesTest, SevenNamesEndWithoutBlankOrQuestion) {
    Table.Seats[4].IsComputer = true;  // left over from an earlier entry
    Names({"Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus"});
    EnterPlayerNames();
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(CountAtComputerQuestion(), -1);
    EXPECT_EQ(Table.PlayerCount, 7);
    EXPECT_FALSE(G.PlayAgainstPC);
    const char* names[] = {"", "Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus"};
    for (int p = 1; p <= 7; ++p) ExpectSeat(p, names[p], false);
}

TEST_F(PlayerNamesTest, LongNameKeepsItsFirstTenCharacters) {
    // Ten characters fill the field; two more inserted in front make twelve.
    vm.Type("Bartholome");
    vm.GameKey(Key::Home);
    vm.GameKey(Key::Ins);
    Names({"XY", ""});
    vm.Key('n');
    EnterPlayerNames();
    EXPECT_EQ(Table.PlayerCount, 1);
    ExpectSeat(1, "XYBartholo", false);
}

TEST_F(PlayerNamesTest, BlankLinesAskSeatOneAgainAndEndLaterSeats) {
    Names({"   ", "", "  Ann  ", "    "});
    vm.Key('n');
    EnterPlayerNames();
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(Table.PlayerCount, 1);
    ExpectSeat(1, "Ann", false);
    // One wait per key: seat 1 takes the first three lines, seat 2 the
    // blank one, then the computer question.
    std::vector<int> expected(4 + 1 + 8, 1);
    expected.insert(expected.end(), 5 + 1, 2);
    EXPECT_EQ(seatAtWait, expected);
}

TEST_F(PlayerNamesTest, DemonstrationDrawsTwoDifferentNamesForComputerSeats) {
    Options.DemoMode = true;
    Options.FastMode = true;
    // Seat 1 draws name 2; seat 2 draws name 2 again, then name 5.
    vm.ScriptRandom({1, 1, 4});
    EnterPlayerNames();
    EXPECT_EQ(Table.PlayerCount, 2);
    ExpectSeat(1, Texts.DemoNames[2], true);
    ExpectSeat(2, Texts.DemoNames[5], true);
    EXPECT_NE(Texts.DemoNames[2], Texts.DemoNames[5]);
    EXPECT_FALSE(G.PlayAgainstPC);
    EXPECT_EQ(vm.idleCount, 0);  // every prompt answered itself
}

TEST_F(PlayerNamesTest, EscAsksTheExitQuestion) {
    // No: the entry goes on with what the line held.
    vm.Type("Bo");
    vm.GameKey(Key::Esc);
    vm.Key('n');
    Names({""});
    vm.Key('n');
    EnterPlayerNames();
    EXPECT_EQ(Table.PlayerCount, 1);
    ExpectSeat(1, "Bo", false);
    EXPECT_TRUE(SomeWaitShows("Exit Tumblewicket?"));
    EXPECT_TRUE(vm.ScriptDone());

    // Yes: the entry unwinds to the main loop, which ends the program.
    vm.GameKey(Key::Esc);
    vm.Key('y');
    EXPECT_THROW(EnterPlayerNames(), LeaveProgram);
}

// ---- The opening slide ----------------------------------------------------------

class OpeningTest : public PlayerNamesTest {
protected:
    void SetUp() override {
        PlayerNamesTest::SetUp();
        G.PlayAgain = false;
        DrawDoorRow(Layout.BoardTop + 9, 7);  // as the dedication screen leaves it
        FillRect({1, 2, 8, 78}, ColourOf(2, 15), 'x');
        FillRect({24, 1, 1, 80}, ColourOf(5, 14), 'd');
    }
};

TEST_F(OpeningTest, FirstGameSlidesTheBoardUpAndWritesTheCreditLine) {
    Names({"Ann", ""});
    vm.Key('n');
    EnterPlayerNames();

    // Rows 1 to 23 hold the playing board on a clear backdrop.
    Page after = vm.Cells(0);
    DrawDoorRow(Layout.BoardTop, Layout.BoardLeft);
    const Page& board = vm.Cells(0);
    for (int r = 1; r <= 23; ++r)
        for (int c = 1; c <= 80; ++c)
            ASSERT_TRUE(after[At(r, c)] == board[At(r, c)]) << "row " << r << " col " << c;
    const std::string credit = "Tumblewicket v1.1, " + Texts.CreditLine;
    const int col = (80 - static_cast<int>(credit.size())) / 2 + 1;
    for (int c = 1; c <= 80; ++c) {
        uint8_t want = c >= col && c < col + static_cast<int>(credit.size())
                           ? static_cast<uint8_t>(credit[static_cast<size_t>(c - col)])
                           : ' ';
        EXPECT_EQ(after[At(24, c)].ch, want) << "col " << c;
        EXPECT_EQ(after[At(24, c)].attr, Scheme.BackdropColour) << "col " << c;
    }
    for (int d = 1; d <= 9; ++d) EXPECT_TRUE(Board.DoorUp[d]);
}

TEST_F(OpeningTest, LaterEntryNeitherSlidesNorRewritesRowTwentyFour) {
    G.PlayAgain = true;
    const Page before = vm.Cells(0);
    Names({"Ann", ""});
    vm.Key('n');
    EnterPlayerNames();
    EXPECT_TRUE(vm.Cells(0) == before);
    EXPECT_EQ(vm.TextAt(24, 1, 3), "ddd");
}

TEST_F(OpeningTest, SlideIsPacedInFastModeToo) {
    Options.FastMode = true;
    Names({"Ann", ""});
    vm.Key(Key::Right);  // point at No, then Enter: no pause for the answer
    vm.Key(Key::Enter);
    EnterPlayerNames();
    EXPECT_EQ(vm.delayTotalMs, 10 * 20);
}

}  // namespace
}  // namespace tw
