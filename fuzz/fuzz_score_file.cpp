// Arbitrary bytes as the score file QUORAX.SCR: loaded, then shown in the
// top-ten window and as the marks of the score windows on the test machine.
// Nothing may be written outside the window being shown, every window must
// give the screen back as it was, and a short file must stop the program
// with the read error's code (an empty one is an empty list).
#include "game/GameState.h"
#include "platform/virtual/VirtualPlatform.h"
#include "scores/Scores.h"
#include "tui/Tui.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tw;

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "score file fault: %s\n", what.c_str());
    std::abort();
}

// A busy screen, so that a stray write shows wherever it lands.
void FillScreen(uint32_t seed) {
    Page& page = Machine().Cells(0);
    for (size_t i = 0; i < page.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        page[i] = Cell{static_cast<uint8_t>(33 + (seed >> 24) % 90), static_cast<uint8_t>(seed >> 16)};
    }
}

void ExpectUnchangedOutside(const Page& before, const Rect& window, const char* what) {
    const Page& now = Machine().Cells(0);
    for (int r = 1; r <= ScreenRowCount; ++r)
        for (int c = 1; c <= ScreenColCount; ++c) {
            size_t i = static_cast<size_t>((r - 1) * ScreenColCount + c - 1);
            if (!window.Contains(r, c) && !(now[i] == before[i]))
                Fault(std::string(what) + " wrote outside its window at row " + std::to_string(r) + ", column " +
                      std::to_string(c));
        }
}

// Runs a modal window that closes on Enter: while it waits, the cells outside
// its rectangle are those from before; once closed, the whole screen is.
template <class Show>
void RunWindow(VirtualPlatform& vm, const Rect& window, const char* what, Show show) {
    const Page before = vm.Cells(0);
    bool waited = false;
    vm.OnTick = [&] {
        waited = true;
        ExpectUnchangedOutside(before, window, what);
    };
    vm.Key(13);
    show();
    vm.OnTick = nullptr;
    if (!waited) Fault(std::string(what) + " did not wait");
    if (!vm.ScriptDone()) Fault(std::string(what) + " closed without reading Enter");
    if (!(vm.Cells(0) == before)) Fault(std::string(what) + " did not give the screen back");
    if (Windows.Depth != 0) Fault(std::string(what) + " left a window behind");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The score file lives in the current directory: work in a folder of our own.
    char folder[] = "/tmp/tw-fuzz-score-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) Fault("no working folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    {
        std::ofstream file("QUORAX.SCR", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    VirtualPlatform vm;
    ResetAllState();
    InstallPlatform(&vm);
    ScreenInit();
    SetupColours();
    Inputs.MousePresent = true;
    Texts.ScoreFileBase = "QUORAX";
    Options.TopTenOn = true;

    try {
        LoadTopTen();
    } catch (const ProgramExit& exit) {
        if (size == 0 || size >= static_cast<size_t>(ScoreFileSize))
            Fault("a whole or empty file stopped the program: " + exit.report);
        if (exit.code != 100) Fault("a short file stopped the program with code " + std::to_string(exit.code));
        return 0;
    }
    if (size != 0 && size < static_cast<size_t>(ScoreFileSize)) Fault("a short file was taken");
    TopTenList decoded{};
    DecodeTopTen(bytes, decoded);
    for (int i = 1; i <= 10; ++i) {
        const TopTenEntry &a = decoded[i], &b = Scores.TopTen[i];
        if (a.Score != b.Score || a.Name != b.Name || a.Date != b.Date) Fault("loading differs from decoding");
        if (a.Name.size() > 10 || a.Date.size() > 10) Fault("a text longer than ten characters");
    }
    // What the list holds is what gets written back.
    TopTenList again{};
    DecodeTopTen(EncodeTopTen(Scores.TopTen), again);
    for (int i = 1; i <= 10; ++i)
        if (again[i].Score != Scores.TopTen[i].Score ||
            again[i].Name != Scores.TopTen[i].Name ||
            again[i].Date != Scores.TopTen[i].Date)
            Fault("the list does not survive writing and reading back");

    // Seats for the score windows, from the bytes after the ten records.
    auto extra = [&](size_t k) { return size > ScoreFileSize + k ? data[ScoreFileSize + k] : uint8_t{0}; };
    Table.PlayerCount = 1 + extra(0) % 7;
    Table.CurPlayer = 1 + extra(1) % Table.PlayerCount;
    for (int s = 1; s <= Table.PlayerCount; ++s) {
        PlayerSlot& seat = Table.Seats[s];
        seat.Name = Scores.TopTen[s].Name;
        seat.Colour = std::array{10, 12, 11, 13, 14, 9, 8}[static_cast<size_t>(s - 1)];
        seat.Score = static_cast<int16_t>(extra(2 + static_cast<size_t>(s)) % 251);
    }
    const int highlight = extra(2) % 11;

    FillScreen(static_cast<uint32_t>(size) * 2654435761u + extra(0));
    SetLegend(Legend::CloseWindow);  // the legend of these windows, so row 25 stays as it is
    RunWindow(vm, Rect{4, CentreCol(39), 14, 40}, "the top-ten window", [&] { ShowTopTen(highlight); });
    RunWindow(vm, Rect{12, 1, 13, 80}, "the score window", [] { ShowScoreWindow("All Scores"); });

    // The one-seat panel under the doors, with its shadow.
    const Page before = vm.Cells(0);
    DrawScoreLines(20, Table.CurPlayer, Table.CurPlayer, "Game: 1 Round: 1", true);
    ExpectUnchangedOutside(before, Rect{20, Layout.ScoreboardCol, 4, 70}, "the one-seat panel");
    InstallPlatform(nullptr);
    return 0;
}
