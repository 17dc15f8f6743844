// The scoreboard: score lines with name, number and bar, the one-seat panel
// and the all-seats window with the top-ten marks on its borders.
#include "scores/Scores.h"

#include "platform/Cp437.h"
#include "tui/Tui.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tw {

namespace {

constexpr int BarCells = 50;  // 5 points to a cell, 250 points in all
constexpr int MaxGameScore = 250;

int Trunc(double x) { return static_cast<int>(std::trunc(x)); }
int Round(double x) { return static_cast<int>(std::round(x)); }

// Marks at the column of the last full bar cell of the lowest and the best
// top-ten score. A damaged score file can hold any score, so a mark is kept
// at the nearest end of the bar.
void DrawMarks(int top, int bottom) {
    for (int entry : {10, 1}) {
        const int v = std::clamp<int>(Scores.TopTen[entry].Score, 0, MaxGameScore);
        const int col = Layout.ScoreboardCol + 16 + Trunc(v / 5.0);
        if (v > 14) WriteAt(top, col, Scheme.ScoresFrameColour, "╤"_cp);
        WriteAt(bottom, col, Scheme.ScoresFrameColour, "╧"_cp);
    }
}

void DrawScoreLine(int r, const PlayerSlot& seat, bool arrow) {
    const int c = Layout.ScoreboardCol;
    const int s = seat.Score;
    WriteAt(r, c + 2, ColourOf(Scheme.ScoresBg, seat.Colour - 8), seat.Name.substr(0, 10));
    WriteAt(r, c + 12, ColourOf(Scheme.ScoresBg, seat.Colour), NumText(s, 3, true));
    if (arrow) WriteAt(r, c + 16, ColourOf(Scheme.ScoresBg, seat.Colour + 16), "←"_cp);

    // Scores outside a game's range cannot come from play; keep the bar in
    // its 50 cells all the same.
    const int n = std::clamp(Round(s / 5.0), 0, BarCells);
    const int t = std::clamp(Trunc(s / 5.0), 0, BarCells);
    FillRect({r, c + 17 + n, 1, BarCells - n}, ColourOf(0, Scheme.ScoresBg), 221);  // ▌
    if (s > 0) {
        const uint8_t attr = ColourOf(0, seat.Colour);
        FillRect({r, c + 17, 1, t}, attr, 219);  // █
        if (s % 5 > 2 && t < BarCells) WriteAt(r, c + 17 + t, attr, "▌"_cp);
    }
}

}  // namespace

std::string GameRoundTitle() { return "Game:" + NumText(Scores.GameNo, 2) + " Round:" + NumText(Scores.RoundNo, 2); }

int BestScore(int first, int last) {
    int best = 1;
    for (int i = first; i <= last; ++i) best = std::max<int>(best, Table.Seats[i].Score);
    return best;
}

void DrawScoreLines(int top, int first, int last, std::string_view title, bool boxed) {
    Scores.HighScore = BestScore(first, last);

    if (boxed) {
        FrameBox({top, Layout.ScoreboardCol, last - first + 3, 69}, Frame::Double, Scheme.ScoresFrameColour, Scheme.ScoresTextColour,
                 Scheme.ShadowColour, Scheme.ScoresTextColour, title.substr(0, 30));
        DrawMarks(top, top + last - first + 2);
    }

    for (int i = first; i <= last; ++i) {
        const PlayerSlot& seat = Table.Seats[i];
        DrawScoreLine(top + 1 + (i - first), seat, first != last && seat.Score == Scores.HighScore);
    }
}

void ShowScoreWindow(std::string_view title) {
    OpenWindow window({12, 1, 13, 80});
    FillRect({Layout.MessageRow, 1, 25 - Layout.MessageRow, 80}, Scheme.BackdropColour, ' ');
    const int top = 13 + Round((11 - (Table.PlayerCount + 2)) / 2.0);
    DrawScoreLines(top, 1, Table.PlayerCount, title, true);
    WaitToClose(Help::AllScores, Rect{top, Layout.ScoreboardCol, Table.PlayerCount + 2, 67});
}

}  // namespace tw
