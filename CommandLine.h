// The program's few long options, taken off the command line before the
// letters are read: each is recognised only as an exact whole argument, so
// every other argument keeps its letter meaning ("--sf" is S and F).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class RunMode { Play, Record, Replay, Host, Join, Help, Version, Usage };

struct CommandLine {
    RunMode mode = RunMode::Play;
    std::string file;                  // the recording, for Record and Replay
    std::string address;               // Host: where to listen; Join: the host to reach
    uint16_t port = 0;                 // Host and Join
    std::string code;                  // Join: the host's join code
    std::vector<std::string> letters;  // every other argument, in its order
    std::string problem;               // for Usage: what is wrong, one line
};

constexpr int UsageExitCode = 2;
// Where a host listens unless told: this machine only, on the game's port.
constexpr std::string_view DefaultHostAddress = "127.0.0.1";
constexpr uint16_t DefaultHostPort = 7717;

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string HelpText();
std::string VersionText();
std::string ProgramVersion();  // "1.1"
// Whether the letters switch fast mode on (an F, as the game reads them).
bool FastLetter(const std::vector<std::string>& letters);

}  // namespace tw
