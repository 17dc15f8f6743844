// The command keys' way up: prompts in every layer hand a key to the game's
// dispatcher without knowing the game.
#include "tui/Tui.h"

namespace tw {

namespace {
CommandHandler Dispatcher = nullptr;
}

void SetCommandHandler(CommandHandler handler) { Dispatcher = handler; }

void HandCommandUp(uint8_t key) {
    if (Dispatcher != nullptr && Dispatcher(key) == CommandOutcome::Leave) throw LeaveProgram{};
}

}  // namespace tw
