// The main loop: rounds and seats, the game loop's questions, and whole
// demonstration passes of the outer loop.
#include "Fixture.h"

#include "board/Board.h"
#include "game/Game.h"
#include "scores/Scores.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

// Thrown from the tick handler in RunUntil to get out of RunProgram in the middle of a run. It is
// not derived from std::exception, so a handler for that type on the way does not catch it.
struct StopRun {};

// Runs in a fresh folder of its own, so that no score file of another run
// is read or written.
class MainLoopTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        home = fs::current_path();
        folder = OwnTempFolder("tw_main_loop_");
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(folder);
    }

    // The program from its start until stop() holds at a pause or wait;
    // watch() sees every one of them first. A run that never gets there
    // fails instead of hanging, after many more pauses and waits than any
    // of these runs takes (two whole games take some 15,000).
    static constexpr long kTickBudget = 200'000;
    // Installs its own tick handler, replacing one set before, and clears it at the end because it
    // refers to this call's arguments. If RunProgram returns by itself before stop() holds,
    // nothing fails here, so the caller's own checks have to notice that.
    void RunUntil(const std::function<void()>& watch, const std::function<bool()>& stop) {
        ticks = 0;
        vm.OnTick = [&] {
            ++ticks;
            watch();
            if (stop()) throw StopRun{};
            if (ticks > kTickBudget) {
                // ADD_FAILURE only records the failure; the throw is what ends the run.
                ADD_FAILURE() << "the run did not reach its end point";
                throw StopRun{};
            }
        };
        try {
            RunProgram();
        } catch (const StopRun&) {
        }
        vm.OnTick = nullptr;
    }
    long ticks = 0;  // pauses and waits of the last RunUntil

    bool Shows(const std::string& text) const { return vm.ScreenText().find(text) != std::string::npos; }
    bool NameBoxShown() const { return vm.TextAt(12, 18, 14) == " Player Names "; }
    bool RowShows(int row, const std::string& text) const { return vm.RowText(row).find(text) != std::string::npos; }

    fs::path home, folder;
};

// ---- Session and game set-up ------------------------------------------------------

TEST_F(MainLoopTest, InitSessionStartsEveryPassAfresh) {
    Scores.GameNo = 5;
    Windows.Depth = 3;
    Inputs.LegendNo = Legend::AnyKey;
    Inputs.MouseCursorOn = true;
    Scores.TopTenChanged = true;
    G.PlayAgain = G.SamePlayers = true;
    Board.DoorUp[4] = false;
    Board.DoorShut[4] = true;
    Board.Dice = {3, 6};
    Scores.TopTen[7] = TopTenEntry{50, "Old", "01-01-1990"};
    Options.SoundOn = true;
    vm.Press(10, 40);
    vm.Idle();

    InitSession();

    EXPECT_EQ(Scores.GameNo, 0);
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_EQ(Inputs.LegendNo, Legend::None);
    EXPECT_FALSE(Inputs.MouseCursorOn);
    EXPECT_TRUE(Inputs.MousePresent);
    EXPECT_FALSE(Scores.TopTenChanged);
    EXPECT_FALSE(G.PlayAgain || G.SamePlayers);
    for (int d = 1; d <= 9; ++d) EXPECT_TRUE(Board.DoorUp[d] && !Board.DoorShut[d]);
    EXPECT_EQ(Board.Dice[1] + Board.Dice[2], 0);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(Scores.TopTen[i].Score, 0);
    EXPECT_EQ(Scores.TopTen[7].Name, "");
    EXPECT_EQ(vm.CursorShape(), CursorHidden);
    const CellMouse mouse = MouseCellStatus();
    EXPECT_EQ(mouse.Col, 1);
    EXPECT_EQ(mouse.Row, 1);
    EXPECT_TRUE(Options.SoundOn);  // options are not the session's
}

TEST_F(MainLoopTest, SessionTextsKeepTheirLimits) {
    InitSession();
    EXPECT_EQ(Texts.Title, "Tumblewicket");
    EXPECT_EQ(Texts.VersionText, "v1.1");
    EXPECT_EQ(Texts.ScoreFileBase, "QUORAX");
    EXPECT_LE(Texts.CreditLine.size(), 33u);
    EXPECT_FALSE(Texts.CreditLine.empty());
    for (int k = 1; k <= 6; ++k) {
        const std::string& name = Texts.DemoNames[static_cast<size_t>(k)];
        EXPECT_TRUE(!name.empty() && name.size() <= 10) << name;
        for (int j = 1; j < k; ++j) EXPECT_NE(name, Texts.DemoNames[static_cast<size_t>(j)]);
    }
}

