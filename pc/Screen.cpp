// The screen output unit: text, fills and saved rectangles written straight
// into the platform's display memory.
#include "pc/Pc.h"

namespace tw {

ScreenInfo Screen;

namespace {

Page& WritePageCells() { return Machine().Cells(Screen.WritePage); }

bool OnScreen(int row, int col) { return row >= 1 && row <= ScreenRowCount && col >= 1 && col <= ScreenColCount; }

size_t CellIndex(int row, int col) { return static_cast<size_t>((row - 1) * ScreenColCount + (col - 1)); }

// Calls f(row, col, n) for every on-screen cell of the rectangle, n being the
// cell's place in a packed buffer of the whole rectangle.
template <typename F>
void ForEachCell(const Rect& box, F f) {
    for (int r = 0; r < box.Rows; ++r)
        for (int c = 0; c < box.Cols; ++c)
            if (OnScreen(box.Row + r, box.Col + c))
                f(box.Row + r, box.Col + c, static_cast<size_t>(r) * static_cast<size_t>(box.Cols) + static_cast<size_t>(c));
}

}  // namespace

void DetectDisplay() {
    // A terminal stands in for a colour (or monochrome) adapter in text mode
    // 3 with four pages, which never needs retrace timing.
    Screen.DisplayType = static_cast<uint8_t>(Machine().DisplayType());
    Screen.MaxPage = 3;
    Screen.WritePage = 0;
    Screen.InitialCursor = Machine().InitialCursorShape();
    Screen.UnderlineCursor = 0x0607;
    Screen.HalfBlockCursor = 0x0407;
}

void ScreenInit() { DetectDisplay(); }

void WriteAt(int row, int col, int attr, std::string_view s) {
    // One run of cells in row order: a long text carries on in the next row,
    // and whatever would pass the last cell of the page is dropped.
    long start = static_cast<long>(row - 1) * ScreenColCount + (col - 1);
    Page& page = WritePageCells();
    for (size_t i = 0; i < s.size(); ++i) {
        long n = start + static_cast<long>(i);
        if (n < 0 || n >= CellsPerPage) continue;
        page[static_cast<size_t>(n)] = Cell{static_cast<uint8_t>(s[i]), static_cast<uint8_t>(attr)};
    }
}

void WriteCentred(int row, int colL, int colR, int attr, std::string_view s) {
    if (s.empty()) return;
    WriteAt(row, colL + (colR - colL + 1 - static_cast<int>(s.size())) / 2, attr, s);
}

void FillRect(const Rect& box, int attr, uint8_t ch) {
    Page& page = WritePageCells();
    ForEachCell(box, [&](int r, int c, size_t) { page[CellIndex(r, c)] = Cell{ch, static_cast<uint8_t>(attr)}; });
}

void ColourRect(const Rect& box, int attr) {
    Page& page = WritePageCells();
    ForEachCell(box, [&](int r, int c, size_t) { page[CellIndex(r, c)].attr = static_cast<uint8_t>(attr); });
}

void SaveRect(const Rect& box, std::span<Cell> buf) {
    const Page& page = WritePageCells();
    ForEachCell(box, [&](int r, int c, size_t n) {
        if (n < buf.size()) buf[n] = page[CellIndex(r, c)];
    });
}

void RestoreRect(const Rect& box, std::span<const Cell> buf) {
    Page& page = WritePageCells();
    ForEachCell(box, [&](int r, int c, size_t n) {
        if (n < buf.size()) page[CellIndex(r, c)] = buf[n];
    });
}

void SetWritePage(int page) {
    if (page >= 0 && page <= Screen.MaxPage) Screen.WritePage = page;
}

void MoveCursor(int row, int col) { Machine().SetCursorPos(row, col); }

void SetCursorShape(uint16_t shape) { Machine().SetCursorShape(shape); }

void SetCursorVisibility(uint16_t flags) {
    uint16_t shape = Machine().CursorShape();
    Machine().SetCursorShape(static_cast<uint16_t>((shape & ~0x6000) | (flags & 0x6000)));
}

}  // namespace tw
