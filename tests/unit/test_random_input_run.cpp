// A long run of the whole program on random input: keys the game knows and
// random bytes, clicks of every button anywhere, over many games with options
// switched on and off. After every event the game's state and its screen
// must agree with the rules, and the run must never block.
//
// Every event is timed: it arrives when the virtual clock reaches it, during
// a pause as well as at a wait, so a demonstration, which never waits, still
// gets its keys. The virtual machine has no terminal size, so a resize there
// changes nothing the game can see; resizes of a real terminal are tried in
// tmux.
#include "Fixture.h"

#include "board/Board.h"
#include "game/Game.h"
#include "rules/Rules.h"
#include "scores/Scores.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <thread>
#include <unistd.h>

namespace tw {
namespace {

struct RunOver {};

constexpr uint8_t KnownKeys[] = {8,   9,   13,  27,  'A', 'a', 'B', 'b', 'D', 'd', 'F', 'f', 'K', 'k', 'N', 'n',
                                 'P', 'p', 'R', 'r', 'S', 's', 'T', 't', 'Y', 'y', '1', '2', '3', '4', '5', '6',
                                 '7', '8', '9', 143, 187, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 243, 244};

long EventBudget() {
    const char* text = std::getenv("TW_RANDOM_RUN_EVENTS");
    return text ? std::atol(text) : 1000000;
}

class RandomInputRun : public GameTest {
protected:
    std::mt19937 rng{20261222};
    std::atomic<long> events = 0;
    long budget = EventBudget(), demoEvents = 0;
    int lastIdle = -1;
    int64_t lastAt = 0;
    bool wasDemo = false;
    long switchOffAgainAt = 0;  // when a demonstration is asked again to end

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Mostly quick typing, now and then a pause of up to a second and a half;
    // a demonstration gets each event at its next pause or wait.
    int64_t NextTime() {
        if (Options.DemoMode) return lastAt = vm.NowMs();
        lastAt = std::max(lastAt, vm.NowMs()) + (Pick(4) == 0 ? Pick(1500) : Pick(40));
        return lastAt;
    }

    void PushRandomEvent() {
        ++events;
        if (Options.DemoMode) ++demoEvents;
        const int64_t at = NextTime();
        int kind = Pick(100);
        if (kind < 45) {
            vm.GameKey(KnownKeys[Pick(sizeof KnownKeys)], at);
        } else if (kind < 55) {
            vm.GameKey(static_cast<uint8_t>(Pick(256)), at);
        } else if (kind < 57) {
            vm.Type(std::string(ReturnWord) + "\r", at);  // back from the imitation DOS screen
        } else if (kind < 95) {
            int buttons = Pick(10) < 7 ? 1 : Pick(2) ? 2 : 4;
            int row, col;
            switch (Pick(4)) {
            case 0: row = 25, col = 1 + Pick(80); break;                            // the legend
            case 1: row = 2 + Pick(10), col = 9 + Pick(63); break;                 // the doors
            case 2: row = 4 + Pick(18), col = 15 + Pick(50); break;                // where dialogs stand
            default: row = 1 + Pick(25), col = 1 + Pick(80); break;
            }
            vm.Press(row, col, buttons, at);
            if (Pick(10) != 0) vm.Release(NextTime());
        } else {
            vm.Release(at);
        }
    }

    static bool Covered(const Rect& area) {
        for (int k = 1; k <= Windows.Depth; ++k) {
            const Rect& w = Windows.Levels[k].Box;
            if (area.Row <= w.Bottom() && w.Row <= area.Bottom() && area.Col <= w.Right() && w.Col <= area.Right()) return true;
        }
        return false;
    }

    bool Slot(int row, int col) const {
        for (int c = col; c < col + DoorCols; ++c)
            if (vm.CharAt(row, c) != 177) return false;
        return true;
    }

