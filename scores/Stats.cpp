// The statistics of the current group of players and their window.
#include "scores/Scores.h"

#include "tui/Tui.h"

namespace tw {

void UpdateStats() {
    // Averages are taken over the games of the current group, which name
    // entry starts afresh, not over GameNo, which keeps counting.
    ++Scores.StatsGames;
    const int best = BestScore(1, Table.PlayerCount);
    for (int i = 1; i <= Table.PlayerCount; ++i) {
        SeatStats& st = Scores.Stats[i];
        int s = Table.Seats[i].Score;
        st.Total += s;
        st.Avg = static_cast<int>(st.Total / Scores.StatsGames);
        if (s < st.Low || st.Low == 0) st.Low = s;
        if (s > st.High) st.High = s;
        if (s == best) ++st.Wins;
    }
}

void ShowStats() {
    const int c = CentreCol(34);
    const int r = Layout.BoardTop + 4;
    const Rect box{r, c, Table.PlayerCount + 3, 34};
    OpenWindow window(WithShadow(box));
    FrameBox(box, Frame::Double, Scheme.ScoresFrameColour, Scheme.ScoresTextColour, Scheme.ShadowColour,
             Scheme.ScoresTextColour, "Stats after game " + NumText(Scores.GameNo, 2));
    WriteAt(r + 1, c + 2, ColourOf(7, 15), "Player      Low  Avg High Wins");
    for (int i = 1; i <= Table.PlayerCount; ++i) {
        const SeatStats& st = Scores.Stats[i];
        int row = r + 1 + i;
        int attr = ColourOf(7, Table.Seats[i].Colour);
        WriteAt(row, c + 2, attr, Table.Seats[i].Name);
        WriteAt(row, c + 14, attr, NumText(st.Low, 3));
        WriteAt(row, c + 19, attr, NumText(st.Avg, 3));
        WriteAt(row, c + 24, attr, NumText(st.High, 3));
        WriteAt(row, c + 29, attr, NumText(st.Wins, 3));
    }
    WaitToClose(Help::Statistics, box);
}

}  // namespace tw
