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

// Puts two spaces and a quotation mark before the words and closes the quotation before
// "messages?", so the three prompt questions keep one shape.
std::string QuotedMessages(std::string_view quoted) {
    return std::string("  \"") + std::string(quoted) + "\" messages?";
}

// The option that a command-line letter toggles, or none.
bool* OptionOfLetter(uint8_t letter) {
    OptionFlags& o = Options;
    // Either case of a letter names the same option. Other characters give null, which
    // ReadSwitches passes over without complaint.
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

// The faces are set here from PipsOn, so code that changes PipsOn must call this afterwards, as
// ReadSwitches and the Pips command do.
void CopyDiceFaces() { Board.DiceFaces = Options.PipsOn ? PipFaces : NumeralFaces; }

}  // namespace

// The extern declarations in SwitchTexts.h give these constants external linkage. Without that
// include, const at namespace scope would keep them local to this file.
const std::string_view SoundQuestion = "   Sounds on?   ";
const std::string_view FastQuestion = "  Fast mode on?  ";
const std::string_view DemoQuestion = "  Demo mode on?  ";
const std::string_view PipsQuestion = "  Pips (dots) on dice?  ";
const std::string RollQuestion = QuotedMessages("Press ◄┘ to roll"_cp);
const std::string NextQuestion = QuotedMessages("Press ◄┘ for next player's turn"_cp);
const std::string CantUseQuestion = QuotedMessages("Can't use this roll");

void ReadSwitches() {
    // Defaults come first, then the display's own scheme, then the letters, because a letter
    // toggles what it finds: on a display of type 1, B turns MonoScheme off again. The same letter
    // given twice cancels itself.
    Options = OptionFlags{};
    Options.MonoScheme = Screen.DisplayType == 1;
    for (const std::string& argument : Machine().Arguments()) {
        // The first 20 characters count, however many bytes each takes.
        int characters = 0;
        for (unsigned char ch : argument) {
            // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: é is C3 A9, and
            // only C3 adds one. The count starts anew for each argument, and a dash uses up one of
            // the 20.
            const bool startsCharacter = (ch & 0xC0) != 0x80;
            if (startsCharacter && ++characters > 20) break;
            if (bool* option = OptionOfLetter(ch)) *option = !*option;
        }
    }
    // Must follow the letters, since P may have changed PipsOn.
    CopyDiceFaces();
}

CommandOutcome DispatchCommand(uint8_t key) {
    OptionFlags& o = Options;
    // What a key opens waits for the player, also in a demonstration.
    PlayerAnswers player;
    const CommandKey* command = CommandOfKey(key);
    if (command == nullptr) return CommandOutcome::GoOn;
    // TopTenOn and MonoScheme have no question here: the TopTen command shows the table and leaves
    // its option alone.
    switch (command->Command) {
    case Command::Exit: return AskExit() ? CommandOutcome::Leave : CommandOutcome::GoOn;
    case Command::Sound: AskOption(o.SoundOn, SoundQuestion); break;
    case Command::Demo: AskOption(o.DemoMode, DemoQuestion); break;
    case Command::RollPrompt: AskOption(o.RollPrompt, RollQuestion); break;
    case Command::NextPrompt: AskOption(o.NextPrompt, NextQuestion); break;
    case Command::Pips:
        AskOption(o.PipsOn, PipsQuestion);
        CopyDiceFaces();
        break;
    case Command::TopTen: ShowTopTen(0); break;
    case Command::Fast: AskOption(o.FastMode, FastQuestion); break;
    case Command::AllScores: ShowScoreWindow("All Scores"); break;
    case Command::FakeDos: ShowFakeDos(); break;
    case Command::CantUse: AskOption(o.CantUseMsg, CantUseQuestion); break;
    case Command::Help: break;  // the wait itself shows the help
    }
    return CommandOutcome::GoOn;
}

void AskOption(bool& option, std::string_view question) {
    // The default answer is a copy, because option itself is the variable that receives the
    // answer.
    bool current = option;
    AskYesNo(Layout.BoardTop + 4, CentreIt, question, current, option);
}

bool AskExit() {
    // Needed here as well as in DispatchCommand, since the entry of names calls AskExit directly.
    PlayerAnswers player;
    // No is the default answer, and leave starts out false to match it.
    bool leave = false;
    AskYesNo(Layout.BoardTop + 4, 29, "Exit " + Texts.Title + "?", false, leave);
    return leave;
}

}  // namespace tw
