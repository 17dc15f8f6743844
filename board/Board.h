// Drawing and animating the door board, and the title, dedication and
// farewell screens.
#pragma once

#include "game/GameState.h"

#include <array>
#include <string_view>

namespace tw {

// ---- Door row drawing and animation ---------------------------------------------
extern const std::array<std::array<std::string_view, 3>, 10> DigitGlyphs;  // digits 1..9
void DrawDoor(int r, int c, int d, bool up);
void PullDoor(int r, int c, int d);
void RaiseDoor(int r, int c, int d);
void LockDoor(int r, int c, int d);
void UnlockDoor(int r, int c, int d);
void ShuffleDoors(int r, int c, int count);
void RaiseAllDoors(int r, int c, bool unlock);
void PullAllDoors(int r, int c);
void DrawDoorRow(int r, int c);

// ---- Title, dedication and farewell screens -----------------------------------
void ShowTitle();
void ShowDedication();
[[noreturn]] void ShowFarewell();
void Dissolve(int fromPage, int toPage, int row, int col, int rows, int cols, int delay, int count);
void CurtainDrop(int row, int col, int rows, int cols, int delay);

}  // namespace tw
