// The computer's turn: which doors it shuts, when it stops, its pacing and
// the keys it looks at between rolls.
#include "Fixture.h"
#include "board/Board.h"
#include "rules/Rules.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tw {
namespace {

// Roll animation with sound off: 32 slide steps of 10 ms, 16 tumble steps of 40 ms.
constexpr int64_t RollMs = 32 * 10 + 16 * 40;
constexpr int64_t UnusableRollMs = RollMs + 500 + 1000;

class ComputerTurnTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Board.DiceFaces = PipFaces;
        Table.PlayerCount = 2;
        Table.CurPlayer = 2;
        Table.Seats[2].Name = "PC";
        Table.Seats[2].IsComputer = true;
        Texts.Title = "Tumblewicket";
        DrawDoorRow(1, 7);
    }

    // Doors shut before the turn begins.
    void ShutBefore(std::initializer_list<int> doors) {
        for (int d : doors) {
            DrawDoor(1, 7, d, false);
            Board.DoorUp[d] = false;
            Board.DoorShut[d] = true;
        }
    }

    // The random numbers of one silent roll of a + b: at normal speed the
    // tumbling faces come first.
    void ScriptRoll(int a, int b) {
        if (!Options.FastMode)
            for (int i = 0; i < 32; ++i) vm.ScriptRandom({0});
        vm.ScriptRandom({a - 1, b - 1});
    }

    // The pulls and shuts of the turn, in the order the flags change.
    std::vector<std::string> PlayWatchingMoves() {
        std::vector<std::string> moves;
        auto up = Board.DoorUp;
        auto shut = Board.DoorShut;
        auto note = [&] {
            for (int d = 1; d <= 9; ++d) {
                auto i = static_cast<size_t>(d);
                if (up[i] && !Board.DoorUp[i]) moves.push_back("pull " + std::to_string(d));
                if (!shut[i] && Board.DoorShut[i]) moves.push_back("shut " + std::to_string(d));
            }
            up = Board.DoorUp;
            shut = Board.DoorShut;
        };
        vm.OnTick = note;
        ComputerTurn(1, 7);
        vm.OnTick = nullptr;
        note();
        return moves;
    }

    static int Shut() {
        int n = 0;
        for (int d = 1; d <= 9; ++d) n += Board.DoorShut[d] ? 1 : 0;
        return n;
    }
};

TEST_F(ComputerTurnTest, NineWithDoorNineStandingShutsNineAlone) {
    ShutBefore({1, 2});
    ScriptRoll(4, 5);
    ScriptRoll(1, 1);  // door 2 is shut: 1 + 1 can't be used
    EXPECT_EQ(PlayWatchingMoves(), (std::vector<std::string>{"pull 9", "shut 9"}));
    for (int d = 3; d <= 8; ++d) EXPECT_TRUE(Board.DoorUp[d]);
    EXPECT_TRUE(vm.ScriptDone());
    // A used roll: 500 ms, the pull (75) and 25, 50, the shut (300) and 25, then 1000 ms.
    EXPECT_EQ(vm.delayTotalMs, RollMs + 500 + 75 + 25 + 50 + 300 + 25 + 1000 + UnusableRollMs);
    EXPECT_EQ(Inputs.LegendNo, Legend::None);
}

TEST_F(ComputerTurnTest, TwelveWithTheHighDoorsShutUsesFiveFourThree) {
    ShutBefore({9, 8, 7, 6});
    ScriptRoll(6, 6);
    ScriptRoll(6, 6);  // with only 1 and 2 standing
    EXPECT_EQ(PlayWatchingMoves(),
              (std::vector<std::string>{"pull 5", "pull 4", "pull 3", "shut 3", "shut 4", "shut 5"}));
    EXPECT_TRUE(Board.DoorUp[1]);
    EXPECT_TRUE(Board.DoorUp[2]);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(ComputerTurnTest, PullTonesSoundHighestDoorFirstAndShutTonesAfter) {
    Options.SoundOn = true;
    ShutBefore({9, 8, 7, 6});
    // Faces and click pitches of two whole rolls, then 12 and 12.
    std::vector<int> script;
    for (int roll = 0; roll < 2; ++roll) {
        for (int s = 0; s < 16; ++s) script.insert(script.end(), {0, 0, 0});
        script.insert(script.end(), {5, 0, 5, 0});
    }
    for (int v : script) vm.ScriptRandom({v});
    ComputerTurn(1, 7);
    std::vector<int> doorTones;
    for (const ToneRecord& t : vm.tones)
        if (t.hz != 131) doorTones.push_back(t.hz);
    EXPECT_EQ(doorTones, (std::vector<int>{440, 440, 440, 220, 110, 55, 220, 110, 55, 220, 110, 55}));
    EXPECT_TRUE(Board.DoorShut[3] && Board.DoorShut[4] && Board.DoorShut[5]);
}

TEST_F(ComputerTurnTest, EveryFirstRollShutsSomething) {
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
            DrawDoorRow(1, 7);
            Options.FastMode = true;
            vm.Seed(static_cast<uint32_t>(a * 6 + b + 1));
            vm.ScriptRandom({a, b});
            ComputerTurn(1, 7);
            EXPECT_GE(Shut(), 1) << a + 1 << "+" << b + 1;
            for (int d = 1; d <= 9; ++d)  // every door that is down is shut
                EXPECT_EQ(Board.DoorUp[d], !Board.DoorShut[d]);
        }
}

