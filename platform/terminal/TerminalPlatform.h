// The real terminal: our own small layer on termios and escape sequences.
#pragma once

#include "platform/Platform.h"

#include <memory>
#include <string>

namespace tw {

// Takes over the terminal (raw mode, the alternate screen, mouse reports,
// the window title) and returns the machine that runs on it. When standard
// input or output is not a terminal, or TERM is unset or dumb, prints one
// line on stderr and ends the program with code 1.
std::unique_ptr<Platform> OpenTerminal(const std::string& windowTitle);

}  // namespace tw
