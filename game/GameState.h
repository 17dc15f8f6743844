// The one global record of the running program. Every subsystem keeps its
// state here; fields are described where they are used.
#pragma once

#include "pc/Pc.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct PlayerSlot {
    std::string Name;  // at most 10 characters (CP437)
    bool IsComputer = false;
    int Colour = 10;   // foreground colour number of the seat
    int16_t Score = 0;
};

struct OptionFlags {
    bool SoundOn = false;
    bool FastMode = false;
    bool DemoMode = false;
    bool PipsOn = true;
    bool RollPrompt = true;
    bool NextPrompt = true;
    bool CantUseMsg = false;
    bool MonoScheme = false;
    bool TopTenOn = true;
};

struct TopTenEntry {
    int16_t Score = 0;
    std::string Name;  // at most 10 characters
    std::string Date;  // at most 10 characters
};

// An entry this run put on the top-ten list, and whether a demonstration
// game put it there.
struct NewTopTenEntry {
    TopTenEntry Entry;
    bool InDemo = false;
};

struct SeatStats {
    double Total = 0;
    int Avg = 0;
    int Low = 0;  // 0 = not yet set
    int High = 0;
    int Wins = 0;
};

struct WindowLevel {
    CellBuffer Cells{};
    int Row = 0, Col = 0, Rows = 0, Cols = 0;
};

// A die picture: three rows of exactly seven cells.
using DieFace = std::array<std::string_view, 3>;
using DiceSet = std::array<DieFace, 7>;  // faces 1..6; entry 0 unused

struct GameState {
    // Seats, indexed 1..7 (entry 0 unused).
    std::array<PlayerSlot, 8> Seats{};
    int PlayerCount = 0;
    int CurPlayer = 1;

    // Game progress.
    int GameNo = 0;
    int RoundNo = 0;

    // Board and roll; doors indexed 1..9, dice 1..2.
    std::array<bool, 10> DoorUp{};
    std::array<bool, 10> DoorLocked{};
    std::array<int, 3> Dice{};
    DiceSet DiceFaces{};

    // Screen layout.
    int BoardTop = 1;
    int BoardLeft = 7;
    int DoorDrop = 6;
    int MessageRow = 15;
    int ScoreboardCol = 7;

    // Input.
    uint8_t LastKey = 0;
    int LegendNo = 999;
    std::array<uint8_t, 81> LegendMap{};  // indexed by column 1..80
    int MouseButtons = 0;
    int MouseRow = 1;
    int MouseCol = 1;
    bool MouseCursorOn = false;
    bool MousePresent = false;
    std::string CursorKeys;

    // Options and answers.
    OptionFlags Options{};
    bool PlayAgain = false;
    bool SamePlayers = false;
    bool PlayAgainstPC = false;

    // Scores kept across games; top-ten entries indexed 1..10.
    std::array<TopTenEntry, 11> TopTen{};
    bool TopTenChanged = false;
    // The score file as this run last read or wrote it (empty when none was
    // read), and the entries put on the list since then, in order.
    std::vector<uint8_t> TopTenFileBytes;
    std::vector<NewTopTenEntry> TopTenNewEntries;
    std::array<SeatStats, 8> Stats{};
    int StatsGames = 0;  // games in the current group's totals
    int HighScore = 1;

    // Texts.
    std::string Title;
    std::string VersionText;
    std::string ScoreFileBase;
    std::string CreditLine;
    std::vector<std::string> ContactLines;
    std::array<std::string, 7> DemoNames{};  // 1..6
    std::string NameBuffer;

    // Background colour numbers.
    int BackdropBg = 5, DoorBg = 4, QuestionBg = 7, HelpBg = 7, ScoresBg = 7, TopTenBg = 3, ErrorBg = 7;
    // Colour roles (attribute bytes).
    uint8_t BackdropColour = 0, BoardColour = 0, SlotColour = 0, FarewellColour = 0, DoorColour = 0,
            DigitColour = 0, DigitDownColour = 0, DigitDimColour = 0, LegendKeyColour = 0,
            LegendTextColour = 0, ShadowColour = 0, ScoresFrameColour = 0, ScoresTextColour = 0,
            TopTenFrameColour = 0, TopTenTextColour = 0, ChoiceOnKeyColour = 0, ChoiceOnColour = 0,
            ChoiceOffKeyColour = 0, ChoiceOffColour = 0, QuestionFrameColour = 0, QuestionTextColour = 0,
            HelpFrameColour = 0, HelpTextColour = 0;

    // Window stack: levels 1..7.
    int WindowDepth = 0;
    std::array<WindowLevel, 8> Windows{};
    CellBuffer ScratchScreen{};
    CellBuffer BannerSave{};
};

extern GameState G;

}  // namespace tw
