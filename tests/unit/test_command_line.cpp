// The long options: only exact whole arguments are options, each FILE is
// required, and every other argument reaches the letters as it was given.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

using Args = std::vector<std::string>;

// Runs ParseCommandLine over tables of argument lists and compares the run mode and the values
// taken from the arguments with the expected ones, then checks the help and version texts. Fields
// that mean nothing in a row's mode are left out of the comparison, while a usage error must also
// bring a message in problem. The parser gets plain vectors of strings, so no platform or game
// state has to be set up.
struct Case {
    Args arguments;
    RunMode mode;
    std::string file;
    Args letters;
};

TEST(CommandLine, LongOptionsAreExactWholeArgumentsAndTheRestAreLetters) {
    // Help wins over a missing file and over --version, so "sf --help --record" is Help and not
    // Usage. An option word is not taken as a file: "--record --replay x" is an error, not a
    // recording into "--replay". An empty file name counts as missing, and a second --record or
    // --replay is refused even when both have files.
    const std::vector<Case> table = {
        {{}, RunMode::Play, "", {}},
        {{"sf"}, RunMode::Play, "", {"sf"}},
        {{"-s", "-f"}, RunMode::Play, "", {"-s", "-f"}},
        {{"--sf"}, RunMode::Play, "", {"--sf"}},
        {{"--record=game.twr"}, RunMode::Play, "", {"--record=game.twr"}},
        {{"--Record", "x"}, RunMode::Play, "", {"--Record", "x"}},
        {{"-help"}, RunMode::Play, "", {"-help"}},
        {{"--record", "game.twr"}, RunMode::Record, "game.twr", {}},
        {{"s", "--record", "game.twr", "f"}, RunMode::Record, "game.twr", {"s", "f"}},
        {{"--record", "sf"}, RunMode::Record, "sf", {}},  // the word after it is its file, whatever it looks like
        {{"--replay", "game.twr", "f"}, RunMode::Replay, "game.twr", {"f"}},
        {{"--help"}, RunMode::Help, "", {}},
        {{"sf", "--help", "--record"}, RunMode::Help, "", {"sf"}},
        {{"--version"}, RunMode::Version, "", {}},
        {{"--version", "--help"}, RunMode::Help, "", {}},
        {{"--record"}, RunMode::Usage, "", {}},
        {{"sf", "--replay"}, RunMode::Usage, "", {"sf"}},
        {{"--record", ""}, RunMode::Usage, "", {}},
        {{"--record", "--replay", "x"}, RunMode::Usage, "x", {}},
        {{"--record", "a", "--replay", "b"}, RunMode::Usage, "a", {}},
        {{"--record", "a", "--record", "b"}, RunMode::Usage, "a", {}},
        {{"--record", "a", "--host"}, RunMode::Usage, "a", {}},
        {{"--host", "--join", "h:1", "c"}, RunMode::Usage, "", {}},
    };
    for (const Case& c : table) {
        // The brackets keep empty arguments and word limits visible in a failure message:
        // "--record" with an empty file shows as [--record] [].
        std::string shown;
        for (const std::string& a : c.arguments) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.mode, c.mode);
        // After a usage error the file has no agreed value, so the "x" and "a" in those rows are
        // not compared.
        if (c.mode != RunMode::Usage) {
            EXPECT_EQ(line.file, c.file);
        }
        // The letters are compared even after a usage error: "sf --replay" must still hand back
        // "sf".
        EXPECT_EQ(line.letters, c.letters);
        if (c.mode == RunMode::Usage) {
            EXPECT_FALSE(line.problem.empty());
            // The message has to fit on one line, without a line end of its own.
            EXPECT_EQ(line.problem.find('\n'), std::string::npos);
        }
    }
}

