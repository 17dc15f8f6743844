// What the terminal in $TERM can do, as far as the presenter cares: its
// colours, whether glyphs go out as UTF-8, and its key strings.
#pragma once

#include "platform/terminal/Colours.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

struct TermCaps {
    ColourMode mode = ColourMode::Ansi8;
    bool utf8 = true;
    std::vector<std::pair<std::string, uint8_t>> keyStrings;  // sequence, PC scan code
};

// The colour mode from the environment and the terminal database's colour
// count (-1 when $TERM is not in the database: then its name decides).
// Null pointers stand for unset variables.
ColourMode ChooseColourMode(const char* colorterm, const char* noColor, int databaseColours, std::string_view term);

// Reads the environment, the locale (set it first) and the terminal
// database entry of $TERM.
TermCaps DetectTermCaps(int fd);

}  // namespace tw
