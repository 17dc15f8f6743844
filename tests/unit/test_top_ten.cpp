// The top-ten list: the date text, entering scores, the score file's
// records, and the top-ten window.
#include "Fixture.h"

#include "scores/Scores.h"

#include <string>
#include <vector>

namespace tw {
namespace {

// Checks the top-ten list from three sides: how a date and a seat's score become an entry, how the
// list is packed into bytes and read back, and how its window looks on the screen. The tests work
// on the shared Scores and Table, whose list is counted from 1. Keys are queued before a window
// opens, because the call returns only once the window has been closed. What the window shows is
// therefore picked up by the OnTick hook while it waits, and checked afterwards.
class TopTenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Texts.ScoreFileBase = "QUORAX";
    }

    // Entries 1..10 with these scores, named E1..E10 and dated D1..D10.
    static void FillList(const std::vector<int>& scores) {
        // Entries count from 1 but the vector from 0, so the caller must pass at least ten scores;
        // a shorter vector would be read past its end.
        for (size_t i = 1; i <= 10; ++i)
            Scores.TopTen[i] = TopTenEntry{static_cast<int16_t>(scores[i - 1]), "E" + std::to_string(i),
                                      "D" + std::to_string(i)};
    }

    // The highlighted list line seen while the window waits (0 = none).
    int highlightSeen = -1;
    // Only the first tick is recorded. A highlightSeen still at -1 afterwards means that no tick
    // came, so no window waited; 0 means one waited without a highlight.
    void WatchHighlight() {
        vm.OnTick = [this] {
            if (highlightSeen >= 0) return;
            highlightSeen = 0;
            for (int line = 1; line <= 10; ++line)
                if (vm.AttrAt(line + 5, 22) == ColourOf(0, 15)) highlightSeen = line;
        };
    }

    static constexpr int C = 21;  // left column of the window
};

// ---- Date text ----------------------------------------------------------------

struct DateCase {
    Date date;
    const char* text;
};

class DateTextTest : public TopTenTest, public ::testing::WithParamInterface<DateCase> {};

// The month is padded with a blank and the day with a zero, which keeps dates at ten characters,
// the size of the record's date field.
TEST_P(DateTextTest, MonthKeepsItsBlankDayGetsItsZero) {
    EXPECT_EQ(DateText(GetParam().date), GetParam().text);
}

// Year 10000 would give the eleven characters " 2/03/10000"; the cut to ten drops the last zero.
INSTANTIATE_TEST_SUITE_P(Dates, DateTextTest,
                         ::testing::Values(DateCase{{2026, 3, 7}, " 3/07/2026"},
                                           DateCase{{2026, 12, 25}, "12/25/2026"},
                                           DateCase{{2026, 11, 5}, "11/05/2026"},
                                           DateCase{{2027, 1, 15}, " 1/15/2027"},
                                           DateCase{{1999, 10, 1}, "10/01/1999"},
                                           DateCase{{2000, 1, 1}, " 1/01/2000"},
                                           DateCase{{10000, 2, 3}, " 2/03/1000"}));  // kept to ten

// ---- Entering a score ---------------------------------------------------------------

struct InsertCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* what;
    std::vector<int> list;
    int score;
    int line;  // where it enters; 0 = it does not
};

class TopTenInsertTest : public TopTenTest, public ::testing::WithParamInterface<InsertCase> {};

const std::vector<int> Full = {200, 180, 160, 150, 140, 120, 100, 80, 60, 40};

