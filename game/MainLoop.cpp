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
    if (!G.SamePlayers) EnterPlayerNames();
    ++Scores.GameNo;
    do PlayRound(Layout.BoardTop, Layout.BoardLeft);
    while (Scores.RoundNo < 5);
    // The game's entries are on the list: saved now, so that a kill or a
    // crash later in the run cannot take them.
    SaveScoresIfNeeded(SaveMoment::AfterGame);
    ShowScoreWindow("End Of Game " + NumText(Scores.GameNo, 2));
    UpdateStats();
    ShowStats();
    bool playAgainDefault = !(Options.DemoMode && Scores.GameNo == 5);
    AskYesNo(Layout.BoardTop + 3, 27, "Play again?", playAgainDefault, G.PlayAgain);
    if (G.PlayAgain) AskYesNo(Layout.BoardTop + 5, 37, "Same players?", true, G.SamePlayers);
}

}  // namespace

std::optional<std::vector<uint8_t>> ScoreFileAsFound() {
    StoreTexts();
    const std::string name = ScoreFileName();
    std::vector<uint8_t> bytes;
    int error = 0;
    auto lock = Machine().LockFile(name, false);
    if (Machine().ReadWholeFile(name, true, bytes, error) != FileStatus::Ok) return std::nullopt;
    return bytes;
}

void RunProgram() {
    ScreenInit();
    // A signal ends the run through the farewell's saving step, which then
    // waits for another copy's lock only a moment.
    Machine().SetQuitHandler([](int) { SaveScoresIfNeeded(SaveMoment::AtEnd, LockPatience::Moment); });
    SetCommandHandler(DispatchCommand);
    try {
        ReadSwitches();
        do {
            InitSession();
            ShowTitle();
            ShowDedication();
            if (Options.TopTenOn) LoadTopTen();
            do PlayGame();
            while (G.PlayAgain);
        } while (Options.DemoMode);
    } catch (const LeaveProgram&) {
        // The exit question was answered Yes somewhere in the game.
    }
    EndProgram();
}

void EndProgram() {
    ShowFarewell();
    // The farewell is on the screen before the list is saved, as it always was.
    SaveScoresIfNeeded(SaveMoment::AtEnd);
    LeaveScreen();
    Machine().Exit(0);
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
    SetupColours();
    AssignSeatColours();
    StoreTexts();
    // The console here never needs snow avoidance, so nothing is handed over.
    Inputs.LegendNo = Legend::None;

    StandAllDoors();
    Board.Dice = {};
    EmptyTopTen();
    G.PlayAgain = false;
    G.SamePlayers = false;

    SetCursorShape(CursorHidden);
    Scores.GameNo = 0;
}

void AssignSeatColours() {
    static constexpr std::array<int, 7> SeatColours = {10, 12, 11, 13, 14, 9, 8};
    for (int p = 1; p <= 7; ++p) Table.Seats[p].Colour = Options.MonoScheme ? 14 : SeatColours[static_cast<size_t>(p - 1)];
}

void ResetGame() {
    // All seven seats are cleared whatever PlayerCount says, because PlayGame calls this before
    // EnterPlayerNames.
    for (int p = 1; p <= 7; ++p) Table.Seats[p].Score = 0;
    Scores.RoundNo = 0;
}

namespace {

// A seat's turn in a shared game: only the seat's own screen answers, and
// the computer plays the turn of a seat whose screen has gone (to the end of
// the turn, even if the screen comes back meanwhile). The computer's seat
// belongs to nobody: every screen may use the command keys in its turn.
class SeatTurn {
public:
    explicit SeatTurn(const PlayerSlot& seat) {
        Inputs.TurnScreen = seat.IsComputer ? Platform::AnyScreen : seat.Screen;
        Inputs.ComputerStandsIn = false;
        Machine().LetAnswer(Inputs.TurnScreen);
    }
    ~SeatTurn() {
        Inputs.TurnScreen = Platform::AnyScreen;
        Inputs.ComputerStandsIn = false;
        Machine().LetAnswer(Platform::AnyScreen);
    }
    SeatTurn(const SeatTurn&) = delete;
    SeatTurn& operator=(const SeatTurn&) = delete;
};

}  // namespace

void PlayRound(int top, int left) {
    ++Scores.RoundNo;
    for (int p = 1; p <= Table.PlayerCount; ++p) {
        Table.CurPlayer = p;
        {
            const SeatTurn turn(Table.Seats[p]);
            if (Table.PlayerCount > 1 && Options.NextPrompt) NextPlayerPrompt();
            RaiseAllDoors(top, left, true);
            DrawScoreLines(20, p, p, GameRoundTitle(), true);
            if (Table.Seats[p].IsComputer || ComputerPlaysPeople())
                ComputerTurn(top, left);
            else
                HumanTurn(top, left);
        }
        ScoreTurn(top, left);
        if (Scores.RoundNo == 5) TopTenInsert(p);
    }
    if (Options.DemoMode) ShowScoreWindow("End Of Round " + NumText(Scores.RoundNo, 2));
}

}  // namespace tw
