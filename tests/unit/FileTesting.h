// Helpers of the score-file tests that work on the real file system.
#pragma once

#include "Fixture.h"

#include "scores/Scores.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tw {

inline std::vector<uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A score file holding these entries from line 1 on.
inline std::vector<uint8_t> ListFile(const std::vector<TopTenEntry>& entries) {
    TopTenList list{};
    for (size_t i = 0; i < entries.size() && i < 10; ++i) list[i + 1] = entries[i];
    return EncodeTopTen(list);
}

// A full list of older entries, Old1 to Old10, the first with `best`
// points and each next one ten fewer.
inline std::vector<uint8_t> OldEntries(int best) {
    std::vector<TopTenEntry> entries;
    for (int i = 1; i <= 10; ++i)
        entries.push_back({static_cast<int16_t>(best + 10 - 10 * i), "Old" + std::to_string(i), "12/25/2025"});
    return ListFile(entries);
}

// The names on a score file's lines 1 to 10, "" for an empty line.
inline std::vector<std::string> NamesIn(const std::vector<uint8_t>& bytes) {
    TopTenList list{};
    if (bytes.size() >= static_cast<size_t>(ScoreFileSize)) DecodeTopTen(bytes, list);
    std::vector<std::string> names;
    for (size_t i = 1; i <= 10; ++i) names.push_back(list[i].Name);
    return names;
}

// Root may write any file or folder, so a missing right only means something
// to an ordinary user: as root, become "nobody".
inline bool BecomeOrdinaryUser() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// Runs the body in a child process (for a lower identity or a private mount)
// and brings back the text it returns; nothing when the child did not finish.
inline std::optional<std::string> TextFromChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string text = body();
        ssize_t n = write(fds[1], text.data(), text.size());
        _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// A game test in a fresh folder of its own, which is the current directory,
// open to every user so that an ordinary user's child may write there too.
// The state folder (where a list that could not be saved is kept) is the
// folder's "state" folder, never the real one of whoever runs the tests.
class ScoreFolderTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Texts.ScoreFileBase = "QUORAX";
        Texts.Title = "Tumblewicket";
        Options.TopTenOn = true;
        char pattern[] = "/tmp/tw-score-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        chmod(folder.c_str(), 0777);
        home = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        if (const char* old = std::getenv("XDG_STATE_HOME")) oldStateHome = old;
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        mkdir("state", 0777);  // the folder itself may lose its rights in a test
        chmod("state", 0777);
    }
    void TearDown() override {
        if (oldStateHome)
            setenv("XDG_STATE_HOME", oldStateHome->c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        std::filesystem::current_path(home);
        // Rights a test took away must not keep its files.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied))
            if (entry.is_directory() && !entry.is_symlink()) chmod(entry.path().c_str(), 0700);
        chmod(folder.c_str(), 0700);
        std::filesystem::remove_all(folder);
        GameTest::TearDown();
    }

    // A seat's score offered to the list as after its fifth turn; the window
    // that shows a new entry is closed with Enter.
    void Enter(const std::string& name, int score) {
        Table.Seats[1] = PlayerSlot{name, false, 10, static_cast<int16_t>(score)};
        vm.Key(Key::Enter);
        TopTenInsert(1);
        vm.DropScript();
    }

    // The save at the end: 0 when it went on, else the exit code it stopped
    // the program with, its report in report.
    int SaveOrStop() {
        try {
            SaveTopTen();
        } catch (const ProgramExit& e) {
            report = e.report;
            return e.code;
        }
        return 0;
    }

    // Where a list that could not be saved is kept, first and second time.
    std::string SpareFile(int n = 1) const {
        return folder + "/state/tumblewicket/" + (n == 1 ? "QUORAX.SCR" : "QUORAX-" + std::to_string(n) + ".SCR");
    }

    // Files in the folder besides the score file and the state folder: what
    // a save may not leave behind.
    std::vector<std::string> Leftovers(const std::string& where = ".") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(where)) {
            std::string name = entry.path().filename();
            if (name != "QUORAX.SCR" && name != "state") names.push_back(name);
        }
        return names;
    }

    const std::string FileName = "QUORAX.SCR";
    std::string report;  // of the last save that stopped the program
    std::string folder;
    std::filesystem::path home;
    std::optional<std::string> oldStateHome;
};

}  // namespace tw
