/*
 * Turns the argument list into one CommandLine record and supplies the texts that go with it.
 * ParseCommandLine walks the arguments once, consumes the values an option needs and passes what
 * it does not recognise on as letters. A mistake does not stop the walk: it fills problem, and
 * only after the loop is the final mode settled, with help first, then version, then Usage.
 * IsLongOption and SplitAddress judge values before they are accepted, so a refused option leaves
 * the fields of an earlier one alone.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>

namespace tw {

namespace {

constexpr std::string_view RecordOption = "--record", ReplayOption = "--replay", HostOption = "--host",
                           JoinOption = "--join", HelpOption = "--help", VersionOption = "--version";
// An option listed here is no longer accepted as a value of --record, --replay or --join. The
// branch that handles it in ParseCommandLine is separate, so a new option needs both.
constexpr std::array<std::string_view, 6> LongOptions{RecordOption, ReplayOption, HostOption,
                                                      JoinOption,   HelpOption,   VersionOption};

// Tells a forgotten value from a real one. Only --host has a form with its value attached, so
// "--host=x" counts, while "--record=x" does not and would pass as a file name.
bool IsLongOption(std::string_view argument) {
    return std::find(LongOptions.begin(), LongOptions.end(), argument) != LongOptions.end() ||
           argument.starts_with("--host=");
}

// "ADDRESS:PORT", "[IPv6]:PORT", or the address alone when a port may be
// left out (then port stays as it is); false when it is not one of these.
bool SplitAddress(std::string_view text, bool portNeeded, std::string& address, uint16_t& port) {
    std::string_view host = text, digits;
    if (text.starts_with('[')) {
        // For "[::1]:80" close is 4, host becomes "::1" and digits "80".
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return false;
        if (!rest.empty()) digits = rest.substr(1);
        else if (portNeeded) return false;
    } else if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        digits = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) return false;  // an IPv6 address needs its brackets
    } else if (portNeeded) {
        return false;
    }
    // Refuses empty text, ":7717" and "[]:7717" alike.
    if (host.empty()) return false;
    // A trailing colon promises a port, so "host:" has to enter this branch and fail, although its
    // digits are as empty as those of a bare "host", which passes.
    if (!digits.empty() || text.ends_with(':')) {
        // At most five digits keep std::stoi within an int, so it cannot throw; "99999" gets
        // through here and fails the range check.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int value = std::stoi(std::string(digits));
        if (value < 1 || value > 65535) return false;
        // Nothing can fail from here on, so a false return leaves both outputs, and any defaults
        // in them, as the caller set them.
        port = static_cast<uint16_t>(value);
    }
    address = std::string(host);
    return true;
}

}  // namespace

// The list must not include the program's own name, which would be read as letters. With several
// mistakes, problem holds the last one met.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool help = false, version = false;
    // One way of running, once: a second one is a mistake.
    auto take = [&](RunMode mode) {
        // Play doubles as "nothing chosen yet", so the same option given twice is refused just
        // like two different ones.
        if (line.mode != RunMode::Play) {
            line.problem = "only one of --record, --replay, --host and --join, once";
            return false;
        }
        line.mode = mode;
        return true;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == HostOption || argument.starts_with("--host=")) {
            std::string address(DefaultHostAddress);
            uint16_t port = DefaultHostPort;
            if (argument != HostOption &&
                !SplitAddress(std::string_view(argument).substr(HostOption.size() + 1), false, address, port)) {
                line.problem = "--host=ADDRESS:PORT: \"" + argument.substr(HostOption.size() + 1) +
                               "\" is not an address and a port";
            } else if (take(RunMode::Host)) {
                // Stored only after take has agreed, so a refused second option cannot overwrite
                // the values of the first.
                line.address = address;
                line.port = port;
            }
        } else if (argument == JoinOption) {
            // Its two values are the next two arguments, whatever they look like.
            const bool hasBoth = i + 2 < arguments.size() && !IsLongOption(arguments[i + 1]) &&
                                 !IsLongOption(arguments[i + 2]);
            std::string address;
            uint16_t port = DefaultHostPort;
            // Here i still points at --join, so the arguments after it are read in their own
            // right: "--join --help" ends in Help. Otherwise i moves past both values before they
            // are judged, and a bad host is not read again as letters.
            if (!hasBoth) {
                line.problem = "--join needs HOST:PORT and the join CODE";
            } else if (const std::string& where = arguments[++i], &code = arguments[++i];
                       !SplitAddress(where, false, address, port)) {
                line.problem = "--join HOST:PORT CODE: \"" + where + "\" is not a host and a port";
            } else if (code.empty()) {
                line.problem = "--join needs the join CODE the host shows";
            } else if (take(RunMode::Join)) {
                line.address = address;
                line.port = port;
                line.code = code;
            }
        } else if (argument == HelpOption) {
            help = true;
        } else if (argument == VersionOption) {
            version = true;
        } else if (argument == RecordOption || argument == ReplayOption) {
            const RunMode mode = argument == RecordOption ? RunMode::Record : RunMode::Replay;
            // A file name that is another option is one forgotten.
            const bool hasFile = i + 1 < arguments.size() && !IsLongOption(arguments[i + 1]);
            // Only a consumed value advances i: in "--record --help" the second argument is left
            // for the loop, while an empty argument is consumed and then refused.
            const std::string file = hasFile ? arguments[++i] : "";
            if (file.empty()) {
                line.problem = argument + " needs a FILE";
            } else if (take(mode)) {
                line.file = file;
            }
        } else {
            line.letters.push_back(argument);
        }
    }
    // Asked for help, one gets it, whatever else the line holds.
    if (help) line.mode = RunMode::Help;
    else if (version) line.mode = RunMode::Version;
    else if (!line.problem.empty()) line.mode = RunMode::Usage;
    // problem can still be filled under Help or Version, so mode decides what to do, not problem.
    return line;
}

std::string ProgramVersion() { return TW_VERSION; }

std::string VersionText() { return "Tumblewicket " + ProgramVersion() + "\n"; }

// Each F flips the result, so an even number cancels out: "sf" gives true, "sf" with "-f" gives
// false.
bool FastLetter(const std::vector<std::string>& letters) {
    bool fast = false;
    for (const std::string& argument : letters)
        for (char c : argument)
            if (c == 'f' || c == 'F') fast = !fast;
    return fast;
}

// The listening address is spelled out in this text, so it has to change together with
// DefaultHostAddress and DefaultHostPort.
std::string HelpText() {
    return "Usage: tumblewicket [LETTERS...]\n"
           "       tumblewicket --record FILE [LETTERS...]\n"
           "       tumblewicket --replay FILE [f]\n"
           "       tumblewicket --host[=ADDRESS:PORT] [LETTERS...]\n"
           "       tumblewicket --join HOST:PORT CODE\n"
           "A full-screen dice game of nine doors for the terminal.\n"
           "\n"
           "  LETTERS         each of B D F K N P R S T, in either case, in the first 20\n"
           "                  characters of an argument, switches an option: S sound,\n"
           "                  F fast mode, D demonstration, P pips, R roll prompt,\n"
           "                  N next-player prompt, K unusable-roll check, B monochrome,\n"
           "                  T the top-ten file; so \"sf\", \"-s -f\" and \"/S/F\" are the same\n"
           "  --record FILE   play as usual and write the run into FILE as it goes\n"
           "  --replay FILE   play FILE back at the pace it was played (with f, as fast\n"
           "                  as it goes); Space pauses and resumes, Esc leaves; the score\n"
           "                  file is never written\n"
           "  --host[=ADDRESS:PORT]\n"
           "                  play as usual and let others join the game from their own\n"
           "                  terminal or browser; listens on 127.0.0.1:7717 unless an\n"
           "                  address is given (0.0.0.0:7717 opens it to the network)\n"
           "  --join HOST:PORT CODE\n"
           "                  join the game a host runs, with the code it shows\n"
           "  --help          show this text\n"
           "  --version       show the program's version\n"
           "\n"
           "Only these exact arguments are options: every other argument is letters\n"
           "(\"--sf\" is S and F). The manual: man 6 tumblewicket.\n";
}

}  // namespace tw
