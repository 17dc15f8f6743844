// The end of a turn: counting the shut doors onto the score, the perfect
// round's bonus and flashing, in normal and fast mode.
#include "Fixture.h"
#include "board/Board.h"
#include "rules/Rules.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tw {
namespace {

// Plays the end of a turn for seat 2, who starts with 10 points, and watches it from a hook that
// runs at the machine's waits. The hook records score, panel and message as they stand at that
// moment; tones and delays are read from the machine's logs afterwards. Shut doors count their
// numbers as points, and nine shut doors add a five-point bonus with a message and flashing. Fast
// mode must reach the same total without waits or tones.
const std::string PerfectText = "A perfect round!  5 bonus points!";

class ScoringTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Table.PlayerCount = 2;
        Table.CurPlayer = 2;
        Table.Seats[2].Name = "Ada";
        Table.Seats[2].Score = 10;
        Scores.GameNo = 1;
        Scores.RoundNo = 3;
        DrawDoorRow(1, 7);
    }

    // Shuts the doors through the board's own calls, then wipes the tones and delays logged so
    // far, so that a test counts the scoring alone.
    void ShutDoors(std::initializer_list<int> doors) {
        for (int d : doors) {
            PullDoor(1, 7, d);
            ShutDoor(1, 7, d);
        }
        vm.tones.clear();
        vm.delayTotalMs = 0;
    }

    // Sets the flags without drawing, so the picture still shows the row as first drawn and a door
    // redrawn later would show as a change.
    static void ShutAll() {
        for (int d = 1; d <= 9; ++d) {
            Board.DoorUp[d] = false;
            Board.DoorShut[d] = true;
        }
    }

    // The score shown on the seat's panel line (row 21, columns 19-22).
    std::string PanelScore() const { return vm.TextAt(21, 19, 4); }
    bool MessageShown() const { return vm.TextAt(16, 24, 33) == PerfectText; }
};

TEST_F(ScoringTest, ShutDoorsAreCountedOnePointAtATimeWithRisingTones) {
    ShutDoors({1, 2, 4});
    Options.SoundOn = true;
    std::vector<std::string> panel;
    vm.OnTick = [&] { panel.push_back(PanelScore()); };
    ScoreTurn(1, 7);
    // The hook holds references to locals, so it must go before they do.
    vm.OnTick = nullptr;
    EXPECT_EQ(Table.Seats[2].Score, 17);
    EXPECT_EQ(panel, (std::vector<std::string>{"  11", "  12", "  13", "  14", "  15", "  16", "  17"}));
    // Each pitch is twenty times the new score, from 11 * 20 = 220 to 17 * 20 = 340.
    EXPECT_EQ(TonePitches(), (std::vector<int>{220, 240, 260, 280, 300, 320, 340}));
    for (const ToneRecord& t : vm.tones) EXPECT_EQ(t.lengthMs, 40);
    EXPECT_EQ(vm.TextAt(21, 9, 3), "Ada");
}

TEST_F(ScoringTest, SilentCountUpTakesAsLongAsTheTones) {
    ShutDoors({1, 2, 4});
    ScoreTurn(1, 7);
    EXPECT_TRUE(vm.tones.empty());
    EXPECT_EQ(vm.delayTotalMs, 7 * 40);
    EXPECT_EQ(PanelScore(), "  17");

    DrawDoorRow(1, 7);
    ShutDoors({1, 2, 4});
    Options.SoundOn = true;
    ScoreTurn(1, 7);
    EXPECT_EQ(vm.delayTotalMs, 7 * 40);
}

TEST_F(ScoringTest, NoShutDoorsCountNothing) {
    Options.SoundOn = true;
    std::string before = vm.ScreenText();
    ScoreTurn(1, 7);
    EXPECT_EQ(Table.Seats[2].Score, 10);
    EXPECT_TRUE(vm.tones.empty());
    EXPECT_EQ(vm.delayTotalMs, 0);
    EXPECT_EQ(vm.ScreenText(), before);
}

