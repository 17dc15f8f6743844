// The score file on the real file system, in a folder of its own: what
// start-up and the end of a run do with a missing, read-only, unreadable,
// short, misplaced or unwritable file. The old file survives every failure,
// and a list that could not be saved is kept in the state folder.
#include "FileTesting.h"

#include <stdexcept>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <ostream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

// What a run did with the file: start-up's load, then, if it went on, a new
// entry and the save at the end.
struct Outcome {
    int loadCode = -1;  // 0 = went on
    bool listEmpty = false;
    int saveCode = -1;  // 0 = saved; -1 = not reached
    std::string report;
    bool intact = false;  // only filled in by tests that check inside a child
};

std::vector<uint8_t> OldFile() { return OldEntries(240); }

class ScoreFileTest : public ScoreFolderTest {
protected:
    Outcome LoadThenSave() {
        Outcome o;
        try {
            LoadTopTen();
            o.loadCode = 0;
        } catch (const ProgramExit& e) {
            o.loadCode = e.code;
            o.report = e.report;
            return o;
        }
        o.listEmpty = Scores.TopTen[1].Score == 0 && Scores.TopTen[1].Name.empty() && Scores.TopTen[10].Name.empty();
        Enter("Newcomer", 245);
        try {
            SaveTopTen();
            o.saveCode = 0;
        } catch (const ProgramExit& e) {
            o.saveCode = e.code;
            o.report = e.report;
        }
        return o;
    }

    // Runs the step in a child process and brings its outcome back.
    static Outcome InChild(const std::function<Outcome()>& step) {
        auto text = TextFromChild([&] {
            Outcome o = step();
            std::ostringstream s;
            s << o.loadCode << ' ' << o.listEmpty << ' ' << o.saveCode << ' ' << o.intact << '\n' << o.report;
            return s.str();
        });
        Outcome o;
        if (!text) {
            o.report = "the child process did not finish";
            return o;
        }
        std::istringstream s(*text);
        s >> o.loadCode >> o.listEmpty >> o.saveCode >> o.intact;
        s.ignore(1);
        std::getline(s, o.report, '\0');
        return o;
    }

    void ExpectOneLineReport(const Outcome& o, const std::string& advice) const {
        EXPECT_NE(o.report.find(FileName), std::string::npos) << o.report;
        EXPECT_NE(o.report.find(advice), std::string::npos) << o.report;
        EXPECT_EQ(o.report.find('\n'), std::string::npos) << o.report;
    }

    // The list that could not be saved is in the spare file, and the report
    // says where.
    void ExpectKeptInSpare(const Outcome& o, const std::string& first) const {
        EXPECT_NE(o.report.find("kept in " + SpareFile()), std::string::npos) << o.report;
        std::vector<uint8_t> spare = ReadBytes(SpareFile());
        EXPECT_EQ(spare.size(), static_cast<size_t>(ScoreFileSize));
        EXPECT_EQ(NamesIn(spare)[0], first);
    }
};

TEST_F(ScoreFileTest, MissingFileStartsEmptyAndIsWrittenAtTheEnd) {
    Outcome o = LoadThenSave();
    EXPECT_EQ(o.loadCode, 0);
    EXPECT_TRUE(o.listEmpty);
    EXPECT_EQ(o.saveCode, 0) << o.report;
    EXPECT_EQ(ReadBytes(FileName), EncodeTopTen(Scores.TopTen));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(SpareFile()));

    TopTenList saved = Scores.TopTen;
    Scores.TopTen = {};
    LoadTopTen();
    for (size_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(Scores.TopTen[i].Score, saved[i].Score);
        EXPECT_EQ(Scores.TopTen[i].Name, saved[i].Name);
        EXPECT_EQ(Scores.TopTen[i].Date, saved[i].Date);
    }
}

