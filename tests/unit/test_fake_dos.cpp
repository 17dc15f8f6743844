// The imitation DOS prompt.
#include "Fixture.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace tw {
namespace {

// A virtual machine that also shows the screen at every border change, which
// is the moment just before the game screen comes back.
class BorderWatchingMachine : public VirtualPlatform {
public:
    // The colour is recorded before the callback runs and passed on only afterwards. Inside
    // onBorder, borders therefore already counts this change, while Border() still gives the old
    // colour.
    void SetBorder(int colour) override {
        borders.push_back(colour);
        if (onBorder) onBorder();
        VirtualPlatform::SetBorder(colour);
    }
    std::vector<int> borders;
    std::function<void()> onBorder;
};

std::string InCase(std::string_view word, bool capitals) {
    std::string s(word);
    // The casts to unsigned char matter because toupper and tolower are undefined for negative
    // char values.
    for (char& c : s) c = static_cast<char>(capitals ? std::toupper(static_cast<unsigned char>(c))
                                                     : std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class FakeDosTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The drawing below has to land on this machine, because the snapshot in game is read from
        // it.
        InstallPlatform(&machine);
        ScreenInit();
        // A game screen with its legend and border.
        FillRect({1, 1, 24, 80}, Scheme.BackdropColour, 0xB1);
        WriteAt(10, 30, 0x4F, "the game");
        SetLegend(Legend::Roll);
        SetBorder(Scheme.BackdropBg);
        // Drops the change made by the line above, so that the count starts with ShowFakeDos. Both
        // the size test in onBorder and the expected border lists rely on this.
        machine.borders.clear();
        SetCursorShape(CursorHidden);
        game = machine.Cells(0);
        // The first change enters the console and the second leaves it, so at size 2 the console
        // text is still on the screen.
        machine.onBorder = [this] {
            if (machine.borders.size() == 2) last = machine.ScreenText();
        };
    }
    // The machine is a member of this fixture, so vm must be installed again before the machine is
    // destroyed.
    void TearDown() override { InstallPlatform(&vm); }

    // The rows of a screen's text without their trailing blanks.
    static std::vector<std::string> TrimmedRows(const std::string& screen) {
        std::vector<std::string> rows = Lines(screen);
        // For an all-blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
        // row is erased. With "/>" and 78 blanks the last hit is index 1 and erasing starts at 2.
        for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
        return rows;
    }
    void ExpectGameBack() {
        EXPECT_TRUE(machine.Cells(0) == game);
        EXPECT_EQ(machine.Border(), Scheme.BackdropBg);
        EXPECT_EQ(machine.CursorShape(), CursorHidden);
        EXPECT_EQ(Inputs.LegendNo, Legend::Roll);
        EXPECT_EQ(Windows.Depth, 0);
    }

    BorderWatchingMachine machine;
    Page game{};
    std::string last;  // the console screen as it was left
    const std::string Upper = InCase(ReturnWord, true), Lower = InCase(ReturnWord, false);
};

TEST_F(FakeDosTest, ReturnWordIsTwoLetters) {
    // The mixed-case words in NotTheReturnWordTest split the word after its first letter, so they
    // need two characters that both have a capital and a small form.
    ASSERT_EQ(ReturnWord.size(), 2u);
    for (char c : ReturnWord) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)));
}

