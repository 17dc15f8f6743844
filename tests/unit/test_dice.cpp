// The dice roll: the result dice, their pictures and colours, the animation
// and the order in which it draws its random numbers.
#include "Fixture.h"
#include "rules/Rules.h"

#include <string>
#include <vector>

namespace tw {
namespace {

// The result dice stand at columns 32 and 41 on rows 15 to 17, each seven cells wide, with the
// bottom edge on row 18 and the shadow in the column to the right. The tests read the faces back
// from the screen.
class DiceTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Board.DiceFaces = PipFaces;
        Table.CurPlayer = 1;
        FillRect(WholeScreen, Scheme.BackdropColour, ' ');
    }

    // Which face of DiceFaces stands at (15, col); 0 for none.
    int FaceAt(int col) const {
        // All three rows must match, so a partly overwritten die counts as none. The comparison
        // uses the faces now in force, pips or numerals.
        for (int f = 1; f <= 6; ++f) {
            bool same = true;
            for (int i = 0; i < 3; ++i)
                same = same && vm.TextAt(15 + i, col, 7) ==
                                   Cp437ToUtf8(Board.DiceFaces[static_cast<size_t>(f)][static_cast<size_t>(i)]);
            if (same) return f;
        }
        return 0;
    }

    void ExpectResultDie(int col, int face, uint8_t dieAttr) const {
        EXPECT_EQ(FaceAt(col), face) << "die at column " << col;
        for (int row = 15; row <= 17; ++row)
            for (int c = col; c < col + 7; ++c) EXPECT_EQ(vm.AttrAt(row, c), dieAttr) << row << "," << c;
        EXPECT_EQ(vm.TextAt(18, col, 8), "▀▀▀▀▀▀▀ ");  // the bottom edge; blank below the shadow column
        // The upper half of ▀ is white and the lower half shows the background: still the backdrop
        // in the first column, black from the second on, because the shadow starts one column to
        // the right.
        EXPECT_EQ(vm.AttrAt(18, col), ColourOf(Scheme.BackdropBg, 15));
        for (int c = col + 1; c <= col + 6; ++c) EXPECT_EQ(vm.AttrAt(18, c), 0x0F);
    }
};

struct SeatCase {
    int seat;
    uint8_t dieAttr;  // white on the darker form of the seat colour
};

class DiceSeatTest : public DiceTest, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(DiceSeatTest, ResultDiceShowTheRollInTheSeatColour) {
    Table.CurPlayer = GetParam().seat;
    Options.FastMode = true;
    // Random numbers count from 0, so 2 and 5 give the faces 3 and 6.
    vm.ScriptRandom({2, 5});
    RollDice();
    EXPECT_EQ(Board.Dice[1], 3);
    EXPECT_EQ(Board.Dice[2], 6);
    ExpectResultDie(32, 3, GetParam().dieAttr);
    ExpectResultDie(41, 6, GetParam().dieAttr);
    // The shadow column starts half a row down.
    for (int col : {39, 48}) {
        // Character 223 is ▀: its upper half has the backdrop's colour and only the lower half is
        // black.
        EXPECT_EQ(vm.CharAt(15, col), 223);
        EXPECT_EQ(vm.AttrAt(15, col), ColourOf(0, Scheme.BackdropBg));
        for (int row = 16; row <= 18; ++row) EXPECT_EQ(vm.AttrAt(row, col), 0x0F);
    }
    EXPECT_EQ(vm.AttrAt(15, 40), Scheme.BackdropColour);  // the gap between the dice
}

// The high digit is the background and the low digit the foreground: 0x2F is white, 15, on colour
// 2.
INSTANTIATE_TEST_SUITE_P(Seats, DiceSeatTest,
                         ::testing::Values(SeatCase{1, 0x2F}, SeatCase{2, 0x4F}, SeatCase{6, 0x1F},
                                           SeatCase{7, 0x0F}));

TEST_F(DiceTest, EveryRollLiesBetweenOneAndSix) {
    Options.FastMode = true;
    // Nothing is scripted here, so the range of the faces is RollDice's own; the seed makes the
    // 200 rolls repeatable.
    vm.Seed(7);
    for (int roll = 0; roll < 200; ++roll) {
        RollDice();
        for (int i = 1; i <= 2; ++i) {
            EXPECT_GE(Board.Dice[i], 1);
            EXPECT_LE(Board.Dice[i], 6);
        }
        EXPECT_EQ(FaceAt(32), Board.Dice[1]);
        EXPECT_EQ(FaceAt(41), Board.Dice[2]);
    }
}

