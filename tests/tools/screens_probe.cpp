// Test-only program for the terminals test: the game's own screens, made on
// the virtual machine from a fixed state (its fixed random seed, virtual
// time, scripted keys), then shown through the real terminal backend.
//
//   screens_probe N            show screen N on the terminal; q ends
//   screens_probe --dump N     print screen N's cells as the virtual machine
//   screens_probe --dump N --mono   holds them (--mono: monochrome adapter)
//
// Screens: 1 the title, 2 the board with dice, 3 a yes/no question, 4 the
// top-ten window with a few entries, 5 the imitation DOS screen, 6 the
// all-scores window.
// Dump lines: "row col code attr U+glyph ascii" (hex, hex, hex, hex, decimal).
#include "game/Game.h"
#include "game/GameState.h"
#include "platform/virtual/VirtualPlatform.h"
#include "scores/Scores.h"
#include "tools/ProbeCommon.h"
#include "tui/Tui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tw;

namespace {

constexpr int ScreenCount = 6;

struct StopHere {};

// Enter a name, end the names, take the PC as opponent, then at the roll
// prompt roll (screen 2), or ask for the top ten (4), the DOS screen (5) or
// all scores (6).
std::string KeysOf(int screen) {
    std::string names = "Ann\r\r";
    switch (screen) {
    case 2: return names + "\r\r\r";
    case 3: return names;
    case 4: return names + "\rT";
    case 5: return names + "\rB";
    case 6: return names + "\rA";
    default: return "";
    }
}

void WriteScoreFile() {
    TopTenList list{};
    list[1] = {212, "Rosalind", "12/24/2025"};
    list[2] = {187, "PC", " 1/02/2026"};
    list[3] = {95, "Tobias", " 3/17/2026"};
    std::vector<uint8_t> bytes = EncodeTopTen(list);
    std::ofstream out("QUORAX.SCR", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs the game on the virtual machine until it waits for input the script
// does not give (or, for the title, until its animation has run a while).
Page MakeScreen(int screen, int displayType) {
    namespace fs = std::filesystem;
    fs::path home = fs::current_path();
    char pattern[] = "/tmp/tw-screens-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::exit(2);
    fs::current_path(pattern);
    WriteScoreFile();

    VirtualPlatform vm;
    vm.displayType = displayType;
    vm.Type(KeysOf(screen));
    if (screen == 1)
        vm.OnTick = [&vm] {
            if (vm.NowMs() >= 3050) throw StopHere{};
        };
    ResetAllState();
    InstallPlatform(&vm);
    try {
        RunProgram();
    } catch (const StopHere&) {
    } catch (const ScriptExhausted&) {
    }
    fs::current_path(home);
    fs::remove_all(pattern);
    return vm.Cells(0);
}

int Dump(int screen, bool mono) {
    DumpPage(MakeScreen(screen, mono ? 1 : 2));
    return 0;
}

int Show(int screen) {
    return ShowPage("Screens probe", [screen](int displayType) { return MakeScreen(screen, displayType); });
}

int ScreenNumber(const char* text) {
    int n = std::atoi(text);
    if (n < 1 || n > ScreenCount) {
        std::fprintf(stderr, "screens_probe: no screen %s (1..%d)\n", text, ScreenCount);
        std::exit(2);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--dump") == 0)
        return Dump(ScreenNumber(argv[2]), argc >= 4 && std::strcmp(argv[3], "--mono") == 0);
    if (argc == 2) return Show(ScreenNumber(argv[1]));
    std::fprintf(stderr, "usage: screens_probe N | --dump N [--mono]\n");
    return 2;
}
