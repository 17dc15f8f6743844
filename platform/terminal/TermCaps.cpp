/*
 * Asks the terminal database, the locale and a few environment variables what the terminal can do,
 * gathers the answers in a TermCaps, and hands the drawing abilities on as RenderSettings.
 * TermCapsOf does all its querying while the entry is loaded and frees it before returning. The
 * choosing functions work only on the values passed to them, so they need no terminal. When the
 * lookup fails the abilities stay off, and the colour mode rests on the name and the environment.
 */
#include "platform/terminal/TermCaps.h"

#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <term.h>

namespace tw {

namespace {

bool Set(const char* v) { return v != nullptr && *v != '\0'; }

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Colour count of well-known terminals missing from the database.
int ColoursByName(std::string_view term) {
    // The order matters: "xterm-256color" also begins with a family name below, and would come out
    // as 8 if that test ran first.
    if (Contains(term, "256color") || Contains(term, "direct")) return 256;
    if (Contains(term, "16color")) return 16;
    for (std::string_view family : {"xterm", "rxvt", "screen", "tmux", "linux", "vt220", "ansi", "cygwin", "putty",
                                    "kitty", "alacritty", "foot", "wezterm", "konsole", "gnome", "vte"}) {
        if (term.substr(0, family.size()) == family) return 8;
    }
    return 0;
}

struct KeyCapability {
    const char* name;
    uint8_t scan;
};

constexpr KeyCapability KeyCapabilities[] = {
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
    {"kpp", 73},   {"knp", 81},   {"kich1", 82}, {"kdch1", 83}, {"kcbt", 15},  {"kf1", 59},
    {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},   {"kf7", 65},
    {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kLFT5", 115}, {"kRIT5", 116},
};

}  // namespace

ColourMode ChooseColourMode(const char* colorterm, const char* noColor, int databaseColours, std::string_view term) {
    if (Set(noColor)) return ColourMode::Monochrome;
    // Only a negative count falls back to the name. An entry that says 0 is believed, so even
    // "xterm" then becomes Monochrome.
    int colours = databaseColours >= 0 ? databaseColours : ColoursByName(term);
    if (colours < 8) return ColourMode::Monochrome;
    // Tested after the minimum of 8, so COLORTERM can raise an 8-colour entry to TrueColour but
    // cannot give colour to a terminal without it.
    if (Set(colorterm) && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourMode::TrueColour;
    if (colours >= 256) return ColourMode::Cube256;
    if (colours >= 16) return ColourMode::Ansi16;
    return ColourMode::Ansi8;
}

bool InMultiplexer(std::string_view term, const char* tmux) {
    return Set(tmux) || term.substr(0, 4) == "tmux" || term.substr(0, 6) == "screen";
}

Repeat ChooseRepeat(bool entryHasRep, std::string_view term, const char* tmux) {
    if (!entryHasRep) return Repeat::Never;
    return InMultiplexer(term, tmux) ? Repeat::AfterAscii : Repeat::AfterAny;
}

bool ChooseLineSet(const AlternateSet& set) {
    if (set.brokenInUtf8 || set.acsc == nullptr || set.smacs == nullptr || set.rmacs == nullptr) return false;
    // The match is exact: an entry that switches sets by any other sequence is refused.
    if (std::string_view(set.smacs) != "\x1b(0" || std::string_view(set.rmacs) != "\x1b(B") return false;
    const std::string_view acsc = set.acsc;
    for (int code = 0; code < 256; ++code) {
        const char letter = LineSetLetter(static_cast<uint8_t>(code));
        if (letter == 0) continue;
        // acsc pairs the line-drawing letter with what the terminal is sent
        // for it: the letter itself in the DEC set.
        bool same = false;
        // Steps by whole pairs: for the letter q, "qqxx" matches at i = 0, while "xqqx" does not,
        // its two q's belonging to different pairs. An odd last character is ignored.
        for (size_t i = 0; i + 1 < acsc.size(); i += 2) same = same || (acsc[i] == letter && acsc[i + 1] == letter);
        if (!same) return false;
    }
    return true;
}

bool LineSetBrokenInUtf8(const char* noUtf8Acs, int u8) {
    // Text that is not a number reads as 0, which says the set works. An empty value counts as
    // unset.
    if (noUtf8Acs != nullptr && *noUtf8Acs != '\0') return std::atoi(noUtf8Acs) > 0;
    return u8 > 0;
}

TermCaps TermCapsOf(const char* term, int fd, const char* tmux) {
    TermCaps caps;
    caps.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    int colours = -1;
    int error = 0;
    // With a null error pointer setupterm would print a message and exit on failure instead of
    // returning.
    if (term != nullptr && setupterm(term, fd, &error) == 0) {
        auto string = [](const char* name) {
            char* s = tigetstr(const_cast<char*>(name));
            // tigetstr has two failure values, null for an absent string and -1 for a name that is
            // not a string capability; both become null here.
            return s == reinterpret_cast<char*>(-1) ? nullptr : s;
        };
        auto has = [&string](const char* name) { return string(name) != nullptr; };
        colours = tigetnum(const_cast<char*>("colors"));
        // Left negative, this would look like a missing entry to ChooseColourMode, which would
        // then guess from the name.
        if (colours < 0) colours = 0;  // the entry has no colours
        for (const auto& [name, scan] : KeyCapabilities)
            if (const char* s = string(name)) caps.keyStrings.emplace_back(s, scan);
        caps.eraseFillsColour = tigetflag(const_cast<char*>("bce")) > 0;
        caps.eraseChars = has("ech");
        caps.eraseLine = has("el");
        caps.scrollRegions = has("csr") && has("ind") && has("ri");
        caps.scrollCounts = has("indn") && has("rin");
        caps.insertDelete = has("ich") && has("dch");
        caps.repeat = ChooseRepeat(has("rep"), term, tmux);
        caps.lineSet = ChooseLineSet({string("acsc"), string("smacs"), string("rmacs"), LineSetBrokenInUtf8(std::getenv("NCURSES_NO_UTF8_ACS"), tigetnum(const_cast<char*>("U8")))});
        // Must follow the last query, as the strings above belong to the entry. The key strings
        // have been copied and ChooseLineSet keeps only its answer, so nothing in caps points into
        // freed memory.
        del_curterm(set_curterm(nullptr));
    }
    caps.mode = ChooseColourMode(std::getenv("COLORTERM"), std::getenv("NO_COLOR"), colours, term ? term : "");
    return caps;
}

TermCaps DetectTermCaps(int fd) { return TermCapsOf(std::getenv("TERM"), fd, std::getenv("TMUX")); }

void UseAbilities(const TermCaps& caps, RenderSettings& settings) {
    settings.eraseFillsColour = caps.eraseFillsColour;
    settings.eraseChars = caps.eraseChars;
    settings.scrollRegions = caps.scrollRegions;
    settings.scrollCounts = caps.scrollCounts;
    settings.repeat = caps.repeat;
    settings.insertDelete = caps.insertDelete;
    settings.eraseLine = caps.eraseLine;
    settings.lineSet = caps.lineSet;
}

}  // namespace tw
