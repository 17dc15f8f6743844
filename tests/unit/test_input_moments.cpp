// Input acts only at the moment it was given: a click made while nothing
// waits (the computer's turn, the dice roll, the imitation DOS screen) is
// dropped, a held button never stops the keyboard, and a demonstration takes
// the keys typed while its questions show.
#include "Fixture.h"

#include "board/Board.h"
#include "game/Game.h"
#include "rules/Rules.h"
#include "scores/Scores.h"

#include <functional>
#include <string>

namespace tw {
namespace {

// The roll box and the dice: a click here is Enter at the roll prompt and in
// door selection.
constexpr int BoxRow = 16, BoxCol = 40;
// "Esc-Exit" on the roll prompt's legend.
constexpr int EscExitCol = 60;

class InputMomentTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Options.TopTenOn = false;
        Table.PlayerCount = 2;
        Table.CurPlayer = 1;
        Table.Seats[1] = {"Ann", false, 10, 0};
        Table.Seats[2] = {"PC", true, 11, 0};
        Texts.Title = "Tumblewicket";
        Board.DiceFaces = PipFaces;
        Inputs.MouseCursorOn = true;
        DrawDoorRow(Layout.BoardTop, Layout.BoardLeft);
        for (Question& q : questions) q = Question{q.text};
        vm.OnTick = [this] {
            const std::string screen = vm.ScreenText();
            for (Question& q : questions) {
                const bool now = screen.find(q.text) != std::string::npos;
                if (now && !q.showing) ++q.times;
                q.showing = now;
            }
            if (vm.NowMs() > 600000) throw std::runtime_error("the game never came to an end");
        };
    }

    // The random numbers of one silent roll of a + b.
    void Roll(int a, int b) {
        if (!Options.FastMode)
            for (int i = 0; i < 32; ++i) vm.ScriptRandom({0});  // the tumbling faces
        vm.ScriptRandom({a - 1, b - 1});
    }
    void ShutBeforehand(std::initializer_list<int> doors) {
        for (int d : doors) {
            PullDoor(Layout.BoardTop, Layout.BoardLeft, d);
            ShutDoor(Layout.BoardTop, Layout.BoardLeft, d);
        }
    }
    // How often a text came up on the screen.
    int Shown(const std::string& text) const {
        for (const Question& q : questions)
            if (q.text == text) return q.times;
        return -1;
    }

    struct Question {
        std::string text;
        int times = 0;
        bool showing = false;
    };
    std::vector<Question> questions{
        {"End your turn?"}, {"Exit Tumblewicket?"}, {"Demo mode on?"}, {"Press ◄┘ for Ann's turn."}};
};

TEST_F(InputMomentTest, AClickDuringTheComputersTurnDoesNotAnswerTheNextPrompt) {
    Options.FastMode = false;
    Table.CurPlayer = 2;
    ShutBeforehand({1, 2, 3, 4, 5, 6, 7, 8});
    Roll(1, 1);  // unusable: the PC's turn ends
    vm.Press(BoxRow, BoxCol, 1, 300);  // held on into Ann's prompt
    ComputerTurn(Layout.BoardTop, Layout.BoardLeft);

    Table.CurPlayer = 1;
    vm.Release();
    vm.Press(BoxRow, BoxCol);  // Ann's own click
    NextPlayerPrompt();
    EXPECT_EQ(Shown("Press ◄┘ for Ann's turn."), 1);
    EXPECT_TRUE(vm.ScriptDone()) << "the prompt passed before Ann clicked";
}