    // While the program waits, a visible board shows every door where its
    // flag says, with its digit, and ▒ where it is not.
    void CheckBoardPicture() {
        const int left = Layout.BoardLeft;
        for (int top : {Layout.BoardTop, Layout.BoardTop + 9}) {
            if (vm.CharAt(top, left + 1) != 219 || vm.CharAt(top + 11, left + 65) != 219 ||
                vm.AttrAt(top, left + 1) != Scheme.BoardColour)
                continue;
            for (int d = 1; d <= 9; ++d) {
                const bool up = Board.DoorUp[d];
                const Rect door = DoorBox(top, left, d, up), slot = DoorBox(top, left, d, !up);
                const int x = door.Col;
                if (Covered({top + 1, x, 2 * DoorRows, DoorCols})) continue;
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(Cp437ToUtf8(std::string(DigitGlyphs[static_cast<size_t>(d)][static_cast<size_t>(i)])),
                              vm.TextAt(door.Row + 1 + i, x + 1, 5))
                        << "door " << d << (up ? " standing" : " down") << ", event " << events << "\n"
                        << vm.ScreenText();
                for (int r = slot.Row; r < slot.Row + slot.Rows; ++r)
                    ASSERT_TRUE(Slot(r, x)) << "door " << d << " also drawn where it is not, row " << r << ", event "
                                            << events << "\n"
                                            << vm.ScreenText();
            }
        }
    }

    void CheckState() {
        ASSERT_GE(Windows.Depth, 0);
        ASSERT_LE(Windows.Depth, 7);
        bool allShut = true;
        for (int d = 1; d <= 9; ++d) allShut = allShut && Board.DoorShut[d];
        for (int d = 1; d <= 9; ++d) {
            // Standing, Pulled and Shut at any time; Raised shut only while a
            // perfect round flashes its doors (all nine shut, not fast).
            if (Board.DoorUp[d] && Board.DoorShut[d]) {
                ASSERT_TRUE(allShut && !Options.FastMode) << "door " << d << " raised shut, event " << events;
            }
        }
        for (int s = 1; s <= Table.PlayerCount; ++s) {
            ASSERT_GE(Table.Seats[s].Score, 0);
            ASSERT_LE(Table.Seats[s].Score, 250) << "seat " << s << ", event " << events;
        }
        if (vm.idleCount != lastIdle) {  // a wait for input, not a pause inside an animation
            lastIdle = vm.idleCount;
            CheckBoardPicture();
        }
    }

    void OnTick() {
        CheckState();
        if (::testing::Test::HasFatalFailure()) throw RunOver{};
        if (events >= budget) {
            if (vm.ScriptDone()) throw RunOver{};
            return;
        }
        // The script never runs dry: a few events ahead of the program. A
        // demonstration plays a whole game in a few virtual milliseconds:
        // events timed for a person are dropped when it starts.
        if (Options.DemoMode != wasDemo) {
            wasDemo = Options.DemoMode;
            if (wasDemo) events -= static_cast<long>(vm.DropScript());
        }
        // A demonstration also gets events at only some of its pauses, and
        // once it has had its share of the run the D question switches it off
        // again, so that the person's games keep most of the run.
        if (Options.DemoMode && demoEvents > budget / 5 && demoEvents >= switchOffAgainAt && vm.ScriptDone()) {
            vm.Key('D', vm.NowMs());
            vm.Key('n', vm.NowMs());
            events += 2;
            switchOffAgainAt = demoEvents + 500;  // should the keys land where they do nothing
            return;
        }
        if (Options.DemoMode && Pick(16) != 0) {
            if (vm.ScriptDone()) vm.Release(vm.NowMs());  // for a wait for a button's release
            return;
        }
        // A demonstration's question reads only keys already waiting, so its
        // events come in small bursts.
        const int ahead = Options.DemoMode ? 1 + Pick(3) : 4;
        while (vm.ScriptDone() && events < budget)
            for (int k = 0; k < ahead && events < budget; ++k) PushRandomEvent();
    }

