// Drawing and animating the door board, and the title, dedication and
// farewell screens.
#pragma once

#include "tui/Numbered.h"
#include "tui/Tui.h"

#include <array>
#include <string_view>

namespace tw {

// A die picture: three rows of exactly seven cells.
using DieFace = std::array<std::string_view, 3>;
using DiceSet = std::array<DieFace, 7>;  // faces 1..6; entry 0 unused

// One flag for each door, numbered 1 to 9 as the player numbers them.
using DoorSet = Numbered<bool, 9>;

// The doors, the dice and the screens the show screens keep aside.
struct BoardState {
    DoorSet DoorUp{};    // standing up
    DoorSet DoorShut{};  // shut for the rest of the turn
    Numbered<int, 2> Dice{};            // dice 1..2: the faces rolled (0 none yet)
    DiceSet DiceFaces{};                // the pictures the dice are drawn with
    CellBuffer ScratchScreen{};         // a page kept aside by the show screens
    CellBuffer BannerSave{};            // the title banner, shown again at the farewell
};
extern BoardState Board;

// The door model's changes; the door row's moves below make them and then
// draw what the model says.
void SetDoorUp(int d, bool up);
void SetDoorShut(int d, bool shut);
// Every door standing, none shut: the start of a turn.
void StandAllDoors();

// ---- Board layout -------------------------------------------------------------
// Where the doors and the dice of the board at (r, c) are, for drawing and
// for clicks alike.
constexpr int DoorRows = 5, DoorCols = 7;
// The box of door d (1..9), standing up or pulled down.
Rect DoorBox(int r, int c, int d, bool up);
// The door (1..9) whose box spans column col, 0 for none.
int DoorAtColumn(int c, int col);
// The left column of die i (1..2); the dice stand on the message row.
int DieCol(int i);
// Both dice, with the column of shadow between them.
Rect DiceBox();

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
void Dissolve(int fromPage, int toPage, const Rect& area, int delay, int count);
void CurtainDrop(const Rect& area, int delay);

}  // namespace tw
