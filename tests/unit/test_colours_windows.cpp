// Colours, the window stack and framed boxes.
#include "Fixture.h"

namespace tw {
namespace {

struct ColourCase {
    bool mono;
    int bg, fg;
    uint8_t attr;
};

class ColourOfTest : public GameTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourOfTest, GivesTheAttribute) {
    Options.MonoScheme = GetParam().mono;
    EXPECT_EQ(ColourOf(GetParam().bg, GetParam().fg), GetParam().attr);
}

// In colour, foreground 30 is 14 plus 16 for blinking, so 7 and 30 give 0x70 + 0x0E + 0x80 = 0xFE.
// Background 5 + 256 counts as 5. In monochrome the pair shrinks to normal, bright or inverse, as
// with 3 and 0 giving 0x70, but foreground 40 comes through unchanged.
INSTANTIATE_TEST_SUITE_P(Schemes, ColourOfTest,
                         ::testing::Values(ColourCase{false, 7, 30, 0xFE}, ColourCase{false, 4, 10, 0x4A},
                                           ColourCase{false, 0, 8, 0x08}, ColourCase{false, 5 + 256, 15, 0x5F},
                                           ColourCase{true, 7, 30, 0xF0}, ColourCase{true, 3, 0, 0x70},
                                           ColourCase{true, 4, 14, 0x0F}, ColourCase{true, 5, 15, 0x0F},
                                           ColourCase{true, 0, 20, 0x87}, ColourCase{true, 2, 32, 0x8F},
                                           ColourCase{true, 7, 32, 0xF0}, ColourCase{true, 7, 33, 0x91},
                                           ColourCase{true, 1, 7, 0x07}, ColourCase{true, 1, 40, 40}));

TEST_F(GameTest, RolesAndSeatColoursFollowTheScheme) {
    EXPECT_EQ(Scheme.BackdropColour, 0x5F);
    EXPECT_EQ(Scheme.DigitDimColour, 0x48);
    EXPECT_EQ(Scheme.LegendTextColour, 0x76);
    EXPECT_EQ(Scheme.ShadowColour, 0x08);
    EXPECT_EQ(Scheme.QuestionTextColour, 0x71);
    EXPECT_EQ(Table.Seats[1].Colour, 10);
    EXPECT_EQ(Table.Seats[7].Colour, 8);

    Options.MonoScheme = true;
    // Setting the option alone would leave the colour values from SetUp in place.
    SetupColours();
    AssignSeatColours();
    EXPECT_EQ(Scheme.BackdropColour, 0x0F);
    EXPECT_EQ(Scheme.DigitDimColour, 0x0F);
    EXPECT_EQ(Scheme.LegendTextColour, 0x70);
    EXPECT_EQ(Scheme.ShadowColour, 0x07);
    EXPECT_EQ(Scheme.TopTenFrameColour, 0x70);
    for (int p = 1; p <= 7; ++p) EXPECT_EQ(Table.Seats[p].Colour, 14);
}

TEST_F(GameTest, BorderIsLeftAloneInMonochrome) {
    SetBorder(5);
    EXPECT_EQ(vm.Border(), 5);
    Options.MonoScheme = true;
    SetBorder(1);
    // The 5 set in colour must stay, which shows that the second call was ignored and did not
    // clear the border.
    EXPECT_EQ(vm.Border(), 5);
}

TEST_F(GameTest, BeepSoundsOnlyWithSoundOn) {
    Beep(440, 20);
    EXPECT_TRUE(vm.tones.empty());
    // A silent beep takes no time either: the virtual clock has not moved.
    EXPECT_EQ(vm.NowMs(), 0);
    Options.SoundOn = true;
    Options.FastMode = true;  // fast mode does not shorten a beep
    Beep(440, 20);
    ASSERT_EQ(vm.tones.size(), 1u);
    EXPECT_EQ(vm.tones[0].hz, 440);
    EXPECT_EQ(vm.tones[0].lengthMs, 20);
}

TEST_F(GameTest, CentreCol) {
    EXPECT_EQ(CentreCol(67), 7);
    // An odd remainder is rounded down: (80 - 39) / 2 + 1 = 21, so the spare column is on the
    // right.
    EXPECT_EQ(CentreCol(39), 21);
    EXPECT_EQ(CentreCol(80), 1);
    EXPECT_EQ(CentreCol(13), 34);
}

TEST_F(GameTest, WindowsRestoreInReverseOrder) {
    for (int r = 1; r <= 25; ++r) WriteAt(r, 1, 0x5F, std::string(80, '.'));

    PushWindow({5, 10, 3, 4});
    // Drawing far outside the saved rectangle lets the last pop show exactly which cells were
    // kept.
    FillRect(WholeScreen, 0x1F, 'a');
    Page afterFirst = vm.Cells(0);
    PushWindow({2, 2, 10, 10});
    FillRect({2, 2, 10, 10}, 0x2F, 'b');
    PopWindow();
    EXPECT_EQ(vm.Cells(0), afterFirst);
    PopWindow();
    // Only the 12 saved cells come back; the rest stays as drawn.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            bool saved = r >= 5 && r <= 7 && c >= 10 && c <= 13;
            EXPECT_EQ(vm.CharAt(r, c), saved ? '.' : 'a') << r << "," << c;
        }
    EXPECT_EQ(Windows.Depth, 0);
    PopWindow();  // nothing saved: nothing happens
    EXPECT_EQ(Windows.Depth, 0);
}