TEST_F(MainLoopTest, ResetGameClearsEverySeatsScore) {
    // Only two seats play, yet all seven are given scores and must come back to 0, so that a later
    // game with more players starts from nought.
    Table.PlayerCount = 2;
    Scores.RoundNo = 5;
    for (int p = 1; p <= 7; ++p) Table.Seats[p].Score = static_cast<int16_t>(10 * p);
    ResetGame();
    EXPECT_EQ(Scores.RoundNo, 0);
    for (int p = 1; p <= 7; ++p) EXPECT_EQ(Table.Seats[p].Score, 0) << "seat " << p;
}

// ---- One round at a time, computer seats, scripted Enters ------------------------

class RoundTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        InitSession();
        Options.FastMode = true;
        Scores.GameNo = 1;
        const char* names[] = {"", "Ann", "Bob", "Cy"};
        for (int p = 1; p <= 3; ++p) {
            Table.Seats[p].Name = names[p];
            Table.Seats[p].IsComputer = true;
        }
        DrawDoorRow(Layout.BoardTop, Layout.BoardLeft);
        ResetGame();
        vm.OnTick = [this] {
            if (!AtNewWait()) return;
            const std::string screen = vm.ScreenText();
            const std::string seat = std::to_string(Table.CurPlayer);
            if (screen.find("Top Ten Scores!") != std::string::npos)
                waits.push_back("top ten " + seat);
            else if (screen.find("'s turn.") != std::string::npos)
                waits.push_back("next " + Table.Seats[Table.CurPlayer].Name);
            else
                waits.push_back("other " + seat);
            endOfRound |= screen.find("End Of Round") != std::string::npos;
        };
    }

    void Enters(int n) {
        for (int i = 0; i < n; ++i) vm.GameKey(Key::Enter);
    }

    std::vector<std::string> waits;  // what each wait for input showed
    bool endOfRound = false;
};

TEST_F(RoundTest, FiveRoundsInSeatOrderWithTopTenAfterEachFifthTurn) {
    Table.PlayerCount = 2;
    // Ten next-player prompts and two top ten lists, with one Enter for each. The count is exact,
    // so the ScriptDone check fails if one of them is missing.
    Enters(5 * 2 + 2);
    for (int r = 1; r <= 5; ++r) PlayRound(Layout.BoardTop, Layout.BoardLeft);
    EXPECT_TRUE(vm.ScriptDone());
    std::vector<std::string> expected;
    for (int r = 1; r <= 4; ++r) expected.insert(expected.end(), {"next Ann", "next Bob"});
    // A seat's list comes right after its own fifth turn, so Ann's is shown before Bob is called.
    expected.insert(expected.end(), {"next Ann", "top ten 1", "next Bob", "top ten 2"});
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(Scores.RoundNo, 5);
    EXPECT_FALSE(endOfRound);
    // Both final scores are on the list.
    std::vector<int> listed = {Scores.TopTen[1].Score, Scores.TopTen[2].Score};
    // The list and the seats may hold the two scores in a different order, so both are sorted
    // before they are compared.
    std::sort(listed.begin(), listed.end());
    std::vector<int> scores = {Table.Seats[1].Score, Table.Seats[2].Score};
    std::sort(scores.begin(), scores.end());
    EXPECT_EQ(listed, scores);
    // Empty entries score 0, so without this check two seats that never scored would match an
    // empty list.
    EXPECT_GT(scores[0], 0);
}

struct NextPrompts {
    const char* name;
    int seats;
    bool nextPrompt;
    int prompts;
};

class NextPromptTest : public RoundTest, public ::testing::WithParamInterface<NextPrompts> {};

TEST_P(NextPromptTest, NextPlayerPromptOnlyWithTwoOrMoreSeatsAndTheOptionOn) {
    const NextPrompts& c = GetParam();
    Table.PlayerCount = c.seats;
    Options.NextPrompt = c.nextPrompt;
    Enters(c.prompts);
    PlayRound(Layout.BoardTop, Layout.BoardLeft);
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(static_cast<int>(waits.size()), c.prompts);
    for (int p = 1; p <= c.seats; ++p) EXPECT_GT(Table.Seats[p].Score, 0) << "seat " << p;
}

