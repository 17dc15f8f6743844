// The score file on the real file system, in a folder of its own: what
// start-up and the end of a run do with a missing, read-only, short,
// misplaced or unwritable file. The old file must survive every failure.
#include "Fixture.h"
#include "FileTesting.h"

#include "scores/Scores.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <grp.h>

namespace tw {
namespace {

namespace fs = std::filesystem;

const std::string FileName = "QUORAX.SCR";

// What a run did with the file: start-up's load, then, if it went on, a save
// of a changed list at the end.
struct Outcome {
    int loadCode = -1;  // 0 = went on
    bool listEmpty = false;
    int saveCode = -1;  // 0 = saved; -1 = not reached
    std::string report;
    bool intact = false;  // only filled in by tests that check inside a child
};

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
    Scores.TopTen[1] = TopTenEntry{222, "Newcomer", " 3/07/2026"};
    Scores.TopTenChanged = true;
    try {
        SaveTopTen();
        o.saveCode = 0;
    } catch (const ProgramExit& e) {
        o.saveCode = e.code;
        o.report = e.report;
    }
    return o;
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> OldFile() {
    std::array<TopTenEntry, 11> list{};
    list[1] = {180, "Ann", "12/25/2025"};
    list[2] = {150, "PC", " 1/15/2026"};
    return EncodeTopTen(list);
}

// Runs the step in a child process and brings its outcome back.
Outcome InChild(const std::function<Outcome()>& step) {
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

class ScoreFileTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Texts.ScoreFileBase = "QUORAX";
        char pattern[] = "/tmp/tw-score-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        chmod(folder.c_str(), 0777);  // an ordinary user's child must be able to write here too
        home = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(folder);
        GameTest::TearDown();
    }

    static void ExpectOneLineReport(const Outcome& o, const std::string& advice) {
        EXPECT_NE(o.report.find(FileName), std::string::npos) << o.report;
        EXPECT_NE(o.report.find(advice), std::string::npos) << o.report;
        EXPECT_EQ(o.report.find('\n'), std::string::npos) << o.report;
    }

    std::string folder;
    fs::path home;
};

TEST_F(ScoreFileTest, MissingFileStartsEmptyAndIsWrittenAtTheEnd) {
    Outcome o = LoadThenSave();
    EXPECT_EQ(o.loadCode, 0);
    EXPECT_TRUE(o.listEmpty);
    EXPECT_EQ(o.saveCode, 0) << o.report;
    EXPECT_EQ(ReadBytes(FileName), EncodeTopTen(Scores.TopTen));
    EXPECT_FALSE(fs::exists(FileName + ".new"));

    std::array<TopTenEntry, 11> saved = Scores.TopTen;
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
    EXPECT_EQ(Scores.TopTen[2].Name, "PC");
    EXPECT_EQ(o.saveCode, 0) << o.report;
    EXPECT_EQ(ReadBytes(FileName), EncodeTopTen(Scores.TopTen));
    EXPECT_FALSE(fs::exists(FileName + ".new"));
}

TEST_F(ScoreFileTest, ReadOnlyFileIsMissingAtStartAndStopsTheSave) {
    const std::vector<uint8_t> old = OldFile();
    WriteBytes(FileName, old);
    chmod(FileName.c_str(), 0444);

    Outcome o = InChild([] {
        if (!BecomeOrdinaryUser()) return Outcome{};
        return LoadThenSave();
    });

    EXPECT_EQ(o.loadCode, 0) << o.report;
    EXPECT_TRUE(o.listEmpty);
    EXPECT_EQ(o.saveCode, 101);
    ExpectOneLineReport(o, "writable");
    EXPECT_EQ(ReadBytes(FileName), old);
    EXPECT_EQ(fs::status(FileName).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_FALSE(fs::exists(FileName + ".new"));
}

TEST_F(ScoreFileTest, ShortFileStopsTheStartWith100) {
    const std::vector<uint8_t> full = OldFile();
    for (size_t size : {size_t{0}, size_t{1}, size_t{239}}) {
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

TEST_F(ScoreFileTest, LongerFileGivesItsFirstTenRecords) {
    std::vector<uint8_t> bytes = OldFile();
    bytes.resize(300, 0x41);
    WriteBytes(FileName, bytes);
    LoadTopTen();
    EXPECT_EQ(Scores.TopTen[1].Name, "Ann");
    EXPECT_EQ(Scores.TopTen[10].Score, 0);
    EXPECT_TRUE(Scores.TopTen[0].Name.empty());
}

TEST_F(ScoreFileTest, FolderOfThatNameIsMissingAtStartAndStopsTheSave) {
    fs::create_directory(FileName);
    WriteBytes(FileName + "/inside", {1, 2, 3});

    Outcome o = LoadThenSave();

    EXPECT_EQ(o.loadCode, 0) << o.report;
    EXPECT_TRUE(o.listEmpty);
    EXPECT_EQ(o.saveCode, 101);
    ExpectOneLineReport(o, "folder of that name");
    EXPECT_TRUE(fs::is_directory(FileName));
    EXPECT_EQ(ReadBytes(FileName + "/inside"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(FileName + ".new"));
}

TEST_F(ScoreFileTest, PipeOfThatNameIsMissingAtStart) {
    ASSERT_EQ(mkfifo(FileName.c_str(), 0666), 0);
    LoadTopTen();  // must neither block on the pipe nor stop the program
    EXPECT_TRUE(Scores.TopTen[1].Name.empty());
    EXPECT_EQ(Scores.TopTen[1].Score, 0);
}

// A full disk: a tiny tmpfs mounted privately in a child where the machine
// allows it, otherwise a file-size limit, which fails the write the same way.
TEST_F(ScoreFileTest, FullDiskStopsTheSaveAndKeepsTheOldFile) {
    fs::create_directory("disk");
    const std::vector<uint8_t> old = OldFile();

    Outcome o = InChild([&old] {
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
        r.intact = ReadBytes(FileName) == old && !fs::exists(FileName + ".new");
        r.report += mounted ? "" : " [file-size limit]";
        return r;
    });

    EXPECT_EQ(o.loadCode, 0) << o.report;
    EXPECT_FALSE(o.listEmpty);
    EXPECT_EQ(o.saveCode, 101);
    ExpectOneLineReport(o, "disk space");
    EXPECT_TRUE(o.intact);
    if (o.report.find("[file-size limit]") != std::string::npos)
        std::cout << "note: no tmpfs here; the write failed at a file-size limit instead\n";
}

}  // namespace
}  // namespace tw
