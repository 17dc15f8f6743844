// Every prompt, called on its own with random keys and clicks (command keys
// and the dialogs they open included), must end and leave the window stack as
// it found it.
#include "Fixture.h"

#include "board/Board.h"
#include "game/Game.h"
#include "rules/Rules.h"
#include "scores/Scores.h"

#include <functional>
#include <random>
#include <string>

namespace tw {
namespace {

constexpr uint8_t Keys[] = {8,   9,   13,  27,  'A', 'B', 'F', 'K', 'N', 'n', 'P', 'R', 'S', 'T', 'Y', 'y', '1',
                            '4', '5', '6', '9', 'x', ' ', 143, 187, 199, 200, 201, 203, 205, 207, 208, 209, 210};

// After the random part, keys that end any prompt or dialog: back from the
// imitation DOS screen, Esc for a message box, No for a question (the exit
// question included), Enter for the rest.
const std::string Closing = "GO\r\x1bn\r";

struct Prompt {
    const char* name;
    std::function<void()> call;
};

class PromptsRandomly : public GameTest, public ::testing::WithParamInterface<Prompt> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Texts.Title = "Tumblewicket";
        Texts.ScoreFileBase = "QUORAX";
        Board.DiceFaces = PipFaces;
        Options.TopTenOn = false;
        Table.PlayerCount = 2;
        Table.Seats[1].Name = "Ann";
        Table.Seats[2].Name = "Bob";
        Table.CurPlayer = 1;
        DrawDoorRow(Layout.BoardTop, Layout.BoardLeft);
    }

    // Feeds the script as the program takes it: random events first, then
    // the closing keys over and over.
    void Feed() {
        if (!vm.ScriptDone()) return;
        // Timed "now", so that a demonstration, which never waits, gets them
        // at its next pause.
        const int64_t now = vm.NowMs();
        if (fed++ < randomEvents) {
            int kind = Pick(10);
            if (kind < 7) {
                vm.GameKey(Keys[Pick(sizeof Keys)], now);
            } else {
                vm.Press(1 + Pick(25), 1 + Pick(80), kind == 9 ? 2 : 1, now);
                vm.Release(now);
            }
        } else {
            vm.Type(Closing, now);
        }
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    std::mt19937 rng{7};
    int fed = 0, randomEvents = 0;
};

TEST_P(PromptsRandomly, EndWithTheirWindowsClosed) {
    int taken = 0;
    for (int trial = 0; trial < 60; ++trial) {
        Options.DemoMode = trial % 3 == 2;
        Options.FastMode = trial % 2 == 0;
        fed = 0;
        randomEvents = Pick(40);
        vm.OnTick = [this] { Feed(); };
        const int depth = Windows.Depth;
        try {
            GetParam().call();
        } catch (const LeaveProgram&) {
            taken += fed;
            Windows.Depth = 0;  // an exit question answered Yes leaves them to the farewell
            vm.DropScript();
            continue;
        }
        vm.OnTick = nullptr;
        taken += fed;
        ASSERT_EQ(Windows.Depth, depth) << GetParam().name << ", trial " << trial;
        // Options the random keys switched stay as they were set for the run.
        Options = OptionFlags{};
        Options.TopTenOn = false;
        Board.DiceFaces = PipFaces;
        vm.DropScript();
        while (Machine().KeyWaiting()) Machine().ReadKey();
    }
    // The prompts really were fed: more than one event a call.
    EXPECT_GT(taken, 100) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, PromptsRandomly,
    ::testing::Values(
        Prompt{"yes/no question", [] { bool a = false; AskYesNo(4, 27, "Play again?", true, a); }},
        Prompt{"message box", [] { ShowMessage(2, 20, 7, "Shut tiles do not add up to dice!", Message::WaitForOk, Help::DiceDoorsNotEqual, "Error"); }},
        Prompt{"top ten", [] { ShowTopTen(0); }},
        Prompt{"statistics", [] { ShowStats(); }},
        Prompt{"score window", [] { ShowScoreWindow("All Scores"); }},
        Prompt{"help", [] { ShowHelp(Help::DoorSelection); }},
        Prompt{"next-player prompt", [] { NextPlayerPrompt(); }},
        Prompt{"roll prompt", [] { ShowRollPrompt(); }},
        Prompt{"can't-use notice", [] { CantUseRoll(15, 49); }},
        Prompt{"exit question", [] { AskExit(); }},
        Prompt{"option question", [] { AskOption(Options.SoundOn, "   Sounds on?   "); }},
        Prompt{"imitation DOS screen", [] { ShowFakeDos(); }},
        Prompt{"the computer's turn", [] { ComputerTurn(1, 7); ScoreTurn(1, 7); }}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tw
