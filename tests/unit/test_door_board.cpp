// Drawing and moving the doors of the board.
#include "Fixture.h"
#include "board/Board.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tw {
namespace {

// Checks how doors are drawn, pulled, shut, reopened, raised and shuffled on a board placed at row
// 1, column 7. A door's state is held in two flags, DoorUp for its position and DoorShut for
// whether it is used up, and the screen must agree with both. The normal path is PullDoor,
// ShutDoor, ReopenDoor, RaiseDoor, while DrawDoorRow puts every door back to standing and open.
// The helpers turn a door number into screen columns and compare characters and colours;
// vm.delayTotalMs, vm.tones and vm.OnTick show the timing, the sounds and the steps in between.
constexpr uint8_t Shade = 177;  // ▒

class DoorBoardTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The seat must be known because a shut door's digit takes the colour of the current
        // player.
        Table.CurPlayer = 3;  // colour 11
        DrawDoorRow(1, 7);
    }

    // The cells of door d's column of the board, from the top of its standing
    // box to the bottom of its box pulled down (rows 2 to 11).
    std::vector<Cell> DoorColumn(int d) const {
        const Rect up = DoorBox(1, 7, d, true), down = DoorBox(1, 7, d, false);
        std::vector<Cell> cells;
        for (int row = up.Row; row <= down.Bottom(); ++row)
            for (int col = up.Col; col <= up.Right(); ++col)
                cells.push_back({vm.CharAt(row, col), vm.AttrAt(row, col)});
        return cells;
    }

    void ExpectStrip(int row, int col, int cols, uint8_t ch, uint8_t attr) const {
        for (int c = col; c < col + cols; ++c) {
            EXPECT_EQ(vm.CharAt(row, c), ch) << row << "," << c;
            EXPECT_EQ(vm.AttrAt(row, c), attr) << row << "," << c;
        }
    }

    // Door d's digit, one cell inside its box standing or pulled down.
    void ExpectDigit(int d, bool up, uint8_t attr) const {
        const Rect box = DoorBox(1, 7, d, up);
        const int topRow = box.Row + 1, col = box.Col + 1;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(vm.TextAt(topRow + i, col, 5), Cp437ToUtf8(DigitGlyphs[static_cast<size_t>(d)][static_cast<size_t>(i)]))
                << "door " << d << " digit row " << i + 1;
            for (int c = col; c < col + 5; ++c) EXPECT_EQ(vm.AttrAt(topRow + i, c), attr) << topRow + i << "," << c;
        }
    }
};

TEST_F(GameTest, BoardLayoutFindsTheDoorUnderEveryColumnOfItsBox) {
    // The nine doors stand side by side inside the frame, from column 9 to 71.
    int nextCol = 9;
    for (int d = 1; d <= 9; ++d) {
        const Rect up = DoorBox(1, 7, d, true), down = DoorBox(1, 7, d, false);
        EXPECT_EQ(up.Row, 2);
        EXPECT_EQ(down.Row, 7);
        EXPECT_EQ(up.Col, down.Col);
        EXPECT_EQ(up.Col, nextCol) << "door " << d;
        nextCol = up.Col + up.Cols;
        for (int col = up.Col; col < up.Col + up.Cols; ++col) EXPECT_EQ(DoorAtColumn(7, col), d) << col;
    }
    EXPECT_EQ(nextCol, 72);
    // The board's frame on either side belongs to no door.
    EXPECT_EQ(DoorAtColumn(7, 8), 0);
    EXPECT_EQ(DoorAtColumn(7, 72), 0);
    // The dice answer clicks on rows 15 to 18, columns 32 to 47.
    const Rect dice = DiceBox();
    EXPECT_TRUE(dice.Contains(15, 32) && dice.Contains(18, 47));
    EXPECT_FALSE(dice.Contains(14, 32) || dice.Contains(19, 47) || dice.Contains(15, 31) || dice.Contains(18, 48));
}

TEST_F(DoorBoardTest, DrawDoorRowStandsEveryDoorOnTheBoard) {
    Board.DoorUp.fill(false);
    Board.DoorShut.fill(true);
    DrawDoorRow(1, 7);
    for (int d = 1; d <= 9; ++d) {
        EXPECT_TRUE(Board.DoorUp[d]);
        EXPECT_FALSE(Board.DoorShut[d]);
    }
    // Door 1: box rows 2-6, columns 9-15, digit rows 3-5, columns 10-14.
    EXPECT_EQ(vm.TextAt(2, 9, 7), "┌─────┐");
    EXPECT_EQ(vm.TextAt(6, 9, 7), "└─────┘");
    for (int row = 2; row <= 6; ++row) {
        EXPECT_EQ(vm.AttrAt(row, 9), Scheme.DoorColour);
        EXPECT_EQ(vm.AttrAt(row, 15), Scheme.DoorColour);
    }
    for (int d = 1; d <= 9; ++d) ExpectDigit(d, true, Scheme.DigitColour);
    EXPECT_EQ(vm.TextAt(2, 65, 7), "┌─────┐");  // door 9
    for (int row = 7; row <= 11; ++row) ExpectStrip(row, 9, 63, Shade, Scheme.SlotColour);
    // The board frame of full blocks around it, its shadow, and the backdrop.
    ExpectStrip(1, 8, 65, 219, Scheme.BoardColour);
    ExpectStrip(12, 8, 65, 219, Scheme.BoardColour);
    EXPECT_EQ(vm.AttrAt(13, 9), Scheme.ShadowColour);
    EXPECT_EQ(vm.AttrAt(5, 73), Scheme.ShadowColour);
    EXPECT_EQ(vm.AttrAt(20, 40), Scheme.BackdropColour);
    EXPECT_EQ(vm.CharAt(20, 40), ' ');
}