// Where a host listens and a joiner goes: the value of --host only with "=",
// so a following argument stays letters; --join's two values are the next
// two arguments.
TEST(CommandLine, TheHostsAndTheJoinersAddresses) {
    // Address, port, code and letters count only in Host and Join rows; the other rows just fill
    // them with "" and 0.
    struct Where {
        std::vector<std::string> arguments;
        RunMode mode;
        std::string address;
        uint16_t port;
        std::string code;
        std::vector<std::string> letters;
    };
    // The port follows the last colon, and an IPv6 address needs brackets, which are dropped:
    // "[::1]:9000" gives "::1" and 9000, while "::1:80" is refused. Without a colon the default
    // port stays, but "a:" with nothing after it is an error. Ports 0 and 65536 fall just outside
    // the accepted range. --join needs both its address and a code that is not empty, though
    // --help in the code's place still gives Help.
    const std::vector<Where> table = {
        {{"--host"}, RunMode::Host, "127.0.0.1", DefaultHostPort, "", {}},
        {{"--host", "sf"}, RunMode::Host, "127.0.0.1", DefaultHostPort, "", {"sf"}},
        {{"--host", "0.0.0.0:7777"}, RunMode::Host, "127.0.0.1", DefaultHostPort, "", {"0.0.0.0:7777"}},
        {{"--host=0.0.0.0:7777", "s"}, RunMode::Host, "0.0.0.0", 7777, "", {"s"}},
        {{"--host=[::1]:9000"}, RunMode::Host, "::1", 9000, "", {}},
        {{"--host=127.0.0.5"}, RunMode::Host, "127.0.0.5", DefaultHostPort, "", {}},
        {{"--join", "example.lan:7777", "ABCD-EFGH"}, RunMode::Join, "example.lan", 7777, "ABCD-EFGH", {}},
        {{"--join", "[::1]:7717", "x", "s"}, RunMode::Join, "::1", 7717, "x", {"s"}},
        {{"--host="}, RunMode::Usage, "", 0, "", {}},
        {{"--host=a:b"}, RunMode::Usage, "", 0, "", {}},
        {{"--host=a:0"}, RunMode::Usage, "", 0, "", {}},
        {{"--host=a:65536"}, RunMode::Usage, "", 0, "", {}},
        {{"--host=::1:80"}, RunMode::Usage, "", 0, "", {}},
        {{"--host=a:"}, RunMode::Usage, "", 0, "", {}},
        {{"--join"}, RunMode::Usage, "", 0, "", {}},
        {{"--join", "h:1"}, RunMode::Usage, "", 0, "", {}},
        {{"--join", "h:1", "--help"}, RunMode::Help, "", 0, "", {}},
        {{"--join", "h:x", "c"}, RunMode::Usage, "", 0, "", {}},
        {{"--join", "h:1", ""}, RunMode::Usage, "", 0, "", {}},
    };
    for (const Where& w : table) {
        std::string shown;
        for (const std::string& a : w.arguments) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        const CommandLine line = ParseCommandLine(w.arguments);
        EXPECT_EQ(line.mode, w.mode);
        // The expected mode decides, not the parsed one, so a wrong mode does not skip these
        // comparisons.
        if (w.mode == RunMode::Host || w.mode == RunMode::Join) {
            EXPECT_EQ(line.address, w.address);
            EXPECT_EQ(line.port, w.port);
            EXPECT_EQ(line.code, w.code);
            EXPECT_EQ(line.letters, w.letters);
        }
        if (w.mode == RunMode::Usage) {
            EXPECT_FALSE(line.problem.empty());
        }
    }
}

TEST(CommandLine, TheHelpListsEveryLongOption) {
    const std::string help = HelpText();
    // The options are searched for together with their value names, so a help text that lists an
    // option without its FILE or CODE fails too.
    for (const char* option : {"--record FILE", "--replay FILE", "--host[=ADDRESS:PORT]", "--join HOST:PORT CODE",
                               "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the name and a blank.
    EXPECT_EQ(VersionText().rfind("Tumblewicket ", 0), 0u);
}

}  // namespace
}  // namespace tw
