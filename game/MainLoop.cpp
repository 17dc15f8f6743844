// The program's entry and its three loops: passes of the show screens, games
// and rounds.
#include "game/Game.h"

#include "board/Board.h"
#include "rules/Rules.h"
#include "scores/Scores.h"
#include "tui/Tui.h"

#include <array>
#include <cstdlib>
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
    // DemoNames is indexed from 1, so the pool shifts by one: its first name lands in entry 1, its
    // sixth in entry 6.
    for (size_t k = 0; k < DemoNamePool.size(); ++k) Texts.DemoNames[k + 1] = DemoNamePool[k];
    Texts.ContactLines.assign(Contacts.begin(), Contacts.end());
    Texts.VersionText = VersionName;
    Texts.CreditLine = Credit;
    Texts.Title = TitleText;
    Texts.ScoreFileBase = ScoreFileBaseText;
}

void PlayGame() {
    ResetGame();
    // InitSession clears SamePlayers, so the first game of a pass always asks for names; later
    // games ask unless the last answer was Yes.
    if (!G.SamePlayers) EnterPlayerNames();
    ++Scores.GameNo;
    // PlayRound raises RoundNo itself, from the 0 that ResetGame left, so the body runs for rounds
    // 1 to 5.
    do PlayRound(Layout.BoardTop, Layout.BoardLeft);
    while (Scores.RoundNo < 5);
    ShowScoreWindow("End Of Game " + NumText(Scores.GameNo, 2));
    UpdateStats();
    ShowStats();
    // The default turns to No only after the fifth game of a demonstration. A No ends the inner
    // loop in RunProgram, and the next pass begins at the title with GameNo back at 0.
    bool playAgainDefault = !(Options.DemoMode && Scores.GameNo == 5);
    AskYesNo(Layout.BoardTop + 3, 27, "Play again?", playAgainDefault, G.PlayAgain);
    if (G.PlayAgain) AskYesNo(Layout.BoardTop + 5, 37, "Same players?", true, G.SamePlayers);
}

}  // namespace

void RunProgram() {
    ScreenInit();
    // A signal ends the run through the farewell's saving step.
    Machine().SetQuitHandler([](int) { SaveScoresIfNeeded(); });
    SetCommandHandler(DispatchCommand);
    try {
        ReadSwitches();
        do {
            InitSession();
            ShowTitle();
            ShowDedication();
            // This must follow InitSession, which empties the list and sets the score file's base
            // name.
            if (Options.TopTenOn) LoadTopTen();
            do PlayGame();
            while (G.PlayAgain);
        } while (Options.DemoMode);
    } catch (const LeaveProgram&) {
        // The exit question was answered Yes somewhere in the game.
    }
    // A No to another game and a LeaveProgram thrown from deeper calls both arrive here, so both
    // get the farewell and the saving.
    EndProgram();
}

void EndProgram() {
    ShowFarewell();
    // The farewell is on the screen before the list is saved, as it always was.
    SaveScoresIfNeeded();
    LeaveScreen();
    Machine().Exit(0);
    std::abort();  // a backend's Exit never comes back
}

void InitSession() {
    DetectDisplay();
    Machine().Randomize();
    Windows.Depth = 0;

    Inputs.MousePresent = MouseDetect();
    Inputs.MouseCursorOn = false;
    Scores.TopTenChanged = false;
    if (Inputs.MousePresent) {
        MouseWindow(1, 1, 80, 25);
        MouseMoveTo(1, 1);
    }
    Inputs.CursorKeys = KeyList({Key::Up, Key::Down, Key::Left, Key::Right, Key::Home, Key::End});
    SetupColours();
    StoreTexts();
    // The console here never needs snow avoidance, so nothing is handed over.
    Inputs.LegendNo = Legend::None;

    for (int d = 1; d <= 9; ++d) {
        Board.DoorUp[d] = true;
        Board.DoorShut[d] = false;
    }
    Board.Dice = {};
    EmptyTopTen();
    G.PlayAgain = false;
    G.SamePlayers = false;

    Layout.BoardTop = 1;
    Layout.BoardLeft = 7;
    Layout.DoorDrop = 6;
    // Computed after DoorDrop and BoardTop are set, since it depends on both: 6 + 8 + 1 gives row
    // 15.
    Layout.MessageRow = Layout.DoorDrop + 8 + Layout.BoardTop;
    SetCursorShape(CursorHidden);
    Inputs.MouseButtons = 0;
    Layout.ScoreboardCol = CentreCol(67);
    Scores.GameNo = 0;
}

void ResetGame() {
    // All seven seats are cleared whatever PlayerCount says, because PlayGame calls this before
    // EnterPlayerNames.
    for (int p = 1; p <= 7; ++p) Table.Seats[p].Score = 0;
    Scores.RoundNo = 0;
}

void PlayRound(int top, int left) {
    ++Scores.RoundNo;
    for (int p = 1; p <= Table.PlayerCount; ++p) {
        Table.CurPlayer = p;
        if (Table.PlayerCount > 1 && Options.NextPrompt) NextPlayerPrompt();
        RaiseAllDoors(top, left, true);
        DrawScoreLines(20, p, p, GameRoundTitle(), true);
        // A demonstration plays every seat by computer, even one not marked IsComputer.
        if (Table.Seats[p].IsComputer || Options.DemoMode)
            ComputerTurn(top, left);
        else
            HumanTurn(top, left);
        ScoreTurn(top, left);
        // Round 5 is the last, so the seat's score is final once ScoreTurn has run; inserting
        // before that call would miss this turn's result.
        if (Scores.RoundNo == 5) TopTenInsert(p);
    }
    if (Options.DemoMode) ShowScoreWindow("End Of Round " + NumText(Scores.RoundNo, 2));
}

}  // namespace tw
