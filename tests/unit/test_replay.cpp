// Recording a run of the whole program on the virtual machine and playing
// it back: the replay comes to the same screen at every wait, stops at the
// first wait whose screen differs, and at the cut of a recording that was
// cut; it never touches the score file on disk.
#include "ScriptedPlayer.h"
#include "game/Game.h"
#include "platform/Recording.h"
#include "platform/record/RecordedRun.h"
#include "platform/virtual/VirtualPlatform.h"
#include "tui/Tui.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace tw {
namespace {

namespace fs = std::filesystem;
using recording::Loaded;
using recording::RecordKind;

struct Ended {
    int code = -1;
    std::string report;
    bool exhausted = false;
};

// Runs the whole program on a recorded run's platform, inside the run of the
// test machine under it, until it ends or the script runs out.
Ended RunProgramOn(VirtualPlatform& outer, Platform& run) {
    Ended ended;
    ResetAllState();
    InstallPlatform(&run);
    try {
        ended.code = outer.Run([&] { run.Run(RunProgram); });
        if (outer.finished) ended.report = outer.finished->report;
    } catch (const ScriptExhausted&) {
        ended.exhausted = true;
    }
    InstallPlatform(nullptr);
    return ended;
}

// Each run draws its dice from a fixed seed, so a failure here is the same
// game every time it is run again.
class Recorded {
public:
    Recorded(std::vector<std::string> letters, const std::function<void(VirtualPlatform&)>& script,
             uint64_t seed = 20261224) {
        vm.leastDelayMs = 1;
        script(vm);
        recording::Header header;
        header.programVersion = "test";
        header.arguments = std::move(letters);
        InstallPlatform(&vm);
        header.scoreFile = ScoreFileAsFound();
        RecordingPlatform run(vm, header, seed);
        EXPECT_EQ(run.Open(path), 0);
        ended = RunProgramOn(vm, run);
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(path);
    }
    Loaded Load() const { return recording::Load(bytes); }
    size_t Count(RecordKind kind) const {
        const Loaded loaded = Load();
        return static_cast<size_t>(std::count_if(loaded.records.begin(), loaded.records.end(),
                                                 [kind](const recording::Record& r) { return r.kind == kind; }));
    }

    VirtualPlatform vm;
    Ended ended;
    std::vector<uint8_t> bytes;

private:
    std::string path = (fs::temp_directory_path() / ("tw-replay-" + std::to_string(getpid()) + ".twr")).string();
};

// The rows a report of a differing screen names ("row 16", "rows 16, 17").
std::vector<int> RowsNamedIn(const std::string& report) {
    std::vector<int> rows;
    const size_t at = report.find(": row");
    if (at == std::string::npos) return rows;
    std::istringstream in(report.substr(report.find(' ', at + 2)));
    for (int row; in >> row;) {
        rows.push_back(row);
        in.ignore(1);  // the comma
    }
    return rows;
}

Ended Replay(const Loaded& loaded, VirtualPlatform& screen, bool fast = true) {
    ReplayPlatform replay(screen, loaded, fast, "replay");
    return RunProgramOn(screen, replay);
}

// The tests run in a folder of their own, where the recorded runs keep
// their score file.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tw-replay-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
        home = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(folder);
    }
    fs::path folder, home;
};

TEST_F(ReplayTest, AReplayComesToTheSameScreenAtEveryWait) {
    const Recorded run({"f"}, [](VirtualPlatform& vm) { ScriptPlayer(vm, 7, 400); });
    ASSERT_EQ(run.ended.code, 0) << "the scripted player should reach the way out";
    const Loaded loaded = run.Load();
    ASSERT_EQ(loaded.problem, recording::LoadProblem::None) << loaded.report;
    ASSERT_FALSE(loaded.cut) << loaded.report;
    EXPECT_GT(run.Count(RecordKind::Checkpoint), 100u);
    EXPECT_GT(run.Count(RecordKind::Mouse), 10u);

    VirtualPlatform screen;
    const Ended replay = Replay(loaded, screen);
    EXPECT_EQ(replay.code, 0) << replay.report;
    EXPECT_NE(replay.report.find("checkpoints matched"), std::string::npos) << replay.report;
    // The last screen shown is the recorded run's.
    EXPECT_EQ(screen.ScreenText(), run.vm.ScreenText());
}

