// The imitation DOS prompt that hides the game.
#include "tui/Tui.h"

#include <optional>
#include <string>

namespace tw {

const std::string_view ReturnWord = "GO";

namespace {

std::string InCase(std::string_view word, bool capitals) {
    std::string s(word);
    for (char& c : s) {
        if (capitals && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!capitals && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

bool IsReturnWord(const std::string& line) { return line == InCase(ReturnWord, true) || line == InCase(ReturnWord, false); }

}  // namespace

void ShowFakeDos() {
    std::optional<OpenWindow> window(WholeScreen);
    SetBorder(0);
    Machine().ConsoleSetColour(0x07);
    Machine().ConsoleClear();  // also puts the console cursor at row 1, column 1
    SetCursorShape(Screen.InitialCursor);

    // The drive letter on DOS; the first character of the folder elsewhere.
    std::string folder = Machine().CurrentDirectory();
    std::string prompt = std::string(1, folder.empty() ? '/' : folder[0]) + ">";

    std::string line;
    do {
        Machine().ConsoleWrite(prompt);
        line = Machine().ConsoleReadLine(80);
        Machine().ConsoleWriteLine("Bad command or file name");
        Machine().ConsoleWriteLine("");
    } while (!IsReturnWord(line));

    SetBorder(Scheme.BackdropBg);
    window.reset();
    SetCursorShape(CursorHidden);
}

}  // namespace tw