    // Options for one run: fast mostly on, the others by chance.
    std::vector<std::string> RandomSwitches() {
        std::string letters = Pick(10) < 9 ? "F" : "";
        for (char c : std::string("DSKNPRT"))
            if (Pick(3) == 0) letters += c;
        return {letters};
    }
};

TEST_F(RandomInputRun, AMillionEventsKeepTheRules) {
    // The score file lands in a folder of the test's own.
    const auto folder = std::filesystem::temp_directory_path() / ("tw-random-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    // A demonstration in fast mode pauses for nothing; the clock must still
    // move for the timed events to come.
    vm.leastDelayMs = 1;
    // The run never blocks: without a new event for a minute it has hung.
    std::atomic<bool> finished = false;
    std::thread watchdog([&] {
        long seen = -1;
        for (int quiet = 0; !finished; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
            quiet = events == seen ? quiet + 1 : 0;
            seen = events;
            if (quiet == 600) {
                std::fprintf(stderr, "the random run hangs after event %ld\n", seen);
                std::_Exit(1);
            }
        }
    });
    struct Stop {
        std::atomic<bool>& finished;
        std::thread& watchdog;
        ~Stop() {
            finished = true;
            watchdog.join();
        }
    } stop{finished, watchdog};

    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    bool over = false;
    while (!over) {
        ++runs;
        ResetAllState();
        events -= static_cast<long>(vm.DropScript());  // a new program starts with nothing typed ahead
        wasDemo = false;
        vm.SetArguments(RandomSwitches());
        vm.OnTick = [this] { OnTick(); };
        try {
            RunProgram();
        } catch (const ProgramExit& exit) {
            // The only ways out: the farewell, after the exit question or "Play again?" No.
            ASSERT_EQ(exit.code, 0) << exit.report << ", event " << events;
        } catch (const RunOver&) {
            over = true;
        }
    }
    vm.OnTick = nullptr;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::current_path(home);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(events, budget);
    EXPECT_GT(demoEvents, 0) << "no event reached a demonstration";
    std::printf("random run: %ld events (%ld in demonstration mode), %d runs of the program, %.1f s\n",
                events.load(), demoEvents, runs, seconds);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Found by the long run: in demonstration mode a key that only moves the
// highlight (or is ignored) made the yes/no question spin for ever, since
// each new wait returned the same key again without reading anything.
class DemoQuestion : public GameTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(DemoQuestion, AKeyThatDoesNotAnswerIsNotSeenAgain) {
    Options.DemoMode = true;
    Options.FastMode = true;
    vm.TypeAhead(GetParam());
    auto asked = std::async(std::launch::async, [] {
        bool answer = false;
        AskYesNo(4, 27, "Play again?", false, answer);
        return answer;
    });
    if (asked.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the question never ended";
        std::_Exit(1);  // the question's thread cannot be stopped
    }
    EXPECT_EQ(asked.get(), GetParam() == Key::Left || GetParam() == '4');
    EXPECT_EQ(Windows.Depth, 0);
}

// Not Esc: a command key, it opens the exit question (see the input moments'
// tests).
INSTANTIATE_TEST_SUITE_P(Keys, DemoQuestion, ::testing::Values(Key::Left, Key::Right, '4', '6', 'x'));

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The same fault in the windows that wait for Enter (or Esc): in
// demonstration mode an ignored key made them spin for ever.
struct DemoWindow {
    const char* name;
    void (*show)();
};

class DemoWindows : public GameTest, public ::testing::WithParamInterface<DemoWindow> {};

TEST_P(DemoWindows, AnIgnoredKeyIsNotSeenAgain) {
    Options.DemoMode = true;
    Options.FastMode = true;
    Table.PlayerCount = 2;
    Table.Seats[1].Name = "Ann";
    Table.Seats[2].Name = "Bob";
    vm.TypeAhead('x');
    auto shown = std::async(std::launch::async, GetParam().show);
    if (shown.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << GetParam().name << " never closed";
        std::_Exit(1);  // the window's thread cannot be stopped
    }
    EXPECT_EQ(Windows.Depth, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DemoWindows,
    ::testing::Values(DemoWindow{"the error box", [] { ShowMessage(2, 20, 7, "Shut tiles do not add up to dice!", Message::WaitForOk, Help::DiceDoorsNotEqual, "Error"); }},
                      DemoWindow{"the top-ten window", [] { ShowTopTen(0); }},
                      DemoWindow{"the score window", [] { ShowScoreWindow("All Scores"); }},
                      DemoWindow{"the statistics window", [] { ShowStats(); }},
                      DemoWindow{"the roll prompt", [] { ShowRollPrompt(); }},
                      DemoWindow{"the next-player prompt", [] { NextPlayerPrompt(); }},
                      DemoWindow{"the can't-use notice", [] { CantUseRoll(15, 49); }}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tw

