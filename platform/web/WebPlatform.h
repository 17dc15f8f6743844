// The browser: the game compiled to WebAssembly, its screen on a canvas, its
// waits suspended into the page's event loop (Asyncify), tones through Web
// Audio and the score file in the page's local storage. Built only with
// Emscripten; the page script (web/page.js) supplies Module.twPage.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tw {

// The machine of the page that loaded the program: its arguments come from
// the page address ("?SF" gives the letters S and F).
std::unique_ptr<Platform> OpenWebPage();

// ---- Recordings on the page ---------------------------------------------
// The page plays a game and records it, or (#replay in its address) replays
// a recording the player loads.
bool PageReplays();
// The run's recording is being written at path (in the page's memory): the
// page offers it as a download once a game has ended.
void OfferRecording(const std::string& path);
// Suspends until the player has loaded a file on the page, which the page
// puts at path (its first maxBytes at most); returns the file's name.
std::string AwaitRecordingFile(const std::string& path, size_t maxBytes);
// A file that cannot be replayed: its one-line report, shown on the page.
void ShowRecordingProblem(const std::string& report);

}  // namespace tw
