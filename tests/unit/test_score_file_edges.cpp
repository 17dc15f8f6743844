// The score file's last edges: a file longer than a list, an empty file set
// up for a shared list, and a lock that another process holds while this
// copy wants to read or save.
#include "FileTesting.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> OldFile() { return OldEntries(190); }

class ScoreFileEdgeTest : public ScoreFolderTest {
protected:
    bool Shows(const std::string& text) const { return vm.ScreenText().find(text) != std::string::npos; }
};

// ---- A save after a game that cannot happen ---------------------------------------

// The save after each game never ends the run: a file the game may not
// replace is reported once, at the end, with every game's entries in the
// spare copy.
TEST_F(ScoreFileEdgeTest, ASaveAfterAGameThatCannotHappenWaitsForTheEnd) {
    const std::vector<uint8_t> old = OldFile();
    WriteBytes(FileName, old);
    chmod(FileName.c_str(), 0444);
    LoadTopTen();
    for (const auto& [name, score] : {std::pair{"First", 245}, std::pair{"Second", 200}}) {
        Enter(name, score);
        EXPECT_NO_THROW(SaveScoresIfNeeded(SaveMoment::AfterGame)) << name;
        EXPECT_FALSE(fs::exists(SpareFile())) << name;
    }
    int code = 0;
    try {
        SaveScoresIfNeeded(SaveMoment::AtEnd);
    } catch (const ProgramExit& e) {
        code = e.code;
        report = e.report;
    }
    EXPECT_EQ(code, EACCES) << report;
    EXPECT_EQ(ReadBytes(FileName), old);
    std::vector<std::string> spare = NamesIn(ReadBytes(SpareFile()));
    EXPECT_EQ(spare[0], "First");
    EXPECT_EQ(spare[1], "Second");
    EXPECT_EQ(spare[2], "Old1");
}

// ---- Longer than a list ----------------------------------------------------------

// More than 240 bytes is nothing this game wrote: the list shows its first
// ten records, as it always did, but the save never writes over the bytes,
// through a link neither; the run's list goes to the spare, ready to take
// the file's place.
struct LongCase {
    const char* what;
    size_t size;
    bool throughALink;
};
void PrintTo(const LongCase& c, std::ostream* os) { *os << c.what; }

class LongFileTest : public ScoreFileEdgeTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongFileTest, IsReadButNeverCutToAList) {
    const LongCase& c = GetParam();
    std::vector<uint8_t> bytes = OldFile();
    for (size_t i = bytes.size(); i < c.size; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 3));
    const std::string file = c.throughALink ? "big.bin" : FileName;
    WriteBytes(file, bytes);
    if (c.throughALink) {
        ASSERT_EQ(symlink("big.bin", FileName.c_str()), 0);
    }

    LoadTopTen();
    EXPECT_EQ(Scores.TopTen[1].Name, "Old1");
    Enter("Newcomer", 245);

    EXPECT_EQ(SaveOrStop(), 100);
    EXPECT_NE(report.find("longer than 240 bytes"), std::string::npos) << report;
    EXPECT_NE(report.find("move that file away"), std::string::npos) << report;
    EXPECT_NE(report.find("kept in " + SpareFile() + ", to be moved into its place"), std::string::npos) << report;
    EXPECT_EQ(ReadBytes(file), bytes);
    if (c.throughALink) {
        EXPECT_EQ(fs::read_symlink(FileName), "big.bin");
    }
    std::vector<std::string> spare = NamesIn(ReadBytes(SpareFile()));
    EXPECT_EQ(spare[0], "Newcomer");
    EXPECT_EQ(spare[1], "Old1");
    EXPECT_EQ(spare[9], "Old9");
}

