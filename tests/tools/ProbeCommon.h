// What the probe programs share: printing a page's cells for the terminal
// tests to compare with, and showing a page through the real backend.
#pragma once

#include "platform/Cp437.h"
#include "platform/Platform.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TerminalPlatform.h"

#include <cstdio>
#include <functional>
#include <string>

namespace tw {

// One line a cell: "row col code attr U+glyph ascii" (hex, hex, hex, hex,
// decimal code of the ASCII look-alike).
inline void DumpPage(const Page& page) {
    for (int row = 1; row <= ScreenRowCount; ++row)
        for (int col = 1; col <= ScreenColCount; ++col) {
            const Cell& cell = page[static_cast<size_t>((row - 1) * ScreenColCount + col - 1)];
            std::printf("%d %d %02X %02X U+%04X %d\n", row, col, cell.ch, cell.attr,
                        static_cast<unsigned>(Cp437Glyph[cell.ch]),
                        static_cast<unsigned char>(GlyphText(cell.ch, false)[0]));
        }
}

// Opens the terminal, asks for the page made for its display type, shows it
// until q is typed, and ends.
inline int ShowPage(const std::string& title, const std::function<Page(int displayType)>& make) {
    auto terminal = OpenTerminal(title);
    Page page = make(terminal->DisplayType());
    InstallPlatform(terminal.get());
    return terminal->Run([&page] {
        Platform& m = Machine();
        m.Cells(0) = page;
        m.SetCursorShape(CursorHidden);
        for (;;) {
            if (m.KeyWaiting()) {
                if (m.ReadKey() == 'q') m.Exit(0);
                continue;
            }
            m.Idle();
        }
    });
}

}  // namespace tw
