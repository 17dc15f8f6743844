// Tumblewicket: the program's entry on a real terminal.
#include "CommandLine.h"
#include "game/Game.h"
#include "platform/Recording.h"
#include "platform/record/RecordedRun.h"
#include "platform/shared/HostPlatform.h"
#include "platform/shared/Joiner.h"
#include "platform/terminal/TerminalPlatform.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The game on a recording's platform, inside the terminal's run.
int Record(const tw::CommandLine& line) {
    auto terminal = tw::OpenTerminal("Tumblewicket");
    // The terminal is the installed platform until the recording's platform, which wraps it, takes
    // over inside the run.
    tw::InstallPlatform(terminal.get());
    return terminal->Run([&] {
        // The header is filled before the game starts, so that it holds the letters and the score
        // file as they were before play.
        tw::recording::Header header;
        header.programVersion = tw::ProgramVersion();
        header.arguments = line.letters;
        header.scoreFile = tw::ScoreFileAsFound();
        tw::RecordingPlatform run(*terminal, header);
        // The recording is opened before it is installed, and a result other than 0 is handed to
        // Fail as an errno value with the file's name.
        if (int error = run.Open(line.file); error != 0)
            terminal->Fail(tw::recording::ExitCodeOf(tw::recording::LoadProblem::CannotRead),
                           "tumblewicket: " + line.file + ": the recording cannot be written: " + std::strerror(error));
        tw::InstallPlatform(&run);
        run.Run(tw::RunProgram);
    });
}

int Replay(const tw::CommandLine& line) {
    // The file is loaded before the terminal is opened, so a problem with it goes to stderr as an
    // ordinary message and sets the exit code.
    tw::recording::Loaded loaded = tw::recording::LoadFile(line.file);
    if (loaded.problem != tw::recording::LoadProblem::None) {
        std::fprintf(stderr, "tumblewicket: %s: %s\n", line.file.c_str(), loaded.report.c_str());
        return tw::recording::ExitCodeOf(loaded.problem);
    }
    auto terminal = tw::OpenTerminal("Tumblewicket");
    return terminal->Run([&] {
        // The recording is moved out of the enclosing function's variable, so this body can run
        // only once.
        tw::ReplayPlatform run(*terminal, std::move(loaded), tw::FastLetter(line.letters), "tumblewicket: " + line.file);
        tw::InstallPlatform(&run);
        run.Run(tw::RunProgram);
    });
}

// ---- Shared games ----------------------------------------------------------------------

// An address as it goes into a command line or a link: IPv6 in brackets.
std::string AddressForLink(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// The name others reach the host by: the address it listens on, or the
// machine's name when it listens on every address.
std::string HostName(const std::string& bound) {
    // The two wildcard addresses mean "every interface" and are no use to someone who wants to
    // connect, so only they are replaced.
    if (bound != "0.0.0.0" && bound != "::") return bound;
    char name[256] = {};
    // One byte less than the array is offered, so the zeros it starts with still end the name if
    // it fills the space. On failure the wildcard address is returned after all.
    if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') return name;
    return bound;
}

// Where the web page's files are: installed beside the program, a test
// build's own, or the web build's folder. Empty, with where it looked, when
// none holds the page.
std::string FindPage(std::string& looked) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    std::vector<fs::path> places;
    // If the link to the running program cannot be read, the places relative to it are left out
    // and only the current folder's is tried.
    if (!error) {
        const fs::path folder = program.parent_path();
        // For a program at /usr/bin/tumblewicket, folder is /usr/bin, so the places are
        // /usr/share/tumblewicket/page, /usr/bin/web/page and /usr/build-web/page, in that order.
        places = {folder.parent_path() / "share/tumblewicket/page", folder / "web/page",
                  folder.parent_path() / "build-web/page"};
    }
    places.push_back(fs::current_path(error) / "build-web/page");
    for (const fs::path& place : places) {
        // The first folder with an index.html wins. The ones passed over are collected in looked,
        // which Host prints only when the result is empty.
        if (fs::is_regular_file(place / "index.html", error)) return place.string();
        looked += (looked.empty() ? "" : ", ") + place.lexically_normal().string();
    }
    return "";
}

