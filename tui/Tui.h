// The text user interface: colours, the window stack and framed boxes, the
// input wait and its key legend, dialogs, the line editor, help and the
// imitation DOS screen.
#pragma once

#include "tui/State.h"

#include <array>
#include <cstdint>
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
// The stack's own steps; a window is opened with OpenWindow, which pairs
// them. PushWindow says whether there was room for the window.
bool PushWindow(const Rect& area);
void PopWindow();
// A window on the stack for as long as the object lives: the cells under it
// are saved when it opens and put back when it closes, however its scope is
// left (a choice to leave the game unwinds through every open window).
class OpenWindow {
public:
    explicit OpenWindow(const Rect& area);
    ~OpenWindow();
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

private:
    bool pushed_;
};
// A framed box and its shadow, one row below and one column to the right.
Rect WithShadow(const Rect& box);
void FrameBox(const Rect& box, Frame style, int frameAttr, int fillAttr, int shadowAttr, int titleAttr,
              std::string_view title);

// ---- Input wait, key codes and legend bar --------------------------------------
// The game's key codes: a character key is its code below 128; an extended
// key is its scan code plus 128. A typed character above 127 (Å is 143) shares
// its code with an extended key (Shift-Tab), so a key is only one of these
// when its kind agrees: see Input::GameKey.
namespace Key {
constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, ShiftTab = 143, F1 = 187,
                  Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207,
                  Down = 208, PgDn = 209, Ins = 210, Del = 211, CtrlLeft = 243, CtrlRight = 244;
}

// What a wait took: nothing, one key, or one click. A prompt acts on the
// value its own wait returned and on nothing older.
enum class InputKind { Nothing, Key, Click };
struct Input {
    InputKind Kind = InputKind::Nothing;
    uint8_t Key = 0;        // the key code; 0 unless a key (a legend click gives its key)
    bool Extended = false;  // the key came as 0 and a scan code
    int Buttons = 0;        // the buttons of a click (1 the left one alone)
    int Row = 0, Col = 0;   // where the click was
    int Screen = Platform::LocalScreen;  // where it was typed or clicked

    static Input OfKey(uint8_t code, bool extended = false) { return {InputKind::Key, code, extended, 0, 0, 0}; }
    // A game key code (see Key): 0 for a click, for nothing, for a typed
    // character above 127 and for an extended key above the scan codes the
    // game knows, none of which is a game key.
    uint8_t GameKey() const { return Kind == InputKind::Key && Extended == (Key >= 128) ? Key : 0; }
    bool IsKey(uint8_t code) const { return code != 0 && GameKey() == code; }
    bool IsNothing() const { return Kind == InputKind::Nothing; }
    // A click of the left button alone inside the rectangle.
    bool LeftClickIn(const Rect& box) const { return Kind == InputKind::Click && Buttons == 1 && box.Contains(Row, Col); }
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
// How a wait takes input: it blocks until a key or a button comes (a
// person's wait), or it looks once and returns what it found, nothing
// included (the computer's turn, the show screens).
enum class WaitKind { ForPerson, LookOnce };
Input ReadInput(bool showCursor, WaitKind kind);
// A person's wait at a prompt or window: shows the legend, opens the help
// topic on F1 (the prompt then goes on waiting), and in a demonstration
// answers Enter by itself after a pause that a typed key ends.
Input WaitKey(Help helpTopic, Legend legend, bool showCursor);
// What a wait does with a key it has no use for: in a demonstration's own
// wait a command key is the dispatcher's, as at the prompts of play, so Esc
// reaches the exit question and D the demonstration's question.
void PassOnUnusedKey(const Input& in);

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
// The computer plays the people's seats: a demonstration, or a seat of a
// shared game whose screen has gone during its turn.
bool ComputerPlaysPeople();
bool SeatAway();

// ---- Command keys handed up ------------------------------------------------------
// A prompt that meets a command key (an option, a window, Esc) hands it up to
// the game, which installs its dispatcher here at start-up. The dispatcher
// says what happened; the player's choice to leave unwinds as LeaveProgram to
// the main loop, which saves and says farewell.

// What a command key does.
enum class Command { Sound, Fast, AllScores, TopTen, Help, Exit, Demo, RollPrompt, NextPrompt, Pips, FakeDos, CantUse };
// A command key: its code, how the legend row names it (nothing for the
// keys it does not show) and what it does.
struct CommandKey {
    uint8_t Key;
    std::string_view LegendKey, LegendLabel;
    tw::Command Command;
};
// The command keys, those the legend shows in the order it shows them.
extern const std::array<CommandKey, 12> CommandKeys;
// The command of a key, capitals or not; nullptr for any other key.
const CommandKey* CommandOfKey(uint8_t key);
using CommandHandler = CommandOutcome (*)(uint8_t key);
void SetCommandHandler(CommandHandler handler);
// Acts on a command key typed at screen (any other key does nothing); throws
// LeaveProgram. The exit question and the imitation DOS screen answer only
// the local keyboard.
void HandCommandUp(uint8_t key, int screen);
struct LeaveProgram {};

// ---- Message box and yes/no question ---------------------------------------------
// A message box waits until Esc or a click closes it, or is only drawn and
// left on the screen.
enum class Message { WaitForOk, DrawOnly };
// The box a message gets at (row, col): the text with two columns either
// side, moved back onto the screen where it would pass its edge.
Rect MessageBox(int row, int col, std::string_view text);
// Returns the box it drew (without its shadow).
Rect ShowMessage(int row, int col, int colour, std::string_view text, Message mode, Help helpTopic,
                 std::string_view title);
// A message box in a window of its own for as long as the object lives: the
// prompts over the board, and a notice while the game stands still.
class MessageWindow {
public:
    MessageWindow(int row, int col, int colour, std::string_view text, std::string_view title = "");
    const Rect& Box() const { return box_; }  // without its shadow

private:
    Rect box_;
    OpenWindow window_;
};
void AskYesNo(int row, int col, std::string_view question, bool defaultAnswer, bool& answer);
// What closes a window besides a left click inside its box: its key, and
// whether a demonstration may answer the wait by itself (its answer, Enter,
// then closes the window too). The help waits for the person alone.
struct Closing {
    uint8_t Key = tw::Key::Enter;
    bool DemoAnswers = true;
};
// The wait of a window that its closing key, or a left click inside its box,
// closes. Every other key the wait takes goes to onKey when there is one (the
// person's prompts hand their command keys up), else to PassOnUnusedKey.
void WaitToClose(Help helpTopic, const Rect& box, Legend legend = Legend::CloseWindow,
                 void (*onKey)(uint8_t key, int screen) = nullptr, Closing closing = {});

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
