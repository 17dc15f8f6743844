// Recordings, looked into and made on the test machine.
//
//   recording_probe info FILE...         what each file holds, its length of
//                                        play, its bytes per minute and the
//                                        roads of the game it reached
//   recording_probe demo MINUTES FILE    records a demonstration at its
//                                        normal pace on the test machine, for
//                                        MINUTES of play, then Esc and Yes
//   recording_probe tour MINUTES LETTERS FILE
//                                        records a demonstration (D among the
//                                        letters) with every command key typed
//                                        into it, then a person taking over
//   recording_probe play SEED EVENTS LETTERS FILE [commands]
//                                        records the scripted player of the
//                                        tests, drawn from SEED, for EVENTS
//                                        keys and clicks (with commands, the
//                                        option keys and windows too)
//   recording_probe table SEED LETTERS FILE GROUP...
//                                        records people at the table who
//                                        answer what the screen asks (see
//                                        TablePlayer): each GROUP is so many
//                                        people, with the PC or not, for so
//                                        many games, or one game left after
//                                        so many rounds: 3, 2+pc, 1+pcx2, 4/1
//   recording_probe replay FILE          replays FILE on the test machine as
//                                        fast as it goes: its report, the
//                                        game's pumps it took and its roads
//   recording_probe roads FILE...        which of the games reach each road;
//                                        fails when one reaches none
//
// The recordings are made in a folder of a fixed name without a score file,
// with the seed given (0 for demo), so that one made again from the same
// program is the same file.
#include "unit/ScriptedPlayer.h"
#include "game/Game.h"
#include "rules/Rules.h"
#include "scores/Scores.h"
#include "tui/Tui.h"
#include "platform/Cp437.h"
#include "platform/Recording.h"
#include "platform/record/RecordedRun.h"
#include "platform/virtual/VirtualPlatform.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw;

