// The window stack, framed boxes and centring.
#include "tui/Tui.h"

#include "platform/Cp437.h"

#include <array>
#include <string>

namespace tw {

namespace {

// Corners TL TR BL BR, top, bottom, left, right, then the five junctions;
// in the order of Frame.
const std::array<std::string_view, 6> FrameStyles = {
    "┌┐└┘──││┤├┴┬┼"_cp,
    "╔╗╚╝══║║╣╠╩╦╬"_cp,
    "╒╕╘╛══││╡╞╧╤╪"_cp,
    "╓╖╙╜──║║╢╟╨╥╫"_cp,
    "████▀▄██     "_cp,
    "████████     "_cp,
};

}  // namespace

int CentreCol(int width) { return (80 - width) / 2 + 1; }

bool PushWindow(const Rect& box) {
    if (Windows.Depth >= 7) return false;
    ++Windows.Depth;
    WindowLevel& level = Windows.Levels[Windows.Depth];
    // The rectangle is kept as bytes.
    level.Box = {box.Row & 0xFF, box.Col & 0xFF, box.Rows & 0xFF, box.Cols & 0xFF};
    SaveRect(level.Box, level.Cells);
    return true;
}

void PopWindow() {
    if (Windows.Depth <= 0) return;
    const WindowLevel& level = Windows.Levels[Windows.Depth];
    RestoreRect(level.Box, level.Cells);
    --Windows.Depth;
}

OpenWindow::OpenWindow(const Rect& area) : pushed_(PushWindow(area)) {}

// A window the stack had no room for never pops another one.
OpenWindow::~OpenWindow() {
    if (pushed_) PopWindow();
}

Rect WithShadow(const Rect& box) { return {box.Row, box.Col, box.Rows + 1, box.Cols + 1}; }

void FrameBox(const Rect& box, Frame style, int frameAttr, int fillAttr, int shadowAttr, int titleAttr,
              std::string_view title) {
    const auto [row, col, rows, cols] = box;
    std::string_view f = FrameStyles[static_cast<size_t>(style) - 1];
    auto ch = [&](int n) { return static_cast<uint8_t>(f[static_cast<size_t>(n - 1)]); };

    if (shadowAttr != NoAttr) {
        ColourRect({row + rows, col + 1, 1, cols}, shadowAttr);
        ColourRect({row + 1, col + cols, rows, 1}, shadowAttr);
    }
    WriteAt(row, col, frameAttr, std::string(1, static_cast<char>(ch(1))));
    WriteAt(row, col + cols - 1, frameAttr, std::string(1, static_cast<char>(ch(2))));
    WriteAt(row + rows - 1, col, frameAttr, std::string(1, static_cast<char>(ch(3))));
    WriteAt(row + rows - 1, col + cols - 1, frameAttr, std::string(1, static_cast<char>(ch(4))));
    FillRect({row, col + 1, 1, cols - 2}, frameAttr, ch(5));
    FillRect({row + rows - 1, col + 1, 1, cols - 2}, frameAttr, ch(6));
    // Both sides are drawn with the left-side character of the style.
    FillRect({row + 1, col, rows - 2, 1}, frameAttr, ch(7));
    FillRect({row + 1, col + cols - 1, rows - 2, 1}, frameAttr, ch(7));
    if (fillAttr != NoAttr) FillRect({row + 1, col + 1, rows - 2, cols - 2}, fillAttr, ' ');
    if (!title.empty()) WriteAt(row, col + 2, titleAttr, " " + std::string(title.substr(0, 70)) + " ");
}

}  // namespace tw
