// Two copies of the game in one folder, as two real processes racing: round
// after round both load the list, both enter a score, and both save at the
// same moment. Both entries must be in the file after every round, and the
// file, watched the whole time, is never anything but 240 whole bytes.
// Half the rounds start without a file, so both copies make it at once.
// In a folder the players may not write, the copies rewrite the file in
// place, under the same lock.
#include "FileTesting.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr int Rounds = 300;
constexpr int16_t RaceScore = 150;  // both copies tie: the later save stands higher

// One copy of the game: a child process that loads, enters or saves when told.
struct Copy {
    pid_t pid = -1;
    int commands = -1;  // the parent writes 'L' (load and enter), 'S' (save), 'Q'
    int answers = -1;   // the copy writes back the exit code of the step, 0 when it went on
};

// The old list of a round that starts with a file: ten entries below 150.
std::vector<uint8_t> OldList() {
    std::vector<TopTenEntry> entries;
    for (int i = 1; i <= 10; ++i) entries.push_back({static_cast<int16_t>(110 - 10 * i), "Old" + std::to_string(i), "12/25/2025"});
    return ListFile(entries);
}

struct RaceCase {
    const char* what;
    mode_t folderMode;
    bool sometimesMissing;  // every other round starts without a file
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.what; }

class TwoCopiesTest : public ScoreFolderTest, public ::testing::WithParamInterface<RaceCase> {
protected:
    void TearDown() override {
        for (Copy& c : copies) {
            char quit = 'Q';
            if (write(c.commands, &quit, 1) != 1) {
            }
            close(c.commands);
            close(c.answers);
            waitpid(c.pid, nullptr, 0);
        }
        ScoreFolderTest::TearDown();
    }

    void Start(const std::string& letter) {
        int down[2], up[2];
        ASSERT_EQ(pipe(down), 0);
        ASSERT_EQ(pipe(up), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            if (BecomeOrdinaryUser()) Serve(letter, down[0], up[1]);
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        copies.push_back({pid, down[1], up[0]});
    }

    // The copy's side: each round a fresh start, one entry, one save.
    void Serve(const std::string& letter, int in, int out) {
        vm.lockWaitRealMs = 60000;  // the other copy holds the lock only while it reads or saves
        int round = 0;
        for (char command; read(in, &command, 1) == 1 && command != 'Q';) {
            int code = 0;
            try {
                if (command == 'L') {
                    Scores.TopTen = {};
                    Scores.TopTenChanged = false;
                    LoadTopTen();
                    Enter(letter + std::to_string(++round), RaceScore);
                } else {
                    SaveTopTen();
                }
            } catch (const ProgramExit& e) {
                code = e.code;
            }
            if (write(out, &code, sizeof code) != sizeof code) return;
        }
    }

    // Tells every copy the step at once, then collects their codes.
    std::vector<int> AllDo(char command) {
        for (const Copy& c : copies)
            if (write(c.commands, &command, 1) != 1) return {};
        std::vector<int> codes;
        for (const Copy& c : copies) {
            int code = -1;
            if (read(c.answers, &code, sizeof code) != sizeof code) return {};
            codes.push_back(code);
        }
        return codes;
    }

    std::vector<Copy> copies;
};

// Reads the file over and over while the copies save: its size as anyone
// sees it, and its list as a loading copy sees it (under the shared lock).
struct Watcher {
    explicit Watcher(std::string name) : name_(std::move(name)), thread_([this] { Watch(); }) {}
    ~Watcher() {
        stop_ = true;
        thread_.join();
    }
    std::atomic<int> looks{0}, wrongSizes{0}, strangeLists{0};

private:
    void Watch() {
        VirtualPlatform own;  // only its file services, which keep no state
        while (!stop_) {
            struct stat st {};
            if (stat(name_.c_str(), &st) == 0 && st.st_size != ScoreFileSize) ++wrongSizes;
            std::vector<uint8_t> bytes;
            int err = 0;
            FileStatus status = FileStatus::CannotOpen;
            {
                // A copy that is saving holds the lock a moment: ask again.
                auto lock = own.LockFile(name_, false);
                while (!lock && !stop_) {
                    std::this_thread::yield();
                    lock = own.LockFile(name_, false);
                }
                if (lock) status = own.ReadWholeFile(name_, false, bytes, err);
            }
            if (status == FileStatus::Ok) {
                ++looks;
                if (bytes.size() != static_cast<size_t>(ScoreFileSize)) ++wrongSizes;
                for (const std::string& n : NamesIn(bytes))
                    if (!n.empty() && n[0] != 'A' && n[0] != 'B' && n.rfind("Old", 0) != 0) ++strangeLists;
            }
            // Leaves the lock free between looks, so the saving copies get it.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::string name_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_P(TwoCopiesTest, BothEntriesAreKeptEveryRound) {
    const RaceCase& c = GetParam();
    Start("A");
    Start("B");
    chmod(folder.c_str(), c.folderMode);

    int wholeRounds = 0;
    {
        Watcher watcher(folder + "/" + FileName);
        for (int round = 1; round <= Rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // Between rounds no copy runs; the file is set up for the next one,
            // in one step, as the watcher is looking.
            const bool missing = c.sometimesMissing && round % 2 == 0;
            if (missing) {
                fs::remove(FileName);
            } else {
                WriteBytes("next", OldList());
                chmod("next", 0666);  // open to both copies, whoever they are
                fs::rename("next", FileName);
            }

            ASSERT_EQ(AllDo('L'), (std::vector<int>{0, 0})) << "both copies loaded and entered";
            ASSERT_EQ(AllDo('S'), (std::vector<int>{0, 0})) << "both copies saved";

            const std::vector<uint8_t> bytes = ReadBytes(FileName);
            ASSERT_EQ(bytes.size(), static_cast<size_t>(ScoreFileSize));
            std::vector<std::string> names = NamesIn(bytes);
            const std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round);
            ASSERT_TRUE((names[0] == a && names[1] == b) || (names[0] == b && names[1] == a))
                << names[0] << ", " << names[1];
            for (size_t i = 2; i < 10; ++i)
                ASSERT_EQ(names[i], missing ? "" : "Old" + std::to_string(i - 1)) << "line " << i + 1;
            ASSERT_EQ(Leftovers(), std::vector<std::string>{});
            ++wholeRounds;
        }
        EXPECT_EQ(watcher.wrongSizes, 0);
        EXPECT_EQ(watcher.strangeLists, 0);
        EXPECT_GT(watcher.looks, 0) << "the watcher never saw the file";
    }
    EXPECT_EQ(wholeRounds, Rounds);
}

INSTANTIATE_TEST_SUITE_P(Folders, TwoCopiesTest,
                         ::testing::Values(RaceCase{"ReplacedInAWritableFolder", 0777, true},
                                           RaceCase{"RewrittenInPlaceInAReadOnlyFolder", 0555, false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tw
