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
    bool eraseFillsColour = false, eraseChars = false, scrollRegions = false, scrollCounts = false;
    bool insertDelete = false;
    Repeat repeat = Repeat::Never;
    bool multiplexer = false;  // inside tmux or screen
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

// Reads the environment, the locale (set it first) and the terminal
// database entry of $TERM.
TermCaps DetectTermCaps(int fd);
// The same for a named terminal, the environment aside from the locale.
TermCaps TermCapsOf(const char* term, int fd, const char* tmux);

// The renderer's settings for what the terminal can do.
void UseAbilities(const TermCaps& caps, RenderSettings& settings);

}  // namespace tw
