// The text user interface: colours, the window stack and framed boxes, the
// input wait and its key legend, dialogs, the line editor, help and the
// imitation DOS screen.
#pragma once

#include "game/GameState.h"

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
int CentreCol(int width);
void PushWindow(int row, int col, int rows, int cols);
void PopWindow();
void FrameBox(int row, int col, int rows, int cols, int style, int frameAttr, int fillAttr,
              int shadowAttr, int titleAttr, std::string_view title);

// ---- Input wait, key codes and legend bar --------------------------------------
namespace Key {
constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, ShiftTab = 143, F1 = 187,
                  Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207,
                  Down = 208, PgDn = 209, Ins = 210, Del = 211, CtrlLeft = 243, CtrlRight = 244;
}
// A key list for ReadInput/WaitKey: the codes as a text.
std::string KeyList(std::initializer_list<uint8_t> keys);

void ClearLegend();
void SetLegend(int n);
bool MouseIn(int row, int col, int height, int width);
void ReadInput(bool showCursor, const std::string& keys);
void WaitKey(int helpTopic, int legend, bool showCursor, const std::string& keys);

// ---- Message box and yes/no question ---------------------------------------------
void ShowMessage(int row, int col, int colour, std::string_view text, int mode, int helpTopic,
                 std::string_view title);
void AskYesNo(int row, int col, std::string_view question, bool defaultAnswer, bool& answer);

// ---- Line editor and number text ------------------------------------------------
void EditLine(int row, int col, int width, int attr, char mode, bool trimLeading, bool trimTrailing,
              const std::string& initial, std::string& text, int helpTopic, int legend);
std::string NumText(int value, int width, bool extra = false);
std::string TrimBlanks(bool leading, bool trailing, std::string s);
void DrawField(int row, int col, int width, int attr, std::string_view s);

// ---- Help screens -------------------------------------------------------------
void ShowHelp(int topic);

// ---- Imitation DOS screen -----------------------------------------------------
extern const std::string_view ReturnWord;  // two letters
void ShowFakeDos();

}  // namespace tw