INSTANTIATE_TEST_SUITE_P(Seats, NextPromptTest,
                         ::testing::Values(NextPrompts{"OneSeat", 1, true, 0}, NextPrompts{"TwoSeats", 2, true, 2},
                                           NextPrompts{"TwoSeatsOptionOff", 2, false, 0},
                                           NextPrompts{"ThreeSeats", 3, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundTest, DemonstrationRoundEndsWithTheRoundBoard) {
    Table.PlayerCount = 2;
    Options.DemoMode = true;
    Options.FastMode = false;
    std::string title;
    // Replaces the recorder set by RoundTest, so waits stays empty here. The first row that
    // matches is kept, since the board may be gone again when PlayRound returns. No Enters are
    // scripted: demonstration mode answers for itself.
    vm.OnTick = [&] {
        for (int r = 12; r <= 25 && title.empty(); ++r)
            if (vm.RowText(r).find("End Of Round") != std::string::npos) title = vm.RowText(r);
    };
    PlayRound(Layout.BoardTop, Layout.BoardLeft);
    EXPECT_NE(title.find("End Of Round  1"), std::string::npos) << title;
}

// ---- The game loop in demonstration mode at normal speed --------------------------

class GameLoopTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        vm.SetArguments({"D"});
    }

    // Every change of game, round and seat once a game has begun.
    void Track() {
        if (Scores.GameNo < 1 || Scores.RoundNo < 1) return;
        auto now = std::make_tuple(Scores.GameNo, Scores.RoundNo, Table.CurPlayer);
        // Compared with the last entry only, so a turn of many ticks is entered once, while a
        // return to an earlier turn would be entered again and fail the comparison.
        if (turns.empty() || turns.back() != now) turns.push_back(now);
    }

    std::vector<std::tuple<int, int, int>> turns;
};

TEST_F(GameLoopTest, SamePlayersPlayFiveRoundsAgainFromNoughtWithoutNewNames) {
    std::string game1Names;
    bool namesAskedAgain = false;
    RunUntil(
        [&] {
            Track();
            if (Scores.GameNo == 1 && game1Names.empty()) game1Names = Table.Seats[1].Name + "/" + Table.Seats[2].Name;
            if (Scores.GameNo >= 1 && NameBoxShown()) namesAskedAgain = true;
        },
        [&] { return Scores.GameNo == 2; });

    std::vector<std::tuple<int, int, int>> expected;
    for (int r = 1; r <= 5; ++r)
        for (int p = 1; p <= 2; ++p) expected.emplace_back(1, r, p);
    // RunUntil calls the watcher before the stop condition, so the first tick of game 2 is still
    // tracked: ten turns of game 1 and one entry more.
    expected.emplace_back(2, 1, 1);
    EXPECT_EQ(turns, expected);
    EXPECT_FALSE(namesAskedAgain);
    EXPECT_EQ(Table.Seats[1].Name + "/" + Table.Seats[2].Name, game1Names);
    EXPECT_EQ(Table.PlayerCount, 2);
    EXPECT_EQ(Table.Seats[1].Score, 0);
    EXPECT_EQ(Table.Seats[2].Score, 0);
    EXPECT_EQ(Scores.StatsGames, 1);  // the group's statistics carry on
}

TEST_F(GameLoopTest, NewPlayersEnterNamesWhileGameNumbersGoOn) {
    bool typed = false;
    bool namesAskedAgain = false;
    bool statsCleared = false;
    RunUntil(
        [&] {
            if (Scores.GameNo == 1 && !typed && RowShows(5, "Play again?")) {
                vm.TypeAhead('n');  // read by "Same players?" after the automatic Enter here
                typed = true;
            }
            if (typed && NameBoxShown()) namesAskedAgain = true;
            // The count can be 0 before the first game is over as well, so a zero is taken as
            // cleared only after the n.
            if (typed && Scores.StatsGames == 0) statsCleared = true;
        },
        [&] { return Scores.GameNo == 2 && RowShows(20, "Game: 2 Round: 1"); });
    EXPECT_TRUE(typed);
    EXPECT_TRUE(namesAskedAgain);
    EXPECT_TRUE(statsCleared);
    EXPECT_EQ(Table.PlayerCount, 2);
    EXPECT_TRUE(Table.Seats[1].IsComputer && Table.Seats[2].IsComputer);
    EXPECT_NE(vm.RowText(24).find("Tumblewicket v1.1, "), std::string::npos);
}

