// The entry of player names before a game with new players, and the opening
// slide of the board after the show screens.
#include "game/Game.h"

#include "board/Board.h"
#include "tui/Tui.h"

#include <array>
#include <string>

namespace tw {

namespace {

void DrawNameBox() {
    FrameBox(12, 17, G.CurPlayer + 2, 16, 1, ColourOf(7, 14), NoAttr, G.ShadowColour, NoAttr, "");
    WriteAt(12, 18, ColourOf(7, 0), " Player Names ");
}

// Draws a demonstration name not used yet in this entry.
std::string DrawDemoName(std::array<bool, 7>& used) {
    int k = 0;
    do k = Machine().Random(6) + 1;
    while (used[static_cast<size_t>(k)]);
    used[static_cast<size_t>(k)] = true;
    return G.DemoNames[static_cast<size_t>(k)];
}

Input PromptName() {
    const int row = 12 + G.CurPlayer;
    const PlayerSlot& seat = G.Seats[static_cast<size_t>(G.CurPlayer)];
    WriteAt(row, 18, ColourOf(7, 0), " " + NumText(G.CurPlayer, 1) + ":");
    WriteAt(row, 31, ColourOf(7, 0), " ");
    std::string initial = G.NameBuffer;
    return EditLine(row, 21, 10, ColourOf(seat.Colour - 8, 15), 'X', true, true, initial, G.NameBuffer, 1, 4);
}

// The board leaves the middle of the screen for its playing place.
void OpenGame() {
    FillRect(1, 2, 8, 78, G.BackdropColour, ' ');
    const int startRow = G.BoardTop + 9;
    const int rows = G.DoorDrop + 8;
    PullAllDoors(startRow, 7);
    SaveRect(startRow, 7, rows, 68, G.ScratchScreen);
    for (int r = startRow; r >= G.BoardTop; --r) {
        RestoreRect(r, 7, rows, 68, G.ScratchScreen);
        Machine().Delay(20);  // the slide is paced in fast mode too
    }
    FillRect(24, 1, 1, 80, G.BackdropColour, ' ');
    WriteCentred(24, 1, 80, G.BackdropColour, G.Title + " " + G.VersionText + ", " + G.CreditLine);
}

}  // namespace

void EnterPlayerNames() {
    G.PlayerCount = 0;
    for (int p = 1; p <= 7; ++p) {
        G.Seats[static_cast<size_t>(p)].IsComputer = false;
        G.Stats[static_cast<size_t>(p)] = SeatStats{};
    }
    G.StatsGames = 0;

    G.CurPlayer = 1;
    if (Screen.MaxPage > 0 && !G.Options.FastMode) SetWritePage(0);
    PushWindow(1, 1, 25, 80);

    std::array<bool, 7> demoNameUsed{};
    bool done = false;
    while (!done && G.CurPlayer <= 7) {
        G.NameBuffer.clear();
        DrawNameBox();
        if (G.Options.DemoMode && G.CurPlayer < 3) G.NameBuffer = DrawDemoName(demoNameUsed);
        if (PromptName().IsKey(Key::Esc)) AskExit();
        if (!G.NameBuffer.empty()) {
            PlayerSlot& seat = G.Seats[static_cast<size_t>(G.CurPlayer)];
            seat.IsComputer = G.Options.DemoMode;
            seat.Name = G.NameBuffer.substr(0, 10);
            G.PlayerCount = G.CurPlayer;
            ++G.CurPlayer;
        } else if (G.CurPlayer > 1) {
            done = true;
        }
    }
    G.MouseCursorOn = true;

    if (!G.Options.DemoMode && G.PlayerCount < 7)
        AskYesNo(14, 40, "Play against the PC?", true, G.PlayAgainstPC);
    else
        G.PlayAgainstPC = false;
    if (G.PlayAgainstPC) {
        ++G.PlayerCount;
        PlayerSlot& pc = G.Seats[static_cast<size_t>(G.PlayerCount)];
        pc.IsComputer = true;
        pc.Name = "PC";
    }

    PopWindow();
    ClearLegend();
    if (!G.PlayAgain) OpenGame();
    RaiseAllDoors(G.BoardTop, G.BoardLeft, true);
    G.CurPlayer = 1;
}

}  // namespace tw