TEST_F(DoorBoardTest, PullDoorSlidesTheDoorIntoTheLowerHalf) {
    std::vector<Cell> standing = DoorColumn(9);
    Options.SoundOn = true;
    PullDoor(1, 7, 9);
    EXPECT_FALSE(Board.DoorUp[9]);
    std::vector<Cell> after = DoorColumn(9);
    // The door as it stood, now on rows 7-11; the rows it left are ▒ in the board colour.
    EXPECT_TRUE(std::equal(standing.begin(), standing.begin() + 35, after.begin() + 35));
    for (int row = 2; row <= 6; ++row) ExpectStrip(row, 65, 7, Shade, Scheme.BoardColour);
    EXPECT_EQ(TonePitches(), std::vector<int>{440});
    // The door moves five rows at 15 ms each, and the tone adds 20 ms, 95 in all.
    EXPECT_EQ(vm.delayTotalMs, 5 * 15 + 20);
}

TEST_F(DoorBoardTest, RaiseAfterPullGivesBackTheStandingDoor) {
    std::vector<Cell> standing = DoorColumn(4);
    Options.SoundOn = true;
    PullDoor(1, 7, 4);
    // The records of the pull are cleared, so that the tone and the time below belong to the raise
    // alone.
    vm.tones.clear();
    vm.delayTotalMs = 0;
    RaiseDoor(1, 7, 4);
    EXPECT_TRUE(Board.DoorUp[4]);
    EXPECT_EQ(DoorColumn(4), standing);  // rows 7-11 back to ▒ in the slot colour
    EXPECT_EQ(TonePitches(), std::vector<int>{880});
    EXPECT_EQ(vm.delayTotalMs, 5 * 15 + 20);
}

TEST_F(DoorBoardTest, DrawDoorDownUsesTheDownDigitColour) {
    DrawDoor(1, 7, 6, false);
    EXPECT_EQ(vm.TextAt(7, 44, 7), "┌─────┐");
    ExpectDigit(6, false, Scheme.DigitDownColour);
    EXPECT_TRUE(Board.DoorUp[6]);  // drawing changes no flag
}

TEST_F(DoorBoardTest, ShutFadesTheDigitToTheSeatColourWithFallingTones) {
    Options.SoundOn = true;
    PullDoor(1, 7, 2);
    vm.tones.clear();
    vm.delayTotalMs = 0;
    std::vector<uint8_t> steps;
    vm.OnTick = [&] { steps.push_back(vm.AttrAt(8, 17)); };
    ShutDoor(1, 7, 2);
    vm.OnTick = nullptr;
    EXPECT_TRUE(Board.DoorShut[2]);
    ExpectDigit(2, false, ColourOf(Scheme.DoorBg, 11));
    EXPECT_EQ(TonePitches(), (std::vector<int>{220, 110, 55}));
    EXPECT_EQ(vm.delayTotalMs, 3 * 110);
    // Each tone and pause shows one of the three colours in turn.
    std::vector<uint8_t> seen;
    for (uint8_t a : steps)
        if (seen.empty() || seen.back() != a) seen.push_back(a);
    EXPECT_EQ(seen, (std::vector<uint8_t>{Scheme.DigitDownColour, Scheme.DigitDimColour, ColourOf(Scheme.DoorBg, 11)}));

    vm.tones.clear();
    vm.delayTotalMs = 0;
    ReopenDoor(1, 7, 2);
    EXPECT_FALSE(Board.DoorShut[2]);
    ExpectDigit(2, false, Scheme.DigitColour);
    EXPECT_TRUE(vm.tones.empty());
    EXPECT_EQ(vm.delayTotalMs, 3 * 100);
}

TEST_F(DoorBoardTest, ShutDigitIsGreyInTheMonochromeScheme) {
    Options.MonoScheme = true;
    SetupColours();
    DrawDoorRow(1, 7);
    PullDoor(1, 7, 7);
    ShutDoor(1, 7, 7);
    ExpectDigit(7, false, ColourOf(Scheme.DoorBg, 7));
}