namespace {

const char* KindName(recording::RecordKind kind) {
    switch (kind) {
    case recording::RecordKind::Checkpoint: return "checkpoints";
    case recording::RecordKind::Key: return "keys";
    case recording::RecordKind::Mouse: return "mouse";
    case recording::RecordKind::Resize: return "resizes";
    case recording::RecordKind::Signal: return "signals";
    case recording::RecordKind::End: return "ends";
    }
    return "?";
}

// Records a run of the whole program on the test machine, whose script is
// already set.
int Record(VirtualPlatform& vm, const std::string& letters, uint64_t seed, const std::string& file) {
    const std::string folder = "/tmp/tumblewicket-recordings";
    mkdir(folder.c_str(), 0700);
    const std::string path = file.front() == '/' ? file : std::string(getcwd(nullptr, 0)) + "/" + file;
    if (chdir(folder.c_str()) != 0) {
        std::perror(folder.c_str());
        return 1;
    }
    unlink("QUORAX.SCR");
    recording::Header header;
    header.programVersion = "probe";
    header.arguments = {letters};
    RecordingPlatform run(vm, header, seed);
    if (run.Open(path) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    ResetAllState();
    InstallPlatform(&run);
    try {
        const int code = vm.Run([&] { run.Run(RunProgram); });
        unlink("QUORAX.SCR");
        std::printf("%s: the run ended with exit code %d after %lld ms\n", file.c_str(), code,
                    static_cast<long long>(vm.NowMs()));
        return code;
    } catch (const ScriptExhausted&) {
        std::printf("%s: the script ran out before the run ended\n", file.c_str());
    } catch (const std::runtime_error& e) {
        std::printf("%s: %s\n", file.c_str(), e.what());
    }
    return 1;
}

// ---- The roads of the game ---------------------------------------------------------
// What a recorded game may reach: a screen that shows a text, a question
// answered one way, a table of so many seats. A replay lists the roads its
// game took, so that a reader sees what the catalog covers and the test run
// holds the catalog to every road of the table.
enum class RoadKind { Shows, AnsweredYes, AnsweredNo, Seats, PcSeated, PeopleOnly };

struct Road {
    const char* name;
    RoadKind kind;
    const char* text = "";  // what the screen shows, or the question asked
    int seats = 0;
};

constexpr Road Roads[] = {
    {"1 seat", RoadKind::Seats, "", 1},
    {"2 seats", RoadKind::Seats, "", 2},
    {"3 seats", RoadKind::Seats, "", 3},
    {"4 seats", RoadKind::Seats, "", 4},
    {"5 seats", RoadKind::Seats, "", 5},
    {"6 seats", RoadKind::Seats, "", 6},
    {"7 seats", RoadKind::Seats, "", 7},
    {"the PC in a seat", RoadKind::PcSeated},
    {"people only", RoadKind::PeopleOnly},
    {"PC question", RoadKind::Shows, "Play against the PC?"},
    {"roll prompt", RoadKind::Shows, "to roll!"},
    {"error box", RoadKind::Shows, "Shut tiles do not add up to dice!"},
    {"end turn: Yes", RoadKind::AnsweredYes, "End your turn?"},
    {"end turn: No", RoadKind::AnsweredNo, "End your turn?"},
    {"unusable roll", RoadKind::Shows, "Sorry, can't use this roll!"},
    {"perfect round", RoadKind::Shows, "A perfect round!"},
    {"exit question", RoadKind::Shows, "Exit Tumblewicket?"},
    {"sound question", RoadKind::Shows, "Sounds on?"},
    {"fast question", RoadKind::Shows, "Fast mode on?"},
    {"demo question", RoadKind::Shows, "Demo mode on?"},
    {"pips question", RoadKind::Shows, "Pips (dots) on dice?"},
    {"prompt question", RoadKind::Shows, "messages?"},
    {"top ten", RoadKind::Shows, "Top Ten"},
    {"all scores", RoadKind::Shows, "All Scores"},
    {"imitation DOS", RoadKind::Shows, "Bad command or file name"},
    {"end of game", RoadKind::Shows, "End Of Game"},
    {"same players: Yes", RoadKind::AnsweredYes, "Same players?"},
    {"same players: No", RoadKind::AnsweredNo, "Same players?"},
};
constexpr size_t RoadCount = std::size(Roads);

// The answer a yes/no question shows highlighted; none while the question
// is not on the screen.
std::optional<bool> ChoiceShown(const VirtualPlatform& screen, const char* question) {
    for (int row = 1; row < ScreenRowCount; ++row) {
        if (screen.RowText(row).find(Cp437ToUtf8(question)) == std::string::npos) continue;
        for (int col = 1; col + 6 <= ScreenColCount; ++col)
            if (screen.TextAt(row + 1, col, 7) == "Yes  No")
                return screen.AttrAt(row + 1, col + 1) == Scheme.ChoiceOnColour;
    }
    return std::nullopt;
}

// The roads a game takes, from what its screen shows and the seats of its
// table at each of its pumps.
class RoadWatch {
public:
    void Look(const VirtualPlatform& screen) {
        const std::string text = screen.ScreenText();
        const bool playing = Scores.RoundNo >= 1;
        bool pc = false, people = !Options.DemoMode;
        for (int p = 1; p <= Table.PlayerCount; ++p) {
            pc |= Table.Seats[p].IsComputer && Table.Seats[p].Name == "PC";
            people &= !Table.Seats[p].IsComputer;
        }
        for (size_t i = 0; i < RoadCount; ++i) {
            const Road& road = Roads[i];
            switch (road.kind) {
            case RoadKind::Shows: reached_[i] |= text.find(Cp437ToUtf8(road.text)) != std::string::npos; break;
            case RoadKind::AnsweredYes:
            case RoadKind::AnsweredNo: {
                // A question is answered when it goes, with the answer it showed last.
                const std::optional<bool> now = ChoiceShown(screen, road.text);
                if (!now && asked_[i]) reached_[i] |= *asked_[i] == (road.kind == RoadKind::AnsweredYes);
                asked_[i] = now;
                break;
            }
            case RoadKind::Seats: reached_[i] |= playing && Table.PlayerCount == road.seats; break;
            case RoadKind::PcSeated: reached_[i] |= playing && pc; break;
            case RoadKind::PeopleOnly: reached_[i] |= playing && people; break;
            }
        }
    }
    bool Reached(size_t road) const { return reached_[road]; }
    std::string List() const {
        std::string list;
        for (size_t i = 0; i < RoadCount; ++i)
            if (reached_[i]) list += std::string(list.empty() ? "" : "; ") + Roads[i].name;
        return list;
    }

private:
    std::array<bool, RoadCount> reached_{};
    std::array<std::optional<bool>, RoadCount> asked_{};
};

// The test machine under a replay, looking at the screen at each of the
// game's pumps (the replay shows the game's page on it at every one).
class WatchedScreen final : public VirtualPlatform {
public:
    void Pump() override {
        VirtualPlatform::Pump();
        roads.Look(*this);
    }
    RoadWatch roads;
};

struct Replayed {
    int code = 0;
    std::string report;
    uint64_t pumps = 0;
    RoadWatch roads;
};

// Replays a loaded recording on the test machine as fast as it goes.
Replayed ReplayOnTestMachine(const recording::Loaded& loaded, const std::string& name) {
    WatchedScreen screen;
    ReplayPlatform replay(screen, loaded, true, name);
    ResetAllState();
    InstallPlatform(&replay);
    Replayed result;
    result.code = screen.Run([&] { replay.Run(RunProgram); });
    InstallPlatform(nullptr);
    result.report = screen.finished ? screen.finished->report : "";
    result.pumps = replay.Pumps();
    result.roads = screen.roads;
    return result;
}

// ---- A person at the table ---------------------------------------------------------
// A player for catalog games of chosen seats, who answers what the screen
// asks at each wait for a person. Each group of people (with the PC or
// without) plays its games with the same players ("Same players?" Yes), then
// the next group's names are entered ("Same players?" No); the last group may
// leave its one game after so many rounds. The doors pulled are the first
// usable ones, as the computer's; in the second round each person declines
// the first roll: "End your turn?" No, then Yes.
struct Group {
    int people = 1;
    bool pc = false;
    int games = 1;
    int rounds = 5;  // fewer: the game is left at the next roll prompt (Esc, Yes)
};

class TablePlayer {
public:
    TablePlayer(VirtualPlatform& vm, std::vector<Group> groups)
        : vm_(vm), groups_(std::move(groups)), gamesLeft_(groups_.front().games - 1) {}

    // Called at every tick of the test machine: at a wait for a person
    // (an Idle) with nothing typed ahead, types its answer. The show screens
    // wait in timed steps instead; a key ends each once it offers one.
    void Look() {
        const bool idle = vm_.idleCount != idles_;
        idles_ = vm_.idleCount;
        if (!vm_.ScriptDone()) return;
        if (Inputs.LegendNo == Legend::AnyKey) vm_.Key(' ', vm_.NowMs());
        else if (idle) vm_.Type(Answer());
    }

private:
    std::string Answer() {
        static constexpr const char* Names[] = {"Ann", "Bob", "Cyd", "Dee", "Eve", "Fay", "Gus"};
        const std::string screen = vm_.ScreenText();
        auto shows = [&](const char* text) { return screen.find(text) != std::string::npos; };
        const Group& group = groups_[group_];
        switch (Inputs.LegendNo) {
        case Legend::NameEntry:
            return Table.CurPlayer <= group.people ? std::string(Names[Table.CurPlayer - 1]) + "\r" : "\r";
        case Legend::YesNo:
            if (shows("Play against the PC?")) return group.pc ? "y" : "n";
            if (shows("End your turn?")) return endTurn_;
            if (shows("Exit Tumblewicket?")) return "y";
            if (shows("Play again?")) return gamesLeft_ > 0 || group_ + 1 < groups_.size() ? "y" : "n";
            if (shows("Same players?")) {
                if (gamesLeft_-- > 0) return "y";
                gamesLeft_ = groups_[++group_].games - 1;
                return "n";
            }
            break;
        case Legend::DoorChoice: return Doors();
        case Legend::Roll:
            if (Scores.RoundNo > group.rounds) return "\x1b";
            return "\r";
        case Legend::Continue:
        case Legend::CloseWindow:
        case Legend::AnyKey: return "\r";
        default: break;
        }
        throw std::runtime_error("the player does not know what to answer here:\n" + screen);
    }

    std::string Doors() {
        const std::array<int, 3> turn{Scores.GameNo, Scores.RoundNo, Table.CurPlayer};
        if (turn != turn_) {
            turn_ = turn;
            declines_ = 0;
        }
        const std::string doors = FindUsableCombo();
        if (doors.empty() || (Scores.RoundNo == 2 && declines_ < 2)) {
            endTurn_ = doors.empty() || ++declines_ == 2 ? "y" : "n";
            return "\r";
        }
        return doors + "\r";
    }

    VirtualPlatform& vm_;
    std::vector<Group> groups_;
    size_t group_ = 0;
    int gamesLeft_;  // games after this one with the same players
    int idles_ = 0;
    std::array<int, 3> turn_{};  // the game, round and seat of the turn
    int declines_ = 0;
    std::string endTurn_ = "y";
};

// "3", "2+pc", "1+pcx2", "4/1": so many people, with the PC or not, for so
// many games, or for one game left after so many rounds.
std::optional<Group> GroupOf(const std::string& text) {
    Group group;
    char* rest = nullptr;
    group.people = static_cast<int>(std::strtol(text.c_str(), &rest, 10));
    std::string tail = rest;
    if (tail.starts_with("+pc")) {
        group.pc = true;
        tail = tail.substr(3);
    }
    // The number after a mark, and the rest of the text after it.
    auto number = [&tail](char mark, int& into) {
        if (tail.empty() || tail.front() != mark) return;
        char* end = nullptr;
        into = static_cast<int>(std::strtol(tail.c_str() + 1, &end, 10));
        tail = end;
    };
    number('x', group.games);
    number('/', group.rounds);
    if (!tail.empty() || group.people < 1 || group.people > (group.pc ? 6 : 7) || group.games < 1 ||
        group.rounds < 1 || group.rounds > 5 || (group.rounds < 5 && group.games > 1))
        return std::nullopt;
    return group;
}

// A demonstration with every command key typed into it, each answered:
// the option questions, the score windows, help, the imitation DOS screen,
// the exit question answered No; at the end demonstration mode switched off
// and the game left.
void ScriptTour(VirtualPlatform& vm, int minutes) {
    const char* steps[] = {"sy", "sn", "p\r", "py", "r\r", "n\r", "k\r", "a\r", "t\r", "bdir\rGO\r", "\x1bn", "f\r",
                           "ky", "ff"};
    int64_t at = 20000;
    const int64_t end = static_cast<int64_t>(minutes) * 60000;
    for (size_t i = 0; at < end; ++i, at += 9000) {
        const std::string step = steps[i % (sizeof steps / sizeof *steps)];
        if (step == "ff") {
            vm.Extended(59, at);  // F1, closed with Enter
            vm.Key('\r', at + 300);
            continue;
        }
        for (size_t k = 0; k < step.size(); ++k) vm.Key(static_cast<uint8_t>(step[k]), at + 300 * static_cast<int64_t>(k));
    }
    vm.Key('d', end);  // a person takes over
    vm.Key('n', end + 300);
    for (int64_t t = end + 2000; t < end + 120000; t += 400) vm.Key(t % 800 == 0 ? 27 : 'y', t);
}

// Records a game, then replays it to list the roads it took.
int Play(VirtualPlatform& vm, const std::string& letters, uint64_t seed, const char* file) {
    const int code = Record(vm, letters, seed, file);
    const recording::Loaded loaded = recording::LoadFile(file);
    const Replayed replayed = ReplayOnTestMachine(loaded, file);
    std::printf("  replayed: %s\n  reached: %s\n", replayed.report.c_str(), replayed.roads.List().c_str());
    return code != 0 ? code : replayed.code;
}

int Replay(const char* file) {
    const recording::Loaded loaded = recording::LoadFile(file);
    if (loaded.problem != recording::LoadProblem::None) {
        std::printf("%s: %s\n", file, loaded.report.c_str());
        return recording::ExitCodeOf(loaded.problem);
    }
    const Replayed replayed = ReplayOnTestMachine(loaded, file);
    std::printf("%s\n  %llu pumps\n  reached: %s\n", replayed.report.c_str(),
                static_cast<unsigned long long>(replayed.pumps), replayed.roads.List().c_str());
    return replayed.code;
}

int Info(int count, char** files) {
    int worst = 0;
    for (int i = 0; i < count; ++i) {
        const recording::Loaded loaded = recording::LoadFile(files[i]);
        std::printf("%s: %s\n", files[i], loaded.report.c_str());
        if (loaded.problem != recording::LoadProblem::None) {
            worst = recording::ExitCodeOf(loaded.problem);
            continue;
        }
        std::map<std::string, size_t> kinds;
        for (const recording::Record& r : loaded.records) ++kinds[KindName(r.kind)];
        const uint64_t ms = loaded.records.empty() ? 0 : loaded.records.back().timeMs;
        const double minutes = static_cast<double>(ms) / 60000.0;
        std::printf("  %zu bytes, %.1f minutes of play, %.0f bytes a minute; header %zu bytes\n", loaded.wholeBytes,
                    minutes, minutes > 0 ? static_cast<double>(loaded.wholeBytes) / minutes : 0.0,
                    recording::EncodeHeader(loaded.header).size());
        std::printf("  records:");
        for (const auto& [kind, n] : kinds) std::printf(" %s %zu", kind.c_str(), n);
        std::printf("\n");
        const Replayed replayed = ReplayOnTestMachine(loaded, files[i]);
        std::printf("  replayed on the test machine: %s\n  reached: %s\n", replayed.report.c_str(),
                    replayed.roads.List().c_str());
    }
    return worst;
}

// Replays the catalog's games and shows which reach each road; fails when
// a game does not replay or a road of the table is reached by none.
int RoadsOf(int count, char** files) {
    std::array<std::string, RoadCount> games;
    int worst = 0;
    for (int i = 0; i < count; ++i) {
        const recording::Loaded loaded = recording::LoadFile(files[i]);
        const Replayed replayed = ReplayOnTestMachine(loaded, files[i]);
        if (loaded.problem != recording::LoadProblem::None || replayed.code != 0) {
            std::printf("%s: %s\n", files[i], loaded.problem != recording::LoadProblem::None ? loaded.report.c_str()
                                                                                             : replayed.report.c_str());
            worst = 1;
            continue;
        }
        std::string name = files[i];
        name = name.substr(name.find_last_of('/') + 1);
        for (size_t r = 0; r < RoadCount; ++r)
            if (replayed.roads.Reached(r)) games[r] += (games[r].empty() ? "" : ", ") + name;
    }
    for (size_t r = 0; r < RoadCount; ++r) {
        std::printf("%-18s %s\n", Roads[r].name, games[r].empty() ? "NOT REACHED by any game" : games[r].c_str());
        if (games[r].empty()) worst = 1;
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "info" && argc > 2) return Info(argc - 2, argv + 2);
    if (what == "demo" && argc == 4) {
        VirtualPlatform vm;
        const int64_t end = std::atoi(argv[2]) * int64_t{60000};
        for (int64_t at = end; at < end + 60000; at += 500) vm.Key(at % 1000 == 0 ? 27 : 'y', at);
        return Play(vm, "d", 0, argv[3]);
    }
    if (what == "tour" && argc == 5) {
        VirtualPlatform vm;
        ScriptTour(vm, std::atoi(argv[2]));
        return Play(vm, argv[3], 0, argv[4]);
    }
    if (what == "replay" && argc == 3) return Replay(argv[2]);
    if (what == "roads" && argc > 2) return RoadsOf(argc - 2, argv + 2);
    if (what == "table" && argc > 5) {
        std::vector<Group> groups;
        for (int i = 5; i < argc; ++i) {
            const std::optional<Group> group = GroupOf(argv[i]);
            if (!group) {
                std::fprintf(stderr, "recording_probe: not a group of players: %s\n", argv[i]);
                return 2;
            }
            groups.push_back(*group);
        }
        for (size_t i = 0; i + 1 < groups.size(); ++i)
            if (groups[i].rounds < 5) {
                std::fprintf(stderr, "recording_probe: only the last group may leave early\n");
                return 2;
            }
        VirtualPlatform vm;
        TablePlayer player(vm, groups);
        vm.OnTick = [&player] { player.Look(); };
        return Play(vm, argv[3], static_cast<uint64_t>(std::atoll(argv[2])), argv[4]);
    }
    if (what == "play" && (argc == 6 || (argc == 7 && std::string(argv[6]) == "commands"))) {
        VirtualPlatform vm;
        vm.leastDelayMs = 1;
        const auto seed = static_cast<uint32_t>(std::atol(argv[2]));
        ScriptPlayer(vm, seed, std::atoi(argv[3]), argc == 7);
        return Play(vm, argv[4], seed, argv[5]);
    }
    std::fprintf(stderr,
                 "usage: recording_probe info FILE... | demo MINUTES FILE | tour MINUTES LETTERS FILE |"
                 " play SEED EVENTS LETTERS FILE [commands] | table SEED LETTERS FILE GROUP... |"
                 " replay FILE | roads FILE...\n");
    return 2;
}
