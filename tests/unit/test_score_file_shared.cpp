// A score file shared with others: through a symbolic link or a second
// name, owned by another user, or changed by another copy of the game while
// this one played. Whatever the way, every name shows the new list, the file
// keeps its owner, group and rights, and no one's entries are lost.
#include "FileTesting.h"

#include <algorithm>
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

const std::vector<uint8_t> AnnsList = ListFile({{180, "Ann", "12/25/2025"}});

class SharedScoreFileTest : public ScoreFolderTest {
protected:
    // Start-up's load, a new entry, the save at the end; the exit code of a
    // save that stopped the program, 0 when it went on.
    int PlayAndSave(const std::string& name = "Newcomer", int score = 245) {
        LoadTopTen();
        Enter(name, score);
        return SaveOrStop();
    }
};

// ---- Links ------------------------------------------------------------------------

TEST_F(SharedScoreFileTest, SymbolicLinkKeepsLeadingToTheSharedListWhichIsReplacedInItsFolder) {
    fs::create_directory("shared");
    WriteBytes("shared/LIST.SCR", AnnsList);
    fs::create_symlink("shared/LIST.SCR", FileName);

    EXPECT_EQ(PlayAndSave(), 0) << report;

    EXPECT_TRUE(fs::is_symlink(FileName));
    EXPECT_EQ(fs::read_symlink(FileName), "shared/LIST.SCR");
    std::vector<std::string> names = NamesIn(ReadBytes("shared/LIST.SCR"));
    EXPECT_EQ(names[0], "Newcomer");
    EXPECT_EQ(names[1], "Ann");
    EXPECT_EQ(Leftovers("shared"), std::vector<std::string>{"LIST.SCR"});
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"shared"});
}

TEST_F(SharedScoreFileTest, SecondNameOfTheFileShowsTheNewListToo) {
    WriteBytes(FileName, AnnsList);
    fs::create_hard_link(FileName, "ALSO.SCR");

    EXPECT_EQ(PlayAndSave(), 0) << report;

    EXPECT_EQ(fs::hard_link_count(FileName), 2u);
    EXPECT_TRUE(fs::equivalent(FileName, "ALSO.SCR"));
    EXPECT_EQ(NamesIn(ReadBytes("ALSO.SCR"))[0], "Newcomer");
    EXPECT_EQ(NamesIn(ReadBytes("ALSO.SCR"))[1], "Ann");
}

// A link that leads nowhere makes no file where it points: the list is kept
// in the spare file instead.
TEST_F(SharedScoreFileTest, LinkLeadingNowhereMakesNoFile) {
    fs::create_directory("shared");
    fs::create_symlink("shared/GONE.SCR", FileName);

    EXPECT_EQ(PlayAndSave(), ENOENT);

    EXPECT_NE(report.find("kept in " + SpareFile()), std::string::npos) << report;
    EXPECT_EQ(NamesIn(ReadBytes(SpareFile()))[0], "Newcomer");
    EXPECT_TRUE(fs::is_symlink(FileName));
    EXPECT_FALSE(fs::exists("shared/GONE.SCR"));
    EXPECT_TRUE(fs::is_empty("shared"));
}

// Whose link is followed: the player's, or one that belongs to the owner of
// the file it leads to. Another user's link to a file not theirs is not: the
// list starts empty, that file is never written, and the run's list goes to
// the spare file.
struct LinkOwnerCase {
    const char* what;
    uid_t linkOwner, fileOwner;
    bool followed;
};
void PrintTo(const LinkOwnerCase& c, std::ostream* os) { *os << c.what; }

class LinkOwnerTest : public SharedScoreFileTest, public ::testing::WithParamInterface<LinkOwnerCase> {};