TEST_F(GameTest, AnEighthPushSavesNothing) {
    for (int i = 1; i <= 7; ++i) {
        // Each level saves its own digit, so the cell tells which level a pop restored.
        WriteAt(1, 1, 0x07, std::string(1, static_cast<char>('0' + i)));
        PushWindow({1, 1, 1, 1});
    }
    WriteAt(1, 1, 0x07, "8");
    PushWindow({1, 1, 1, 1});
    EXPECT_EQ(Windows.Depth, 7);
    PopWindow();  // restores the seventh level
    EXPECT_EQ(vm.CharAt(1, 1), '7');
    EXPECT_EQ(Windows.Depth, 6);
}

TEST_F(GameTest, FrameBoxDrawsFrameFillAndShadow) {
    FillRect(WholeScreen, 0x5F, '.');
    FrameBox({3, 5, 4, 10}, Frame::Double, 0x7F, 0x70, NoAttr, 0x7F, "");
    EXPECT_EQ(vm.TextAt(3, 5, 10), "╔════════╗");
    EXPECT_EQ(vm.TextAt(4, 5, 10), "║        ║");
    EXPECT_EQ(vm.TextAt(6, 5, 10), "╚════════╝");
    EXPECT_EQ(vm.AttrAt(4, 6), 0x70);
    // The box covers rows 3 to 6 and columns 5 to 14, so this cell and the next one checked lie
    // just outside it.
    EXPECT_EQ(vm.AttrAt(7, 6), 0x5F);   // no shadow asked for
    EXPECT_EQ(vm.AttrAt(4, 15), 0x5F);

    FrameBox({10, 20, 3, 10}, Frame::HalfBlock, 0x4C, NoAttr, 0x08, 0x4F, "Error");
    // The title gets a blank on each side, 7 cells in an interior of 8; the spare cell is on the
    // left.
    EXPECT_EQ(vm.TextAt(10, 22, 7), " Error ");
    EXPECT_EQ(vm.AttrAt(10, 23), 0x4F);
    EXPECT_EQ(vm.TextAt(12, 20, 10), "█▄▄▄▄▄▄▄▄█");
    EXPECT_EQ(vm.CharAt(11, 21), '.');  // no fill: the interior keeps its cells
    // The shadow darkens the strip below (from col+1) and right, keeping characters.
    EXPECT_EQ(vm.AttrAt(13, 21), 0x08);
    // The box ends at row 12 and column 29, so the shadow takes row 13 from column 21 to 30, and
    // column 30 from row 11 down.
    EXPECT_EQ(vm.AttrAt(13, 30), 0x08);
    EXPECT_EQ(vm.AttrAt(13, 20), 0x5F);
    EXPECT_EQ(vm.AttrAt(11, 30), 0x08);
    EXPECT_EQ(vm.CharAt(13, 21), '.');
}

}  // namespace
}  // namespace tw
