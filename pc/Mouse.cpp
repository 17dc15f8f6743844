// The mouse interface: the platform's mouse driver in text cells, eight
// driver positions to a cell.
#include "pc/Pc.h"

namespace tw {

namespace {
int ToDriver(int cell) { return (cell - 1) * 8; }
int ToCell(int position) { return position / 8 + 1; }
}  // namespace

// There is no DOS 2 here, so detection is the driver reset itself.
bool MouseDetect() { return MouseReset(); }

bool MouseReset() { return Machine().MouseReset(); }

CellMouse MouseCellStatus() {
    const DriverMouse mouse = Machine().MouseStatus();
    return {mouse.buttons, ToCell(mouse.y), ToCell(mouse.x)};
}

void MouseMoveTo(int col, int row) { Machine().MouseMoveTo(ToDriver(col), ToDriver(row)); }

void MouseShow() { Machine().MouseShow(); }

void MouseHide() { Machine().MouseHide(); }

void MouseWindow(int left, int top, int right, int bottom) {
    Machine().MouseWindow(ToDriver(left), ToDriver(right), ToDriver(top), ToDriver(bottom));
}

}  // namespace tw