TEST_F(FakeDosTest, ShowsAPlainDosScreenWithThePrompt) {
    std::string first;
    uint8_t attr = 0;
    int border = -1;
    uint16_t shape = 0;
    // Samples the console at the first tick only, with a filled first as the marker. After
    // ShowFakeDos returns, the game screen is back and these values can no longer be read.
    machine.OnTick = [&] {
        if (!first.empty()) return;
        first = machine.ScreenText();
        attr = machine.AttrAt(12, 40);
        border = machine.Border();
        shape = machine.CursorShape();
    };
    machine.Type(Lower + "\r");
    ShowFakeDos();

    std::vector<std::string> rows = TrimmedRows(first);
    EXPECT_EQ(rows[0], "/>");
    for (size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << "row " << r + 1;
    EXPECT_EQ(attr, 0x07);
    EXPECT_EQ(border, 0);
    EXPECT_EQ(shape, Screen.InitialCursor);
    EXPECT_EQ(machine.borders, (std::vector<int>{0, Scheme.BackdropBg}));
    ExpectGameBack();
}

TEST_F(FakeDosTest, EveryLineIsABadCommandTheEmptyOneAndTheLastToo) {
    machine.Type("dir\r");
    machine.Key('\r');
    machine.Type("cls\bd\r");  // Backspace corrects
    machine.Type(Upper + "\r");
    ShowFakeDos();

    std::vector<std::string> rows = TrimmedRows(last);
    // Each entered line takes three rows: prompt, answer and a blank. Four entries fill 12 rows,
    // and the resize pads the rest of the 25 with empty strings.
    std::vector<std::string> expected = {"/>dir", "Bad command or file name", "", "/>",
                                         "Bad command or file name", "", "/>cld",
                                         "Bad command or file name", "", "/>" + Upper,
                                         "Bad command or file name", ""};
    expected.resize(25);
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(machine.ScriptDone());
    ExpectGameBack();
}

// The parameter is a case number, not a word, because the words are built from Upper and Lower,
// which exist only once a fixture has been constructed.
class NotTheReturnWordTest : public FakeDosTest, public ::testing::WithParamInterface<int> {};

TEST_P(NotTheReturnWordTest, KeepsTheImitationGoing) {
    std::string word;
    switch (GetParam()) {
    case 0: word = Upper.substr(0, 1) + Lower.substr(1); break;  // Go
    case 1: word = Lower.substr(0, 1) + Upper.substr(1); break;  // gO
    case 2: word = Lower + " "; break;
    case 3: word = " " + Lower; break;
    case 4: word = Upper + "X"; break;
    case 5: word = Lower + "ne"; break;
    case 6: word = Lower.substr(0, 1); break;
    }
    machine.Type(word + "\r");
    // Ends the console after the wrong word. Had that word ended it already, this input would be
    // left over and ScriptDone would fail.
    machine.Type(Lower + "\r");
    ShowFakeDos();
    EXPECT_TRUE(machine.ScriptDone());
    std::vector<std::string> rows = TrimmedRows(last);
    // The first entry fills rows 0 to 2, so the second prompt stands in row 3.
    EXPECT_EQ(rows[3], "/>" + Lower);
    ExpectGameBack();
}

// The end of Range is exclusive: 0 to 6 match the seven cases of the switch, and a new case needs
// a higher end.
INSTANTIATE_TEST_SUITE_P(Words, NotTheReturnWordTest, ::testing::Range(0, 7));

TEST_F(FakeDosTest, ScrollsLikeDosAndTheGameComesBackWhole) {
    for (int i = 1; i <= 15; ++i) machine.Type("line" + std::to_string(i) + "\r");
    machine.Type(Upper + "\r");
    ShowFakeDos();

    // 16 answers of three lines each: the screen shows the last 24 and the
    // cursor's empty line.
    std::vector<std::string> rows = TrimmedRows(last);
    EXPECT_EQ(rows[0], "/>line9");
    EXPECT_EQ(rows[18], "/>line15");
    EXPECT_EQ(rows[21], "/>" + Upper);
    EXPECT_EQ(rows[22], "Bad command or file name");
    EXPECT_EQ(rows[23], "");
    EXPECT_EQ(rows[24], "");
    ExpectGameBack();
}

TEST_F(FakeDosTest, MonochromeLeavesTheBorderAlone) {
    Options.MonoScheme = true;
    SetupColours();
    // The qualified call bypasses the recording override, so borders stays empty unless
    // ShowFakeDos itself changes the border.
    machine.VirtualPlatform::SetBorder(3);
    machine.Type(Lower + "\r");
    ShowFakeDos();
    EXPECT_TRUE(machine.borders.empty());
    EXPECT_EQ(machine.Border(), 3);
    // ExpectGameBack is not used here because it expects the scheme's border colour, while this
    // test keeps 3.
    EXPECT_TRUE(machine.Cells(0) == game);
}

}  // namespace
}  // namespace tw
