// A shared game on the virtual machine, with a stand-in for the network: the
// joined screens' keys come in beside the local keyboard's, only the seat's
// own screen answers in its turn, and a seat whose screen has gone is played
// by the computer.
#include "Fixture.h"

#include "board/Board.h"
#include "game/Game.h"
#include "net/Link.h"
#include "platform/shared/HostPlatform.h"
#include "rules/Rules.h"

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tw {
namespace {

using net::ScreenEvent;

// The network as the game's thread sees it, scripted by the test.
class FakeNetwork final : public net::Host {
public:
    std::string Code() const override { return "test"; }
    std::string Address() const override { return "127.0.0.1"; }
    uint16_t Port() const override { return 0; }
    void Show(const net::Picture& picture) override {
        ++shows;
        last = picture;
    }
    void Tone(int hz) override { tones.push_back(hz); }
    std::vector<ScreenEvent> Take() override {
        std::vector<ScreenEvent> taken(pending.begin(), pending.end());
        pending.clear();
        return taken;
    }
    int WakeFd() const override { return -1; }
    std::vector<Guest> Guests() const override { return {}; }
    void Stop() override { stopped = true; }

    void Join(int screen, bool rejoined = false) {
        ScreenEvent e{ScreenEvent::Kind::Joined, screen};
        e.rejoined = rejoined;
        pending.push_back(e);
    }
    void Leave(int screen) { pending.push_back({ScreenEvent::Kind::Left, screen}); }
    void Key(int screen, uint8_t code, bool extended = false) {
        pending.push_back({ScreenEvent::Kind::Key, screen, code, extended});
    }
    void Type(int screen, const std::string& text) {
        for (char c : text) Key(screen, static_cast<uint8_t>(c));
    }

    std::deque<ScreenEvent> pending;
    std::vector<int> tones;
    net::Picture last;
    int shows = 0;
    bool stopped = false;
};

class SharedGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        network = FakeNetwork{};
        host = std::make_unique<HostPlatform>(vm, network);
        InstallPlatform(host.get());
        vm.OtherInputWaiting = [this] { return !network.pending.empty(); };
        Options.TopTenOn = false;
        Options.FastMode = true;
        Options.NextPrompt = true;
        Texts.Title = "Tumblewicket";
        Board.DiceFaces = PipFaces;
        DrawDoorRow(Layout.BoardTop, Layout.BoardLeft);
    }
    void TearDown() override { InstallPlatform(&vm); }

    void Seat(int p, const std::string& name, int screen) {
        Table.Seats[p] = {name, false, Table.Seats[p].Colour, 0, screen};
        Table.PlayerCount = std::max(Table.PlayerCount, p);
    }
    bool Showing(const std::string& text) const { return vm.ScreenText().find(text) != std::string::npos; }
    // The steps in their order, each once: at a new wait where its text
    // shows, the next step acts.
    struct Step {
        std::string text;
        std::function<void()> act;
    };
    void Script(std::vector<Step> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        vm.OnTick = [this] {
            if (vm.NowMs() > 600000) throw std::runtime_error("the game never came to an end");
            if (Showing("Exit Tumblewicket?") || Showing("C:\\>")) throw std::runtime_error("a joined screen's Esc or B acted");
            if (!AtNewWait() || next_ == steps_.size() || !Showing(steps_[next_].text)) return;
            steps_[next_++].act();
        };
    }
    bool AllStepsDone() const { return next_ == steps_.size(); }
    // One roll of a + b, fast.
    void Roll(int a, int b) { vm.ScriptRandom({a - 1, b - 1}); }

    FakeNetwork network;
    std::unique_ptr<HostPlatform> host;

    // A round, and the screen where it stopped if it did not end.
    void PlayShown() {
        try {
            PlayRound(Layout.BoardTop, Layout.BoardLeft);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << vm.ScreenText();
        }
    }

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
};
// The names of two joined screens, and the local keyboard's end of the list:
// each seat belongs to the screen that ended its name.
TEST_F(SharedGameTest, ASeatBelongsToTheScreenThatEndedItsName) {
    network.Join(1);
    network.Join(2);
    Script({
        {" 1:", [&] { network.Type(1, "Ann\r"); }},
        {" 2:", [&] { network.Type(2, "Bob\r"); }},
        {" 3:", [&] { vm.GameKey(Key::Enter); }},
        {"Play against the PC?", [&] { network.Key(2, 'N'); }},
    });
    G.PlayAgain = true;  // no opening slide
    EnterPlayerNames();
    EXPECT_TRUE(AllStepsDone());
    ASSERT_EQ(Table.PlayerCount, 2);
    EXPECT_EQ(Table.Seats[1].Name, "Ann");
    EXPECT_EQ(Table.Seats[1].Screen, 1);
    EXPECT_EQ(Table.Seats[2].Name, "Bob");
    EXPECT_EQ(Table.Seats[2].Screen, 2);
}

