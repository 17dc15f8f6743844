// The title, dedication and farewell screens and their page transitions.
#include "Fixture.h"

#include "board/Board.h"
#include "board/ShowScreensArt.h"
#include "game/Game.h"
#include "scores/Scores.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

// Adds InitSession to the common set-up. A fixture with its own SetUp has to call this one first,
// as FarewellTest does.
class ShowScreensTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        InitSession();
    }

    // TextAt returns UTF-8 while the art is stored as CP437 bytes, so the art is converted before
    // the two are compared.
    static std::string Utf8(std::string_view cp437) { return Cp437ToUtf8(cp437); }
};

// ---- The block art --------------------------------------------------------------

bool IsBlockArt(uint8_t ch) { return ch == ' ' || ch == 219 || ch == 220 || ch == 223; }

TEST(BannerArt, BannersHaveTheirSizesAndOnlyBlockCells) {
    for (std::string_view row : PublisherBanner) {
        EXPECT_EQ(row.size(), 65u);
        for (char ch : row) EXPECT_TRUE(IsBlockArt(static_cast<uint8_t>(ch)));
    }
    for (std::string_view row : TitleBanner) {
        EXPECT_EQ(row.size(), 73u);
        for (char ch : row) EXPECT_TRUE(IsBlockArt(static_cast<uint8_t>(ch)));
    }
}

// Counts columns from 0 within the art, not from 1 as on the screen.
bool ColumnBlank(const std::array<std::string_view, 4>& art, size_t col) {
    for (std::string_view row : art)
        if (row[col] != ' ') return false;
    return true;
}

TEST(BannerArt, EveryLetterAreaHoldsOneLetter) {
    // The areas tile the banner; each has ink, and the cell after it is a
    // gap or the start of the next area.
    int next = 0;
    // The variable next is the first column not yet covered. An area may start later than that
    // when the columns skipped are blank, and the last area must end at the banner's width of 65.
    // Letters are numbered from 1, so entry 0 is not looked at.
    for (int l = 1; l <= 9; ++l) {
        const BannerLetter& a = BannerLetters[static_cast<size_t>(l)];
        EXPECT_GE(a.Offset, next) << "letter " << l;
        bool ink = false;
        for (int c = a.Offset; c < a.Offset + a.Width; ++c) ink |= !ColumnBlank(PublisherBanner, static_cast<size_t>(c));
        EXPECT_TRUE(ink) << "letter " << l;
        for (int c = next; c < a.Offset; ++c) EXPECT_TRUE(ColumnBlank(PublisherBanner, static_cast<size_t>(c)));
        next = a.Offset + a.Width;
    }
    EXPECT_EQ(next, 65);
    // The title's three colour ranges (screen columns 4-31, 32-52, 53-76)
    // part between letters.
    EXPECT_TRUE(ColumnBlank(TitleBanner, 31 - 4));
    // Screen column 53 is art column 49, the first of the third range; the line above tests screen
    // column 31, the last of the first range.
    EXPECT_TRUE(ColumnBlank(TitleBanner, 53 - 4));
}

// ---- Transitions -------------------------------------------------------------------

TEST_F(ShowScreensTest, DissolveEndsWithTheWholeRectangleCopied) {
    SetWritePage(1);
    FillRect(WholeScreen, 0x1E, 'n');
    SetWritePage(0);
    FillRect(WholeScreen, 0x07, 'o');
    // Two offset pairs within the rectangle, row before column: 0 and 0 give (9, 6), 6 and 68 give
    // (9 + 6, 6 + 68).
    vm.ScriptRandom({0, 0, 6, 68});  // cells (9, 6) and (15, 74)
    std::vector<std::string> corners;
    vm.OnTick = [&] { corners.push_back(vm.TextAt(9, 6, 1) + vm.TextAt(15, 74, 1)); };
    // Two cells are copied one at a time; the rest of the rectangle must follow at the end,
    // whichever cells the random numbers chose.
    Dissolve(1, 0, {9, 6, 7, 69}, 0, 2);
    EXPECT_EQ(corners, (std::vector<std::string>{"no", "nn"}));
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            bool inside = r >= 9 && r <= 15 && c >= 6 && c <= 74;
            ASSERT_EQ(vm.CharAt(r, c), inside ? 'n' : 'o') << r << "," << c;
        }
    EXPECT_EQ(Screen.WritePage, 0);
}

