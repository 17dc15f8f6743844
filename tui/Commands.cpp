// The command keys' way up: prompts in every layer hand a key to the game's
// dispatcher without knowing the game.
#include "tui/Tui.h"

namespace tw {

// Maps keys to commands and passes them to a handler set at run time, so prompts need not know the
// game. HandCommandUp drops unknown keys, then calls the handler, if one is set.
const std::array<CommandKey, 12> CommandKeys = {{
    {'S', "S", "ound", Command::Sound},
    {'F', "F", "ast", Command::Fast},
    {'A', "A", "llScores", Command::AllScores},
    {'T', "T", "opTen", Command::TopTen},
    {Key::F1, "F1", "-Help", Command::Help},
    {Key::Esc, "Esc", "-Exit", Command::Exit},
    {'D', "", "", Command::Demo},
    {'R', "", "", Command::RollPrompt},
    {'N', "", "", Command::NextPrompt},
    {'P', "", "", Command::Pips},
    {'B', "", "", Command::FakeDos},
    {'K', "", "", Command::CantUse},
}};

// Letters match in either case: 's' finds the 'S' entry. The result points into the table, or is
// null.
const CommandKey* CommandOfKey(uint8_t key) {
    for (const CommandKey& command : CommandKeys)
        if (command.Key == UpCase(key)) return &command;
    return nullptr;
}

void SetCommandHandler(CommandHandler handler) { Inputs.Dispatcher = handler; }

void HandCommandUp(uint8_t key, int screen) {
    const CommandKey* command = CommandOfKey(key);
    if (command == nullptr) return;
    // Exit and FakeDos work only from the local screen.
    if ((command->Command == Command::Exit || command->Command == Command::FakeDos) && screen != Platform::LocalScreen)
        return;
    // The exception unwinds through whichever prompt is waiting.
    if (Inputs.Dispatcher != nullptr && Inputs.Dispatcher(key) == CommandOutcome::Leave) throw LeaveProgram{};
}

}  // namespace tw