// In Ann's turn the other screens' keys and the host's are dropped: her
// prompts wait for her screen, and Esc from a joined screen, hers too, never
// asks to leave the game (nor B to show the imitation DOS screen).
TEST_F(SharedGameTest, OnlyTheSeatsScreenAnswersInItsTurn) {
    network.Join(1);
    network.Join(2);
    host->Pump();  // the screens are there before the game begins
    Seat(1, "Ann", 1);
    Seat(2, "PC", Platform::LocalScreen);
    Table.Seats[2].IsComputer = true;
    Roll(3, 4);
    Script({
        {"Press ◄┘ for Ann's turn.",
         [&] {
             network.Key(2, Key::Enter);
             vm.GameKey(Key::Enter);
             network.Key(1, Key::Esc);
             network.Key(2, 'b');
             network.Key(1, 'b');
         }},
        {"Press ◄┘ for Ann's turn.", [&] { network.Key(1, Key::Enter); }},
        {"to roll!", [&] { network.Key(2, Key::Enter); }},
        {"to roll!", [&] { network.Key(1, Key::Enter); }},
        {"◄┘-Done ←→↑↓-Select", [&] { network.Key(1, Key::Enter); }},
        {"End your turn?", [&] { network.Key(1, 'y'); }},
        {"Press ◄┘ for PC's turn.", [&] { network.Key(2, Key::Enter); }},
    });
    PlayShown();
    EXPECT_TRUE(AllStepsDone()) << "a prompt passed before its own screen answered";
}

// Ann's screen has gone before her turn, or goes during it: the computer
// plays her turn, and the round comes to its end with no key from anyone.
TEST_F(SharedGameTest, TheComputerPlaysTheTurnOfASeatWhoseScreenHasGone) {
    for (bool during : {false, true}) {
        SCOPED_TRACE(during ? "gone during the turn" : "gone before the turn");
        SetUp();
        Options.NextPrompt = false;
        network.Join(1);
        host->Pump();
        Seat(1, "Ann", 1);
        Seat(2, "PC", Platform::LocalScreen);
        Table.Seats[2].IsComputer = true;
        Roll(3, 4);
        if (during)
            Script({{"to roll!", [&] { network.Key(1, Key::Enter); }},
                    {"◄┘-Done ←→↑↓-Select", [&] { network.Leave(1); }}});
        else
            network.Leave(1);
        PlayShown();
        EXPECT_TRUE(AllStepsDone());
        EXPECT_FALSE(host->ScreenPresent(1));
        EXPECT_GT(Table.Seats[1].Score, 0) << "Ann's turn was not played";
    }
}

// The host's machine hands the network every present and every change of
// tone, and keeps input from a screen that never joined out.
TEST_F(SharedGameTest, ThePlatformShowsTheScreenAndKeepsStrangersOut) {
    network.Key(5, 'x');
    vm.Key('y', 0);
    host->Pump();
    ASSERT_TRUE(host->KeyWaiting());
    EXPECT_EQ(host->KeyScreen(), Platform::LocalScreen);
    EXPECT_EQ(host->ReadKey(), 'y');
    EXPECT_FALSE(host->KeyWaiting()) << "a key from a screen that never joined came through";

    network.Join(1);
    host->Pump();
    network.Key(1, 72, true);  // an extended key: both halves are screen 1's
    host->LetAnswer(1);
    vm.Key('z', 0);
    host->Pump();
    ASSERT_TRUE(host->KeyWaiting());
    EXPECT_EQ(host->KeyScreen(), 1);
    EXPECT_EQ(host->ReadKey(), 0);
    EXPECT_EQ(host->KeyScreen(), 1);
    EXPECT_EQ(host->ReadKey(), 72);
    EXPECT_FALSE(host->KeyWaiting()) << "the local key came through in screen 1's turn";

    host->Cells(0)[0].ch = 'Q';
    const int before = network.shows;
    host->Pump();
    EXPECT_GT(network.shows, before);
    EXPECT_EQ(network.last.cells[0].ch, 'Q');
    EXPECT_EQ(vm.Cells(0)[0].ch, 'Q');
    host->Tone(440);
    host->Tone(440);
    host->Silence();
    EXPECT_EQ(network.tones, (std::vector<int>{440, 0}));
}

// A signal on the host's terminal ends the game through the game's own way
// out, which saves the score file.
TEST_F(SharedGameTest, ASignalReachesTheGamesWayOut) {
    int signal = 0;
    host->SetQuitHandler([&](int s) { signal = s; });
    vm.Quit(15);
    EXPECT_EQ(signal, 15);
}

// A screen that comes back with its token is the same screen to the game; a
// new screen that the network gives a number once used is a new one, and
// never takes the seat of the screen that left.
TEST_F(SharedGameTest, AScreenIsTheSameOnlyWhenItComesBackWithItsToken) {
    network.Join(1);
    host->Pump();
    ASSERT_TRUE(host->ScreenPresent(1));
    network.Leave(1);
    host->Pump();
    EXPECT_FALSE(host->ScreenPresent(1));
    network.Join(1, true);
    host->Pump();
    EXPECT_TRUE(host->ScreenPresent(1)) << "the screen back with its token";
    network.Leave(1);
    network.Join(1, false);
    host->Pump();
    EXPECT_FALSE(host->ScreenPresent(1)) << "a new screen took the old one's place";
    EXPECT_TRUE(host->ScreenPresent(2));
    network.Key(1, 'q');
    host->Pump();
    ASSERT_TRUE(host->KeyWaiting());
    EXPECT_EQ(host->KeyScreen(), 2);
}

}  // namespace
}  // namespace tw
