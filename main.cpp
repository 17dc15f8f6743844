// Tumblewicket: the program's entry on a real terminal.
#include "game/Game.h"
#include "platform/terminal/TerminalPlatform.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    auto terminal = tw::OpenTerminal("Tumblewicket");
    terminal->SetArguments(std::vector<std::string>(argv + 1, argv + argc));
    tw::InstallPlatform(terminal.get());
    tw::RunProgram();
}
