// The common ground of the game tests: a fresh game state on a fresh virtual
// machine, with the screen unit and the colours set up.
#pragma once

#include "game/Game.h"
#include "platform/Cp437.h"
#include "platform/virtual/VirtualPlatform.h"
#include "tui/Tui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace tw {

// The first cell above the legend row where two screens differ; "" if none.
inline std::string FirstDifference(const Page& a, const Page& b) {
    for (size_t i = 0; i < static_cast<size_t>(24 * 80); ++i)
        if (!(a[i] == b[i])) return "row " + std::to_string(i / 80 + 1) + " col " + std::to_string(i % 80 + 1);
    return "";
}

// The lines of a text such as a screen's text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A folder in the temporary folder of this test alone, named after it: no
// other test, nor the same test in another process, uses it.
inline std::filesystem::path OwnTempFolder(const std::string& prefix) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // a parameterised test's name holds a slash
    return std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + test);
}

class GameTest : public ::testing::Test {
public:
    // Cell index of (row, col) on a page.
    static size_t At(int row, int col) { return static_cast<size_t>((row - 1) * 80 + (col - 1)); }

protected:
    void SetUp() override {
        ResetAllState();
        SetCommandHandler(DispatchCommand);
        InstallPlatform(&vm);
        ScreenInit();
        SetupColours();
        AssignSeatColours();
        Inputs.MousePresent = true;
    }

    // The pitches of the tones sounded so far, in order.
    std::vector<int> TonePitches() const {
        std::vector<int> hz;
        for (const ToneRecord& t : vm.tones) hz.push_back(t.hz);
        return hz;
    }

    // Rows from..to of page 0 as text, a line each. Rows 1 to 24 are what a
    // window leaves as it found them; row 25 is the legend's.
    std::string Rows(int from = 1, int to = 24) const {
        std::string text;
        for (int row = from; row <= to; ++row) text += vm.RowText(row) + "\n";
        return text;
    }

    // Whether this tick of the machine is the first of a new wait for input
    // (not a pause); for OnTick hooks that look at every wait.
    bool AtNewWait() {
        if (vm.idleCount == idlesSeen_) return false;
        idlesSeen_ = vm.idleCount;
        return true;
    }

    VirtualPlatform vm;

private:
    int idlesSeen_ = 0;
};

}  // namespace tw
