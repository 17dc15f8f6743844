// The score file in a folder the player may not write: start-up reads the
// list, the end of a run that changed it stops with a one-line report, and
// the old file (or its absence) stays as it was.
#include "Fixture.h"
#include "FileTesting.h"

#include "scores/Scores.h"

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

const std::string FileName = "QUORAX.SCR";

struct Result {
    int loadCode = -1;    // 0 = went on
    int saveCode = -1;    // 0 = saved
    std::string report;
    std::string firstName;  // of the list as loaded
};

// Loads, changes the list and saves, as an ordinary user (root writes any
// folder), in a child process.
Result LoadChangeSaveAsOrdinaryUser() {
    auto text = TextFromChild([] {
        if (!BecomeOrdinaryUser()) _exit(1);
        Result r;
        try {
            LoadTopTen();
            r.loadCode = 0;
            r.firstName = Scores.TopTen[1].Name;
            Scores.TopTen[1] = TopTenEntry{222, "Newcomer", " 3/07/2026"};
            Scores.TopTenChanged = true;
            SaveTopTen();
            r.saveCode = 0;
        } catch (const ProgramExit& e) {
            (r.loadCode == 0 ? r.saveCode : r.loadCode) = e.code;
            r.report = e.report;
        }
        return std::to_string(r.loadCode) + " " + std::to_string(r.saveCode) + " " + r.firstName + "\n" + r.report;
    });
    Result r;
    if (!text) return r;
    size_t line = text->find('\n');
    std::string head = text->substr(0, line);
    r.report = line == std::string::npos ? "" : text->substr(line + 1);
    size_t a = head.find(' '), b = head.find(' ', a + 1);
    r.loadCode = std::stoi(head.substr(0, a));
    r.saveCode = std::stoi(head.substr(a + 1, b - a - 1));
    r.firstName = head.substr(b + 1);
    return r;
}

class ScoreFileFolderTest : public GameTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Texts.ScoreFileBase = "QUORAX";
        char pattern[] = "/tmp/tw-score-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        home = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(home);
        chmod(folder.c_str(), 0700);
        fs::remove_all(folder);
        GameTest::TearDown();
    }
    std::string folder;
    fs::path home;
};

// With an old file (writable by the player, in a folder that is not) and
// without one.
TEST_P(ScoreFileFolderTest, UnwritableFolderStopsTheSaveAndKeepsWhatWasThere) {
    const bool withOldFile = GetParam();
    std::vector<uint8_t> old;
    if (withOldFile) {
        std::array<TopTenEntry, 11> list{};
        list[1] = {180, "Ann", "12/25/2025"};
        old = EncodeTopTen(list);
        std::ofstream(FileName, std::ios::binary).write(reinterpret_cast<const char*>(old.data()),
                                                        static_cast<std::streamsize>(old.size()));
        chmod(FileName.c_str(), 0666);
    }
    chmod(folder.c_str(), 0555);

    Result r = LoadChangeSaveAsOrdinaryUser();

    EXPECT_EQ(r.loadCode, 0) << r.report;
    EXPECT_EQ(r.firstName, withOldFile ? "Ann" : "");
    EXPECT_EQ(r.saveCode, 101);
    EXPECT_NE(r.report.find(FileName), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("make the file and its folder writable"), std::string::npos) << r.report;
    EXPECT_EQ(r.report.find('\n'), std::string::npos) << r.report;
    EXPECT_EQ(fs::exists(FileName), withOldFile);
    if (withOldFile) {
        EXPECT_EQ(ReadBytes(FileName), old);
    }
    EXPECT_FALSE(fs::exists(FileName + ".new"));
}

INSTANTIATE_TEST_SUITE_P(OldFile, ScoreFileFolderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Present" : "Missing"; });

}  // namespace
}  // namespace tw
