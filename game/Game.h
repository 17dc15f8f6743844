// Game flow: the main loop, the start-up switches and option commands, and
// the entry of player names.
#pragma once

#include "game/GameState.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tw {

// ---- Main loop and game state ------------------------------------------------
[[noreturn]] void RunProgram();
// The end of every run: the farewell, the list saved, the process ended.
[[noreturn]] void EndProgram();
void InitSession();
// The score file as a run about to begin finds it, for a recording to keep;
// none when it cannot be opened.
std::optional<std::vector<uint8_t>> ScoreFileAsFound();
// Each seat's colour for its name, its score bar and its prompts, by the
// colour scheme (all alike in monochrome).
void AssignSeatColours();
void ResetGame();
void PlayRound(int top, int left);

// ---- Start-up switches and option commands ---------------------------------------
void ReadSwitches();
// Acts on a command key (any other key does nothing) and says whether the
// player chose to leave.
CommandOutcome DispatchCommand(uint8_t key);
// The exit question; true when the player answered Yes.
bool AskExit();
void AskOption(bool& option, std::string_view question);

// ---- Player names entry ------------------------------------------------------
void EnterPlayerNames();

}  // namespace tw