TEST_F(ScoreFileTest, ExistingFileIsReadAndReplaced) {
    WriteBytes(FileName, OldFile());
    Outcome o = LoadThenSave();
    EXPECT_EQ(o.loadCode, 0);
    EXPECT_FALSE(o.listEmpty);
    EXPECT_EQ(o.saveCode, 0) << o.report;
    EXPECT_EQ(NamesIn(ReadBytes(FileName))[0], "Newcomer");
    EXPECT_EQ(NamesIn(ReadBytes(FileName))[1], "Old1");
    EXPECT_EQ(ReadBytes(FileName), EncodeTopTen(Scores.TopTen));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A file the player may not both read and write counts as missing at the
// start and is never written over: the save at the end stops with the
// system's code, and the run's list goes to the spare file. Root too keeps
// off a file without write bits. The spare holds the file's own list with
// the run's entries entered where the file can be read, so moving it into
// place loses nothing; where it cannot, the report says so.
struct RefusedCase {
    const char* what;
    mode_t mode;
    bool asOrdinaryUser;
    bool readable;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedFileTest : public ScoreFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, IsMissingAtStartNeverWrittenOverAndTheListIsKept) {
    const RefusedCase& c = GetParam();
    if (!c.asOrdinaryUser && geteuid() != 0) GTEST_SKIP() << "only root can open a file without rights";
    const std::vector<uint8_t> old = OldFile();
    WriteBytes(FileName, old);
    chmod(FileName.c_str(), c.mode);

    Outcome o = c.asOrdinaryUser ? InChild([this] {
        if (!BecomeOrdinaryUser()) return Outcome{};
        return LoadThenSave();
    })
                                 : LoadThenSave();

    EXPECT_EQ(o.loadCode, 0) << o.report;
    EXPECT_TRUE(o.listEmpty);
    EXPECT_EQ(o.saveCode, EACCES);
    ExpectOneLineReport(o, "could not be opened for reading and writing");
    ExpectOneLineReport(o, "make it a file you may read and write");
    ExpectKeptInSpare(o, "Newcomer");
    std::vector<std::string> spare = NamesIn(ReadBytes(SpareFile()));
    if (c.readable) {
        EXPECT_EQ(spare[1], "Old1");
        EXPECT_EQ(spare[9], "Old9");
        ExpectOneLineReport(o, "to be moved into its place");
    } else {
        EXPECT_EQ(spare[1], "");
        ExpectOneLineReport(o, "but not what the file holds now, which could not be read");
        EXPECT_EQ(o.report.find("to be moved into its place"), std::string::npos) << o.report;
    }
    EXPECT_EQ(ReadBytes(FileName), old);
    EXPECT_EQ(fs::status(FileName).permissions() & fs::perms::all, fs::perms(c.mode));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rights, RefusedFileTest,
                         ::testing::Values(RefusedCase{"ReadOnly", 0444, true, true},
                                           RefusedCase{"ReadOnlyAsRoot", 0444, false, true},
                                           RefusedCase{"WriteOnly", 0222, true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ScoreFileTest, ShortFileStopsTheStartWith100) {
    const std::vector<uint8_t> full = OldFile();
    for (size_t size : {size_t{1}, size_t{239}}) {
        std::vector<uint8_t> old(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        WriteBytes(FileName, old);
        Scores.TopTen = {};
        Outcome o = LoadThenSave();
        EXPECT_EQ(o.loadCode, 100) << size << " bytes";
        EXPECT_TRUE(Scores.TopTen[1].Name.empty()) << size << " bytes";
        ExpectOneLineReport(o, "move the damaged file away");
        EXPECT_EQ(ReadBytes(FileName), old);
    }
}

// The memory file of a process opens like a file and fails the first read.
TEST_F(ScoreFileTest, FailedReadStopsTheStartWith100) {
    ASSERT_EQ(symlink("/proc/self/mem", FileName.c_str()), 0);
    Outcome o = LoadThenSave();
    EXPECT_EQ(o.loadCode, 100) << o.report;
    ExpectOneLineReport(o, "could not be read");
    EXPECT_EQ(fs::read_symlink(FileName), "/proc/self/mem");
}

// Cut short while this run played: not written over, since its list cannot
// be read; the run's list, with what it had loaded, goes to the spare file.
TEST_F(ScoreFileTest, FileDamagedSinceLoadedIsNotWrittenOver) {
    WriteBytes(FileName, OldFile());
    LoadTopTen();
    Enter("Newcomer", 245);
    const std::vector<uint8_t> old = OldFile(), cut(old.begin(), old.begin() + 100);
    WriteBytes(FileName, cut);

    Outcome o;
    try {
        SaveTopTen();
    } catch (const ProgramExit& e) {
        o.saveCode = e.code;
        o.report = e.report;
    }

    EXPECT_EQ(o.saveCode, 100);
    ExpectOneLineReport(o, "move the damaged file away");
    ExpectKeptInSpare(o, "Newcomer");
    EXPECT_EQ(NamesIn(ReadBytes(SpareFile()))[1], "Old1");
    EXPECT_EQ(ReadBytes(FileName), cut);
}

TEST_F(ScoreFileTest, LongerFileGivesItsFirstTenRecords) {
    std::vector<uint8_t> bytes = OldFile();
    bytes.resize(300, 0x41);
    WriteBytes(FileName, bytes);
    LoadTopTen();
    EXPECT_EQ(Scores.TopTen[1].Name, "Old1");
    EXPECT_EQ(Scores.TopTen[10].Name, "Old10");
    EXPECT_THROW(Scores.TopTen[0], std::out_of_range);  // there is no line 0 to write into
}

TEST_F(ScoreFileTest, FolderOfThatNameIsMissingAtStartAndTheListIsKept) {
    fs::create_directory(FileName);
    WriteBytes(FileName + "/inside", {1, 2, 3});

    Outcome o = LoadThenSave();

    EXPECT_EQ(o.loadCode, 0) << o.report;
    EXPECT_TRUE(o.listEmpty);
    EXPECT_EQ(o.saveCode, EISDIR);
    ExpectOneLineReport(o, "folder of that name");
    ExpectKeptInSpare(o, "Newcomer");
    EXPECT_TRUE(fs::is_directory(FileName));
    EXPECT_EQ(ReadBytes(FileName + "/inside"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ScoreFileTest, PipeOfThatNameIsMissingAtStart) {
    ASSERT_EQ(mkfifo(FileName.c_str(), 0666), 0);
    LoadTopTen();  // must neither block on the pipe nor stop the program
    EXPECT_TRUE(Scores.TopTen[1].Name.empty());
    EXPECT_EQ(Scores.TopTen[1].Score, 0);
}

// A full disk: a tiny tmpfs mounted privately in a child where the machine
// allows it, otherwise a file-size limit, which fails the write the same way
// (and the spare file's too).
TEST_F(ScoreFileTest, FullDiskStopsTheSaveWith101AndKeepsTheOldFile) {
    fs::create_directory("disk");
    const std::vector<uint8_t> old = OldFile();

    Outcome o = InChild([this, &old] {
        bool mounted = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount("tmpfs", "disk", "tmpfs", 0, "size=8k") == 0;
        if (chdir("disk") != 0) return Outcome{};
        WriteBytes(FileName, old);
        if (mounted) {
            std::ofstream filler("filler", std::ios::binary);
            std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
            }
        } else {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        Outcome r = LoadThenSave();
        r.intact = ReadBytes(FileName) == old && Leftovers() == std::vector<std::string>{"filler"};
        r.report += mounted ? "" : " [file-size limit]";
        return r;
    });

    EXPECT_EQ(o.loadCode, 0) << o.report;
    EXPECT_FALSE(o.listEmpty);
    EXPECT_EQ(o.saveCode, 101);
    ExpectOneLineReport(o, "disk space");
    EXPECT_TRUE(o.intact);
    if (o.report.find("[file-size limit]") == std::string::npos) {
        ExpectKeptInSpare(o, "Newcomer");
    } else {
        std::cout << "note: no tmpfs here; the write failed at a file-size limit instead\n";
        EXPECT_NE(o.report.find("could not be kept elsewhere either"), std::string::npos) << o.report;
    }
}

// Every failed save gets a spare file of its own; without a state folder the
// report says the list is lost rather than pretend.
TEST_F(ScoreFileTest, SpareFilesNeverReplaceEachOther) {
    vm.writeFileError = ENOSPC;
    Outcome first = LoadThenSave();
    Scores.TopTen = {};
    Outcome second = LoadThenSave();

    EXPECT_EQ(first.saveCode, 101);
    EXPECT_EQ(second.saveCode, 101);
    EXPECT_NE(first.report.find("kept in " + SpareFile(1)), std::string::npos) << first.report;
    EXPECT_NE(second.report.find("kept in " + SpareFile(2)), std::string::npos) << second.report;
    EXPECT_EQ(NamesIn(ReadBytes(SpareFile(1)))[0], "Newcomer");
    EXPECT_EQ(NamesIn(ReadBytes(SpareFile(2)))[0], "Newcomer");

    unsetenv("XDG_STATE_HOME");
    const std::string realHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("HOME");
    Scores.TopTen = {};
    Outcome third = LoadThenSave();
    if (!realHome.empty()) setenv("HOME", realHome.c_str(), 1);
    EXPECT_EQ(third.saveCode, 101);
    ExpectOneLineReport(third, "this run's list is lost: it could not be kept elsewhere either "
                               "(there is no state folder: neither XDG_STATE_HOME nor HOME is set).");
    EXPECT_EQ(third.report.find("to be moved into its place"), std::string::npos) << third.report;
    EXPECT_FALSE(fs::exists(FileName));
}

}  // namespace
}  // namespace tw