// ---- Whole demonstration passes ------------------------------------------------------

bool TitleShown(const VirtualPlatform& vm) { return vm.TextAt(2, 2, 8) == "resents "; }

TEST_F(MainLoopTest, DemonstrationPassPlaysFiveGamesThenShowsTheScreensAgain) {
    vm.SetArguments({"D", "F"});
    int passes = 0;
    bool inTitle = false;
    int statsGamesAtSecondTitle = -1;
    int gameNoAtSecondTitle = -1;
    std::string namesOfPass1;
    RunUntil(
        [&] {
            // The title can stay up for many ticks, so a pass is counted only when it appears,
            // that is, when the tick before did not show it.
            bool title = TitleShown(vm);
            if (title && !inTitle) {
                ++passes;
                if (passes == 2) {
                    // Taken at the title because that is between the two passes: the five games of
                    // the first are still in StatsGames, while GameNo has already gone back to 0.
                    statsGamesAtSecondTitle = Scores.StatsGames;
                    gameNoAtSecondTitle = Scores.GameNo;
                    namesOfPass1 = Table.Seats[1].Name + "/" + Table.Seats[2].Name;
                }
            }
            inTitle = title;
        },
        // The opening slide of the second pass: names drawn, game 1 next.
        [&] { return passes == 2 && Inputs.MouseCursorOn; });

    EXPECT_EQ(passes, 2);
    EXPECT_EQ(statsGamesAtSecondTitle, 5);
    EXPECT_EQ(gameNoAtSecondTitle, 0);
    EXPECT_EQ(Scores.GameNo, 0);
    EXPECT_FALSE(G.PlayAgain);
    EXPECT_EQ(Table.PlayerCount, 2);
    EXPECT_TRUE(Table.Seats[1].IsComputer && Table.Seats[2].IsComputer);
    EXPECT_NE(Table.Seats[1].Name, Table.Seats[2].Name);
    EXPECT_FALSE(namesOfPass1.empty());
    EXPECT_FALSE(fs::exists(folder / "QUORAX.SCR"));  // never written in demonstration mode
    // Fast mode: five games let time pass about a thousand times (each seat's
    // automatic answers, no animation); a pause that is not skipped, or a
    // prompt that spins, costs many more.
    EXPECT_LT(ticks, 3000);
}

// The way out players take: Esc then Yes at the names unwinds through the
// names' window to the farewell, and the run ends through the machine's
// Finish with code 0, the window stack empty.
TEST_F(MainLoopTest, LeavingAtTheNamesEndsTheRunThroughFinish) {
    vm.SetArguments({"F"});
    vm.Key(' ');
    vm.Key(' ');
    vm.GameKey(Key::Esc);
    vm.Key('y');
    EXPECT_EQ(vm.Run(RunProgram), 0);
    ASSERT_TRUE(vm.finished.has_value());
    EXPECT_EQ(vm.finished->report, "");
    EXPECT_TRUE(Shows("Thanks you for playing Tumblewicket!"));
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_TRUE(vm.ScriptDone());
}

class TopTenOptionTest : public MainLoopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TopTenOptionTest, ScoreFileIsReadOnlyWithTheTopTenOption) {
    const bool topTenOn = GetParam();
    TopTenList list{};
    list[1] = TopTenEntry{123, "Old", "01-02-1990"};
    const std::vector<uint8_t> bytes = EncodeTopTen(list);
    std::ofstream(folder / "QUORAX.SCR", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    vm.SetArguments(topTenOn ? std::vector<std::string>{"DF"} : std::vector<std::string>{"DFT"});
    // The opening slide: the list has been loaded or not by then.
    RunUntil([] {}, [&] { return Inputs.MouseCursorOn; });
    EXPECT_EQ(Scores.TopTen[1].Score, topTenOn ? 123 : 0);
    EXPECT_EQ(Scores.TopTen[1].Name, topTenOn ? "Old" : "");
}

INSTANTIATE_TEST_SUITE_P(Option, TopTenOptionTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

}  // namespace
}  // namespace tw