TEST_F(ComputerTurnTest, ShuttingAllNineEndsTheTurnWithoutAnotherRoll) {
    // 12 takes 93, 84 and 75; then 9 takes 621.
    for (int roll = 0; roll < 3; ++roll) ScriptRoll(6, 6);
    ScriptRoll(5, 4);
    vm.ScriptRandom({2});
    EXPECT_EQ(PlayWatchingMoves(),
              (std::vector<std::string>{"pull 9", "pull 3", "shut 3", "shut 9", "pull 8", "pull 4", "shut 4",
                                        "shut 8", "pull 7", "pull 5", "shut 5", "shut 7", "pull 6", "pull 2",
                                        "pull 1", "shut 1", "shut 2", "shut 6"}));
    EXPECT_EQ(Shut(), 9);
    EXPECT_EQ(vm.Random(6), 2);  // the last scripted number was not drawn
}

TEST_F(ComputerTurnTest, FastModeTurnHasNoPauses) {
    Options.FastMode = true;
    vm.Seed(11);
    ComputerTurn(1, 7);
    EXPECT_GE(Shut(), 1);
    EXPECT_EQ(vm.delayTotalMs, 0);
    EXPECT_TRUE(vm.tones.empty());

    // With sound on only the door pulls and the dice clicks sound, each pull for 20 ms.
    DrawDoorRow(1, 7);
    Options.SoundOn = true;
    ComputerTurn(1, 7);
    int pulls = 0;
    for (const ToneRecord& t : vm.tones) {
        if (t.hz == 440) ++pulls;
        EXPECT_TRUE(t.hz == 440 || (t.hz >= 131 && t.hz <= 1730 && t.lengthMs == 0)) << t.hz;
    }
    EXPECT_EQ(pulls, Shut());
    EXPECT_EQ(vm.delayTotalMs, 20 * pulls);
}

TEST_F(ComputerTurnTest, UnusableRollEndsTheTurnAfterItsPauses) {
    ShutBefore({2});
    ScriptRoll(1, 1);
    ComputerTurn(1, 7);
    EXPECT_EQ(vm.delayTotalMs, UnusableRollMs);
    EXPECT_EQ(Shut(), 1);
}

TEST_F(ComputerTurnTest, EscOpensTheExitQuestionAfterTheRollsPause) {
    ShutBefore({1, 2});
    vm.TypeAhead(Key::Esc);
    vm.Key('n');
    ScriptRoll(4, 5);
    ScriptRoll(1, 1);
    int64_t askedAt = -1;
    std::vector<std::string> movesWhileAsked;
    vm.OnTick = [&] {
        if (askedAt < 0 && vm.RowText(6).find("Exit Tumblewicket?") != std::string::npos) {
            askedAt = vm.NowMs();
            if (!Board.DoorUp[9]) movesWhileAsked.push_back("door 9 already down");
        }
    };
    ComputerTurn(1, 7);
    vm.OnTick = nullptr;
    EXPECT_EQ(askedAt, RollMs + 500);
    EXPECT_TRUE(movesWhileAsked.empty());
    // Answered No: the same roll is played, then the unusable one ends the turn.
    EXPECT_TRUE(Board.DoorShut[9]);
    EXPECT_EQ(Shut(), 3);
    EXPECT_TRUE(vm.ScriptDone());
    EXPECT_EQ(vm.RowText(6).find("Exit"), std::string::npos);
}

TEST_F(ComputerTurnTest, AWaitingKeyIsTakenOnceWithTheComputersLegend) {
    ShutBefore({2});
    vm.TypeAhead('x');
    ScriptRoll(1, 1);
    ComputerTurn(1, 7);
    EXPECT_FALSE(vm.KeyWaiting());
    EXPECT_EQ(Inputs.LegendNo, Legend::ComputerTurn);

    // Without a key the legend row stays empty.
    ScriptRoll(1, 1);
    ComputerTurn(1, 7);
    EXPECT_EQ(Inputs.LegendNo, Legend::None);
}

TEST_F(ComputerTurnTest, DemonstrationShowsTheRollPromptBeforeEveryRoll) {
    Options.DemoMode = true;
    ShutBefore({1, 2});
    ScriptRoll(4, 5);
    ScriptRoll(1, 1);
    int prompts = 0;
    bool shown = false;
    vm.OnTick = [&] {
        const bool now = vm.RowText(16).find("Press ◄┘ to roll!") != std::string::npos;
        if (now && !shown) ++prompts;
        shown = now;
    };
    ComputerTurn(1, 7);
    vm.OnTick = nullptr;
    EXPECT_EQ(prompts, 2);  // each prompt answers itself after one second
    EXPECT_EQ(vm.delayTotalMs, 1000 + RollMs + 500 + 75 + 25 + 50 + 300 + 25 + 1000 + 1000 + UnusableRollMs);

    // A computer seat outside demonstration mode gets no prompt.
    Options.DemoMode = false;
    ShutBefore({1, 2, 9});
    ScriptRoll(1, 1);
    vm.delayTotalMs = 0;
    ComputerTurn(1, 7);
    EXPECT_EQ(vm.delayTotalMs, UnusableRollMs);
}

}  // namespace
}  // namespace tw
