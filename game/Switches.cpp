// The nine options: their start-up letters, the command keys that switch
// them during play, and the exit question.
#include "game/Game.h"

#include "board/Board.h"
#include "game/SwitchTexts.h"
#include "platform/Cp437.h"
#include "rules/Rules.h"
#include "scores/Scores.h"
#include "tui/Tui.h"

#include <string>

namespace tw {

namespace {

std::string QuotedMessages(std::string_view quoted) {
    return std::string("  \"") + std::string(quoted) + "\" messages?";
}

uint8_t UpCase(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch; }

// The option that a command-line letter toggles, or none.
bool* OptionOfLetter(uint8_t letter) {
    OptionFlags& o = Options;
    switch (UpCase(letter)) {
    case 'B': return &o.MonoScheme;
    case 'D': return &o.DemoMode;
    case 'F': return &o.FastMode;
    case 'K': return &o.CantUseMsg;
    case 'N': return &o.NextPrompt;
    case 'P': return &o.PipsOn;
    case 'R': return &o.RollPrompt;
    case 'S': return &o.SoundOn;
    case 'T': return &o.TopTenOn;
    default: return nullptr;
    }
}

void CopyDiceFaces() { Board.DiceFaces = Options.PipsOn ? PipFaces : NumeralFaces; }

}  // namespace

const std::string_view SoundQuestion = "   Sounds on?   ";
const std::string_view FastQuestion = "  Fast mode on?  ";
const std::string_view DemoQuestion = "  Demo mode on?  ";
const std::string_view PipsQuestion = "  Pips (dots) on dice?  ";
const std::string RollQuestion = QuotedMessages("Press ◄┘ to roll"_cp);
const std::string NextQuestion = QuotedMessages("Press ◄┘ for next player's turn"_cp);
const std::string CantUseQuestion = QuotedMessages("Can't use this roll");

void ReadSwitches() {
    Options = OptionFlags{};
    Options.MonoScheme = Screen.DisplayType == 1;
    for (const std::string& argument : Machine().Arguments()) {
        // The first 20 characters count, however many bytes each takes.
        int characters = 0;
        for (unsigned char ch : argument) {
            const bool startsCharacter = (ch & 0xC0) != 0x80;
            if (startsCharacter && ++characters > 20) break;
            if (bool* option = OptionOfLetter(ch)) *option = !*option;
        }
    }
    CopyDiceFaces();
}

CommandOutcome DispatchCommand(uint8_t key) {
    OptionFlags& o = Options;
    // What a key opens waits for the player, also in a demonstration.
    PlayerAnswers player;
    switch (UpCase(key)) {
    case Key::Esc: return AskExit() ? CommandOutcome::Leave : CommandOutcome::GoOn;
    case 'S': AskOption(o.SoundOn, SoundQuestion); break;
    case 'D': AskOption(o.DemoMode, DemoQuestion); break;
    case 'R': AskOption(o.RollPrompt, RollQuestion); break;
    case 'N': AskOption(o.NextPrompt, NextQuestion); break;
    case 'P':
        AskOption(o.PipsOn, PipsQuestion);
        CopyDiceFaces();
        break;
    case 'T': ShowTopTen(0); break;
    case 'F': AskOption(o.FastMode, FastQuestion); break;
    case 'A': ShowScoreWindow("All Scores"); break;
    case 'B': ShowFakeDos(); break;
    case 'K': AskOption(o.CantUseMsg, CantUseQuestion); break;
    default: break;
    }
    return CommandOutcome::GoOn;
}

void AskOption(bool& option, std::string_view question) {
    bool current = option;
    AskYesNo(Layout.BoardTop + 4, CentreIt, question, current, option);
}

bool AskExit() {
    PlayerAnswers player;
    bool leave = false;
    AskYesNo(Layout.BoardTop + 4, 29, "Exit " + Texts.Title + "?", false, leave);
    return leave;
}

}  // namespace tw