TEST_F(DiceTest, NumeralFacesShowWhenPipsAreOff) {
    Options.FastMode = true;
    Board.DiceFaces = NumeralFaces;
    vm.ScriptRandom({0, 3});
    RollDice();
    // FaceAt compares with the same table the dice are drawn from, so these literal rows are what
    // fixes the shape of the numerals.
    EXPECT_EQ(vm.TextAt(15, 32, 7), "██▀▀███");
    EXPECT_EQ(vm.TextAt(16, 41, 7), "█ ▀▀ ▀█");
    EXPECT_EQ(FaceAt(32), 1);
    EXPECT_EQ(FaceAt(41), 4);
}

TEST_F(DiceTest, FastModeDrawsOnlyTheResult) {
    Options.FastMode = true;
    Options.SoundOn = true;
    // A full roll would wipe these columns as the dice tumble through them, so x's that survive
    // show that the animation was skipped.
    FillRect({15, 1, 4, 31}, Scheme.BackdropColour, 'x');
    std::string before = vm.TextAt(15, 1, 31);
    vm.ScriptRandom({0, 100, 2, 200});  // face, pitch, face, pitch
    RollDice();
    EXPECT_EQ(vm.TextAt(15, 1, 31), before);
    EXPECT_EQ(vm.delayTotalMs, 0);
    ASSERT_EQ(vm.tones.size(), 2u);
    for (const ToneRecord& t : vm.tones) EXPECT_EQ(t.lengthMs, 0);
    // A click sounds at 131 Hz plus the number drawn: 100 gives 231 and 200 gives 331.
    EXPECT_EQ(TonePitches(), (std::vector<int>{231, 331}));
    EXPECT_EQ(Board.Dice[1], 1);
    EXPECT_EQ(Board.Dice[2], 3);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(DiceTest, MonochromeDiceHaveNoRightShadow) {
    Options.MonoScheme = true;
    // Sets the colours for the option just changed; the fill below needs the new backdrop colour.
    SetupColours();
    FillRect({15, 1, 4, 80}, Scheme.BackdropColour, 'x');
    Options.FastMode = true;
    RollDice();
    for (int row = 15; row <= 17; ++row)
        for (int col : {39, 48}) EXPECT_EQ(vm.CharAt(row, col), 'x') << row << "," << col;
    EXPECT_EQ(FaceAt(32), Board.Dice[1]);
    EXPECT_EQ(vm.AttrAt(15, 32), ColourOf(14 - 8, 15));
}

TEST_F(DiceTest, DemonstrationNoticeStandsInTheBoardShadow) {
    Options.FastMode = true;
    FillRect({13, 1, 1, 80}, Scheme.BackdropColour, 'x');
    RollDice();
    // The notice has columns 25 to 54 to itself and they are blanked even without a notice. The
    // x's in columns 24 and 55 show that nothing beyond them is touched.
    EXPECT_EQ(vm.TextAt(13, 24, 32), "x" + std::string(30, ' ') + "x");
    for (int col = 25; col <= 54; ++col) EXPECT_EQ(vm.AttrAt(13, col), Scheme.ShadowColour);

    Options.DemoMode = true;
    RollDice();
    EXPECT_EQ(vm.TextAt(13, 31, 20), "(Demonstration Mode)");
    for (int col = 31; col <= 50; ++col) EXPECT_EQ(vm.AttrAt(13, col), Scheme.ShadowColour);
}

TEST_F(DiceTest, WhileTheDiceRollTheLegendIsClearAndNoDiceAreSet) {
    SetLegend(Legend::Roll);
    // Values other than 0, so that the zeros seen during the roll must come from RollDice.
    Board.Dice = {4, 4};
    std::vector<int> seen;
    vm.OnTick = [&] {
        // Only the first tick counts, since the result is stored before the roll is over.
        if (seen.empty()) seen = {Board.Dice[1], Board.Dice[2], static_cast<int>(Inputs.LegendNo)};
    };
    RollDice();
    vm.OnTick = nullptr;
    EXPECT_EQ(seen, (std::vector<int>{0, 0, static_cast<int>(Legend::None)}));
    EXPECT_EQ(vm.RowText(25), std::string(80, ' '));
}

// A full roll: the old dice slide to the edges, then 16 tumbling steps, each
// drawing the left face, the right face and (with sound) a click pitch.
TEST_F(DiceTest, AnimationDrawsItsRandomNumbersInOrder) {
    Options.SoundOn = true;
    Options.FastMode = true;
    // A fast roll draws face, pitch, face, pitch. It gives the slide two known dice to move and
    // takes no time, so the clock still stands at 0.
    vm.ScriptRandom({1, 0, 4, 0});  // previous roll: 2 and 5
    RollDice();
    Options.FastMode = false;
    vm.tones.clear();

    std::vector<int> script;
    std::vector<int> leftFaces, rightFaces, pitches;
    for (int s = 1; s <= 16; ++s) {
        // The remainders keep the faces within 0 to 5 and vary them from step to step. Step 1
        // draws 5, 4 and 10, which must show as faces 6 and 5 and sound at 141 Hz.
        int left = (s * 5) % 6, right = (s * 7 + 3) % 6, pitch = 10 * s;
        script.insert(script.end(), {left, right, pitch});
        leftFaces.push_back(left + 1);
        rightFaces.push_back(right + 1);
        pitches.push_back(131 + pitch);
    }
    script.insert(script.end(), {3, 1500, 5, 1599});
    pitches.push_back(131 + 1500);
    pitches.push_back(131 + 1599);
    for (int v : script) vm.ScriptRandom({v});

    std::vector<int> seenLeft, seenRight;
    int ticks = 0;
    bool slidOut = false;
    int64_t last = 0;
    vm.OnTick = [&] {
        int64_t step = vm.NowMs() - last;
        last = vm.NowMs();
        ++ticks;
        if (ticks == 32)  // the slide has parked the old dice at the edges
            slidOut = FaceAt(1) == 2 && FaceAt(73) == 5;
        // The time since the last tick tells the phases apart: 10 ms for a slide step, 20 for a
        // click, 40 for a tumbling step. Each tumbling step is therefore read once.
        if (step == 40) {
            int s = static_cast<int>(seenLeft.size()) + 1;
            // The dice close in by two columns a step: from 2 and 71 at step 1 to 32 and 41 at
            // step 16, where the result stands.
            seenLeft.push_back(FaceAt(2 * s));
            seenRight.push_back(FaceAt(73 - 2 * s));
        }
    };
    RollDice();
    vm.OnTick = nullptr;

    EXPECT_TRUE(slidOut);
    EXPECT_EQ(seenLeft, leftFaces);
    EXPECT_EQ(seenRight, rightFaces);
    EXPECT_EQ(TonePitches(), pitches);
    EXPECT_EQ(Board.Dice[1], 4);
    EXPECT_EQ(Board.Dice[2], 6);
    EXPECT_TRUE(vm.ScriptDone());
    // The slide takes 320 ms, the tumbling 640, and the 18 clicks, 16 for the steps and 2 for the
    // result, take 360: 1320 ms in all.
    EXPECT_EQ(vm.NowMs(), 32 * 10 + 16 * 40 + 18 * 20);
    // The tumbling dice wiped the parked ones; only the result remains.
    for (int row = 15; row <= 18; ++row) {
        EXPECT_EQ(vm.TextAt(row, 1, 31), std::string(31, ' ')) << row;
        EXPECT_EQ(vm.TextAt(row, 49, 32), std::string(32, ' ')) << row;
    }
    EXPECT_EQ(FaceAt(32), 4);
    EXPECT_EQ(FaceAt(41), 6);
}

TEST_F(DiceTest, SilentRollTakesTheAnimationTimeOnly) {
    vm.Seed(3);
    RollDice();
    EXPECT_TRUE(vm.tones.empty());
    EXPECT_EQ(vm.delayTotalMs, 32 * 10 + 16 * 40);
}

struct ShadowCase {
    int maxPage;
    uint8_t shadow;
};

// MaxPage decides only about the moving dice: with 0 the cell beside the die keeps 0x5F instead of
// the shadow's 0x0F.
class TumbleShadowTest : public DiceTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(TumbleShadowTest, TumblingDiceShowAShadowOnlyWithSeveralPages) {
    Screen.MaxPage = static_cast<uint8_t>(GetParam().maxPage);
    uint8_t seen = 0;
    int ticks = 0;
    vm.OnTick = [&] {
        // Without sound each step gives one tick, so tick 33 follows the 32 slide steps. The left
        // die then covers columns 2 to 8 and its shadow would be in column 9.
        if (++ticks == 33) seen = vm.AttrAt(16, 2 + 7);  // left die, first tumbling step
    };
    RollDice();
    vm.OnTick = nullptr;
    EXPECT_EQ(seen, GetParam().shadow);
    EXPECT_EQ(vm.AttrAt(16, 39), 0x0F);  // the result dice always have it
}

INSTANTIATE_TEST_SUITE_P(Pages, TumbleShadowTest, ::testing::Values(ShadowCase{3, 0x0F}, ShadowCase{0, 0x5F}));

TEST_F(DiceTest, RattleToneClicksForTwentyMilliseconds) {
    // The two draws give 131 + 0 and 131 + 1599 = 1730. Fast mode shortens the click to length 0
    // but leaves the pitch alone.
    vm.ScriptRandom({0, 1599});
    RattleTone();
    Options.FastMode = true;
    RattleTone();
    ASSERT_EQ(vm.tones.size(), 2u);
    EXPECT_EQ(vm.tones[0].hz, 131);
    EXPECT_EQ(vm.tones[0].lengthMs, 20);
    EXPECT_EQ(vm.tones[1].hz, 1730);
    EXPECT_EQ(vm.tones[1].lengthMs, 0);
}

}  // namespace
}  // namespace tw
