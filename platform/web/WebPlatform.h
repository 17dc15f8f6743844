// The browser: the game compiled to WebAssembly, its screen on a canvas, its
// waits suspended into the page's event loop (Asyncify), tones through Web
// Audio and the score file in the page's local storage. Built only with
// Emscripten; the page script (web/page.js) supplies Module.twPage.
#pragma once

#include "platform/Platform.h"

#include <memory>

namespace tw {

// The machine of the page that loaded the program: its arguments come from
// the page address ("?SF" gives the letters S and F).
std::unique_ptr<Platform> OpenWebPage();

}  // namespace tw
