// A joined screen of a shared game: this machine shows the host's screen as
// it comes and plays its tones, and sends what its keyboard and mouse do to
// the host, until the game or the connection ends.
#pragma once

#include "net/Link.h"
#include "platform/Platform.h"

namespace tw {

// Runs until the connection ends, then ends the program through machine's
// Fail with the reason (exit code 0 when the game simply ended).
[[noreturn]] void RunJoiner(Platform& machine, net::Guest& guest);

}  // namespace tw
