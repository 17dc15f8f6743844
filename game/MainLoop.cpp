// The program's entry and its three loops: passes of the show screens, games
// and rounds.
#include "game/Game.h"

#include "board/Board.h"
#include "rules/Rules.h"
#include "scores/Scores.h"
#include "tui/Tui.h"

#include <array>
#include <string>

namespace tw {

namespace {

constexpr std::string_view TitleText = "Tumblewicket";
constexpr std::string_view VersionName = "v1.1";
constexpr std::string_view ScoreFileBaseText = "QUORAX";
constexpr std::string_view Credit = "a Fenwarden dice game for 1 to 7";
constexpr std::array<std::string_view, 6> DemoNamePool = {"Rosalind", "Tobias", "Greta", "Milo", "Hattie", "Casper"};
constexpr std::array<std::string_view, 2> Contacts = {"Tumblewicket project",
                                                      "see README.md for news and feedback"};

void StoreTexts() {
    for (size_t k = 0; k < DemoNamePool.size(); ++k) G.DemoNames[k + 1] = DemoNamePool[k];
    G.ContactLines.assign(Contacts.begin(), Contacts.end());
    G.VersionText = VersionName;
    G.CreditLine = Credit;
    G.Title = TitleText;
    G.ScoreFileBase = ScoreFileBaseText;
}

void PlayGame() {
    ResetGame();
    if (!G.SamePlayers) EnterPlayerNames();
    ++G.GameNo;
    do PlayRound(G.BoardTop, G.BoardLeft);
    while (G.RoundNo < 5);
    ShowScoreWindow("End Of Game " + NumText(G.GameNo, 2));
    UpdateStats();
    ShowStats();
    bool playAgainDefault = !(G.Options.DemoMode && G.GameNo == 5);
    AskYesNo(G.BoardTop + 3, 27, "Play again?", playAgainDefault, G.PlayAgain);
    if (G.PlayAgain) AskYesNo(G.BoardTop + 5, 37, "Same players?", true, G.SamePlayers);
}

}  // namespace

void RunProgram() {
    ScreenInit();
    // A signal ends the run through the farewell's saving step.
    Machine().SetQuitHandler([](int) { SaveScoresIfNeeded(); });
    ReadSwitches();
    do {
        InitSession();
        ShowTitle();
        ShowDedication();
        if (G.Options.TopTenOn) LoadTopTen();
        do PlayGame();
        while (G.PlayAgain);
    } while (G.Options.DemoMode);
    ShowFarewell();
}

void InitSession() {
    DetectDisplay();
    Machine().Randomize();
    G.WindowDepth = 0;

    G.MousePresent = MouseDetect();
    G.MouseCursorOn = false;
    G.TopTenChanged = false;
    if (G.MousePresent) {
        MouseWindow(1, 1, 80, 25);
        MouseMoveTo(1, 1);
    }
    G.CursorKeys = KeyList({Key::Up, Key::Down, Key::Left, Key::Right, Key::Home, Key::End});
    SetupColours();
    StoreTexts();
    // The console here never needs snow avoidance, so nothing is handed over.
    G.LegendNo = 999;

    for (int d = 1; d <= 9; ++d) {
        G.DoorUp[static_cast<size_t>(d)] = true;
        G.DoorLocked[static_cast<size_t>(d)] = false;
    }
    G.Dice = {};
    EmptyTopTen();
    G.PlayAgain = false;
    G.SamePlayers = false;

    G.BoardTop = 1;
    G.BoardLeft = 7;
    G.DoorDrop = 6;
    G.MessageRow = G.DoorDrop + 8 + G.BoardTop;
    SetCursorShape(CursorHidden);
    G.MouseButtons = 0;
    G.ScoreboardCol = CentreCol(67);
    G.GameNo = 0;
}

void ResetGame() {
    for (int p = 1; p <= 7; ++p) G.Seats[static_cast<size_t>(p)].Score = 0;
    G.RoundNo = 0;
}

void PlayRound(int top, int left) {
    ++G.RoundNo;
    for (int p = 1; p <= G.PlayerCount; ++p) {
        G.CurPlayer = p;
        if (G.PlayerCount > 1 && G.Options.NextPrompt) NextPlayerPrompt();
        RaiseAllDoors(top, left, true);
        DrawScoreLines(20, p, p, "Game:" + NumText(G.GameNo, 2) + " Round:" + NumText(G.RoundNo, 2), true);
        if (G.Seats[static_cast<size_t>(p)].IsComputer || G.Options.DemoMode)
            ComputerTurn(top, left);
        else
            HumanTurn(top, left);
        ScoreTurn(top, left);
        if (G.RoundNo == 5) TopTenInsert(p);
    }
    if (G.Options.DemoMode) ShowScoreWindow("End Of Round " + NumText(G.RoundNo, 2));
}

}  // namespace tw
