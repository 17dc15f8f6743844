// The combinations of doors that make each dice total, and the search for
// the first one the current door row still allows.
#include "rules/Rules.h"

#include <algorithm>
#include <functional>

namespace tw {
namespace {

// Every set of distinct doors 1..9 summing to each total, written highest door
// first; sorted descending as texts so that the highest usable door leads.
std::array<std::vector<std::string>, 13> BuildComboTable() {
    std::array<std::vector<std::string>, 13> table{};
    for (int set = 1; set < (1 << 9); ++set) {
        std::string digits;
        int total = 0;
        for (int d = 9; d >= 1; --d) {
            if (set & (1 << (d - 1))) {
                digits += static_cast<char>('0' + d);
                total += d;
            }
        }
        if (total >= 2 && total <= 12) table[static_cast<size_t>(total)].push_back(digits);
    }
    for (auto& list : table) std::sort(list.begin(), list.end(), std::greater<>());
    return table;
}

}  // namespace

const std::array<std::vector<std::string>, 13>& ComboTable() {
    static const std::array<std::vector<std::string>, 13> table = BuildComboTable();
    return table;
}

std::string FindUsableCombo() {
    int total = Board.Dice[1] + Board.Dice[2];
    if (total < 2 || total > 12) return "";
    for (const std::string& combo : ComboTable()[static_cast<size_t>(total)]) {
        bool usable = std::none_of(combo.begin(), combo.end(),
                                   [](char digit) { return Board.DoorShut[digit - '0']; });
        if (usable) return combo;
    }
    return "";
}

}  // namespace tw
