// What the text user interface keeps between calls: the options, the seats
// at the table, the screen layout, the colour scheme, the window stack, the
// legend row, the mouse and the program's fixed texts. The layers above
// read and set these; each part is one record with one instance.
#pragma once

#include "pc/Pc.h"
#include "tui/Numbered.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// The nine switches, set by the command line and by the command keys.
struct OptionFlags {
    bool SoundOn = false;     // tones on
    bool FastMode = false;    // animations and the computer's pauses skipped
    bool DemoMode = false;    // the computer plays every seat, for ever
    bool PipsOn = true;       // dice show pips, not numerals
    bool RollPrompt = true;   // a person presses Enter before each roll
    bool NextPrompt = true;   // each turn starts with the next player's prompt
    bool CantUseMsg = false;  // an unusable roll is announced in a message box
    bool MonoScheme = false;  // the black-and-white colour scheme
    bool TopTenOn = true;     // the top ten is loaded, kept and saved
};
extern OptionFlags Options;

// One seat at the table.
struct PlayerSlot {
    std::string Name;         // at most 10 characters (CP437)
    bool IsComputer = false;  // the computer plays this seat
    int Colour = 10;          // foreground colour number of the seat
    int16_t Score = 0;        // points in the game being played
    int Screen = 0;           // the screen that plays it (see Platform::KeyScreen)
};

// The seats and whose turn it is.
struct SeatTable {
    Numbered<PlayerSlot, 7> Seats{};  // seats 1..7
    int PlayerCount = 0;                // seats taken in this group
    int CurPlayer = 1;                  // the seat whose turn it is
};
extern SeatTable Table;

// Where the board and its companions sit on the screen. The board, the
// turns and the score windows all place themselves by it, so it lives in
// the layer they share; it never changes.
struct ScreenLayout {
    static constexpr int BoardTop = 1;       // row above the doors
    static constexpr int BoardLeft = 7;      // column of the door board's left edge
    static constexpr int DoorDrop = 6;       // rows a pulled door falls
    static constexpr int MessageRow = DoorDrop + 8 + BoardTop;  // top row of the turn's message boxes
    static constexpr int ScoreboardCol = 7;  // left column of the scoreboard window (centred on 67 columns)
};
constexpr ScreenLayout Layout;

// The colour scheme: background colour numbers and attribute bytes by role.
struct ColourScheme {
    int BackdropBg = 5;   // the screen behind the board
    int DoorBg = 4;       // door faces
    int QuestionBg = 7;   // yes/no questions and message boxes
    int HelpBg = 7;       // help windows
    int ScoresBg = 7;     // scoreboard and statistics
    int TopTenBg = 3;     // the top ten
    int ErrorBg = 7;      // the "can't use this roll" box
    uint8_t BackdropColour = 0;       // backdrop and legend row
    uint8_t BoardColour = 0;          // the door board's frame
    uint8_t SlotColour = 0;           // the empty slot behind a door
    uint8_t FarewellColour = 0;       // the farewell screen
    uint8_t DoorColour = 0;           // a door's face
    uint8_t DigitColour = 0;          // a door's digit
    uint8_t DigitDownColour = 0;      // a pulled door's digit
    uint8_t DigitDimColour = 0;       // a shut door's faded digit
    uint8_t LegendKeyColour = 0;      // a key's name on the legend row
    uint8_t LegendTextColour = 0;     // a key's label on the legend row
    uint8_t ShadowColour = 0;         // window shadows
    uint8_t ScoresFrameColour = 0;    // scoreboard frame
    uint8_t ScoresTextColour = 0;     // scoreboard text
    uint8_t TopTenFrameColour = 0;    // top-ten frame
    uint8_t TopTenTextColour = 0;     // top-ten text
    uint8_t ChoiceOnKeyColour = 0;    // chosen answer's key letter
    uint8_t ChoiceOnColour = 0;       // chosen answer
    uint8_t ChoiceOffKeyColour = 0;   // other answer's key letter
    uint8_t ChoiceOffColour = 0;      // other answer
    uint8_t QuestionFrameColour = 0;  // question frame
    uint8_t QuestionTextColour = 0;   // question text
    uint8_t HelpFrameColour = 0;      // help frame
    uint8_t HelpTextColour = 0;       // help text
};
extern ColourScheme Scheme;

// One saved rectangle under an open window.
struct WindowLevel {
    CellBuffer Cells{};  // the screen under the window
    Rect Box;            // where it was
};

// The open windows, innermost last.
struct WindowStack {
    int Depth = 0;                        // windows open now
    Numbered<WindowLevel, 7> Levels{};    // levels 1..7
};
extern WindowStack Windows;

// What the game's dispatcher says a command key did: go on, or leave.
enum class CommandOutcome { GoOn, Leave };

// The key legend on row 25.
enum class Legend {
    None,         // an empty row
    Roll,         // the roll prompt: Enter, the command keys, F1, Esc
    DoorChoice,   // door selection: Enter, the cursor keys, the command keys
    CloseWindow,  // a window Enter closes: Enter, F1
    NameEntry,    // the name entry: Enter, F1
    HelpWindow,   // inside help: Enter
    Continue,     // the other prompts: Enter, the command keys, F1, Esc
    AnyKey,       // the show screens: any key
    ComputerTurn, // the computer's turn: Esc, F1
    MessageOk,    // a message box: Esc, F1
    YesNo,        // a yes/no question: Y, N, the cursor keys, Enter, F1
};

// What the legend row offers and what the mouse is doing. What a wait took
// is its returned value, kept nowhere else.
struct InputState {
    Legend LegendNo = Legend::None;       // the legend row showing
    std::array<uint8_t, 81> LegendMap{};  // key under each legend column 1..80
    bool MouseCursorOn = false;           // the mouse cursor is showing
    bool MousePresent = false;            // a mouse was found
    int WaitDepth = 0;                    // input waits open, one inside another
    int PersonAnswering = 0;              // questions a person opened, still showing
    // A shared game's turn: the screen of the seat playing (AnyScreen between
    // turns and in the computer's), and whether that screen has gone during
    // the turn, so that the computer finishes it.
    int TurnScreen = Platform::AnyScreen;
    bool ComputerStandsIn = false;
    // The game's dispatcher of command keys (see HandCommandUp), installed at
    // start-up; a command key goes nowhere without it.
    CommandOutcome (*Dispatcher)(uint8_t key) = nullptr;
};
extern InputState Inputs;

// The program's own texts, shown on the show screens and in its windows.
struct ProgramTexts {
    std::string Title;                      // the game's name
    std::string VersionText;                // its version
    std::string ScoreFileBase;              // score file name without ".SCR"
    std::string CreditLine;                 // the title screen's credit
    std::vector<std::string> ContactLines;  // the farewell's contact
    std::array<std::string, 7> DemoNames{};  // demonstration names 1..6
};
extern ProgramTexts Texts;

}  // namespace tw
