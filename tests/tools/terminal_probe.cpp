// Test-only program for the real-terminal tests: draws a known picture
// through the screen unit and shows every key and mouse report it gets.
//
//   terminal_probe            run on the terminal; q ends with code 0,
//                             F fails with code 3, L writes to stderr,
//                             X throws an exception nobody catches,
//                             S crashes with SIGSEGV
//   terminal_probe --bytes    print the bytes the renderer sends for a full
//                             repaint and for one changed 5 x 7 rectangle
#include "pc/Pc.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TerminalPlatform.h"
#include "platform/virtual/VirtualPlatform.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace tw;

namespace {

// A screen like the game's: a backdrop, framed boxes, colours, text.
void DrawPicture() {
    FillRect(WholeScreen, 0x17, 0xB0);
    WriteAt(1, 1, 0x1F, "Terminal probe: keys and clicks are shown below                                 ");
    // Every code page 437 code, 64 to a row, in rows 3..6.
    for (int row = 0; row < 4; ++row) {
        std::string codes;
        for (int i = 0; i < 64; ++i) codes += static_cast<char>(row * 64 + i);
        WriteAt(3 + row, 9, 0x07, codes);
        WriteAt(3 + row, 1, 0x0F, "Codes  ");
    }
    // The 16 colours as foregrounds on black, then as backgrounds (0..7).
    WriteAt(8, 1, 0x07, "Fg:");
    for (int c = 0; c < 16; ++c) WriteAt(8, 5 + c, c == 0 ? 0x70 : c, "\xDB");
    WriteAt(8, 24, 0x07, "Bg:");
    for (int c = 0; c < 8; ++c) WriteAt(8, 28 + c, c << 4 | 0x0F, "#");
    WriteAt(8, 40, 0x06, "brown");
    WriteAt(8, 46, 0x8E, "BLINK");
    // A double frame like the game's windows.
    FillRect({10, 20, 7, 40}, 0x1E, ' ');
    WriteAt(10, 20, 0x1E, "\xC9" + std::string(38, '\xCD') + "\xBB");
    for (int r = 11; r < 16; ++r) {
        WriteAt(r, 20, 0x1E, "\xBA");
        WriteAt(r, 59, 0x1E, "\xBA");
    }
    WriteAt(16, 20, 0x1E, "\xC8" + std::string(38, '\xCD') + "\xBC");
    WriteAt(12, 24, 0x1F, "Press keys or click; q ends.");
    WriteAt(14, 24, 0x4E, " Red box ");
    WriteAt(14, 36, 0x2F, " Green box ");
    WriteAt(25, 1, 0x70, " \x11\xD9-Done  F1-Help  Esc-Exit" + std::string(53, ' '));
}

void ShowLine(int row, const std::string& text) {
    std::string line = text;
    line.resize(80, ' ');
    WriteAt(row, 1, 0x0F, line);
}

void Probe() {
    Platform& m = Machine();
    ScreenInit();
    DrawPicture();
    ShowLine(20, "KEY#0");
    ShowLine(21, "MOUSE#0");
    ShowLine(22, "SIZE ok, colours " + std::to_string(m.DisplayType()));
    MoveCursor(24, 1);
    m.SetCursorShape(0x0607);

    int keyCount = 0, mouseCount = 0, lastButtons = 0;
    std::string mouseLog;  // the last three reports, newest last
    // The probe is one long wait for input: every press and release counts.
    m.BeginInputWait();
    for (;;) {
        if (m.KeyWaiting()) {
            int k = m.ReadKey();
            std::string text = std::to_string(k);
            if (k == 0 && m.KeyWaiting()) text = "0:" + std::to_string(m.ReadKey());
            if (k == 'q') m.Exit(0);
            if (k == 'F') m.Fail(3, "probe failed\nsecond line of the report");
            if (k == 'L') std::fprintf(stderr, "noise on stderr\n");
            if (k == 'X') throw std::runtime_error("nobody catches this");
            if (k == 'S') std::raise(SIGSEGV);
            ShowLine(20, "KEY#" + std::to_string(++keyCount) + "=" + text);
            continue;
        }
        const DriverMouse mouse = m.MouseStatus();
        if (mouse.buttons != lastButtons) {
            lastButtons = mouse.buttons;
            mouseLog += "MOUSE#" + std::to_string(++mouseCount) + " b=" + std::to_string(mouse.buttons) +
                        " r=" + std::to_string(mouse.y / 8 + 1) + " c=" + std::to_string(mouse.x / 8 + 1) + " | ";
            while (mouseLog.size() > 80) mouseLog.erase(0, mouseLog.find('|') + 2);
            ShowLine(21, mouseLog);
            continue;
        }
        m.Idle();
    }
}

int Run() {
    auto terminal = OpenTerminal("Terminal probe");
    InstallPlatform(terminal.get());
    return terminal->Run(Probe);
}

// The figures for a change of one 5 x 7 rectangle against a full repaint.
int MeasureBytes() {
    VirtualPlatform machine;
    InstallPlatform(&machine);
    ScreenInit();
    DrawPicture();
    struct Mode {
        const char* name;
        ColourMode mode;
    };
    for (Mode m : {Mode{"24-bit", ColourMode::TrueColour}, Mode{"256", ColourMode::Cube256},
                   Mode{"16", ColourMode::Ansi16}, Mode{"8", ColourMode::Ansi8}, Mode{"mono", ColourMode::Monochrome}}) {
        DrawPicture();
        RenderSettings settings;
        settings.mode = m.mode;
        Renderer renderer(settings);
        size_t full = renderer.Render(machine.Cells(0), true).size();
        FillRect({11, 30, 7, 5}, 0x4F, 0xDB);  // 7 rows of 5 cells
        size_t change = renderer.Render(machine.Cells(0), true).size();
        std::printf("%-7s full repaint %6zu bytes, 5x7 rectangle %4zu bytes, %.1f%%\n", m.name, full, change,
                    100.0 * static_cast<double>(change) / static_cast<double>(full));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bytes") == 0) return MeasureBytes();
    return Run();
}