int Host(const tw::CommandLine& line) {
    tw::net::Host::Settings settings;
    settings.address = line.address;
    settings.port = line.port;
    std::string looked;
    settings.pageFolder = FindPage(looked);
    std::string error;
    // From here the port is open and the network's thread is running, so screens can join while
    // the host still waits for Enter.
    auto host = tw::net::Host::Start(settings, error);
    if (!host) {
        std::fprintf(stderr, "tumblewicket: cannot host a game on %s:%u: %s\n", AddressForLink(line.address).c_str(),
                     line.port, error.c_str());
        return 1;
    }
    // The port is asked of the host and not taken from the command line: a requested port of 0
    // makes the system choose one, and that is the one others need.
    const std::string where = AddressForLink(HostName(host->Address())) + ":" + std::to_string(host->Port());
    const std::string howToJoin = "Join from a terminal: tumblewicket --join " + where + " " + host->Code() +
                                  "\nJoin from a browser: http://" + where + "/#join=" + host->Code() + "\n";
    std::fputs(howToJoin.c_str(), stdout);
    // A missing page does not stop the game; it only means that browsers are turned away.
    if (settings.pageFolder.empty())
        std::printf("The web page was not found (looked in %s): browsers cannot join, terminals can.\n", looked.c_str());
    std::fputs("Press Enter to start the game.", stdout);
    // The prompt has no line end, so it must be flushed to be seen before the wait.
    std::fflush(stdout);
    // End of input counts as giving up. The early return destroys host, which stops its thread.
    if (std::string answer; !std::getline(std::cin, answer)) return 1;

    auto terminal = tw::OpenTerminal("Tumblewicket");
    terminal->SetArguments(line.letters);
    tw::InstallPlatform(terminal.get());
    const int code = terminal->Run([&] {
        // The shared platform uses both the terminal and the host, so both are made outside the
        // run and outlive it.
        tw::HostPlatform shared(*terminal, *host);
        tw::InstallPlatform(&shared);
        shared.Run(tw::RunProgram);
    });
    // Stopped before the lines are printed again, so that the screens still connected are told of
    // the end first.
    host->Stop();
    // The same lines stay above the shell's prompt, for the next game.
    std::fputs(howToJoin.c_str(), stdout);
    return code;
}

// A joined screen keeps its token in the state folder, so that a run that
// ended (or was killed) takes its seat back when it joins the same host.
std::string TokenFile(const tw::CommandLine& line) {
    const std::string folder = tw::StateFolder("Tumblewicket", true);
    // Without a state folder the name is empty, which ReadToken takes as no token and WriteToken
    // as nothing to do.
    if (folder.empty()) return "";
    std::string name = "join-";
    // Characters other than letters, digits, dots and dashes become underscores, which also keeps
    // slashes out of the name: ::1 with port 7000 gives join-__1-7000.token.
    for (char c : line.address + "-" + std::to_string(line.port))
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return folder + "/" + name + ".token";
}

// A file that is absent, unreadable or a symbolic link yields an empty token, and the join then
// goes ahead as a newcomer's. At most 128 bytes are taken; the tokens made in net/Host.cpp have
// 32.
std::string ReadToken(const std::string& file) {
    std::string token;
    if (int fd = file.empty() ? -1 : open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        char text[128];
        const ssize_t n = read(fd, text, sizeof text);
        if (n > 0) token.assign(text, static_cast<size_t>(n));
        close(fd);
    }
    return token;
}

void WriteToken(const std::string& file, const std::string& token) {
    if (file.empty()) return;
    // Mode 0600 gives a newly created file to its owner alone; a file that exists keeps its mode.
    // A failed open is passed over, and the game goes on without a stored token.
    if (int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600); fd >= 0) {
        if (write(fd, token.data(), token.size()) < 0) std::perror(file.c_str());
        close(fd);
    }
}

int Join(const tw::CommandLine& line) {
    const std::string tokenFile = TokenFile(line);
    std::string error;
    auto guest = tw::net::Guest::Join(line.address, line.port, line.code, ReadToken(tokenFile), error);
    if (!guest) {
        std::fprintf(stderr, "tumblewicket: cannot join the game at %s:%u: %s\n", AddressForLink(line.address).c_str(),
                     line.port, error.c_str());
        return 1;
    }
    // Stored as soon as the host has answered, because a run that is killed later would have no
    // chance to do it. The host may have given a new token in place of the one sent.
    WriteToken(tokenFile, guest->Token());
    auto terminal = tw::OpenTerminal("Tumblewicket");
    tw::InstallPlatform(terminal.get());
    return terminal->Run([&] { tw::RunJoiner(*terminal, *guest); });
}

}  // namespace

int main(int argc, char** argv) {
    const tw::CommandLine line = tw::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.mode) {
    case tw::RunMode::Help: std::fputs(tw::HelpText().c_str(), stdout); return 0;
    case tw::RunMode::Version: std::fputs(tw::VersionText().c_str(), stdout); return 0;
    case tw::RunMode::Usage:
        std::fprintf(stderr, "tumblewicket: %s (tumblewicket --help lists the options)\n", line.problem.c_str());
        return tw::UsageExitCode;
    case tw::RunMode::Record: return Record(line);
    case tw::RunMode::Replay: return Replay(line);
    case tw::RunMode::Host: return Host(line);
    case tw::RunMode::Join: return Join(line);
    // Plain play leaves the switch and runs the game directly on the terminal, with no platform in
    // between.
    case tw::RunMode::Play: break;
    }
    auto terminal = tw::OpenTerminal("Tumblewicket");
    terminal->SetArguments(line.letters);
    tw::InstallPlatform(terminal.get());
    return terminal->Run(tw::RunProgram);
}
