// The score file in a folder that will not take a new file beside it: a
// folder the player may not write, and a sticky folder (like /tmp) holding
// another user's file. A file the player may write is rewritten in place;
// without one, the end of the run stops with a one-line report and the list
// is kept in the state folder. The player is an ordinary user in a child
// process, as root writes any folder.
#include "FileTesting.h"

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

struct Result {
    int loadCode = -1;  // 0 = went on
    int saveCode = -1;  // 0 = saved
    std::string report;
    std::string firstName;  // of the list as loaded
};

struct FolderCase {
    const char* what;
    mode_t folderMode;
    bool withOldFile;
    int saveCode;  // 0: saved, in place when there was a file
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

class ScoreFileFolderTest : public ScoreFolderTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    // Loads, enters a score and saves, as an ordinary user, in a child.
    Result LoadEnterSaveAsOrdinaryUser() {
        auto text = TextFromChild([this] {
            if (!BecomeOrdinaryUser()) _exit(1);
            Result r;
            try {
                LoadTopTen();
                r.loadCode = 0;
                r.firstName = Scores.TopTen[1].Name;
                Enter("Newcomer", 245);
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
};

TEST_P(ScoreFileFolderTest, WritableFileIsRewrittenInPlaceOtherwiseTheListIsKept) {
    const FolderCase& c = GetParam();
    struct stat before {};
    if (c.withOldFile) {
        WriteBytes(FileName, ListFile({{180, "Ann", "12/25/2025"}}));
        chmod(FileName.c_str(), 0666);  // root's file, open to everyone
        ASSERT_EQ(stat(FileName.c_str(), &before), 0);
    }
    chmod(folder.c_str(), c.folderMode);

    Result r = LoadEnterSaveAsOrdinaryUser();

    EXPECT_EQ(r.loadCode, 0) << r.report;
    EXPECT_EQ(r.firstName, c.withOldFile ? "Ann" : "");
    EXPECT_EQ(r.saveCode, c.saveCode) << r.report;
    if (c.saveCode == 0) {
        std::vector<std::string> names = NamesIn(ReadBytes(FileName));
        EXPECT_EQ(names[0], "Newcomer");
        EXPECT_EQ(names[1], "Ann");
        struct stat after {};
        ASSERT_EQ(stat(FileName.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written over";
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, ScoreFileSize);
        EXPECT_FALSE(fs::exists(SpareFile()));
    } else {
        EXPECT_NE(r.report.find(FileName), std::string::npos) << r.report;
        EXPECT_NE(r.report.find("make the file and its folder writable"), std::string::npos) << r.report;
        EXPECT_NE(r.report.find("kept in " + SpareFile()), std::string::npos) << r.report;
        EXPECT_EQ(r.report.find('\n'), std::string::npos) << r.report;
        EXPECT_EQ(NamesIn(ReadBytes(SpareFile()))[0], "Newcomer");
        EXPECT_EQ(fs::exists(FileName), c.withOldFile);
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Folders, ScoreFileFolderTest,
                         ::testing::Values(FolderCase{"ReadOnlyFolderWithFile", 0555, true, 0},
                                           FolderCase{"ReadOnlyFolderWithoutFile", 0555, false, EACCES},
                                           FolderCase{"StickyFolderWithAnotherUsersFile", 01777, true, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tw
