// The common ground of the game tests: a fresh game state on a fresh virtual
// machine, with the screen unit and the colours set up.
#pragma once

#include "game/Game.h"
#include "platform/Cp437.h"
#include "platform/virtual/VirtualPlatform.h"
#include "tui/Tui.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {

// The first cell above the legend row where two screens differ; "" if none.
inline std::string FirstDifference(const Page& a, const Page& b) {
    for (size_t i = 0; i < static_cast<size_t>(24 * 80); ++i)
        if (!(a[i] == b[i])) return "row " + std::to_string(i / 80 + 1) + " col " + std::to_string(i % 80 + 1);
    return "";
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllState();
        SetCommandHandler(DispatchCommand);
        InstallPlatform(&vm);
        ScreenInit();
        SetupColours();
        Inputs.MousePresent = true;
    }

    // Cell index of (row, col) on page 0.
    static size_t At(int row, int col) { return static_cast<size_t>((row - 1) * 80 + (col - 1)); }

    VirtualPlatform vm;
};

}  // namespace tw