TEST_F(ShowScreensTest, CurtainUnrollsTheNewPictureAndPushesTheOldOneDown) {
    SetWritePage(1);
    for (int r = 1; r <= 25; ++r) FillRect({r, 1, 1, 80}, 0x1E, static_cast<uint8_t>('A' + r - 1));
    SetWritePage(0);
    for (int r = 1; r <= 25; ++r) FillRect({r, 1, 1, 80}, 0x07, static_cast<uint8_t>('a' + r - 1));
    std::vector<std::string> afterThird;
    int steps = 0;
    vm.OnTick = [&] {
        if (++steps == 3)
            for (int r = 1; r <= 6; ++r) afterThird.push_back(vm.TextAt(r, 1, 1));
    };
    CurtainDrop(WholeScreen, 40);
    // After three steps three new rows are in place, and old row 1 has moved down to row 4. One
    // step for each of the 25 rows, at 40 ms, makes the full second checked below.
    EXPECT_EQ(afterThird, (std::vector<std::string>{"A", "B", "C", "a", "b", "c"}));
    EXPECT_TRUE(vm.Cells(0) == vm.Cells(1));
    EXPECT_EQ(vm.delayTotalMs, 25 * 40);
    EXPECT_EQ(Screen.WritePage, 0);
}

// ---- Title screen ----------------------------------------------------------------

struct TitlePages {
    const char* name;
    int maxPage;
    bool fast;
    bool usesPage1;
};

class TitlePagesTest : public ShowScreensTest, public ::testing::WithParamInterface<TitlePages> {};