TEST_P(LinkOwnerTest, OnlyALinkOfThePlayerOrOfTheFilesOwnerIsFollowed) {
    const LinkOwnerCase& c = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "only root may give links and files to other users";
    fs::create_directory("shared");
    WriteBytes("shared/LIST.SCR", AnnsList);
    ASSERT_EQ(chown("shared/LIST.SCR", c.fileOwner, c.fileOwner), 0);
    fs::create_symlink("shared/LIST.SCR", FileName);
    ASSERT_EQ(lchown(FileName.c_str(), c.linkOwner, c.linkOwner), 0);

    const int code = PlayAndSave();

    EXPECT_TRUE(fs::is_symlink(FileName));
    std::vector<std::string> names = NamesIn(ReadBytes("shared/LIST.SCR"));
    if (c.followed) {
        EXPECT_EQ(code, 0) << report;
        EXPECT_EQ(names[0], "Newcomer");
        EXPECT_EQ(names[1], "Ann");
    } else {
        EXPECT_EQ(code, EACCES);
        EXPECT_EQ(ReadBytes("shared/LIST.SCR"), AnnsList);
        EXPECT_NE(report.find("kept in " + SpareFile()), std::string::npos) << report;
        EXPECT_EQ(NamesIn(ReadBytes(SpareFile()))[0], "Newcomer");
        EXPECT_EQ(NamesIn(ReadBytes(SpareFile()))[1], "") << "the other file's list was not read";
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, LinkOwnerTest,
                         ::testing::Values(LinkOwnerCase{"PlayersOwnLink", 0, 65534, true},
                                           LinkOwnerCase{"LinkOfTheFilesOwner", 65534, 65534, true},
                                           LinkOwnerCase{"LinkPlantedByAnotherUser", 65534, 0, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- Owner, group and rights -------------------------------------------------------

TEST_F(SharedScoreFileTest, NewFileHasTheOldOnesOwnerGroupAndRights) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    WriteBytes(FileName, AnnsList);
    ASSERT_EQ(chown(FileName.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(FileName.c_str(), 0640), 0);

    EXPECT_EQ(PlayAndSave(), 0) << report;

    struct stat st {};
    ASSERT_EQ(stat(FileName.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(ReadBytes(FileName))[0], "Newcomer");
}

// ---- Another copy in the same folder --------------------------------------------------

// What another copy of the game did to the file while this one played.
struct ChangeCase {
    const char* what;
    bool fileAtStart;
    bool fileAtEnd;  // written by the other copy, with its own entries
    std::vector<std::string> expected;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class ChangedMeanwhileTest : public SharedScoreFileTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedMeanwhileTest, ThisRunsEntriesGoIntoTheFileAsItIsNow) {
    const ChangeCase& c = GetParam();
    if (c.fileAtStart) WriteBytes(FileName, AnnsList);
    LoadTopTen();
    Enter("Newcomer", 160);
    Enter("Late", 90);
    // The other copy saved first: it had Ann's list too, and entered Zed and Bo.
    if (c.fileAtEnd)
        WriteBytes(FileName, ListFile({{200, "Zed", "12/22/2026"}, {180, "Ann", "12/25/2025"}, {90, "Bo", "12/22/2026"}}));
    else
        fs::remove(FileName);

    try {
        SaveTopTen();
    } catch (const ProgramExit& e) {
        FAIL() << e.report;
    }

    std::vector<std::string> names = NamesIn(ReadBytes(FileName));
    names.resize(c.expected.size());
    EXPECT_EQ(names, c.expected);
    EXPECT_EQ(ReadBytes(FileName), EncodeTopTen(Scores.TopTen)) << "the list in memory is what was saved";
}

INSTANTIATE_TEST_SUITE_P(
    OtherCopy, ChangedMeanwhileTest,
    ::testing::Values(
        // This run's 90, entered into the file now, stands above the other
        // copy's equal 90, as a later entry does.
        ChangeCase{"ChangedSinceLoaded", true, true, {"Zed", "Ann", "Newcomer", "Late", "Bo", ""}},
        ChangeCase{"MadeSinceFoundMissing", false, true, {"Zed", "Ann", "Newcomer", "Late", "Bo", ""}},
        // Moved away to start a fresh list: only this run's entries.
        ChangeCase{"MovedAwaySinceLoaded", true, false, {"Newcomer", "Late", ""}}),
    [](const auto& info) { return std::string(info.param.what); });

// The half-written file of another copy that is saving at this moment is
// neither removed nor taken over.
TEST_F(SharedScoreFileTest, AnotherCopysNewFileIsLeftAlone) {
    WriteBytes(FileName, AnnsList);
    const std::vector<std::string> theirs = {FileName + ".new", FileName + ".new-1-00000000"};
    for (const std::string& name : theirs) WriteBytes(name, {1, 2, 3});

    EXPECT_EQ(PlayAndSave(), 0) << report;

    for (const std::string& name : theirs) EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{1, 2, 3})) << name;
    std::vector<std::string> left = Leftovers();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, theirs);
    EXPECT_EQ(NamesIn(ReadBytes(FileName))[0], "Newcomer");
}

}  // namespace
}  // namespace tw
