// Drawing and animating the door board, and the title, dedication and
// farewell screens.
#pragma once

#include "tui/Tui.h"

#include <array>
#include <string_view>

namespace tw {

// A die picture: three rows of exactly seven cells.
using DieFace = std::array<std::string_view, 3>;
using DiceSet = std::array<DieFace, 7>;  // faces 1..6; entry 0 unused

// The doors, the dice and the screens the show screens keep aside.
struct BoardState {
    std::array<bool, 10> DoorUp{};      // doors 1..9: standing up
    std::array<bool, 10> DoorShut{};  // doors 1..9: shut for the rest of the turn
    std::array<int, 3> Dice{};          // dice 1..2: the faces rolled (0 none yet)
    DiceSet DiceFaces{};                // the pictures the dice are drawn with
    CellBuffer ScratchScreen{};         // a page kept aside by the show screens
    CellBuffer BannerSave{};            // the title banner, shown again at the farewell
};
extern BoardState Board;

// ---- Door row drawing and animation ---------------------------------------------
extern const std::array<std::array<std::string_view, 3>, 10> DigitGlyphs;  // digits 1..9
void DrawDoor(int r, int c, int d, bool up);
void PullDoor(int r, int c, int d);
void RaiseDoor(int r, int c, int d);
void ShutDoor(int r, int c, int d);
void ReopenDoor(int r, int c, int d);
void ShuffleDoors(int r, int c, int count);
void RaiseAllDoors(int r, int c, bool reopen);
void PullAllDoors(int r, int c);
void DrawDoorRow(int r, int c);

// ---- Title, dedication and farewell screens -----------------------------------
void ShowTitle();
void ShowDedication();
void ShowFarewell();
// The cursor back as the program found it.
void LeaveScreen();
void Dissolve(int fromPage, int toPage, int row, int col, int rows, int cols, int delay, int count);
void CurtainDrop(int row, int col, int rows, int cols, int delay);

}  // namespace tw