TEST_F(DoorBoardTest, FastModeMovesDoorsWithoutWaiting) {
    Options.FastMode = true;
    PullDoor(1, 7, 5);
    ShutDoor(1, 7, 5);
    ExpectDigit(5, false, ColourOf(Scheme.DoorBg, 11));
    ReopenDoor(1, 7, 5);
    ExpectDigit(5, false, Scheme.DigitColour);
    RaiseDoor(1, 7, 5);
    EXPECT_TRUE(Board.DoorUp[5]);
    EXPECT_FALSE(Board.DoorShut[5]);
    EXPECT_EQ(vm.delayTotalMs, 0);
    EXPECT_TRUE(vm.tones.empty());

    // With sound on only the door tones remain; shutting stays silent.
    Options.SoundOn = true;
    PullDoor(1, 7, 5);
    ShutDoor(1, 7, 5);
    ReopenDoor(1, 7, 5);
    RaiseDoor(1, 7, 5);
    EXPECT_EQ(TonePitches(), (std::vector<int>{440, 880}));
    EXPECT_EQ(vm.delayTotalMs, 2 * 20);
}

TEST_F(DoorBoardTest, RaiseAllWithoutReopenKeepsTheShutColour) {
    PullDoor(1, 7, 5);
    ShutDoor(1, 7, 5);
    vm.delayTotalMs = 0;
    RaiseAllDoors(1, 7, false);
    EXPECT_TRUE(Board.DoorUp[5]);
    EXPECT_TRUE(Board.DoorShut[5]);
    ExpectDigit(5, true, ColourOf(Scheme.DoorBg, 11));
    EXPECT_EQ(vm.delayTotalMs, 5 * 15);  // the rise alone, no fade

    vm.delayTotalMs = 0;
    PullAllDoors(1, 7);
    for (int d = 1; d <= 9; ++d) EXPECT_FALSE(Board.DoorUp[d]);
    EXPECT_TRUE(Board.DoorShut[5]);
    ExpectDigit(5, false, ColourOf(Scheme.DoorBg, 11));
    EXPECT_EQ(vm.delayTotalMs, 9 * 5 * 15);
}

TEST_F(DoorBoardTest, RaiseAllWithReopenRaisesOnlyShutDoorsInOrder) {
    for (int d : {7, 2, 5}) {
        PullDoor(1, 7, d);
        ShutDoor(1, 7, d);
    }
    std::vector<Cell> standing3 = DoorColumn(3);
    // The flags each routine sets show the order of the moves.
    std::vector<std::string> moves;
    auto before = std::make_pair(Board.DoorUp, Board.DoorShut);
    auto note = [&] {
        for (int d = 1; d <= 9; ++d) {
            auto i = static_cast<size_t>(d);
            if (before.second[i] && !Board.DoorShut[i]) moves.push_back("reopen " + std::to_string(d));
            if (!before.first[i] && Board.DoorUp[i]) moves.push_back("raise " + std::to_string(d));
            if (before.first[i] && !Board.DoorUp[i]) moves.push_back("pull " + std::to_string(d));
        }
        before = std::make_pair(Board.DoorUp, Board.DoorShut);
    };
    vm.OnTick = note;
    vm.delayTotalMs = 0;
    RaiseAllDoors(1, 7, true);
    vm.OnTick = nullptr;
    note();
    EXPECT_EQ(moves, (std::vector<std::string>{"reopen 2", "raise 2", "reopen 5", "raise 5", "reopen 7", "raise 7"}));
    for (int d = 1; d <= 9; ++d) {
        EXPECT_TRUE(Board.DoorUp[d]);
        EXPECT_FALSE(Board.DoorShut[d]);
        ExpectDigit(d, true, Scheme.DigitColour);
    }
    EXPECT_EQ(DoorColumn(3), standing3);
    EXPECT_EQ(vm.delayTotalMs, 3 * (300 + 75));
}

TEST_F(DoorBoardTest, ShuffleMovesRandomDoorsEachWay) {
    std::string screen = vm.ScreenText();
    vm.ScriptRandom({4});
    ShuffleDoors(1, 7, 0);
    ShuffleDoors(1, 7, -2);
    EXPECT_EQ(vm.ScreenText(), screen);
    EXPECT_EQ(vm.delayTotalMs, 0);
    // The scripted 4 is still waiting, which shows that a count of zero or less returns before
    // drawing.
    EXPECT_EQ(vm.Random(9), 4);  // no number was drawn

    // A drawn number plus one is the door, here 5, 1 and 5. A standing door is pulled and a
    // lowered one raised, so door 5 ends where it began.
    vm.ScriptRandom({4, 0, 4});
    ShuffleDoors(1, 7, 3);
    EXPECT_TRUE(Board.DoorUp[5]);  // pulled, then raised again
    EXPECT_FALSE(Board.DoorUp[1]);
    for (int d = 2; d <= 9; ++d) EXPECT_TRUE(Board.DoorUp[d]);
    for (int d = 1; d <= 9; ++d) EXPECT_FALSE(Board.DoorShut[d]);
    EXPECT_EQ(vm.delayTotalMs, 3 * 75);
}

}  // namespace
}  // namespace tw
