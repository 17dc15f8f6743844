// The door combinations and the search for a usable one.
#include "Fixture.h"
#include "rules/Rules.h"

#include <vector>

namespace tw {
namespace {

// Checks the table of door combinations and the search that picks one for the dice. ComboTable
// lists, for each total, the sets of doors that add up to it. FindUsableCombo adds the two dice,
// goes through that total's list in order and returns the first entry without a shut door, or an
// empty string if there is none. The order of the table therefore decides the result, not just its
// contents.
TEST(ComboTableTest, HoldsEveryCombinationOfEachTotalInSearchOrder) {
    // The index is the total, so 0 and 1 are empty. Each digit is a door. The order is not sorted
    // by length: under 9, "621" comes before "54".
    const std::array<std::vector<std::string>, 13> expected = {{
        {},
        {},
        {"2"},
        {"3", "21"},
        {"4", "31"},
        {"5", "41", "32"},
        {"6", "51", "42", "321"},
        {"7", "61", "52", "43", "421"},
        {"8", "71", "62", "53", "521", "431"},
        {"9", "81", "72", "63", "621", "54", "531", "432"},
        {"91", "82", "73", "721", "64", "631", "541", "532", "4321"},
        {"92", "83", "821", "74", "731", "65", "641", "632", "542", "5321"},
        {"93", "921", "84", "831", "75", "741", "732", "651", "642", "6321", "543", "5421"},
    }};
    EXPECT_EQ(ComboTable(), expected);
}

struct ComboCase {
    const char* what;
    int die1, die2;
    std::vector<int> shut;
    const char* combo;
};

class FindUsableComboTest : public GameTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(FindUsableComboTest, TakesTheFirstCombinationWithoutShutDoors) {
    const ComboCase& c = GetParam();
    for (int d = 1; d <= 9; ++d) Board.DoorUp[d] = true;
    for (int d : c.shut) {
        Board.DoorUp[d] = false;
        Board.DoorShut[d] = true;
    }
    Board.Dice = {c.die1, c.die2};
    EXPECT_EQ(FindUsableCombo(), c.combo) << c.what;
}

// With 6 to 9 shut, the first ten entries for twelve each hold a shut door, so "543" is taken;
// shutting 3 as well leaves "5421".
INSTANTIATE_TEST_SUITE_P(
    Rolls, FindUsableComboTest,
    ::testing::Values(ComboCase{"two with every door standing", 1, 1, {}, "2"},
                      ComboCase{"two once door 2 is shut", 1, 1, {2}, ""},
                      ComboCase{"nine takes door 9 alone", 4, 5, {}, "9"},
                      ComboCase{"seven without door 7", 3, 4, {7}, "61"},
                      ComboCase{"twelve with 6 to 9 shut", 6, 6, {6, 7, 8, 9}, "543"},
                      ComboCase{"twelve with 3 and 6 to 9 shut", 6, 6, {3, 6, 7, 8, 9}, "5421"},
                      ComboCase{"ten with 6 to 9 shut", 4, 6, {9, 8, 7, 6}, "541"},
                      ComboCase{"eleven with 1 to 8 shut", 5, 6, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
                      ComboCase{"twelve with 9 and 3 shut", 6, 6, {9, 3}, "84"}));

TEST_F(GameTest, WithOnlyDoorOneStandingNoTotalIsUsable) {
    // No door can be used twice, so a total of 2 needs door 2 itself, and every higher total needs
    // some door above 1.
    for (int d = 2; d <= 9; ++d) Board.DoorShut[d] = true;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b) {
            Board.Dice = {a, b};
            EXPECT_EQ(FindUsableCombo(), "") << a << "+" << b;
        }
}

TEST_F(GameTest, OnlyShutDoorsBlockACombination) {
    // A door pulled down but not confirmed is still free to use.
    Board.DoorUp.fill(true);
    Board.DoorUp[9] = false;
    Board.Dice = {4, 5};
    EXPECT_EQ(FindUsableCombo(), "9");
}

TEST_F(GameTest, EveryFirstRollIsUsable) {
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b) {
            Board.Dice = {a, b};
            EXPECT_FALSE(FindUsableCombo().empty()) << a << "+" << b;
        }
}

}  // namespace
}  // namespace tw