TEST_P(TopTenInsertTest, EntersAtItsLineAndShowsItHighlighted) {
    const InsertCase& c = GetParam();
    FillList(c.list);
    Table.Seats[2] = PlayerSlot{"Newcomer", false, 12, static_cast<int16_t>(c.score)};
    vm.today = Date{2026, 3, 7};
    if (c.line > 0) vm.Key(Key::Enter);
    WatchHighlight();
    std::string before = Rows();

    TopTenInsert(2);

    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back("E" + std::to_string(i));
    if (c.line > 0) {
        expected.insert(expected.begin() + (c.line - 1), "Newcomer");
        expected.pop_back();
    }
    for (size_t i = 1; i <= 10; ++i) EXPECT_EQ(Scores.TopTen[i].Name, expected[i - 1]) << "line " << i;
    if (c.line > 0) {
        const TopTenEntry& e = Scores.TopTen[c.line];
        EXPECT_EQ(e.Score, c.score);
        // The date comes from the machine's clock, set above to 7 March 2026.
        EXPECT_EQ(e.Date, " 3/07/2026");
        EXPECT_TRUE(Scores.TopTenChanged);
        EXPECT_EQ(highlightSeen, c.line);
    } else {
        EXPECT_FALSE(Scores.TopTenChanged);
        EXPECT_EQ(highlightSeen, -1) << "no window may open";
    }
    EXPECT_TRUE(vm.ScriptDone());
    // The window must put back what it covered, and leave no entry on the window stack.
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Windows.Depth, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, TopTenInsertTest,
    ::testing::Values(InsertCase{"FirstRunZero", std::vector<int>(10, 0), 0, 1},
                      InsertCase{"EqualToFourth", Full, 150, 4},
                      InsertCase{"BetweenFourthAndFifth", Full, 145, 5},
                      InsertCase{"LowerThanAll", Full, 39, 0},
                      InsertCase{"EqualToTenth", Full, 40, 10},
                      InsertCase{"Best", Full, 250, 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TopTenTest, LaterSeatWithTheSameScoreGoesAbove) {
    Table.Seats[1] = PlayerSlot{"Ann", false, 10, 120};
    Table.Seats[2] = PlayerSlot{"PC", true, 12, 120};
    Table.Seats[3] = PlayerSlot{"Bob", false, 11, 90};
    vm.Key(Key::Enter);
    vm.Key(Key::Enter);
    vm.Key(Key::Enter);
    for (int seat = 1; seat <= 3; ++seat) TopTenInsert(seat);
    EXPECT_EQ(Scores.TopTen[1].Name, "PC");
    EXPECT_EQ(Scores.TopTen[2].Name, "Ann");
    EXPECT_EQ(Scores.TopTen[3].Name, "Bob");
    EXPECT_EQ(Scores.TopTen[4].Name, "");
    EXPECT_EQ(Scores.TopTen[4].Score, 0);
    EXPECT_TRUE(vm.ScriptDone());
}

// ---- Records of the score file ---------------------------------------------------

TopTenList SampleList() {
    TopTenList list{};
    list[1] = {250, "ABCDEFGHIJ", "12/25/2026"};
    list[2] = {300, "Ann", " 3/07/2026"};
    // The lengths are given explicitly because the name holds a zero byte, at which a plain C
    // string would end, losing the Z.
    list[3] = {-32768, std::string("\x1b[2J\x07\xff\x80\x01\x00Z", 10), std::string("\x9b\x0d\x0a", 3)};
    list[4] = {32767, "", ""};
    list[5] = {-1, "x", "y"};
    return list;  // entries 6..10 empty
}

// A record takes 24 bytes: two for the score, then a length byte and ten text bytes for the name,
// and the same for the date. Ten records make 240.
TEST(ScoreFileRecords, LayoutIsLowByteFirstLengthPrefixedZeroPadded) {
    std::vector<uint8_t> data = EncodeTopTen(SampleList());
    ASSERT_EQ(data.size(), 240u);
    // Entry 2 follows entry 1's full-length texts: its padding must be zeros.
    std::vector<uint8_t> second(data.begin() + 24, data.begin() + 48);
    // 300 is 0x012C, so 0x2C comes first. The three letters of Ann leave seven padding bytes
    // before the date's length.
    std::vector<uint8_t> want = {0x2C, 0x01, 3, 'A', 'n', 'n', 0, 0, 0, 0, 0, 0, 0,
                                 10, ' ', '3', '/', '0', '7', '/', '2', '0', '2', '6'};
    EXPECT_EQ(second, want);
    EXPECT_EQ(data[48], 0x00);  // -32768
    EXPECT_EQ(data[49], 0x80);
    EXPECT_EQ(data[72], 0xFF);  // 32767
    EXPECT_EQ(data[73], 0x7F);
    for (size_t i = 5 * 24; i < 240; ++i) EXPECT_EQ(data[i], 0) << "byte " << i;  // empty entries
}

// Bytes beyond a text's length must not reach the decoded entry, so they are overwritten with 0xA5
// before decoding.
TEST(ScoreFileRecords, RoundTripIgnoresPaddingAndCutsLongLengths) {
    TopTenList list = SampleList();
    std::vector<uint8_t> data = EncodeTopTen(list);
    // Garbage wherever a text is shorter than its field.
    for (size_t rec = 0; rec < 10; ++rec)
        for (size_t field : {size_t{2}, size_t{13}})
            for (size_t k = data[rec * 24 + field]; k < 10; ++k) data[rec * 24 + field + 1 + k] = 0xA5;
    // More than ten records: the eleventh is not read.
    std::vector<uint8_t> longer = data;
    // 264 bytes are eleven records of 24.
    longer.resize(264, 0x77);

    for (const auto* bytes : {&data, &longer}) {
        TopTenList back{};
        DecodeTopTen(*bytes, back);
        for (size_t i = 1; i <= 10; ++i) {
            EXPECT_EQ(back[i].Score, list[i].Score) << "entry " << i;
            EXPECT_EQ(back[i].Name, list[i].Name) << "entry " << i;
            EXPECT_EQ(back[i].Date, list[i].Date) << "entry " << i;
        }
    }

    // Record index 6 is entry 7. It was empty, so the loop above filled all its text bytes with
    // 0xA5, and a length cut to ten must yield exactly ten of them.
    data[6 * 24 + 2] = 200;  // a name length above ten counts as ten
    data[6 * 24 + 13] = 11;
    TopTenList back{};
    DecodeTopTen(data, back);
    EXPECT_EQ(back[7].Name, std::string(10, '\xA5'));
    EXPECT_EQ(back[7].Date.size(), 10u);
}

// ---- The window -------------------------------------------------------------------

TEST_F(TopTenTest, WindowShowsTheListAndClosesWithEnter) {
    Scores.TopTen = SampleList();
    vm.Key(Key::Enter);
    std::string before = Rows();
    std::string seen;
    vm.OnTick = [&] {
        if (seen.empty()) seen = vm.ScreenText();
    };

    ShowTopTen(0);

    const std::vector<std::string> lines = Lines(seen);
    // Stops here if the screen text is too short, since row() indexes the lines without a check.
    ASSERT_GE(lines.size(), 17u);
    auto row = [&](int r) { return lines[static_cast<size_t>(r - 1)]; };
    EXPECT_NE(row(4).find(" QUORAX Top Ten Scores! "), std::string::npos);
    EXPECT_NE(row(5).find("      Score  Player         Date    "), std::string::npos);
    const std::string gap(3, ' ');
    // A score is right-aligned to three cells within a field of six; a name takes ten cells and
    // two blanks, so Ann is followed by nine blanks before the date.
    EXPECT_NE(row(6).find(" 1" + gap + "250" + gap + "ABCDEFGHIJ  12/25/2026"), std::string::npos);
    EXPECT_NE(row(7).find(" 2" + gap + "300" + gap + "Ann" + std::string(9, ' ') + " 3/07/2026"), std::string::npos);
    EXPECT_NE(row(10).find(" 5" + gap + " -1" + gap + "x" + std::string(11, ' ') + "y"), std::string::npos);
    EXPECT_NE(row(15).find("10" + gap + "  0" + std::string(27, ' ') + "█"), std::string::npos);

    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_TRUE(vm.ScriptDone());
}

TEST_F(TopTenTest, HighlightTurnsOneLineWhiteOnBlack) {
    vm.Key(Key::Enter);
    std::vector<uint8_t> attrs;
    vm.OnTick = [&] {
        if (!attrs.empty()) return;
        for (int col = C; col <= C + 38; ++col) attrs.push_back(vm.AttrAt(8, col));
        attrs.push_back(vm.AttrAt(7, C + 8));
    };
    ShowTopTen(3);
    ASSERT_EQ(attrs.size(), 40u);
    EXPECT_EQ(attrs[0], Scheme.TopTenFrameColour);
    for (size_t k = 1; k <= 37; ++k) EXPECT_EQ(attrs[k], ColourOf(0, 15)) << "column " << C + static_cast<int>(k);
    EXPECT_EQ(attrs[38], Scheme.TopTenFrameColour);
    EXPECT_EQ(attrs[39], Scheme.TopTenTextColour);  // line 2 stays plain
}

TEST_F(TopTenTest, StrangeEntriesStayInsideTheirColumns) {
    Scores.TopTen = SampleList();
    Scores.TopTen[4].Name = "TwelveLetter";  // longer than a record can hold
    vm.Key(Key::Enter);
    std::vector<std::vector<uint8_t>> rows;
    vm.OnTick = [&] {
        if (!rows.empty()) return;
        for (int r : {8, 9}) {
            std::vector<uint8_t> cells;
            // Raw character codes are kept, so control and high bytes can be compared exactly.
            for (int col = C; col <= C + 39; ++col) cells.push_back(vm.CharAt(r, col));
            rows.push_back(cells);
        }
    };
    ShowTopTen(0);
    ASSERT_EQ(rows.size(), 2u);
    // Offsets count from the window's left column: the score starts at 8, the name at 14 and the
    // date at 26.
    auto text = [](const std::vector<uint8_t>& cells, int from, int n) {
        return std::string(cells.begin() + from, cells.begin() + from + n);
    };
    // Line 3: the 16-bit minimum and a name of control, escape and high bytes.
    EXPECT_EQ(text(rows[0], 8, 6), "-32768");
    EXPECT_EQ(text(rows[0], 14, 11), std::string("\x1b[2J\x07\xff\x80\x01\x00Z ", 11));
    EXPECT_EQ(text(rows[0], 26, 4), std::string("\x9b\x0d\x0a ", 4));
    EXPECT_EQ(rows[0][38], 0xDB);  // right frame
    // Line 4: the in-memory name is shown to its ten characters.
    EXPECT_EQ(text(rows[1], 8, 6), "32767 ");
    EXPECT_EQ(text(rows[1], 14, 12), "TwelveLett  ");
    EXPECT_EQ(rows[1][38], 0xDB);
}

}  // namespace
}  // namespace tw
