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
    FrameBox({12, 17, Table.CurPlayer + 2, 16}, Frame::Single, ColourOf(7, 14), NoAttr, Scheme.ShadowColour, NoAttr, "");
    WriteAt(12, 18, ColourOf(7, 0), " Player Names ");
}

// Draws a demonstration name not used yet in this entry.
std::string DrawDemoName(std::array<bool, 7>& used) {
    int k = 0;
    // The + 1 keeps slot 0 out of the draw, which is why six names need seven flags.
    do k = Machine().Random(6) + 1;
    while (used[static_cast<size_t>(k)]);
    used[static_cast<size_t>(k)] = true;
    return Texts.DemoNames[static_cast<size_t>(k)];
}

// Edits name, the name of the seat whose turn it is.
Input PromptName(std::string& name) {
    const int row = 12 + Table.CurPlayer;
    const PlayerSlot& seat = Table.Seats[Table.CurPlayer];
    WriteAt(row, 18, ColourOf(7, 0), " " + NumText(Table.CurPlayer, 1) + ":");
    WriteAt(row, 31, ColourOf(7, 0), " ");
    const std::string initial = name;
    return EditLine(row, 21, 10, ColourOf(seat.Colour - 8, 15), EditMode::AnyText, true, true, initial, name,
                    Help::NamePrompts, Legend::NameEntry);
}

// The board leaves the middle of the screen for its playing place.
void OpenGame() {
    FillRect({1, 2, 8, 78}, Scheme.BackdropColour, ' ');
    const int startRow = Layout.BoardTop + 9;
    const int rows = Layout.DoorDrop + 8;
    PullAllDoors(startRow, 7);
    SaveRect({startRow, 7, rows, 68}, Board.ScratchScreen);
    for (int r = startRow; r >= Layout.BoardTop; --r) {
        RestoreRect({r, 7, rows, 68}, Board.ScratchScreen);
        Machine().Delay(20);  // the slide is paced in fast mode too
    }
    FillRect({24, 1, 1, 80}, Scheme.BackdropColour, ' ');
    WriteCentred(24, 1, 80, Scheme.BackdropColour, Texts.Title + " " + Texts.VersionText + ", " + Texts.CreditLine);
}

// One name a seat until an empty name ends the list (not the first) or
// seven seats are taken; Esc asks whether to leave the game.
void TakeNames() {
    std::array<bool, 7> demoNameUsed{};
    bool done = false;
    while (!done && Table.CurPlayer <= 7) {
        std::string name;
        DrawNameBox();
        if (Options.DemoMode && Table.CurPlayer < 3) name = DrawDemoName(demoNameUsed);
        // The seat is played from the screen whose key ended its name.
        const Input end = PromptName(name);
        if (end.IsKey(Key::Esc) && end.Screen == Platform::LocalScreen && AskExit()) throw LeaveProgram{};
        if (!name.empty()) {
            PlayerSlot& seat = Table.Seats[Table.CurPlayer];
            seat.IsComputer = Options.DemoMode;
            seat.Screen = end.Screen;
            seat.Name = name.substr(0, 10);
            Table.PlayerCount = Table.CurPlayer;
            ++Table.CurPlayer;
        } else if (Table.CurPlayer > 1) {
            done = true;
        }
    }
}

// The computer takes the next free seat when the people want it to.
void OfferComputerSeat() {
    if (!Options.DemoMode && Table.PlayerCount < 7)
        AskYesNo(14, 40, "Play against the PC?", true, G.PlayAgainstPC);
    else
        G.PlayAgainstPC = false;
    if (G.PlayAgainstPC) {
        ++Table.PlayerCount;
        PlayerSlot& pc = Table.Seats[Table.PlayerCount];
        pc.IsComputer = true;
        pc.Name = "PC";
        pc.Screen = Platform::LocalScreen;
    }
}

}  // namespace

void EnterPlayerNames() {
    Table.PlayerCount = 0;
    for (int p = 1; p <= 7; ++p) {
        Table.Seats[p].IsComputer = false;
        Scores.Stats[p] = SeatStats{};
    }
    Scores.StatsGames = 0;

    Table.CurPlayer = 1;
    if (Screen.MaxPage > 0 && !Options.FastMode) SetWritePage(0);
    {
        OpenWindow window(WholeScreen);
        TakeNames();
        Inputs.MouseCursorOn = true;
        OfferComputerSeat();
    }
    ClearLegend();
    if (!G.PlayAgain) OpenGame();
    RaiseAllDoors(Layout.BoardTop, Layout.BoardLeft, true);
    Table.CurPlayer = 1;
}

}  // namespace tw
