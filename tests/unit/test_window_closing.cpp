// Every window that waits to be closed: only its closing key (typed, or
// clicked in the legend) or a left click inside its box closes it. Each
// window meets each thing a player may do on a machine of its own.
#include "Fixture.h"

#include "rules/Rules.h"
#include "scores/Scores.h"

#include <string>
#include <tuple>
#include <vector>

namespace tw {
namespace {

struct WindowCase {
    const char* name;
    void (*open)();
    Rect box;  // as drawn, without its shadow
    uint8_t closingKey;
    int legendFrom, legendTo;        // the closing key's item on the legend row
    std::vector<uint8_t> otherKeys;  // keys the window passes over
    bool restores = true;            // the next player's prompt clears its rows instead
};

void PrintTo(const WindowCase& w, std::ostream* os) { *os << w.name; }

// Seats 1 and 2 are Ann and Bob; it is Bob's turn.
const WindowCase WindowCases[] = {
    {"MessageBox", [] { ShowMessage(10, 20, 4, "Hello", Message::WaitForOk, Help::None, ""); }, {10, 20, 3, 9}, Key::Esc,
     34, 39, {Key::Enter, Key::F1, 'x'}},  // "Esc-OK"; F1 without a topic does nothing
    {"Help", [] { ShowHelp(Help::Statistics); }, {6, 20, 14, 44}, Key::Enter, 32, 48,
     {Key::Esc, Key::PgUp, Key::PgDn, Key::F1, 'y'}},  // help does not nest
    {"ScoreWindow", [] { ShowScoreWindow("All Scores"); }, {17, 7, 4, 67}, Key::Enter, 33, 39,
     {Key::Esc, 'A', 'x'}},  // no commands in a window
    {"ScoreWindowOfThree", [] { Table.PlayerCount = 3; ShowScoreWindow("All Scores"); }, {16, 7, 5, 67}, Key::Enter, 33,
     39, {Key::Esc, 'x'}},  // its top follows the seat count
    {"Statistics", ShowStats, {5, 24, 5, 34}, Key::Enter, 33, 39, {Key::Esc, 'x'}},
    {"TopTen", [] { ShowTopTen(0); }, {4, 21, 13, 39}, Key::Enter, 33, 39, {Key::Esc, 'x'}},
    {"RollPrompt", ShowRollPrompt, {15, 30, 3, 21}, Key::Enter, 15, 21, {'x'}},
    {"CantUseRoll", [] { CantUseRoll(15, 49); }, {15, 49, 3, 31}, Key::Enter, 13, 23, {'x'}},
    {"NextPlayerPrompt", NextPlayerPrompt, {15, 27, 3, 28}, Key::Enter, 13, 23, {'x'}, false},
};

// What the player does while the window waits.
enum class Act {
    ClosingKey,
    OtherKeys,
    LegendFirstCell,  // left clicks on the legend row: the closing key's item, either end,
    LegendLastCell,
    BeforeTheLegend,  // and just outside it
    AfterTheLegend,
    TopLeft,  // left clicks inside the box
    TopRight,
    BottomLeft,
    BottomRight,
    Middle,
    Above,  // left clicks just outside the box; below and right lie on its shadow
    Below,
    LeftOf,
    RightOf,
    RightButtonInside,
};

struct Probe {
    const char* name;
    Act act;
    bool closes;
};

const Probe Probes[] = {
    {"ClosingKey", Act::ClosingKey, true},           {"OtherKeys", Act::OtherKeys, false},
    {"LegendFirstCell", Act::LegendFirstCell, true}, {"LegendLastCell", Act::LegendLastCell, true},
    {"BeforeTheLegend", Act::BeforeTheLegend, false}, {"AfterTheLegend", Act::AfterTheLegend, false},
    {"TopLeft", Act::TopLeft, true},                 {"TopRight", Act::TopRight, true},
    {"BottomLeft", Act::BottomLeft, true},           {"BottomRight", Act::BottomRight, true},
    {"Middle", Act::Middle, true},                   {"Above", Act::Above, false},
    {"Below", Act::Below, false},                    {"LeftOf", Act::LeftOf, false},
    {"RightOf", Act::RightOf, false},                {"RightButtonInside", Act::RightButtonInside, false},
};

void PrintTo(const Probe& p, std::ostream* os) { *os << p.name; }

struct Spot {
    int row, col;
};

// Where a click lands.
Spot Target(const WindowCase& w, Act act) {
    const Rect& b = w.box;
    const int midRow = b.Row + b.Rows / 2, midCol = b.Col + b.Cols / 2;
    switch (act) {
        case Act::LegendFirstCell: return {25, w.legendFrom};
        case Act::LegendLastCell: return {25, w.legendTo};
        case Act::BeforeTheLegend: return {25, w.legendFrom - 1};
        case Act::AfterTheLegend: return {25, w.legendTo + 1};
        case Act::TopLeft: return {b.Row, b.Col};
        case Act::TopRight: return {b.Row, b.Right()};
        case Act::BottomLeft: return {b.Bottom(), b.Col};
        case Act::BottomRight: return {b.Bottom(), b.Right()};
        case Act::Above: return {b.Row - 1, midCol};
        case Act::Below: return {b.Bottom() + 1, midCol};
        case Act::LeftOf: return {midRow, b.Col - 1};
        case Act::RightOf: return {midRow, b.Right() + 1};
        default: return {midRow, midCol};  // the middle, and the right button there
    }
}

class WindowClosingTest : public GameTest, public ::testing::WithParamInterface<std::tuple<WindowCase, Probe>> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Texts.Title = "Tumblewicket";
        Texts.ScoreFileBase = "QUORAX";
        Table.PlayerCount = 2;
        Table.CurPlayer = 2;
        Table.Seats[1].Name = "Ann";
        Table.Seats[2].Name = "Bob";
        FillRect({1, 1, 24, 80}, 0x1E, '.');  // a backdrop to see what is covered
        vm.OnTick = [this] {
            if (!AtNewWait()) return;
            waits.push_back(vm.Cells(0));
        };
    }

    std::vector<Page> waits;  // the screen at each wait for input
};

TEST_P(WindowClosingTest, OnlyTheClosingKeyOrALeftClickInsideCloses) {
    const auto& [w, probe] = GetParam();
    const std::string before = Rows();
    // A press that closes the window leaves its release unread; whatever
    // does not close it is followed by the closing key.
    const Spot at = Target(w, probe.act);
    if (probe.act == Act::ClosingKey) {
        vm.GameKey(w.closingKey);
    } else if (probe.act == Act::OtherKeys) {
        for (uint8_t k : w.otherKeys) vm.GameKey(k);
    } else if (probe.closes) {
        vm.Press(at.row, at.col);
    } else {
        vm.Click(at.row, at.col, probe.act == Act::RightButtonInside ? 2 : 1);
    }
    if (!probe.closes) vm.GameKey(w.closingKey);

    try {
        w.open();
    } catch (const ScriptExhausted&) {
        FAIL() << "still open when the script ran out";
    }

    EXPECT_TRUE(vm.ScriptDone()) << "closed before the closing key";
    EXPECT_EQ(Windows.Depth, 0);
    ASSERT_FALSE(waits.empty());
    for (size_t k = 1; k < waits.size(); ++k)
        EXPECT_EQ(FirstDifference(waits[k], waits[0]), "") << "the window changed by wait " << k;
    if (w.restores) {
        EXPECT_EQ(Rows(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowClosingTest,
                         ::testing::Combine(::testing::ValuesIn(WindowCases), ::testing::ValuesIn(Probes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tw