// A click on the roll box ends the roll prompt; a press made then while the
// dice roll, and a press left held at the imitation DOS screen, are not the
// next wait's. A press that is never released does not hold up the keys.
TEST_F(InputMomentTest, APressMadeWhileNothingWaitsIsDropped) {
    struct Case {
        const char* what;
        std::function<void(VirtualPlatform&)> script;
    };
    const Case cases[] = {
        {"a second click while the dice roll",
         [](VirtualPlatform& v) {
             v.Click(BoxRow, BoxCol);
             v.Press(BoxRow, BoxCol, 1, 100);
             v.Release(200);
         }},
        {"a press during the roll, released in door selection",
         [](VirtualPlatform& v) {
             v.GameKey(Key::Enter);
             v.Press(BoxRow, BoxCol, 1, 100);
             v.Release();
         }},
        {"a press on Esc-Exit at the imitation DOS screen",
         [](VirtualPlatform& v) {
             v.Key('B');
             v.Press(25, EscExitCol);
             v.Type("GO\r");
             v.Release();
             v.GameKey(Key::Enter);
         }},
        {"a press with no release, then keys",
         [](VirtualPlatform& v) {
             v.Press(1, 1);
             v.GameKey(Key::Enter);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Options.FastMode = false;
        Roll(3, 4);
        c.script(vm);
        vm.GameKey(Key::Enter);  // in door selection with nothing pulled: "End your turn?"
        vm.Key('y');
        try {
            HumanTurn(Layout.BoardTop, Layout.BoardLeft);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(Shown("End your turn?"), 1);
        EXPECT_EQ(Shown("Exit Tumblewicket?"), 0);
        EXPECT_TRUE(vm.ScriptDone());
        vm.DropScript();
    }
}

TEST_F(InputMomentTest, ADemonstrationsQuestionTakesTheKeyTypedWhileItShows) {
    Options.DemoMode = true;
    vm.Key('N', 500);
    bool answer = true;
    AskYesNo(Layout.BoardTop + 3, 27, "Play again?", true, answer);
    EXPECT_FALSE(answer);
    EXPECT_EQ(vm.NowMs(), 500 + 100);  // the typed answer is shown for 100 ms
}

// D then N stops a demonstration and Esc then Y quits one, each key typed
// while its question shows, at normal and at fast speed; the same from a
// person's turn on which demonstration mode was switched on.
TEST_F(InputMomentTest, TheKeysStopOrQuitADemonstration) {
    struct Case {
        const char* what;
        bool fast;
        bool fromPersonsTurn;
        uint8_t command, answer;
    };
    const Case cases[] = {
        {"D then N", false, false, 'D', 'N'}, {"D then N, fast", true, false, 'D', 'n'},
        {"Esc then Y", false, false, Key::Esc, 'Y'}, {"Esc then Y, fast", true, false, Key::Esc, 'y'},
        {"D then N, a person's turn", false, true, 'D', 'N'},
        {"Esc then Y, a person's turn, fast", true, true, Key::Esc, 'Y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Options.FastMode = c.fast;
        Options.RollPrompt = false;
        Table.CurPlayer = 2;
        ShutBeforehand({1, 2, 4, 5, 6, 8, 9});
        Roll(3, 4);
        Roll(1, 1);
        if (c.fromPersonsTurn) {
            Table.CurPlayer = 1;
            vm.Key('D');
            vm.Key('y');
        } else {
            Options.DemoMode = true;
        }
        // The command while the computer plays, its answer 500 ms after the
        // question it opened has come up. At fast speed the clock stands while
        // the computer plays, so there the command is typed ahead.
        const std::string question = c.command == Key::Esc ? "Exit Tumblewicket?" : "Demo mode on?";
        int before = -1;
        bool answered = false;
        auto typeCommand = [&] {
            if (c.fast)
                vm.TypeAhead(c.command);
            else
                vm.Key(c.command, vm.NowMs() + 200);
            before = Shown(question);
        };
        if (!c.fromPersonsTurn) typeCommand();
        vm.OnTick = [&, old = vm.OnTick] {
            old();
            if (before < 0 && Options.DemoMode) typeCommand();
            if (before >= 0 && !answered && Shown(question) > before) {
                vm.Key(c.answer, vm.NowMs() + 500);
                answered = true;
            }
        };
        bool quit = false;
        try {
            if (c.fromPersonsTurn)
                HumanTurn(Layout.BoardTop, Layout.BoardLeft);
            else
                ComputerTurn(Layout.BoardTop, Layout.BoardLeft);
        } catch (const LeaveProgram&) {
            quit = true;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(answered);
        if (c.command == Key::Esc)
            EXPECT_TRUE(quit);
        else
            EXPECT_FALSE(Options.DemoMode);
        EXPECT_TRUE(vm.ScriptDone());
        vm.DropScript();
    }
}

// The windows and questions a demonstration answers by itself hand a command
// key typed meanwhile to the dispatcher, as the prompts of play do: Esc
// reaches the exit question, D the demonstration's. A plain key only ends the
// pause, as before (see DemoWindows).
TEST_F(InputMomentTest, ACommandKeyTypedAtADemonstrationsWindowIsActedOn) {
    struct Window {
        const char* name;
        std::function<void()> show;
    };
    const Window windows[] = {
        {"End Of Round", [] { ShowScoreWindow("End Of Round " + NumText(1, 2)); }},
        {"End Of Game", [] { ShowScoreWindow("End Of Game " + NumText(1, 2)); }},
        {"the statistics", [] { ShowStats(); }},
        {"the top ten with a line lit", [] { ShowTopTen(3); }},
        {"Play again?", [] { bool answer = false; AskYesNo(Layout.BoardTop + 3, 27, "Play again?", false, answer); }},
        {"Same players?", [] { bool answer = true; AskYesNo(Layout.BoardTop + 5, 37, "Same players?", true, answer); }},
    };
    struct Keys {
        const char* what;
        uint8_t command, answer;
        const char* question;
        bool leaves, demoAfter;
    };
    const Keys keys[] = {
        {"Esc then N", Key::Esc, 'N', "Exit Tumblewicket?", false, true},
        {"Esc then Y", Key::Esc, 'Y', "Exit Tumblewicket?", true, true},
        {"D then N", 'D', 'N', "Demo mode on?", false, false},
    };
    for (const Window& w : windows) {
        for (const Keys& k : keys) {
            SCOPED_TRACE(std::string(w.name) + ", " + k.what);
            SetUp();
            Options.DemoMode = true;
            vm.Key(k.command, vm.NowMs() + 200);  // while the window shows
            vm.Key(k.answer);                     // at the question it opens
            if (!k.demoAfter) vm.Key(Key::Enter);  // the window is the person's now
            bool left = false;
            try {
                w.show();
            } catch (const LeaveProgram&) {
                left = true;
            }
            EXPECT_EQ(Shown(k.question), 1);
            EXPECT_EQ(left, k.leaves);
            EXPECT_EQ(Options.DemoMode, k.demoAfter);
            EXPECT_TRUE(vm.ScriptDone());
            if (!k.leaves) {
                EXPECT_EQ(Windows.Depth, 0);
            }
            vm.DropScript();
        }
    }
}

}  // namespace
}  // namespace tw
