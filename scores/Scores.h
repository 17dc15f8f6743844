// Scores and statistics: the scoreboard, the top-ten list with its score
// file, and the statistics of a group of players.
#pragma once

#include "game/GameState.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// ---- Scoreboard window --------------------------------------------------------
void DrawScoreLines(int top, int first, int last, std::string_view title, bool boxed);
void ShowScoreWindow(std::string_view title);

// ---- Top-ten list and score file ------------------------------------------------
constexpr int ScoreFileSize = 240;
std::string ScoreFileName();  // ScoreFileBase + ".SCR"
std::string DateText(const Date& date);
std::vector<uint8_t> EncodeTopTen(const std::array<TopTenEntry, 11>& list);
// Decodes ten records; the data holds at least 240 bytes.
void DecodeTopTen(const std::vector<uint8_t>& data, std::array<TopTenEntry, 11>& list);
void LoadTopTen();
// Writes this run's entries into the score file; a failure stops the program
// with a report, the list kept in a spare file.
void SaveTopTen();
// The farewell's saving step, also taken when a signal ends the program.
void SaveScoresIfNeeded();
// Empties the list for a new pass of the show screens, after saving what
// people (not demonstration games) entered.
void EmptyTopTen();
void TopTenInsert(int seat);
void ShowTopTen(int highlight);

// ---- Session statistics -------------------------------------------------------
void UpdateStats();
void ShowStats();

}  // namespace tw
