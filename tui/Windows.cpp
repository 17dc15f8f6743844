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

void PushWindow(int row, int col, int rows, int cols) {
    if (Windows.Depth >= 7) return;
    ++Windows.Depth;
    WindowLevel& level = Windows.Levels[Windows.Depth];
    // The rectangle is kept as bytes.
    level.Row = row & 0xFF;
    level.Col = col & 0xFF;
    level.Rows = rows & 0xFF;
    level.Cols = cols & 0xFF;
    SaveRect(level.Row, level.Col, level.Rows, level.Cols, level.Cells);
}

void PopWindow() {
    if (Windows.Depth <= 0) return;
    const WindowLevel& level = Windows.Levels[Windows.Depth];
    RestoreRect(level.Row, level.Col, level.Rows, level.Cols, level.Cells);
    --Windows.Depth;
}

void FrameBox(int row, int col, int rows, int cols, Frame style, int frameAttr, int fillAttr, int shadowAttr,
              int titleAttr, std::string_view title) {
    std::string_view f = FrameStyles[static_cast<size_t>(style) - 1];
    auto ch = [&](int n) { return static_cast<uint8_t>(f[static_cast<size_t>(n - 1)]); };

    if (shadowAttr != NoAttr) {
        ColourRect(row + rows, col + 1, 1, cols, shadowAttr);
        ColourRect(row + 1, col + cols, rows, 1, shadowAttr);
    }
    WriteAt(row, col, frameAttr, std::string(1, static_cast<char>(ch(1))));
    WriteAt(row, col + cols - 1, frameAttr, std::string(1, static_cast<char>(ch(2))));
    WriteAt(row + rows - 1, col, frameAttr, std::string(1, static_cast<char>(ch(3))));
    WriteAt(row + rows - 1, col + cols - 1, frameAttr, std::string(1, static_cast<char>(ch(4))));
    FillRect(row, col + 1, 1, cols - 2, frameAttr, ch(5));
    FillRect(row + rows - 1, col + 1, 1, cols - 2, frameAttr, ch(6));
    // Both sides are drawn with the left-side character of the style.
    FillRect(row + 1, col, rows - 2, 1, frameAttr, ch(7));
    FillRect(row + 1, col + cols - 1, rows - 2, 1, frameAttr, ch(7));
    if (fillAttr != NoAttr) FillRect(row + 1, col + 1, rows - 2, cols - 2, fillAttr, ' ');
    if (!title.empty()) WriteAt(row, col + 2, titleAttr, " " + std::string(title.substr(0, 70)) + " ");
}

}  // namespace tw
