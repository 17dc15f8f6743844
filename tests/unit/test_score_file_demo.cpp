// Demonstration mode switched on after people entered the list: when the
// demonstration pass ends and the list is emptied for the next one, or when
// the program ends during a demonstration, what people entered is in the
// score file; what the demonstration games entered is not.
#include "FileTesting.h"

#include "board/Board.h"
#include "game/Game.h"

#include <ostream>
#include <string>
#include <vector>

namespace tw {
namespace {

const std::vector<uint8_t> OldList = ListFile({{100, "Old", "12/25/2025"}});

class DemonstrationLaterTest : public ScoreFolderTest {
protected:
    // A run up to the end of a demonstration game: Ann's game (unless the
    // run was a demonstration from its start), then D switched on, and two
    // demonstration seats on the list.
    void PlayThenDemonstrate(bool annPlays) {
        WriteBytes(FileName, OldList);
        Options.DemoMode = !annPlays;
        LoadTopTen();
        if (annPlays) Enter("Ann", 120);
        Options.DemoMode = true;
        Enter("Rosalind", 200);
        Enter("Tobias", 110);
    }
};

struct PassEndCase {
    const char* what;
    bool annPlays;
    bool topTenOn;
    std::vector<std::string> saved;  // the file's first lines afterwards
};
void PrintTo(const PassEndCase& c, std::ostream* os) { *os << c.what; }

class PassEndTest : public DemonstrationLaterTest, public ::testing::WithParamInterface<PassEndCase> {};

TEST_P(PassEndTest, PeoplesEntriesAreSavedBeforeTheListIsEmptied) {
    const PassEndCase& c = GetParam();
    Options.TopTenOn = c.topTenOn;
    PlayThenDemonstrate(c.annPlays);

    InitSession();

    std::vector<std::string> names = NamesIn(ReadBytes(FileName));
    names.resize(c.saved.size());
    EXPECT_EQ(names, c.saved);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(Scores.TopTen[static_cast<size_t>(i)].Score, 0) << "line " << i;
    EXPECT_FALSE(Scores.TopTenChanged);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});

    // The next pass finds them in the file.
    LoadTopTen();
    EXPECT_EQ(Scores.TopTen[1].Name, c.saved[0]);
}

INSTANTIATE_TEST_SUITE_P(Runs, PassEndTest,
                         ::testing::Values(PassEndCase{"PeopleThenDemonstration", true, true, {"Ann", "Old", ""}},
                                           PassEndCase{"DemonstrationOnly", false, true, {"Old", ""}},
                                           PassEndCase{"ListNotKept", true, false, {"Old", ""}}),
                         [](const auto& info) { return std::string(info.param.what); });

// Ended during the demonstration (the exit question, a signal): the same.
TEST_F(DemonstrationLaterTest, EndDuringTheDemonstrationSavesThePeoplesEntries) {
    PlayThenDemonstrate(true);

    SaveScoresIfNeeded(SaveMoment::AtEnd);

    std::vector<std::string> names = NamesIn(ReadBytes(FileName));
    EXPECT_EQ(names[0], "Ann");
    EXPECT_EQ(names[1], "Old");
    EXPECT_EQ(names[2], "");
}

// The save before the next pass fails like the farewell's: the program
// stops with the report, and the people's entries are in the spare file.
TEST_F(DemonstrationLaterTest, FailedSaveAtThePassEndStopsAndKeepsThePeoplesEntries) {
    PlayThenDemonstrate(true);
    vm.writeFileError = ENOSPC;

    try {
        InitSession();
        FAIL() << "the failed save went unreported";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 101);
        EXPECT_NE(e.report.find("kept in " + SpareFile()), std::string::npos) << e.report;
    }

    std::vector<std::string> names = NamesIn(ReadBytes(SpareFile()));
    EXPECT_EQ(names[0], "Ann");
    EXPECT_EQ(names[1], "Old");
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(ReadBytes(FileName), OldList);
}

}  // namespace
}  // namespace tw