TEST_P(TitlePagesTest, OnOnePageOrInFastModeTheTitleIsDrawnDirectly) {
    const TitlePages& c = GetParam();
    // Emptied first, so that a write to page 1 leaves a trace.
    vm.Cells(1) = Page{};
    Screen.MaxPage = static_cast<uint8_t>(c.maxPage);
    Options.FastMode = c.fast;
    Options.DemoMode = true;
    vm.delayTotalMs = 0;
    ShowTitle();
    EXPECT_EQ(vm.Cells(1) != Page{}, c.usesPage1);
    // The time is the same in all three cases: a demonstration shows the title for 300 steps of 10
    // ms, and the way the picture arrives adds no delay.
    EXPECT_EQ(vm.delayTotalMs, 300 * 10);
    EXPECT_EQ(vm.TextAt(10, 8, 65), Utf8(PublisherBanner[0]));
    EXPECT_EQ(vm.TextAt(13, 8, 65), Utf8(PublisherBanner[3]));
    const std::string sub(Subtitle);
    EXPECT_EQ(vm.TextAt(14, (80 - static_cast<int>(sub.size())) / 2 + 1, static_cast<int>(sub.size())), sub);
    EXPECT_EQ(vm.TextAt(2, 2, 8), "resents ");
    EXPECT_EQ(vm.TextAt(3, 2, 8), "esents  ");  // each row turned one more step
    EXPECT_EQ(Inputs.LegendNo, Legend::AnyKey);
    EXPECT_EQ(Screen.WritePage, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, TitlePagesTest,
                         ::testing::Values(TitlePages{"OnePage", 0, false, false}, TitlePages{"FastMode", 3, true, false},
                                           TitlePages{"FourPages", 3, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowScreensTest, TitleKeepsTheBannerBoxForTheFarewell) {
    Options.DemoMode = true;
    ShowTitle();
    std::array<Cell, 69> top{};
    SaveRect({9, 6, 1, 69}, top);
    for (int c = 0; c < 69; ++c) EXPECT_TRUE(Board.BannerSave[static_cast<size_t>(c)] == top[static_cast<size_t>(c)]);
    // The box is 69 cells wide and stored row by row, so 69 + 2 is its second row, third column:
    // screen cell (10, 8), where the banner begins.
    EXPECT_EQ(Board.BannerSave[69 + 2].ch, static_cast<uint8_t>(PublisherBanner[0][0]));
}

struct TitleEnd {
    const char* name;
    // Receives the start time because events are scripted at absolute times on the machine's
    // clock. A plain function pointer is enough, as the lambdas below capture nothing.
    void (*script)(VirtualPlatform&, int64_t);  // times from the screen's start
    int64_t shownMs;
};

class TitleEndTest : public ShowScreensTest, public ::testing::WithParamInterface<TitleEnd> {};

TEST_P(TitleEndTest, TitleEndsByKeyMouseOrTimeAfterItsMinimum) {
    Options.FastMode = true;
    vm.delayTotalMs = 0;
    GetParam().script(vm, vm.NowMs());
    ShowTitle();
    EXPECT_EQ(vm.delayTotalMs, GetParam().shownMs);
    // A key left behind would be there for whatever reads the keyboard next.
    EXPECT_FALSE(vm.KeyWaiting()) << "the key was not read away";
    EXPECT_TRUE(vm.ScriptDone());
}

// The title stays for at least 300 steps: a key at 500 ms or typed ahead is kept and acts at 3000
// ms. Later input ends it at once, even between steps, so a key at 4025 ms gives exactly 4025.
// With no input it ends after 5000 steps.
INSTANTIATE_TEST_SUITE_P(
    Ends, TitleEndTest,
    ::testing::Values(
        TitleEnd{"KeyDuringTheFirst300Steps", [](VirtualPlatform& v, int64_t t) { v.Key('x', t + 500); }, 300 * 10},
        TitleEnd{"KeyTypedBeforeTheScreen", [](VirtualPlatform& v, int64_t) { v.TypeAhead('x'); }, 300 * 10},
        TitleEnd{"KeyLater", [](VirtualPlatform& v, int64_t t) { v.Key('x', t + 4000); }, 400 * 10},
        TitleEnd{"KeyBetweenTwoStepsThatDraw", [](VirtualPlatform& v, int64_t t) { v.Key('x', t + 4025); }, 4025},
        TitleEnd{"Nothing", [](VirtualPlatform&, int64_t) {}, 5000 * 10},
        TitleEnd{"MousePressLater", [](VirtualPlatform& v, int64_t t) { v.Press(3, 3, 2, t + 4500); }, 450 * 10}),
    [](const auto& info) { return std::string(info.param.name); });

class TitleColoursTest : public ShowScreensTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TitleColoursTest, TitleAnimationDrawsItsColoursInOrder) {
    // Letter, twinkle, wallpaper text and wallpaper background, step by step;
    // the first background drawn at step 100 is the backdrop's and is drawn again.
    // The wallpaper's background drawn at step 300 is 1, which monochrome turns to 7.
    const bool mono = GetParam();
    const int tbAt300 = mono ? 7 : 1;
    Options.MonoScheme = mono;
    // Has to follow MonoScheme and come before the script below, which reads Scheme.BackdropBg.
    SetupColours();
    Options.FastMode = true;
    Options.DemoMode = true;
    // The random numbers form one queue, so they must be pushed in the order the title draws them:
    // a letter at every step, a twinkle colour at every 3rd, a text colour at every 20th and a
    // background at every 100th. Step 300 draws all four.
    for (int n = 1; n <= 300; ++n) {
        vm.ScriptRandom({n == 300 ? 1 : 0});  // the letter: 2 at the last step, else 1
        if (n % 3 == 0) vm.ScriptRandom({n % 8});
        if (n % 20 == 0) vm.ScriptRandom({(n / 20) % 8});
        if (n == 100) vm.ScriptRandom({Scheme.BackdropBg, 3});
        if (n == 200) vm.ScriptRandom({2});
        if (n == 300) vm.ScriptRandom({1});
    }
    vm.ScriptRandom({6});  // left over: the title draws nothing more
    ShowTitle();
    const int tf = (300 / 20) % 8 + 8;
    EXPECT_EQ(vm.AttrAt(1, 1), ColourOf(tbAt300, 15));
    EXPECT_EQ(vm.AttrAt(2, 2), ColourOf(tbAt300, tf));
    EXPECT_EQ(vm.AttrAt(23, 79), ColourOf(tbAt300, tf));
    // Row 16 and column 75 lie just outside the banner box, and the wallpaper there is on black
    // with its text colour less 8: 15 becomes 7.
    EXPECT_EQ(vm.AttrAt(16, 8), ColourOf(0, tf - 8));
    EXPECT_EQ(vm.AttrAt(10, 75), ColourOf(0, tf - 8));
    // Letter 2 took the last twinkle, letter 1 the one before.
    EXPECT_EQ(vm.AttrAt(10, 8 + 7), ColourOf(1, 300 % 8 + 8));
    // Step 297 scripted 297 % 8 = 1, which gives colour 9; step 300 scripted 4, which gives colour
    // 12 for letter 2.
    EXPECT_EQ(vm.AttrAt(13, 8 + 6), ColourOf(1, 297 % 8 + 8));
    // The 6 pushed last is still next in the queue, which shows the title drew neither more nor
    // fewer numbers than were scripted.
    EXPECT_EQ(Machine().Random(7), 6);
}

INSTANTIATE_TEST_SUITE_P(Schemes, TitleColoursTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Monochrome" : "Colour"); });

TEST_F(ShowScreensTest, TitleSleepsOnlyBeforeAStepThatDrawsAndShowsEveryStepAtItsTime) {
    // Each twinkle and each recolouring takes colours of their own, so the
    // banner's first letter and the wallpaper tell which steps drew last.
    Options.FastMode = true;
    Options.DemoMode = true;
    // Differs from the backdrop's own background, so the title accepts it at the first draw.
    const int tbLater = (Scheme.BackdropBg + 1) % 7;  // the wallpaper's background from step 100 on
    for (int n = 1; n <= 300; ++n) {
        vm.ScriptRandom({0});  // letter 1
        if (n % 3 == 0) vm.ScriptRandom({(n / 3) % 8});
        if (n % 20 == 0) vm.ScriptRandom({(n / 20) % 8});
        if (n % 100 == 0) vm.ScriptRandom({tbLater});
    }
    const int64_t start = vm.NowMs();
    int waits = 0;
    int wokenAt = 0;  // the step at whose end the last wait ended
    vm.OnTick = [&] {
        ++waits;
        const int64_t elapsed = vm.NowMs() - start;
        ASSERT_EQ(elapsed % 10, 0);
        // The number of steps completed when the wait ends. At 230 ms that is 23, so twinkled is
        // 21 and recoloured 20: the letter has colour 7 % 8 + 8 = 15 and the wallpaper text 1 % 8
        // + 8 = 9.
        const int step = static_cast<int>(elapsed / 10);
        // Every step up to this one is on the screen ...
        const int twinkled = step / 3 * 3, recoloured = step / 20 * 20;
        EXPECT_EQ(vm.AttrAt(10, 8), twinkled == 0 ? ColourOf(1, 14) : ColourOf(1, (twinkled / 3) % 8 + 8))
            << "at step " << step;
        EXPECT_EQ(vm.AttrAt(2, 2), recoloured == 0 ? ColourOf(0, 11)
                                                   : ColourOf(recoloured >= 100 ? tbLater : 0, (recoloured / 20) % 8 + 8))
            << "at step " << step;
        // ... and was shown for the whole wait: none came before its time.
        EXPECT_LE(std::max(twinkled, recoloured), wokenAt + 1) << "at step " << step;
        // Kept for the next tick: the one step after a wake-up may draw, later ones may not. A
        // wait that ended after step 2 lets step 3 draw, so at the next tick, after step 5,
        // twinkled is 3 and 3 <= 2 + 1 holds.
        wokenAt = step;
    };
    ShowTitle();
    vm.OnTick = nullptr;
    EXPECT_EQ(vm.NowMs() - start, 300 * 10);
    // A wake-up before each of the 100 twinkles and the 10 recolourings that
    // fall between them, and one for the last step.
    EXPECT_EQ(waits, 111);
}

// ---- Dedication screen ------------------------------------------------------------

class DedicationPagesTest : public ShowScreensTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DedicationPagesTest, DedicationShowsTitleAndBoardAndLeavesPageOneReady) {
    const bool pages = GetParam();
    Screen.MaxPage = pages ? 3 : 0;
    Options.FastMode = !pages;
    Options.DemoMode = true;
    // The visible screen at the first step of the animation.
    std::vector<std::string> rows;
    vm.OnTick = [&] {
        // Passes over waits that come before the legend is up, and over those after the first
        // picture is taken.
        if (!rows.empty() || Inputs.LegendNo != Legend::AnyKey) return;
        for (int i = 0; i < 4; ++i) rows.push_back(vm.TextAt(2 + i, 4, 73));
        rows.push_back(vm.RowText(6));
        rows.push_back(vm.RowText(24));
        rows.push_back(vm.TextAt(12, 10, 5));  // door 1's digit on the board
    };
    ShowDedication();
    vm.OnTick = nullptr;
    // Stops here if no picture was taken, since the lines below index into it.
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i], Utf8(TitleBanner[i]));
    EXPECT_NE(rows[4].find("v1.1, " + Texts.CreditLine), std::string::npos);
    const std::string dedication = "This program is dedicated to my family: " + Texts.DemoNames[2] + ", " +
                                   Texts.DemoNames[3] + ", " + Texts.DemoNames[4] + ", and " + Texts.DemoNames[5] + "!";
    EXPECT_NE(rows[5].find(dedication), std::string::npos);
    // With pages, the screen leaves page 1 selected for writing and cleared to the backdrop, so
    // what comes next can be drawn there at once.
    EXPECT_EQ(Screen.WritePage, pages ? 1 : 0);
    if (pages) {
        for (const Cell& cell : vm.Cells(1)) ASSERT_TRUE((cell == Cell{' ', Scheme.BackdropColour}));
    } else {
        EXPECT_EQ(vm.delayTotalMs, 30 * 10);  // demonstration: 30 steps, door moves without waits
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DedicationPagesTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "FourPages" : "OnePageFast"); });