INSTANTIATE_TEST_SUITE_P(Files, LongFileTest,
                         ::testing::Values(LongCase{"OneByteMore", 241, false}, LongCase{"ListWithATail", 300, false},
                                           LongCase{"LinkToALargerFile", 5000, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- An empty file -------------------------------------------------------------

// What touch makes for a shared list: an empty list, filled in place at the
// end, so the file keeps its owner and rights (here another user's, where
// the tests run as root).
TEST_F(ScoreFileEdgeTest, EmptyFileIsAnEmptyListFilledInPlace) {
    WriteBytes(FileName, {});
    chmod(FileName.c_str(), 0666);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(FileName.c_str(), 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(FileName.c_str(), &before), 0);

    LoadTopTen();
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(Scores.TopTen[static_cast<size_t>(i)].Score, 0) << "line " << i;
    Enter("Newcomer", 245);
    EXPECT_EQ(SaveOrStop(), 0) << report;

    EXPECT_EQ(ReadBytes(FileName), EncodeTopTen(Scores.TopTen));
    EXPECT_EQ(NamesIn(ReadBytes(FileName))[0], "Newcomer");
    struct stat after {};
    ASSERT_EQ(stat(FileName.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// ---- Another process's lock ---------------------------------------------------------

// A lock of the test's own on the file, through an open file of its own:
// it stands in the game's way as another process's would.
class HeldLock {
public:
    explicit HeldLock(const std::string& name) : fd_(open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) Release();
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

const std::string WaitingNotice = "Waiting for another copy of Tumblewicket to let go of QUORAX.SCR";

TEST_F(ScoreFileEdgeTest, LoadWaitsForTheLockSaysWhyAndReadsTheFileOnceItIsFree) {
    WriteBytes(FileName, OldFile());
    HeldLock held(FileName);
    ASSERT_TRUE(held.Held());
    bool noticed = false;
    vm.OnTick = [&] {
        if (held.Held() && Shows(WaitingNotice)) {
            noticed = true;
            held.Release();
        }
    };

    LoadTopTen();
    vm.OnTick = nullptr;

    EXPECT_TRUE(noticed);
    EXPECT_FALSE(Shows(WaitingNotice)) << "the notice stays after the wait";
    EXPECT_EQ(Scores.TopTen[1].Name, "Old1");
    EXPECT_EQ(Scores.TopTen[10].Name, "Old10");
}

TEST_F(ScoreFileEdgeTest, LockNeverFreedStopsTheLoadWithAReport) {
    WriteBytes(FileName, OldFile());
    HeldLock held(FileName);
    bool noticed = false;
    vm.OnTick = [&] { noticed = noticed || Shows(WaitingNotice); };

    try {
        LoadTopTen();
        ADD_FAILURE() << "the load went on without the file";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, EWOULDBLOCK);
        EXPECT_NE(e.report.find("kept it locked"), std::string::npos) << e.report;
    }
    vm.OnTick = nullptr;
    EXPECT_TRUE(noticed);
    EXPECT_EQ(ReadBytes(FileName), OldFile());
}

// The save waits as the load does; a lock that is never freed ends it with
// the report, and the spare holds the file's list with the run's entry.
TEST_F(ScoreFileEdgeTest, LockNeverFreedStopsTheSaveAndKeepsTheList) {
    WriteBytes(FileName, OldFile());
    LoadTopTen();
    Enter("Newcomer", 245);
    HeldLock held(FileName);
    bool noticed = false;
    vm.OnTick = [&] { noticed = noticed || Shows(WaitingNotice); };

    EXPECT_EQ(SaveOrStop(), EWOULDBLOCK);
    vm.OnTick = nullptr;

    EXPECT_TRUE(noticed);
    EXPECT_NE(report.find("kept it locked"), std::string::npos) << report;
    EXPECT_NE(report.find("kept in " + SpareFile()), std::string::npos) << report;
    std::vector<std::string> spare = NamesIn(ReadBytes(SpareFile()));
    EXPECT_EQ(spare[0], "Newcomer");
    EXPECT_EQ(spare[1], "Old1");
    EXPECT_EQ(ReadBytes(FileName), OldFile());
}

// A signal while the save waits ends the program as at any other moment:
// the game's own way out saves, finds the file still locked, and after a
// moment keeps the list in the spare instead of waiting all over again.
TEST_F(ScoreFileEdgeTest, SignalWhileWaitingForTheLockEndsWithTheSpare) {
    WriteBytes(FileName, OldFile());
    LoadTopTen();
    Enter("Newcomer", 245);
    vm.SetQuitHandler([](int) { SaveScoresIfNeeded(SaveMoment::AtEnd, LockPatience::Moment); });
    HeldLock held(FileName);
    int64_t signalledAt = -1;
    vm.OnTick = [&] {
        if (signalledAt < 0 && Shows(WaitingNotice)) {
            signalledAt = vm.NowMs();
            vm.Quit(SIGTERM);
        }
    };

    EXPECT_EQ(SaveOrStop(), EWOULDBLOCK);
    vm.OnTick = nullptr;

    ASSERT_GE(signalledAt, 0) << "the wait never said why";
    EXPECT_LT(vm.NowMs() - signalledAt, 5000) << "the way out waited for the lock all over again";
    EXPECT_NE(report.find("kept in " + SpareFile()), std::string::npos) << report;
    std::vector<std::string> spare = NamesIn(ReadBytes(SpareFile()));
    EXPECT_EQ(spare[0], "Newcomer");
    EXPECT_EQ(spare[1], "Old1");
    EXPECT_EQ(ReadBytes(FileName), OldFile());
}

}  // namespace
}  // namespace tw
