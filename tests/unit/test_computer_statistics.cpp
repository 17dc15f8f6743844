// The computer's play over many turns against the known figures for its
// strategy: a mean turn score of 33.98 and a perfect round in 6.96% of turns.
// The rules, the dice and the end of the turn are checked together here.
#include "Fixture.h"
#include "board/Board.h"
#include "rules/Rules.h"

#include <cstdio>
#include <string>

namespace tw {
namespace {

TEST_F(GameTest, ComputerTurnsScoreAsTheStrategyShould) {
    constexpr int Turns = 20000;
    Options.FastMode = true;
    Board.DiceFaces = PipFaces;
    Table.PlayerCount = 1;
    Table.CurPlayer = 1;
    Table.Seats[1].Name = "PC";
    Table.Seats[1].IsComputer = true;
    vm.Seed(20261222);
    DrawDoorRow(1, 7);

    long total = 0;
    int perfect = 0;
    for (int turn = 0; turn < Turns; ++turn) {
        RaiseAllDoors(1, 7, true);
        Table.Seats[1].Score = 0;
        ComputerTurn(1, 7);
        ScoreTurn(1, 7);
        total += Table.Seats[1].Score;
        bool allShut = true;
        for (int d = 1; d <= 9; ++d) allShut = allShut && Board.DoorShut[d];
        perfect += allShut ? 1 : 0;
    }
    double mean = static_cast<double>(total) / Turns;
    double perfectShare = 100.0 * perfect / Turns;
    RecordProperty("MeanTurnScore", std::to_string(mean));
    RecordProperty("PerfectRoundPercent", std::to_string(perfectShare));
    std::printf("mean turn score %.3f, perfect rounds %.3f%%\n", mean, perfectShare);
    EXPECT_NEAR(mean, 33.98, 0.30);
    EXPECT_NEAR(perfectShare, 6.96, 0.6);
    EXPECT_EQ(vm.delayTotalMs, 0);
}

}  // namespace
}  // namespace tw
