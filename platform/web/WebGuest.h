// A page that joins a shared game: the page was served by the host, and its
// WebSocket back to the host (web/join.js moves the bytes) carries the
// network's messages, read and written with the same encoding a joined
// terminal uses. Built only with Emscripten.
#pragma once

#include "net/Link.h"
#include "platform/Platform.h"

#include <memory>
#include <optional>
#include <string>

namespace tw {

// The join code the page's address gives (#join=CODE), or nothing when the
// page plays a game of its own.
std::optional<std::string> PageJoinCode();

// Joins the host that served the page with code and the token this tab was
// given on an earlier join, waiting on page until the host answers; nullptr
// with the reason, one sentence, in error when it refuses or cannot be
// reached.
std::unique_ptr<net::Guest> JoinFromPage(Platform& page, const std::string& code, std::string& error);

}  // namespace tw
