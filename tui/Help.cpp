// The help window and the ten help topics, stored exactly as they are shown.
#include "tui/Tui.h"

#include <array>
#include <string>

namespace tw {

namespace {

// One topic as ShowHelp paints it. Nothing wraps or cuts the text, so the layout of the window
// sets the limits for an entry.
struct HelpText {
    std::string_view Title;
    // Each line may have up to 40 characters: written from column 22 it ends at 61, which leaves
    // column 62 blank before the frame at 63. An empty string is a blank row.
    std::array<std::string_view, 10> Lines;
};

// The topics in the order of Help, from NamePrompts. Some lines carry trailing blanks; the window's interior is
// cleared in the same colour, so they do not show. The help test compares the window with
// tests/unit/help_topics.txt: a changed line is changed there too.
const std::array<HelpText, HelpTopicCount> HelpTopics = {{
    {"Name Prompts",
     {{"This is where you key in the names of   ",
       "people who will be playing the game.",
       "",
       "Any time after the first name is        ",
       "entered, pressing return with a blank   ",
       "name will end the name prompts.         ",
       "",
       "Up to seven names can be entered, but if",
       "less than seven are entered, the PC can ",
       "play, too."}}},
    {"Top Ten Scores",
     {{"This is a display of the highest scores ",
       "on this machine for the game.",
       "",
       "This screen is shown when you enter the ",
       "\"TopTen\" (T) command, and also is shown ",
       "automatically whenever someone finishes ",
       "a game which places them on the top ten.",
       "",
       "",
       ""}}},
    {"Statistics",
     {{"This screen shows some statistics for   ",
       "games played in the current session     ",
       "(since the last time Player Names were  ",
       "entered).                               ",
       "",
       "The statistics, for each player,  are:  ",
       "    Low score",
       "    Average score",
       "    High score",
       "    Number of wins (ties included)"}}},
    {"AllScores",
     {{"This screen shows the scores for all    ",
       "players in the game.",
       "",
       "It is shown when you enter the \"All     ",
       "Scores\" (A) command, and is also shown  ",
       "automatically at the end of every game. ",
       "",
       "The player(s) with the highest score are",
       "indicated by a flashing arrow.",
       ""}}},
    {"Can't Use",
     {{"The dice you just rolled can't be used  ",
       "to shut any of the doors still open.",
       "",
       "Sorry, your turn is over!",
       "",
       "If you would prefer not to be told when",
       "a roll is unusable, shut the prompt off",
       "with a (K) command.",
       "",
       ""}}},
    {"Next Player's Turn",
     {{"This prompt is displayed at the start of",
       "each player's turn.  It helps keep",
       "players from accidentally rolling for",
       "the next player.",
       "",
       "If you would prefer not to get this",
       "prompt, use the (N) command to shut it",
       "off.",
       "",
       ""}}},
    {"Roll Prompt",
     {{"This prompt is displayed before each",
       "roll within a player's turn.",
       "",
       "If you would prefer not to get this",
       "prompt, use the (R) command to shut it",
       "off.",
       "",
       "",
       "",
       ""}}},
    {"Door Selection",
     {{"Shut (pull down) doors which add up to  ",
       "the total of your dice.",
       "",
       "For instance, a roll of 5 and 2, ",
       "(totaling 7) can be used to shut door 7,",
       "or doors 6+1, or 5+2, or 4+3, or 4+2+1.",
       "",
       "Doors can be opened or shut using the ",
       "cursor keys or the numeric keys, or",
       "clicked with the mouse."}}},
    {"Dice/Doors Not Equal",
     {{"The numbers on the door(s) you shut",
       "(pulled down) do not add up to the total",
       "of the dice you rolled.",
       "",
       "If there is no combination which will",
       "add up correctly, open all the doors you",
       "shut this roll, and press return to end",
       "your turn.",
       "",
       ""}}},
    {"Yes/No Question",
     {{"Answer the question by either using the",
       "cursor left/right keys to highlight the",
       "answer and pressing return, or by pres-",
       "sing \"Y\" for yes, \"N\" for no.",
       "",
       "",
       "",
       "",
       "",
       ""}}},
}};

}  // namespace

// The help window's frame; its text lies inside, a column in from each side.
constexpr Rect HelpBox{6, 20, 14, 44};

// Runs from inside WaitKey when F1 is pressed, on top of whatever prompt is waiting, so it has to
// leave the legend as it found it. It returns once the reader closes the window with Enter or a
// left click in the box.
void ShowHelp(Help topic) {
    const int n = static_cast<int>(topic);
    // Topics count from 1 and the table from 0: topic 1 is entry 0, "Name Prompts". A number
    // outside the table returns here, before anything is drawn or the legend changes.
    if (n < 1 || n > HelpTopicCount) return;
    const HelpText& help = HelpTopics[static_cast<size_t>(n - 1)];

    // Opened before the first drawing call, so that the window covers the box and its shadow while
    // the screen beneath is still untouched.
    OpenWindow window(WithShadow(HelpBox));
    FrameBox(HelpBox, Frame::HalfBlock, Scheme.HelpFrameColour, Scheme.HelpTextColour, Scheme.ShadowColour, Scheme.HelpTextColour,
             "Help (" + std::string(help.Title) + ")");
    // Read before SetLegend, which overwrites Inputs.LegendNo.
    const Legend savedLegend = Inputs.LegendNo;

    // WaitToClose asks for the same legend below; WaitKey then finds it already showing and does
    // not draw it again.
    SetLegend(Legend::HelpWindow);
    // The inside of HelpBox without its frame: rows 7 to 18, columns 21 to 62.
    FillRect({7, 21, 12, 42}, Scheme.HelpTextColour, ' ');
    // The ten lines go to rows 8 to 17, which leaves rows 7 and 18 blank above and below the text.
    for (size_t i = 0; i < help.Lines.size(); ++i)
        WriteAt(8 + static_cast<int>(i), 22, Scheme.HelpTextColour, help.Lines[i]);
    // No automatic answer in demonstration mode, and F1 inside help is just
    // another ignored key.
    WaitToClose(Help::None, HelpBox, Legend::HelpWindow, nullptr, Closing{Key::Enter, false});

    // WaitKey sets its legend once, before its loop, and does not set it again after help. Without
    // this line a yes/no question would go on waiting under the help legend, and clicks on row 25
    // would still be looked up in the help window's key map.
    SetLegend(savedLegend);
}

}  // namespace tw
