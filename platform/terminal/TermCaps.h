// What the terminal in $TERM can do, as far as the presenter cares: its
// colours, whether glyphs go out as UTF-8, and its key strings.
#pragma once

#include "platform/terminal/Colours.h"
#include "platform/terminal/Renderer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

struct TermCaps {
    ColourMode mode = ColourMode::Ansi8;
    bool utf8 = true;
    // What the presenter may send beyond moves and writes (see RenderSettings).
    bool eraseFillsColour = false, eraseChars = false, eraseLine = false, scrollRegions = false;
    bool scrollCounts = false, insertDelete = false;
    Repeat repeat = Repeat::Never;
    bool lineSet = false;
    std::vector<std::pair<std::string, uint8_t>> keyStrings;  // sequence, PC scan code
};

// The colour mode from the environment and the terminal database's colour
// count (-1 when $TERM is not in the database: then its name decides).
// Null pointers stand for unset variables.
ColourMode ChooseColourMode(const char* colorterm, const char* noColor, int databaseColours, std::string_view term);

// Where REP may be used, given whether the entry has it: a terminal that
// repeats only an ASCII character (tmux 3.3 ignores REP after any other; so
// does anything inside tmux, whatever TERM says) gets it after ASCII alone.
// Null pointers stand for unset variables.
Repeat ChooseRepeat(bool entryHasRep, std::string_view term, const char* tmux);
// Inside tmux or screen, whatever TERM says.
bool InMultiplexer(std::string_view term, const char* tmux);

// The entry's strings for the alternate character set (null where it has
// none), and whether it says the set fails under UTF-8 (U8, as the entries
// of the Linux console, screen and tmux do).
struct AlternateSet {
    const char* acsc = nullptr;
    const char* smacs = nullptr;
    const char* rmacs = nullptr;
    bool brokenInUtf8 = false;
};
// Whether the line-drawing set fails under UTF-8: as NCURSES_NO_UTF8_ACS
// says when it is set (a player who set it for other programs means it
// here too), else as the entry's U8 says.
bool LineSetBrokenInUtf8(const char* noUtf8Acs, int u8);
// Whether the alternate set is the DEC line-drawing set in G0, every glyph
// the renderer takes from it at its own letter.
bool ChooseLineSet(const AlternateSet& set);

// Reads the environment, the locale (set it first) and the terminal
// database entry of $TERM.
TermCaps DetectTermCaps(int fd);
// The same for a named terminal, the environment aside from the locale.
TermCaps TermCapsOf(const char* term, int fd, const char* tmux);

// The renderer's settings for what the terminal can do: inside tmux or
// screen as outside, from the entry of $TERM (what tmux lacks beyond that,
// a repeat after a character other than ASCII, ChooseRepeat leaves out).
void UseAbilities(const TermCaps& caps, RenderSettings& settings);

}  // namespace tw