TEST_F(ShowScreensTest, DedicationEndsOnAKeyAfterThirtySteps) {
    Options.FastMode = true;
    // 50 ms falls within the 30-step minimum, so the key is held and acts at 300 ms; the second
    // showing gets no key and runs its full 1000 steps.
    vm.Key('x', vm.NowMs() + 50);
    ShowDedication();
    EXPECT_EQ(vm.delayTotalMs, 30 * 10);
    EXPECT_FALSE(vm.KeyWaiting());
    vm.delayTotalMs = 0;
    ShowDedication();
    EXPECT_EQ(vm.delayTotalMs, 1000 * 10);
}

// ---- Farewell ---------------------------------------------------------------------

class FarewellTest : public ShowScreensTest {
protected:
    // Moves into a temporary folder, since the score file is written to the current directory.
    void SetUp() override {
        ShowScreensTest::SetUp();
        home = fs::current_path();
        folder = OwnTempFolder("tw_farewell_");
        fs::create_directories(folder);
        fs::current_path(folder);
        Scores.TopTen[1] = TopTenEntry{201, "Ann", "12-22-2026"};
    }
    void TearDown() override {
        // The folder has to be left before it is removed: some systems refuse to delete a current
        // directory.
        fs::current_path(home);
        fs::remove_all(folder);
    }

