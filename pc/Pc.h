// The PC hardware layer: the screen output unit and the mouse interface, on
// top of the platform's display memory and mouse driver.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw {

// ---- Screen output unit ---------------------------------------------------

// A rectangle of cells: its top row, left column, height and width (1-based).
struct Rect {
    int Row = 0, Col = 0, Rows = 0, Cols = 0;
    int Bottom() const { return Row + Rows - 1; }  // its last row
    int Right() const { return Col + Cols - 1; }   // its last column
    bool Contains(int row, int col) const { return Row <= row && row <= Bottom() && Col <= col && col <= Right(); }
    bool operator==(const Rect&) const = default;
};
// The whole screen.
constexpr Rect WholeScreen{1, 1, ScreenRowCount, ScreenColCount};

// A saved rectangle of cells, row after row, packed. Room for a whole screen.
using CellBuffer = std::array<Cell, CellsPerPage>;

struct ScreenInfo {
    uint8_t DisplayType = 2;  // 1 monochrome adapter, 2 colour
    uint8_t MaxPage = 3;
    uint16_t InitialCursor = 0x0607;
    uint16_t UnderlineCursor = 0x0607;
    uint16_t HalfBlockCursor = 0x0407;
    int WritePage = 0;
};
extern ScreenInfo Screen;

void ScreenInit();
void DetectDisplay();

// Writes never reach outside the page: text past the last cell is dropped and
// rectangles are clipped to rows 1..25 and columns 1..80.
void WriteAt(int row, int col, int attr, std::string_view s);
void WriteCentred(int row, int colL, int colR, int attr, std::string_view s);
void FillRect(const Rect& box, int attr, uint8_t ch);
void ColourRect(const Rect& box, int attr);
// The buffer holds the rectangle's cells packed row after row; cells that
// would lie beyond the buffer's end are neither saved nor restored.
void SaveRect(const Rect& box, std::span<Cell> buf);
void RestoreRect(const Rect& box, std::span<const Cell> buf);
void SetWritePage(int page);
void MoveCursor(int row, int col);
void SetCursorShape(uint16_t shape);
// The visibility flags: the cursor shown, or switched off.
constexpr uint16_t CursorShown = 0, CursorOff = CursorHidden;
void SetCursorVisibility(uint16_t flags);

// ---- Mouse interface --------------------------------------------------------

bool MouseDetect();
bool MouseReset();
// One poll of the mouse in text cells: the buttons down and the cell under
// the pointer, counted from 1.
struct CellMouse {
    int Buttons = 0;
    int Row = 1, Col = 1;
};
CellMouse MouseCellStatus();
void MouseMoveTo(int col, int row);
void MouseShow();
void MouseHide();
void MouseWindow(int left, int top, int right, int bottom);

}  // namespace tw
