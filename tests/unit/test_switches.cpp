// The start-up letters, the option commands at a wait of a turn and the exit
// question.
#include "Fixture.h"

#include "game/Game.h"
#include "rules/Rules.h"

#include <cctype>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tw {
namespace {

// Tests the options from three sides: start-up arguments read by ReadSwitches, command keys at the
// roll prompt, and the exit question. Command tests queue their keys first and then open a wait
// such as ShowRollPrompt, which works through them while the tick hook saves the screen at new
// waits and in pauses. Afterwards they compare the saved screens, the options and the depth of the
// window stack. The queue has to finish with a key that ends the prompt: Enter, or a yes to the
// exit question. Flags are compared as text, so a mismatch names the option.
std::string Describe(const OptionFlags& o) {
    std::string s;
    auto put = [&](const char* name, bool on) { s += std::string(name) + (on ? "+ " : "- "); };
    put("Sound", o.SoundOn);
    put("Fast", o.FastMode);
    put("Demo", o.DemoMode);
    put("Pips", o.PipsOn);
    put("Roll", o.RollPrompt);
    put("Next", o.NextPrompt);
    put("CantUse", o.CantUseMsg);
    put("Mono", o.MonoScheme);
    put("TopTen", o.TopTenOn);
    return s;
}

// The options with no argument given. Only the colour scheme depends on the adapter; the others
// have a fixed start, which a case's change then edits.
OptionFlags Defaults(bool mono) {
    OptionFlags o;
    o.SoundOn = false;
    o.FastMode = false;
    o.DemoMode = false;
    o.PipsOn = true;
    o.RollPrompt = true;
    o.NextPrompt = true;
    o.CantUseMsg = false;
    o.MonoScheme = mono;
    o.TopTenOn = true;
    return o;
}

struct SwitchCase {
    const char* what;
    std::vector<std::string> args;
    int displayType;
    void (*change)(OptionFlags&);  // from the defaults
};

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Each option letter flips its option, in upper or lower case, so SS ends where it began. An
// argument counts up to its 20th character: after 19 x's an S still works, after 20 it is ignored,
// and the next argument starts a new count.
const SwitchCase SwitchCases[] = {
    {"no arguments", {}, 2, [](OptionFlags&) {}},
    {"no arguments, mono adapter", {}, 1, [](OptionFlags&) {}},
    {"S twice in one argument", {"SS"}, 2, [](OptionFlags&) {}},
    {"S in two arguments", {"S", "S"}, 2, [](OptionFlags&) {}},
    {"two letters in one argument", {"SF"}, 2, [](OptionFlags& o) { o.SoundOn = o.FastMode = true; }},
    {"slash, dash and lower case", {"/s-f"}, 2, [](OptionFlags& o) { o.SoundOn = o.FastMode = true; }},
    {"letter as 20th character", {"xxxxxxxxxxxxxxxxxxxS"}, 2, [](OptionFlags& o) { o.SoundOn = true; }},
    {"letter as 21st character", {"xxxxxxxxxxxxxxxxxxxxS"}, 2, [](OptionFlags&) {}},
    {"letters counted in characters, not bytes", {"f" + Repeated("é", 10) + "N"}, 2,
     [](OptionFlags& o) {
         // This argument is 12 characters but 22 bytes, as é takes two. A limit counted in bytes
         // would drop the N and leave NextPrompt on.
         o.FastMode = true;
         o.NextPrompt = false;
     }},
    {"a letter after 20 two-byte characters", {Repeated("é", 20) + "S"}, 2, [](OptionFlags&) {}},
    {"each argument cut on its own", {"xxxxxxxxxxxxxxxxxxxxS", "s"}, 2, [](OptionFlags& o) { o.SoundOn = true; }},
    {"B on a colour adapter", {"B"}, 2, [](OptionFlags& o) { o.MonoScheme = true; }},
    {"B on a mono adapter", {"b"}, 1, [](OptionFlags& o) { o.MonoScheme = false; }},
    {"every other letter", {"dkNPRT"}, 2,
     [](OptionFlags& o) {
         // A flip goes both ways: D and K start off and come on, while N, P, R and T start on and
         // go off.
         o.DemoMode = o.CantUseMsg = true;
         o.NextPrompt = o.PipsOn = o.RollPrompt = o.TopTenOn = false;
     }},
    {"letters that are no option", {"ACEGHIJLMOQUVWXYZ0123456789?"}, 2, [](OptionFlags&) {}},
};

class ReadSwitchesTest : public GameTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ReadSwitchesTest, SetsTheOptions) {
    const SwitchCase& c = GetParam();
    // The adapter is set before ScreenInit and the arguments before ReadSwitches: B flips the
    // scheme that the adapter gave, so on type 1 it turns mono off.
    vm.displayType = c.displayType;
    ScreenInit();
    vm.SetArguments(c.args);
    ReadSwitches();
    OptionFlags expected = Defaults(c.displayType == 1);
    c.change(expected);
    EXPECT_EQ(Describe(Options), Describe(expected)) << c.what;
    EXPECT_TRUE(Board.DiceFaces == (expected.PipsOn ? PipFaces : NumeralFaces)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Arguments, ReadSwitchesTest, ::testing::ValuesIn(SwitchCases), [](const auto& info) {
    std::string name;
    // A test name may hold only letters, digits and underscores, so other characters turn into
    // underscores. The cast is needed because isalnum is undefined for a negative char.
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// ---- Commands at a wait of a turn --------------------------------------------

class CommandTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        InitSession();
        Table.PlayerCount = 1;
        Table.CurPlayer = 1;
        Table.Seats[1].Name = "Ann";
        // The screen is filled with dots, so a closed window that left blanks behind would show as
        // a difference.
        FillRect(WholeScreen, Scheme.BackdropColour, '.');
        vm.OnTick = [this] {
            // A tick at a new wait for input is kept apart from the other ticks. Waits and legends
            // grow together, so the same index in both speaks of the same moment.
            if (AtNewWait()) {
                waits.push_back(vm.Cells(0));
                legends.push_back(Inputs.LegendNo);
            } else {
                paused.push_back(vm.Cells(0));
            }
        };
    }

    // The roll prompt of a person's turn, ended by a last Enter. In
    // demonstration mode a prompt reads only keys already typed.
    void RollPromptWith(std::initializer_list<uint8_t> keys, bool typeAhead = false) {
        for (uint8_t k : keys) typeAhead ? vm.TypeAhead(k) : vm.GameKey(k);
        typeAhead ? vm.TypeAhead(Key::Enter) : vm.GameKey(Key::Enter);
        ShowRollPrompt();
        // Nothing may be left over: an unread key means that some prompt took fewer keys than the
        // test meant it to.
        EXPECT_TRUE(vm.ScriptDone());
        EXPECT_FALSE(vm.KeyWaiting());
    }

    // Looks for the text at one fixed place in the saved screens. A cell is one CP437 byte and a
    // character takes at least one byte in UTF-8, so twice the byte count reads enough cells; the
    // stop at column 80 keeps it from running into the next row.
    bool SomeWaitShows(int row, int col, const std::string& utf8) const {
        std::vector<Page> seen = waits;
        seen.insert(seen.end(), paused.begin(), paused.end());
        for (const Page& p : seen) {
            std::string cp;
            for (size_t i = 0; i < utf8.size() * 2 && col + static_cast<int>(i) <= 80; ++i)
                cp += static_cast<char>(p[At(row, col + static_cast<int>(i))].ch);
            if (Cp437ToUtf8(cp).starts_with(utf8)) return true;
        }
        return false;
    }

    std::vector<Page> waits;   // the screen at each wait for input
    std::vector<Page> paused;  // the screen at each pause
    std::vector<Legend> legends;
};

struct OptionCase {
    char key;
    bool OptionFlags::*option;
    const char* question;  // UTF-8
    // The width in screen cells, not bytes: ◄ and ┘ take one cell but three bytes each, so the
    // roll question is 30 long and not 34.
    size_t length;
};

const OptionCase OptionCases[] = {
    {'S', &OptionFlags::SoundOn, "   Sounds on?   ", 16},
    {'f', &OptionFlags::FastMode, "  Fast mode on?  ", 17},
    {'d', &OptionFlags::DemoMode, "  Demo mode on?  ", 17},
    {'p', &OptionFlags::PipsOn, "  Pips (dots) on dice?  ", 24},
    {'R', &OptionFlags::RollPrompt, "  \"Press ◄┘ to roll\" messages?", 30},
    {'n', &OptionFlags::NextPrompt, "  \"Press ◄┘ for next player's turn\" messages?", 45},
    {'K', &OptionFlags::CantUseMsg, "  \"Can't use this roll\" messages?", 33},
};

// An answer to an option's question, and the option before and after it.
struct OptionAnswer {
    const char* name;
    uint8_t key;
    bool before, after;
};

const OptionAnswer OptionAnswers[] = {
    {"EnterKeepsItOff", Key::Enter, false, false}, {"EnterKeepsItOn", Key::Enter, true, true},
    {"YesTurnsItOn", 'y', false, true},           {"YesKeepsItOn", 'Y', true, true},
    {"NoTurnsItOff", 'n', true, false},           {"NoKeepsItOff", 'N', false, false},
};

class OptionCommandTest : public CommandTest,
                          public ::testing::WithParamInterface<std::tuple<OptionCase, OptionAnswer>> {};

TEST_P(OptionCommandTest, AsksItsQuestionAndStoresTheAnswer) {
    const auto& [c, a] = GetParam();
    Options.*c.option = a.before;
    // Demo mode's keys are typed ahead even when it starts off: after a yes the prompt goes on in
    // demo mode, and the last Enter must already be waiting.
    const bool demo = c.option == &OptionFlags::DemoMode;
    RollPromptWith({static_cast<uint8_t>(c.key), a.key}, demo);
    EXPECT_EQ(Options.*c.option, a.after);
    EXPECT_EQ(Windows.Depth, 0);
    // A question answered from the keyboard buffer with Enter never pauses,
    // so there is no moment to look at it.
    if (demo && a.key == Key::Enter) return;
    // The question window is centred at row 5 on the question's length;
    // the text stands between the frame's sides, one blank from each.
    const int col = CentreCol(static_cast<int>(c.length) + 5);
    EXPECT_TRUE(SomeWaitShows(6, col, std::string("║ ") + c.question + " ║")) << c.question;
}

INSTANTIATE_TEST_SUITE_P(Keys, OptionCommandTest,
                         ::testing::Combine(::testing::ValuesIn(OptionCases), ::testing::ValuesIn(OptionAnswers)),
                         [](const auto& info) {
                             return std::string(1, std::get<0>(info.param).key) + "_" + std::get<1>(info.param).name;
                         });

class PipsQuestionTest : public CommandTest, public ::testing::WithParamInterface<OptionAnswer> {};

TEST_P(PipsQuestionTest, RecopiesTheDiceWhateverTheAnswer) {
    const OptionAnswer& a = GetParam();
    Options.PipsOn = a.before;
    // With neither set in place, the check below passes only if the answer copied one, even when
    // Enter or a repeated answer left the option as it was.
    Board.DiceFaces = DiceSet{};  // neither set
    RollPromptWith({'P', a.key});
    EXPECT_EQ(Options.PipsOn, a.after);
    EXPECT_TRUE(Board.DiceFaces == (a.after ? PipFaces : NumeralFaces));
}

INSTANTIATE_TEST_SUITE_P(Answers, PipsQuestionTest, ::testing::ValuesIn(OptionAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandTest, OtherKeysChangeNothing) {
    const OptionFlags before = Options;
    RollPromptWith({'x', 'Q', '1', Key::Tab, Key::F1 + 1});
    EXPECT_EQ(Describe(Options), Describe(before));
    EXPECT_EQ(waits.size(), 6u);  // one wait per key, no window opened
}

struct NoAnswer {
    const char* name;
    std::vector<uint8_t> keys;
};

class ExitAnsweredNoTest : public CommandTest, public ::testing::WithParamInterface<NoAnswer> {};

TEST_P(ExitAnsweredNoTest, ReturnsToTheInterruptedWait) {
    vm.GameKey(Key::Esc);
    for (uint8_t k : GetParam().keys) vm.GameKey(k);
    vm.GameKey(Key::Enter);
    ShowRollPrompt();
    // Three waits are the least: the roll prompt, the question and the roll prompt again. Stopping
    // here also keeps front and back from being asked of an empty list.
    ASSERT_GE(waits.size(), 3u);
    EXPECT_TRUE(SomeWaitShows(6, 31, "Exit Tumblewicket?"));
    EXPECT_TRUE(waits.front() == waits.back()) << "the roll prompt's screen came back changed";
    EXPECT_EQ(legends.front(), Legend::Roll);
    EXPECT_EQ(legends.back(), Legend::Roll);
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_TRUE(vm.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitAnsweredNoTest,
                         ::testing::Values(NoAnswer{"N", {'n'}}, NoAnswer{"EnterForTheDefault", {Key::Enter}},
                                           NoAnswer{"RightThenEnter", {Key::Right, Key::Enter}}),  // Right only points at No
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandTest, ExitQuestionAnsweredYesEndsTheProgram) {
    vm.GameKey(Key::Esc);
    vm.GameKey('y');
    // A yes leaves by exception, so the prompt does not return to its caller; EndProgram then ends
    // with an exception of its own, which carries the exit code.
    EXPECT_THROW(ShowRollPrompt(), LeaveProgram);
    try {
        EndProgram();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(vm.TextAt(9, 1, 80).find("Thanks you for playing Tumblewicket!") != std::string::npos, true);
}

struct WayOut {
    const char* name;
    void (*open)();
};

class LeavingTest : public CommandTest, public ::testing::WithParamInterface<WayOut> {};

// Leaving from inside a window closes it on the way out: nothing is left on
// the window stack, and the screen under it is back.
TEST_P(LeavingTest, FromAWindowClosesEveryWindowOnTheWay) {
    const Page before = vm.Cells(0);
    vm.GameKey(Key::Esc);
    vm.GameKey('y');
    EXPECT_THROW(GetParam().open(), LeaveProgram);
    EXPECT_EQ(Windows.Depth, 0);
    EXPECT_EQ(FirstDifference(before, vm.Cells(0)), "");
    EXPECT_TRUE(vm.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Windows, LeavingTest,
                         ::testing::Values(WayOut{"RollPrompt", [] { ShowRollPrompt(); }},
                                           WayOut{"UnusableRoll", [] { CantUseRoll(Layout.MessageRow, 49); }},
                                           WayOut{"AWindowOverTheRollPrompt",
                                                  [] {
                                                      // While LeaveProgram passes up, the question closes
                                                      // first and then this outer window, the reverse of
                                                      // the order they opened in, so each puts back the
                                                      // screen it covered.
                                                      OpenWindow outer({3, 3, 5, 20});
                                                      ShowRollPrompt();
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window the full stack has no room for takes nothing from the windows
// below it when it closes.
TEST_F(CommandTest, AWindowBeyondTheStacksRoomLeavesTheOthersOpen) {
    std::vector<std::unique_ptr<OpenWindow>> open;
    // Each window closes in its destructor, so the pointers hold all seven open past the loop.
    // Seven is all the stack has room for.
    for (int k = 1; k <= 7; ++k) open.push_back(std::make_unique<OpenWindow>(Rect{k, k, 2, 2}));
    { OpenWindow extra({10, 10, 2, 2}); }
    // The extra window has come and gone by now; had its closing taken an entry off the stack, the
    // depth would be 6.
    EXPECT_EQ(Windows.Depth, 7);
    open.clear();
    EXPECT_EQ(Windows.Depth, 0);
}

struct WindowCommand {
    char key;
    const char* shows;
    std::string closing;
};

class WindowCommandTest : public CommandTest, public ::testing::WithParamInterface<WindowCommand> {};

TEST_P(WindowCommandTest, OpensItsWindowAndComesBack) {
    const WindowCommand& c = GetParam();
    vm.GameKey(static_cast<uint8_t>(c.key));
    vm.Type(c.closing);
    vm.GameKey(Key::Enter);
    ShowRollPrompt();
    ASSERT_GE(waits.size(), 2u);
    std::string shown;
    // The first and last waits are the roll prompt itself, so only those between are searched:
    // with three waits that is index 1. With just two, nothing is collected and the search below
    // fails. The newline after each row keeps a match from running over two rows.
    for (size_t w = 1; w + 1 < waits.size(); ++w)
        for (int r = 1; r <= 25; ++r) {
            std::string cp;
            for (int col = 1; col <= 80; ++col) cp += static_cast<char>(waits[w][At(r, col)].ch);
            shown += Cp437ToUtf8(cp) + "\n";
        }
    EXPECT_NE(shown.find(c.shows), std::string::npos);
    EXPECT_TRUE(waits.front() == waits.back()) << "the roll prompt's screen came back changed";
    EXPECT_TRUE(vm.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowCommandTest,
                         ::testing::Values(WindowCommand{'t', "QUORAX Top Ten Scores!", "\r"},
                                           WindowCommand{'A', "All Scores", "\r"}, WindowCommand{'b', ">", "go\r"}),
                         [](const auto& info) { return std::string(1, info.param.key); });

}  // namespace
}  // namespace tw