    // EndProgram ends by throwing ProgramExit here; -1 means that it returned normally, which the
    // tests do not accept.
    int Farewell() {
        try {
            EndProgram();
        } catch (const ProgramExit& e) {
            return e.code;
        }
        return -1;
    }

    // Read as raw bytes for comparison with EncodeTopTen; a missing file gives an empty vector.
    std::vector<uint8_t> ScoreFile() const {
        std::ifstream in(folder / "QUORAX.SCR", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path home, folder;
};

struct FarewellSave {
    const char* name;
    bool changed, kept, demo, written;
};

class FarewellSaveTest : public FarewellTest, public ::testing::WithParamInterface<FarewellSave> {};

TEST_P(FarewellSaveTest, WritesTheListOnlyWhenChangedKeptAndNotADemonstration) {
    const FarewellSave& c = GetParam();
    Scores.TopTenChanged = c.changed;
    Options.TopTenOn = c.kept;
    Options.DemoMode = c.demo;
    EXPECT_EQ(Farewell(), 0);
    EXPECT_EQ(fs::exists(folder / "QUORAX.SCR"), c.written);
    if (c.written) {
        EXPECT_EQ(ScoreFile(), EncodeTopTen(Scores.TopTen));
    }
}

// The last three rows each change one flag of the first, so every condition is shown to block the
// write by itself.
INSTANTIATE_TEST_SUITE_P(Runs, FarewellSaveTest,
                         ::testing::Values(FarewellSave{"Changed", true, true, false, true},
                                           FarewellSave{"Unchanged", false, true, false, false},
                                           FarewellSave{"NotKept", true, false, false, false},
                                           FarewellSave{"Demonstration", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FarewellTest, ShowsItsTextsUnderTheBannerAndRestoresTheCursor) {
    // Fills the saved banner box with a known cell, so the title need not run first; rows 1 to 7
    // must then show it from column 6.
    for (size_t i = 0; i < Board.BannerSave.size(); ++i) Board.BannerSave[i] = Cell{'#', 0x1E};
    vm.SetCursorShape(CursorHidden);
    EXPECT_EQ(Farewell(), 0);
    const std::string contact = Texts.ContactLines[0] + " / " + Texts.ContactLines[1];
    const std::vector<std::pair<int, std::string>> lines = {
        {9, "Thanks you for playing Tumblewicket!"},
        {11, "We are a group of microcomputer users who have linked our resources"},
        {12, "together to share knowledge, thus enhancing our computing experience."},
        {14, "Feel free to give our BBS a call to find out more about us."},
        {15, std::string(BbsLine)},
        {17, "The author welcomes any comments, questions , or complaints:"},
        {18, contact},
        {20, "(Donations ($5 sugg) appreciated, but by no means required)"},
        {22, "Please share a copy of this game with friends!"},
    };
    for (const auto& [row, text] : lines) {
        const int col = (80 - static_cast<int>(text.size())) / 2 + 1;
        EXPECT_EQ(vm.TextAt(row, col, static_cast<int>(text.size())), text) << "row " << row;
        // The position found counts from 0, hence col - 1; the first non-blank being there shows
        // that nothing stands to the left of the text.
        EXPECT_EQ(vm.RowText(row).find_first_not_of(' '), static_cast<size_t>(col - 1)) << "row " << row;
    }
    EXPECT_EQ(vm.TextAt(1, 6, 69), std::string(69, '#'));
    EXPECT_EQ(vm.TextAt(7, 6, 69), std::string(69, '#'));
    EXPECT_EQ(vm.TextAt(1, 1, 5), "     ");
    EXPECT_EQ(vm.AttrAt(8, 1), Scheme.FarewellColour);
    EXPECT_EQ(vm.CursorShape(), Screen.InitialCursor);
    EXPECT_EQ(vm.CursorRow(), 24);
    EXPECT_EQ(vm.CursorCol(), 1);
    EXPECT_EQ(vm.Border(), 0);
    // No real contact details: the contact lines point at the README.
    EXPECT_NE(contact.find("README.md"), std::string::npos);
}

class SignalSaveTest : public FarewellTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SignalSaveTest, SignalSavesTheListLikeTheFarewell) {
    const bool demo = GetParam();
    vm.SetArguments(demo ? std::vector<std::string>{"DF"} : std::vector<std::string>{"F"});
    struct Stop {};
    vm.OnTick = [&] {
        // At the title screen: a score has entered the list, then SIGTERM.
        Scores.TopTen[1] = TopTenEntry{77, "Zed", "12-22-2026"};
        Scores.TopTenChanged = true;
        // The signal has to come after the entry is made, as the list is saved while it is
        // handled.
        vm.Quit(15);
        // Unwinds out of RunProgram, which would otherwise go on past the title; the local type
        // keeps the catch below from taking in other exceptions.
        throw Stop{};
    };
    try {
        RunProgram();
    } catch (const Stop&) {
    }
    vm.OnTick = nullptr;
    EXPECT_EQ(fs::exists(folder / "QUORAX.SCR"), !demo);
    if (!demo) {
        TopTenList list{};
        DecodeTopTen(ScoreFile(), list);
        EXPECT_EQ(list[1].Score, 77);
        EXPECT_EQ(list[1].Name, "Zed");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SignalSaveTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Demonstration" : "PeoplePlaying"); });

}  // namespace
}  // namespace tw
