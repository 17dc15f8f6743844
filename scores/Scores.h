// Scores and statistics: the scoreboard, the top-ten list with its score
// file, and the statistics of a group of players.
#pragma once

#include "tui/Tui.h"

#include <array>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// One line of the top ten.
struct TopTenEntry {
    int16_t Score = 0;
    std::string Name;  // at most 10 characters
    std::string Date;  // at most 10 characters
};
using TopTenList = Numbered<TopTenEntry, 10>;  // lines 1..10, best first

// An entry this run put on the top-ten list, and whether a demonstration
// game put it there.
struct NewTopTenEntry {
    TopTenEntry Entry;
    bool InDemo = false;
};

// One seat's figures over the games of a group.
struct SeatStats {
    double Total = 0;  // points in all the group's games
    int Avg = 0;       // points per game, rounded
    int Low = 0;       // lowest game; 0 = not yet set
    int High = 0;      // highest game
    int Wins = 0;      // games won
};

// The game's progress and the scores kept across games.
struct ScoreKeeping {
    int GameNo = 0;                         // games played in this session
    int RoundNo = 0;                        // rounds played in this game (5 in all)
    TopTenList TopTen{};                    // the top ten, entries 1..10
    bool TopTenChanged = false;             // the list differs from the score file
    // The score file as this run last read or wrote it (empty when none was
    // read), and the entries put on the list since then, in order.
    std::vector<uint8_t> TopTenFileBytes;
    std::vector<NewTopTenEntry> TopTenNewEntries;
    Numbered<SeatStats, 7> Stats{};         // seats 1..7
    int StatsGames = 0;                     // games in the current group's totals
    int HighScore = 1;                      // the best score on the last scoreboard drawn
};
extern ScoreKeeping Scores;

// ---- Scoreboard window --------------------------------------------------------
void DrawScoreLines(int top, int first, int last, std::string_view title, bool boxed);
// The title of the score panel under the board: "Game: 1 Round: 2".
std::string GameRoundTitle();
void ShowScoreWindow(std::string_view title);

// ---- Top-ten list and score file ------------------------------------------------
constexpr int ScoreFileSize = 240;
std::string ScoreFileName();  // ScoreFileBase + ".SCR"
std::string DateText(const Date& date);
std::vector<uint8_t> EncodeTopTen(const TopTenList& list);
// Decodes the whole records of the data, ten at most.
void DecodeTopTen(const std::vector<uint8_t>& data, TopTenList& list);
void LoadTopTen();
// Writes this run's entries into the score file; a failure stops the program
// with a report, the list kept in a spare file.
void SaveTopTen();
// How long a save waits while another copy holds the file's lock: a save on
// the way out after a signal only a moment, then the list goes to the spare.
enum class LockPatience { Full, Moment };
// When a save comes: after a game, where a save that cannot happen is held
// so that the run goes on, or at the end of the run, where it stops the
// program with the report and the spare copy.
enum class SaveMoment { AfterGame, AtEnd };
// The saving step after each game and at the farewell, also taken when a
// signal ends the program; saves when anything entered since the last save.
void SaveScoresIfNeeded(SaveMoment moment, LockPatience patience = LockPatience::Full);
// Empties the list for a new pass of the show screens, after saving what
// people (not demonstration games) entered.
void EmptyTopTen();
void TopTenInsert(int seat);
void ShowTopTen(int highlight);

// ---- Session statistics -------------------------------------------------------
// The best score of seats first to last, at least 1: a game everyone ends
// on nothing has no winner.
int BestScore(int first, int last);
void UpdateStats();
void ShowStats();

}  // namespace tw