TEST_F(ReplayTest, ADemonstrationReplaysToo) {
    // A demonstration never waits for a person: its checkpoints are its
    // pauses and the computer's looks at the keys between rolls.
    const Recorded run({"fd"}, [](VirtualPlatform& vm) {
        vm.Key('d', 30000);  // switched off in the middle of it
        vm.Key('n', 30100);
        for (int64_t at = 31000; at < 40000; at += 100) vm.Key(at % 200 == 0 ? 27 : 'y', at);
    });
    ASSERT_EQ(run.ended.code, 0);
    VirtualPlatform screen;
    const Ended replay = Replay(run.Load(), screen);
    EXPECT_EQ(replay.code, 0) << replay.report;
    EXPECT_EQ(screen.ScreenText(), run.vm.ScreenText());
}

TEST_F(ReplayTest, AChangedScreenStopsTheReplayAtItsCheckpoint) {
    // The same run with the dice drawn as numerals: the first screen that
    // shows the dice differs, in the dice's rows only. Which of those rows
    // differ depends on the faces: seeds 20 and 46 roll dice that leave
    // row 15 alike.
    for (uint64_t seed : {1u, 2u, 20u, 46u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Recorded run({"f"}, [](VirtualPlatform& vm) { ScriptPlayer(vm, 7, 60); }, seed);
        Loaded loaded = run.Load();
        loaded.header.arguments = {"fp"};
        VirtualPlatform screen;
        const Ended replay = Replay(loaded, screen);
        EXPECT_EQ(replay.code, 107) << replay.report;
        EXPECT_NE(replay.report.find("the screen differs"), std::string::npos) << replay.report;
        const std::vector<int> rows = RowsNamedIn(replay.report);
        EXPECT_FALSE(rows.empty()) << replay.report;
        for (int row : rows) EXPECT_TRUE(row >= 15 && row <= 17) << replay.report;
        // It stopped at the first roll: the dice are on the screen, as numerals.
        EXPECT_NE(screen.ScreenText(), run.vm.ScreenText());
    }
}

TEST_F(ReplayTest, ACutRecordingReplaysUpToItsCut) {
    const Recorded run({"f"}, [](VirtualPlatform& vm) { ScriptPlayer(vm, 11, 400); });
    // Cut anywhere from inside the header's end to inside the end record.
    const size_t header = recording::EncodeHeader(run.Load().header).size();
    for (size_t at : {header, header + 1, header + 70, run.bytes.size() / 3, run.bytes.size() / 2,
                      run.bytes.size() - 30, run.bytes.size() - 1}) {
        SCOPED_TRACE("cut at byte " + std::to_string(at));
        const Loaded loaded = recording::Load(std::span(run.bytes).first(at));
        ASSERT_EQ(loaded.problem, recording::LoadProblem::None);
        ASSERT_TRUE(loaded.cut);
        VirtualPlatform screen;
        const Ended replay = Replay(loaded, screen);
        EXPECT_EQ(replay.code, 106) << replay.report;
        EXPECT_NE(replay.report.find("cut"), std::string::npos) << replay.report;
    }
}

// A list of one entry in the score file, Bob's or someone else's.
void WriteScoreFile(const std::string& name) {
    std::vector<char> bytes(240, 0);
    bytes[0] = 77;
    bytes[2] = static_cast<char>(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + 3);
    const std::string date = "12/24/2026";
    bytes[13] = static_cast<char>(date.size());
    std::copy(date.begin(), date.end(), bytes.begin() + 14);
    std::ofstream("QUORAX.SCR", std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

TEST_F(ReplayTest, AReplayShowsTheRecordedScoreFileAndLeavesTheOneOnDiskAlone) {
    WriteScoreFile("Bob");
    bool bobShown = false;
    const Recorded run({"f"}, [&](VirtualPlatform& vm) {
        vm.Type("Ann\r\rn");  // one person, no computer
        vm.Type("t\r");        // the top-ten list at the roll prompt, closed
        vm.Type("\x1by");      // and out
        vm.OnTick = [&] { bobShown |= vm.ScreenText().find("Bob") != std::string::npos; };
    });
    ASSERT_EQ(run.ended.code, 0);
    ASSERT_TRUE(bobShown);
    ASSERT_TRUE(run.Load().header.scoreFile);

    // Another list on disk now: the replay shows the recorded one, reads and
    // writes nothing on disk, and so matches.
    WriteScoreFile("Eve");
    const auto before = fs::last_write_time("QUORAX.SCR");
    VirtualPlatform screen;
    const Ended replay = Replay(run.Load(), screen);
    EXPECT_EQ(replay.code, 0) << replay.report;
    EXPECT_EQ(fs::last_write_time("QUORAX.SCR"), before);
    EXPECT_EQ(fs::file_size("QUORAX.SCR"), 240u);
    fs::remove("QUORAX.SCR");
    VirtualPlatform again;
    EXPECT_EQ(Replay(run.Load(), again).code, 0);
    EXPECT_FALSE(fs::exists("QUORAX.SCR"));
}

TEST_F(ReplayTest, ARunThatStoppedOnADamagedScoreFileReplaysToTheSameStop) {
    std::ofstream("QUORAX.SCR", std::ios::binary) << "too short";
    const Recorded run({"f"}, [](VirtualPlatform& vm) { ScriptPlayer(vm, 7, 50); });
    ASSERT_EQ(run.ended.code, 100) << run.ended.report;
    fs::remove("QUORAX.SCR");  // the replay has the recorded file, not this folder's
    VirtualPlatform screen;
    const Ended replay = Replay(run.Load(), screen);
    EXPECT_EQ(replay.code, 0) << replay.report;
    EXPECT_NE(replay.report.find("exit code 100"), std::string::npos) << replay.report;
    EXPECT_NE(replay.report.find("as recorded"), std::string::npos) << replay.report;
}

TEST_F(ReplayTest, ARunEndedByASignalReplaysUpToTheSignal) {
    bool signalled = false;
    const Recorded run({"f"}, [&](VirtualPlatform& vm) {
        ScriptPlayer(vm, 7, 400);
        vm.OnTick = [&vm, &signalled] {
            if (signalled || vm.NowMs() < 8000) return;
            signalled = true;
            vm.Quit(SIGTERM);
            // Here a terminal's process ends by the signal.
            throw ScriptExhausted("ended by the signal");
        };
    });
    ASSERT_TRUE(signalled);
    const Loaded loaded = run.Load();
    ASSERT_GE(loaded.records.size(), 2u);
    EXPECT_EQ(loaded.records.end()[-2].kind, RecordKind::Signal);
    EXPECT_EQ(loaded.records.back().kind, RecordKind::End);
    EXPECT_EQ(loaded.records.back().exitCode, 128 + SIGTERM);
    EXPECT_FALSE(loaded.cut);

    VirtualPlatform screen;
    const Ended replay = Replay(loaded, screen);
    EXPECT_EQ(replay.code, 0) << replay.report;
    EXPECT_NE(replay.report.find("up to signal 15"), std::string::npos) << replay.report;
}

// A disk that fills during the run: the game goes on, the recording keeps
// what it could write whole, and the end of the run says so.
TEST_F(ReplayTest, ARecordingThatCouldNotBeWrittenToTheEndIsReported) {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 5000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Recorded run({"f"}, [](VirtualPlatform& vm) { ScriptPlayer(vm, 7, 400); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(run.ended.code, 0);
    EXPECT_NE(run.ended.report.find("stopped before the run ended"), std::string::npos) << run.ended.report;
    EXPECT_EQ(run.bytes.size(), 5000u);
    const Loaded loaded = run.Load();
    ASSERT_EQ(loaded.problem, recording::LoadProblem::None) << loaded.report;
    EXPECT_TRUE(loaded.cut);
    VirtualPlatform screen;
    EXPECT_EQ(Replay(loaded, screen).code, 106);
}

TEST_F(ReplayTest, AReplayAtTheRecordedPaceTakesTheRecordedTime) {
    const Recorded run({"f"}, [](VirtualPlatform& vm) { ScriptPlayer(vm, 7, 400); });
    const Loaded loaded = run.Load();
    VirtualPlatform screen;
    const Ended replay = Replay(loaded, screen, /*fast*/ false);
    EXPECT_EQ(replay.code, 0) << replay.report;
    EXPECT_GE(screen.NowMs(), static_cast<int64_t>(loaded.records.back().timeMs));

    VirtualPlatform quick;
    EXPECT_EQ(Replay(loaded, quick, /*fast*/ true).code, 0);
    EXPECT_LT(quick.NowMs(), static_cast<int64_t>(loaded.records.back().timeMs));
}

TEST_F(ReplayTest, EscLeavesTheReplay) {
    const Recorded run({"f"}, [](VirtualPlatform& vm) { ScriptPlayer(vm, 7, 400); });
    VirtualPlatform leaving;
    leaving.Key(27, 3000);
    const Ended left = Replay(run.Load(), leaving, false);
    EXPECT_EQ(left.code, 0);
    EXPECT_NE(left.report.find("left with Esc"), std::string::npos) << left.report;
}

// Paused at the roll prompt, the replay waits for the viewer's next key,
// whatever time passes meanwhile, and says so on row 25 in the legend's
// colours of the recorded run's scheme; the rest of the screen stays as it
// was. Space brings the game's own row back, and the replay goes on to the
// end.
TEST_F(ReplayTest, SpacePausesTheReplayAndSaysSoOnTheLegendRow) {
    const std::string notice = "Paused: Space resumes, Esc leaves";
    const std::string keys = "        ~~~~~          ~~~       ";  // the cells in the legend's key colour
    const int noticeCol = 24;  // centred
    const struct {
        const char* letters;
        uint8_t labelColour;
    } schemes[] = {{"f", 0x76}, {"fb", 0x70}};  // brown on grey, or black on grey in the monochrome scheme
    constexpr uint8_t KeyColour = 0x70;        // black on grey
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.letters);
        // One person looks at the roll prompt for a long while, then leaves.
        const Recorded run({scheme.letters}, [](VirtualPlatform& vm) {
            vm.Type("Ann\r\rn");
            vm.Key(27, 100000);
            vm.Key('y', 100100);
        });
        ASSERT_EQ(run.ended.code, 0);
        const Loaded loaded = run.Load();
        VirtualPlatform pausing;
        // The screen as the viewer pauses, at the first look while paused
        // (the viewer idles only then) and at the first look after it.
        std::optional<Page> before, paused, resumed;
        int idles = 0;
        pausing.OnTick = [&] {
            const bool idle = pausing.idleCount != idles;
            idles = pausing.idleCount;
            if (!before && pausing.ScreenText().find("to roll!") != std::string::npos) {
                before = pausing.Cells(0);
                pausing.Key(' ', pausing.NowMs());
                pausing.Key(' ', pausing.NowMs() + 60000);
            } else if (idle && !paused) {
                paused = pausing.Cells(0);
            } else if (!idle && paused && !resumed) {
                resumed = pausing.Cells(0);
            }
        };
        const Ended replay = Replay(loaded, pausing, false);
        EXPECT_EQ(replay.code, 0) << replay.report;
        EXPECT_NE(replay.report.find("checkpoints matched"), std::string::npos) << replay.report;
        EXPECT_GE(pausing.NowMs(), static_cast<int64_t>(loaded.records.back().timeMs) + 60000);
        ASSERT_TRUE(before && paused && resumed);

        VirtualPlatform view;
        view.Cells(0) = *paused;
        EXPECT_EQ(view.TextAt(25, 1, 80), std::string(23, ' ') + notice + std::string(24, ' '));
        std::vector<int> colours, legendColours;
        for (size_t i = 0; i < notice.size(); ++i) {
            colours.push_back(view.AttrAt(25, noticeCol + static_cast<int>(i)));
            legendColours.push_back(keys[i] == '~' ? KeyColour : scheme.labelColour);
        }
        EXPECT_EQ(colours, legendColours);
        EXPECT_TRUE(std::equal(paused->begin(), paused->end() - 80, before->begin())) << "the game's rows moved";
        EXPECT_TRUE(*resumed == *before) << "the game's legend row did not come back";
    }
}

}  // namespace
}  // namespace tw