TEST_F(ScoringTest, PerfectRoundAddsTheBonusWhileTheDoorsFlash) {
    ShutDoors({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Options.SoundOn = true;
    std::string before = Rows(1, 19);
    struct Tick {
        int score;
        bool message;
    };
    std::vector<Tick> ticks;
    vm.OnTick = [&] { ticks.push_back({Table.Seats[2].Score, MessageShown()}); };
    ScoreTurn(1, 7);
    vm.OnTick = nullptr;

    // Doors 1 to 9 make 45, so 10 becomes 55 before the bonus and 60 after it. A tick with the
    // message has at least one bonus point already counted.
    EXPECT_EQ(Table.Seats[2].Score, 60);
    EXPECT_EQ(PanelScore(), "  60");
    // 45 points without the message, then 5 with it, then the flashing with it.
    for (const Tick& t : ticks) EXPECT_EQ(t.message, t.score > 55) << t.score;
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.back().score, 60);
    EXPECT_FALSE(MessageShown());

    std::vector<int> expected;
    // Fifty rising tones, then four flashes of nine high and nine low ones: 122 in all.
    for (int s = 11; s <= 60; ++s) expected.push_back(s * 20);
    for (int flash = 0; flash < 4; ++flash) {
        expected.insert(expected.end(), 9, 880);
        expected.insert(expected.end(), 9, 440);
    }
    EXPECT_EQ(TonePitches(), expected);
    for (int d = 1; d <= 9; ++d) {
        EXPECT_FALSE(Board.DoorUp[d]);
        EXPECT_TRUE(Board.DoorShut[d]);
    }
    EXPECT_EQ(Windows.Depth, 0);
    // The message window is gone and the board is as it was, all doors down and shut.
    EXPECT_EQ(Rows(1, 19), before);
    EXPECT_EQ(vm.AttrAt(8, 10), ColourOf(Scheme.DoorBg, Table.Seats[2].Colour));  // door 1 still shut-coloured
}

TEST_F(ScoringTest, PerfectRoundMessageIsInTheSeatColour) {
    ShutAll();
    bool seen = false;
    vm.OnTick = [&] {
        if (!seen && MessageShown()) {
            seen = true;
            EXPECT_EQ(vm.AttrAt(16, 24), ColourOf(Table.Seats[2].Colour - 8, 15));
            EXPECT_EQ(vm.TextAt(15, 22, 1), "█");
        }
    };
    PerfectRound(1, 7);
    vm.OnTick = nullptr;
    // Without this the test would pass if the message never appeared, as the hook's checks would
    // not run.
    EXPECT_TRUE(seen);
    // Called directly, PerfectRound adds the bonus alone: 10 + 5.
    EXPECT_EQ(Table.Seats[2].Score, 15);
}

TEST_F(ScoringTest, FastModeCountsAtOnceAndShowsOnlyTheTotal) {
    FillRect({21, 1, 1, 80}, Scheme.BackdropColour, 'x');
    ShutAll();
    Options.FastMode = true;
    Options.SoundOn = true;
    std::string before = Rows(1, 19);
    ScoreTurn(1, 7);
    EXPECT_EQ(Table.Seats[2].Score, 60);
    EXPECT_EQ(PanelScore(), "  60");
    EXPECT_EQ(vm.delayTotalMs, 0);
    EXPECT_TRUE(vm.tones.empty());
    EXPECT_EQ(Rows(1, 19), before);  // no message left, no door moved
    EXPECT_EQ(Windows.Depth, 0);
}

TEST_F(ScoringTest, FastModeAddPointsLeavesThePanelAlone) {
    // A row of x shows any write to the panel's line. The score goes up by 3 * 2, from 10 to 16,
    // and the row stays as it was, so in fast mode AddPoints itself shows nothing.
    FillRect({21, 1, 1, 80}, Scheme.BackdropColour, 'x');
    Options.FastMode = true;
    AddPoints(3, 2);
    EXPECT_EQ(Table.Seats[2].Score, 16);
    EXPECT_EQ(vm.RowText(21), std::string(80, 'x'));
}

}  // namespace
}  // namespace tw
