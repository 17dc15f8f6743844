// The text user interface: colours, the window stack and framed boxes, the
// input wait and its key legend, dialogs, the line editor, help and the
// imitation DOS screen.
#pragma once

#include "tui/State.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tw {

// ---- Colour scheme and attributes -------------------------------------------
uint8_t ColourOf(int background, int foreground);
void SetupColours();
void SetBorder(int colour);
void Beep(int hz, int ms);
// A pause of the animations and the computer's moves; fast mode skips it.
void Pace(int ms);

// ---- Window stack and framed boxes --------------------------------------------
constexpr int NoAttr = 999;  // FrameBox: no fill / no shadow
// A column that asks for the window to be centred (AskYesNo).
constexpr int CentreIt = 99;
int CentreCol(int width);
// The frame's lines: single, double, double across and single down, single
// across and double down, half blocks, full blocks.
enum class Frame { Single = 1, Double, DoubleAcross, DoubleDown, HalfBlock, Block };
void PushWindow(int row, int col, int rows, int cols);
void PopWindow();
void FrameBox(int row, int col, int rows, int cols, Frame style, int frameAttr, int fillAttr,
              int shadowAttr, int titleAttr, std::string_view title);

// ---- Input wait, key codes and legend bar --------------------------------------
namespace Key {
constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, ShiftTab = 143, F1 = 187,
                  Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207,
                  Down = 208, PgDn = 209, Ins = 210, Del = 211, CtrlLeft = 243, CtrlRight = 244;
}
// A key list for ReadInput/WaitKey: the codes as a text.
std::string KeyList(std::initializer_list<uint8_t> keys);

// A rectangle of cells: its top row, left column, height and width.
struct Rect {
    int row = 0, col = 0, rows = 0, cols = 0;
    bool contains(int r, int c) const { return row <= r && r < row + rows && col <= c && c < col + cols; }
};

// What a wait took: nothing, one key, or one click. A prompt acts on the
// value its own wait returned and on nothing older.
struct Input {
    enum class Kind { Nothing, Key, Click };
    Kind kind = Kind::Nothing;
    uint8_t key = 0;        // the key code; 0 unless a key (a legend click gives its key)
    bool extended = false;  // the key came as 0 and a scan code
    int buttons = 0;        // the buttons of a click (1 the left one alone)
    int row = 0, col = 0;   // where the click was

    static Input OfKey(uint8_t code, bool extended = false) { return {Kind::Key, code, extended, 0, 0, 0}; }
    bool IsKey(uint8_t code) const { return kind == Kind::Key && key == code; }
    bool IsNothing() const { return kind == Kind::Nothing; }
    // A click of the left button alone inside the rectangle.
    bool LeftClickIn(const Rect& box) const { return kind == Kind::Click && buttons == 1 && box.contains(row, col); }
    bool LeftClickIn(int top, int left, int height, int width) const { return LeftClickIn(Rect{top, left, height, width}); }
};

// The time during which the player's clicks count: one wait, or an
// animation that waits for input. Brackets inside brackets count as one.
class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;
};

// The help topic F1 shows at a wait.
enum class Help {
    None,
    NamePrompts,
    TopTen,
    Statistics,
    AllScores,
    CantUse,
    NextPlayer,
    RollPrompt,
    DoorSelection,
    DiceDoorsNotEqual,
    YesNo,
};
constexpr int HelpTopicCount = 10;

void ClearLegend();
void SetLegend(Legend legend);
bool MouseIn(int row, int col, int height, int width);
Input ReadInput(bool showCursor, const std::string& keys);
Input WaitKey(Help helpTopic, Legend legend, bool showCursor, const std::string& keys);

// While a question or window that the player opened with a key is showing,
// the player answers it: a demonstration's waits do not answer by themselves.
class PlayerAnswers {
public:
    PlayerAnswers();
    ~PlayerAnswers();
    PlayerAnswers(const PlayerAnswers&) = delete;
    PlayerAnswers& operator=(const PlayerAnswers&) = delete;
};
// A demonstration's wait answers by itself now.
bool DemoAnswers();

// ---- Command keys handed up ------------------------------------------------------
// A prompt that meets a command key (an option, a window, Esc) hands it up to
// the game, which installs its dispatcher here at start-up. The dispatcher
// says what happened; the player's choice to leave unwinds as LeaveProgram to
// the main loop, which saves and says farewell.
enum class CommandOutcome { GoOn, Leave };

// What a command key does.
enum class Command { Sound, Fast, AllScores, TopTen, Help, Exit, Demo, RollPrompt, NextPrompt, Pips, FakeDos, CantUse };
// A command key: its code, how the legend row names it (nothing for the
// keys it does not show) and what it does.
struct CommandKey {
    uint8_t key;
    std::string_view legendKey, legendLabel;
    Command command;
};
// The command keys, those the legend shows in the order it shows them.
extern const std::array<CommandKey, 12> CommandKeys;
// The command of a key, capitals or not; nullptr for any other key.
const CommandKey* CommandOfKey(uint8_t key);
using CommandHandler = CommandOutcome (*)(uint8_t key);
void SetCommandHandler(CommandHandler handler);
// Acts on a command key (any other key does nothing); throws LeaveProgram.
void HandCommandUp(uint8_t key);
struct LeaveProgram {};

// ---- Message box and yes/no question ---------------------------------------------
// A message box waits until Esc or a click closes it, or is only drawn and
// left on the screen.
enum class Message { WaitForOk, DrawOnly };
void ShowMessage(int row, int col, int colour, std::string_view text, Message mode, Help helpTopic,
                 std::string_view title);
void AskYesNo(int row, int col, std::string_view question, bool defaultAnswer, bool& answer);
// What closes a window besides a left click inside its box: its key, and
// whether a demonstration may answer the wait by itself (its answer, Enter,
// then closes the window too). The help waits for the person alone.
struct Closing {
    uint8_t key = Key::Enter;
    bool demoAnswers = true;
};
// The wait of a window that its closing key, or a left click inside its box,
// closes. Every other key the wait takes goes to onKey when there is one (the
// person's prompts hand their command keys up).
void WaitToClose(Help helpTopic, const Rect& box, Legend legend = Legend::CloseWindow,
                 const std::string& keys = KeyList({Key::Enter}), void (*onKey)(uint8_t) = nullptr,
                 Closing closing = {});

// ---- Line editor and number text ------------------------------------------------
// Returns what ended the edit (Enter, Esc, another key or a click).
// What the line editor lets be typed.
enum class EditMode { AnyText, Digits, UpperCase };
Input EditLine(int row, int col, int width, int attr, EditMode mode, bool trimLeading, bool trimTrailing,
               const std::string& initial, std::string& text, Help helpTopic, Legend legend);
std::string NumText(int value, int width, bool extra = false);
// A plain letter a-z in capitals; every other code as it is.
uint8_t UpCase(uint8_t ch);
std::string TrimBlanks(bool leading, bool trailing, std::string s);
void DrawField(int row, int col, int width, int attr, std::string_view s);

// ---- Help screens -------------------------------------------------------------
void ShowHelp(Help topic);

// ---- Imitation DOS screen -----------------------------------------------------
extern const std::string_view ReturnWord;  // two letters
void ShowFakeDos();

}  // namespace tw
