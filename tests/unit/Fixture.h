// The common ground of the game tests: a fresh game state on a fresh virtual
// machine, with the screen unit and the colours set up.
#pragma once

#include "game/GameState.h"
#include "platform/Cp437.h"
#include "platform/virtual/VirtualPlatform.h"
#include "tui/Tui.h"

#include <gtest/gtest.h>

namespace tw {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        G = GameState{};
        InstallPlatform(&vm);
        ScreenInit();
        SetupColours();
        G.MousePresent = true;
    }

    // Cell index of (row, col) on page 0.
    static size_t At(int row, int col) { return static_cast<size_t>((row - 1) * 80 + (col - 1)); }

    VirtualPlatform vm;
};

}  // namespace tw
