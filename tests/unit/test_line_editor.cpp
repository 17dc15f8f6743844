// The line editor, NumText, TrimBlanks and the step routine.
#include "Fixture.h"
#include "tui/Step.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace tw {
namespace {

// Runs the line editor against a virtual machine: keys and clicks are queued first, because
// EditLine returns only once an input ends the edit, and then the text, cursor, tones and ending
// input are checked. Tests that look inside a running edit install vm.OnTick, which samples the
// screen or cursor shape while the editor waits. NumText, TrimBlanks and StepWithin are checked
// from tables of cases. The last test runs the editor on a second thread, so that an edit that
// never ends can be detected.
constexpr int EditRow = 13, EditCol = 21;

struct EditCase {
    std::string name;
    std::string initial;
    std::vector<uint8_t> keys;  // the last one ends the edit
    std::string text;           // the result
    // Counted from 1 at the field's first column. It does not pass the width: typing into cell 10
    // of a ten-wide field leaves it at 10.
    int pos;                    // cursor position when the ending key came
    // The members from here on have defaults, so most rows stop at pos. Rows are filled by
    // position, so one that sets width or mode must spell out beeps too.
    int beeps = 0;
    int width = 10;
    EditMode mode = EditMode::AnyText;
    bool trims = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in EditCase's namespace;
// failures then print the case's name instead of its raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditLineTest : public GameTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditLineTest, KeysEditTheText) {
    const EditCase& c = GetParam();
    // Beeps are counted through the recorded tones, so sound has to be on.
    Options.SoundOn = true;
    for (uint8_t k : c.keys) vm.GameKey(k);
    // RightOnEmptyBeeps expects an empty result, which a text that EditLine never assigned could
    // not pass.
    std::string text = "left over";
    // The one trims flag supplies both trim arguments, so these cases trim either both ends or
    // neither.
    Input end = EditLine(EditRow, EditCol, c.width, 0x2F, c.mode, c.trims, c.trims, c.initial, text, Help::None, Legend::NameEntry);

    EXPECT_EQ(text, c.text);
    // EditLine leaves the cursor where the ending key found it, so the position can still be read
    // here: column 24 is position 4.
    EXPECT_EQ(vm.CursorCol() - EditCol + 1, c.pos);
    EXPECT_EQ(vm.CursorRow(), EditRow);
    EXPECT_TRUE(end.IsKey(c.keys.back()));
    EXPECT_EQ(static_cast<int>(vm.tones.size()), c.beeps);
    for (const ToneRecord& t : vm.tones) {
        EXPECT_EQ(t.hz, 220);
        EXPECT_EQ(t.lengthMs, 100);
    }
    // An edit that ended too early would leave keys unread.
    EXPECT_TRUE(vm.ScriptDone());
}

constexpr uint8_t Enter = Key::Enter, Ins = Key::Ins, Del = Key::Del, Bs = Key::Backspace, L = Key::Left,
                  R = Key::Right, Home = Key::Home, End = Key::End, CL = Key::CtrlLeft, CR = Key::CtrlRight;

// Word moves in "ab cd": the first goes from 1 to 4, the start of "cd"; the second finds no
// further word and goes to the field's end, 10. A character typed there joins the text without
// filling the gap, giving "ab cdx". In InsertGrowsPastTheField the cursor stops at cell 5, so e, f
// and g are each inserted there, pushing the earlier ones right: "abcde", "abcdfe", "abcdgfe".
// Overwriting replaces cell 5 each time, leaving "abcdg". Characters the mode refuses are dropped
// without a beep.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    ::testing::Values(
        EditCase{"Overwrite", "abcd", {R, R, 'x', Enter}, "abxd", 4},
        EditCase{"Insert", "abcd", {R, R, Ins, 'x', Enter}, "abxcd", 4},
        EditCase{"InsTwiceOverwritesAgain", "abcd", {Ins, Ins, 'x', Enter}, "xbcd", 2},
        EditCase{"FullFieldLastCharacter", "abcdefghij", {End, 'x', Enter}, "abcdefghix", 10},
        EditCase{"WordRight", "ab cd", {CR, Enter}, "ab cd", 4},
        EditCase{"WordRightTwice", "ab cd", {CR, CR, Enter}, "ab cd", 10},
        EditCase{"WordRightAtFieldEnd", "ab cd", {CR, CR, CR, Enter}, "ab cd", 10},
        EditCase{"WordLeft", "ab cd", {CR, CR, CL, Enter}, "ab cd", 4},
        EditCase{"WordLeftTwice", "ab cd", {CR, CR, CL, CL, Enter}, "ab cd", 1},
        EditCase{"WordLeftAtOne", "ab cd", {CL, Enter}, "ab cd", 1},
        EditCase{"TypingPastTheEndAppends", "ab cd", {CR, CR, 'x', Enter}, "ab cdx", 10},
        EditCase{"RightStopsAtTheLastCharacter", "ab", {R, R, End, 'c', Enter}, "abc", 4, 1},
        EditCase{"LeftAtOneBeeps", "ab", {L, Enter}, "ab", 1, 1},
        EditCase{"RightOnEmptyBeeps", "", {R, Enter}, "", 1, 1},
        EditCase{"HomeAfterEnd", "abc", {End, Home, 'z', Enter}, "zbc", 2},
        EditCase{"BackspaceAtOne", "ab", {Bs, Enter}, "ab", 1},
        EditCase{"Backspace", "abc", {R, Bs, Enter}, "bc", 1},
        EditCase{"BackspaceAtTheEnd", "abc", {End, Bs, Bs, Enter}, "a", 2},
        EditCase{"BackspacePastTheText", "ab", {CR, Bs, Enter}, "ab", 9},
        EditCase{"DelPastTheEnd", "ab", {End, Del, Enter}, "ab", 3},
        EditCase{"Del", "abc", {Del, Enter}, "bc", 1},
        EditCase{"BothTrims", "", {' ', ' ', 'B', 'o', 'b', ' ', ' ', Enter}, "Bob", 8},
        EditCase{"NoTrims", "", {' ', 'a', ' ', Enter}, " a ", 4, 0, 10, EditMode::AnyText, false},
        EditCase{"EscEnds", "ab", {'c', Key::Esc}, "cb", 2},
        EditCase{"TabEnds", "ab", {Key::Tab}, "ab", 1},
        EditCase{"F1WithoutHelpEnds", "ab", {Key::F1}, "ab", 1},
        EditCase{"OtherExtendedKeyEnds", "ab", {Key::Up}, "ab", 1},
        EditCase{"DigitsOnly", "", {'1', 'a', '2', ' ', '3', Enter}, "123", 4, 0, 10, EditMode::Digits},
        EditCase{"UpperCase", "", {'a', 'B', '1', 'z', Enter}, "AB1Z", 5, 0, 10, EditMode::UpperCase},
        EditCase{"InsertGrowsPastTheField", "", {Ins, 'a', 'b', 'c', 'd', 'e', 'f', 'g', Enter}, "abcdgfe", 5, 0, 5},
        EditCase{"OverwriteStaysInTheField", "", {'a', 'b', 'c', 'd', 'e', 'f', 'g', Enter}, "abcdg", 5, 0, 5}));

TEST_F(GameTest, FieldShowsTheFirstWidthCharactersPadded) {
    std::vector<std::string> shown;
    // Seven cells are read for a field of five, so writing beyond the field would replace one of
    // the two dots.
    vm.OnTick = [&] { shown.push_back(vm.TextAt(EditRow, EditCol, 7)); };
    // The dots make the field's own padding blanks distinguishable from untouched background.
    FillRect({EditRow, 1, 1, 80}, 0x1E, '.');
    // The casts give the braced list a single element type; a plain 'a' is a char and the loop
    // would not compile.
    for (uint8_t k : {Ins, uint8_t('a'), uint8_t('b'), uint8_t('c'), uint8_t('d'), uint8_t('e'), uint8_t('f'), Enter})
        vm.GameKey(k);
    std::string text;
    EditLine(EditRow, EditCol, 5, 0x2F, EditMode::AnyText, true, true, "xy", text, Help::None, Legend::NameEntry);
    // Insertion starts before "xy": a to d reach cell 5, then e and f both go in there, giving
    // "abcdexy" and then "abcdfexy". The result keeps all eight characters though only five are
    // shown.
    EXPECT_EQ(text, "abcdfexy");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "xy   ..");
    EXPECT_EQ(shown.back(), "abcdf..");
    for (int c = EditCol; c < EditCol + 5; ++c) EXPECT_EQ(vm.AttrAt(EditRow, c), 0x2F);
    EXPECT_EQ(vm.AttrAt(EditRow, EditCol + 5), 0x1E);
}

TEST_F(GameTest, CursorShapeFollowsInsertModeAndStartsAsUnderline) {
    std::vector<uint16_t> shapes;
    vm.OnTick = [&] { shapes.push_back(vm.CursorShape()); };
    vm.GameKey(Ins);
    vm.GameKey(Enter);
    std::string text;
    // Set beforehand so that the first sample shows what EditLine itself chose at its start.
    SetCursorShape(0x0007);
    EditLine(EditRow, EditCol, 10, 0x2F, EditMode::AnyText, true, true, "", text, Help::None, Legend::NameEntry);
    // One sample for each key waited for: before Ins and before Enter. The assertion stops the
    // test before a missing element is indexed.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0], Screen.UnderlineCursor);  // shown while waiting
    EXPECT_EQ(shapes[1], Screen.HalfBlockCursor);
    // Hidden afterwards, the half block kept.
    EXPECT_EQ(vm.CursorShape(), Screen.HalfBlockCursor | CursorHidden);
}

TEST_F(GameTest, AMouseClickEndsTheEditWithKeyZero) {
    vm.Type("Al");
    vm.Press(20, 20);
    std::string text;
    Input end = EditLine(EditRow, EditCol, 10, 0x2F, EditMode::AnyText, true, true, "", text, Help::NamePrompts, Legend::NameEntry);
    // Text typed before the click is still returned.
    EXPECT_EQ(text, "Al");
    EXPECT_EQ(end.Kind, InputKind::Click);
    EXPECT_EQ(end.Buttons, 1);
}

// Typed accented letters of code page 437 are characters of the text; an
// extended key with the same code, or another character from the upper half,
// still ends the edit.
TEST_F(GameTest, AccentedLettersAreTyped) {
    struct Case {
        const char* what;
        uint8_t code;
        bool extended;
        std::string text;  // code page 437
    };
    const Case cases[] = {
        {"e acute", 130, false, "Bo\x82"},    {"u diaeresis", 129, false, "Bo\x81"},
        {"n tilde", 164, false, "Bo\xA4"},    {"capital C cedilla", 128, false, "Bo\x80"},
        {"shade block", 176, false, "Bo"},     {"Shift-Tab (143, as A ring)", 15, true, "Bo"},
        {"pound sign", 156, false, "Bo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty script, so keys left by a failed case cannot run into the
        // next.
        vm.DropScript();
        vm.Type("Bo");
        if (c.extended)
            vm.Extended(c.code);
        else
            vm.Key(c.code);
        // Anything longer than "Bo" means the code was accepted as text. Only then is an Enter
        // needed; after a code that ends the edit itself, it would stay unread and fail
        // ScriptDone.
        const bool letter = c.text.size() > 2;
        if (letter) vm.GameKey(Key::Enter);
        std::string text;
        Input end = EditLine(EditRow, EditCol, 10, 0x2F, EditMode::AnyText, true, true, "", text, Help::NamePrompts, Legend::NameEntry);
        EXPECT_EQ(text, c.text);
        // Extended keys come back as their code plus 128: Shift-Tab gives 15 + 128 = 143, the
        // number of a letter, yet it must end the edit.
        EXPECT_EQ(end.Key, letter ? Key::Enter : static_cast<uint8_t>(c.extended ? c.code + 128 : c.code));
        EXPECT_TRUE(vm.ScriptDone());
    }
}

TEST_F(GameTest, AClickOnDoneWithNameEndsTheEdit) {
    vm.Type("Al ");
    vm.Press(25, 30);  // "◄┘-Done with name", a label without a key
    std::string text;
    Input end = EditLine(EditRow, EditCol, 10, 0x2F, EditMode::AnyText, true, true, "", text, Help::NamePrompts, Legend::NameEntry);
    // The trailing blank goes, so trimming applies to an edit ended by a click as well.
    EXPECT_EQ(text, "Al");
    EXPECT_EQ(end.Kind, InputKind::Click);
    EXPECT_EQ(Inputs.LegendNo, Legend::NameEntry);
}

TEST_F(GameTest, F1ShowsHelpAndTheEditGoesOn) {
    std::string title;
    // Keeps only the first title seen while a single window is open.
    vm.OnTick = [&] { if (Windows.Depth == 1 && title.empty()) title = vm.TextAt(6, 22, 20); };
    vm.Key('a');
    // With a help topic given, F1 is handled inside the editor; with Help::None it ends the edit,
    // as in F1WithoutHelpEnds.
    vm.GameKey(Key::F1);
    vm.Key(Enter);  // closes help
    vm.Key('b');
    vm.Key(Enter);
    std::string text;
    EditLine(EditRow, EditCol, 10, 0x2F, EditMode::AnyText, true, true, "", text, Help::NamePrompts, Legend::NameEntry);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(title, " Help (Name Prompts)");
    EXPECT_EQ(Inputs.LegendNo, Legend::NameEntry);
    EXPECT_EQ(vm.TextAt(25, 28, 17), "◄┘-Done with name");
}

TEST_F(GameTest, EditorWaitsWithoutSpinning) {
    std::string text;
    // With nothing scripted, the exception can come only from a wait for input. An editor that
    // polled without waiting would hang here.
    EXPECT_THROW(EditLine(EditRow, EditCol, 10, 0x2F, EditMode::AnyText, true, true, "", text, Help::NamePrompts, Legend::NameEntry), ScriptExhausted);
}

// ---- NumText, TrimBlanks, the step routine -------------------------------------------

TEST(NumTextTest, RightAlignsInTheWidth) {
    struct Case {
        int value, width;
        bool extra;
        std::string text;
    };
    // The width is a minimum, so 123 in 2 is not cut, and extra adds one blank in front. The last
    // case shows an upper limit: 42 in 9 gets only six characters.
    for (const Case& c : {Case{7, 3, false, "  7"}, Case{7, 3, true, "   7"}, Case{123, 2, false, "123"},
                          Case{-5, 3, false, " -5"}, Case{0, 1, false, "0"}, Case{250, 4, false, " 250"},
                          Case{250, 3, true, " 250"}, Case{-32768, 3, false, "-32768"},
                          Case{42, 9, false, "    42"}}) {
        EXPECT_EQ(NumText(c.value, c.width, c.extra), c.text) << c.value << " in " << c.width;
    }
}

TEST(TrimBlanksTest, RemovesBlanksAndNulsAtTheAskedEnds) {
    using namespace std::string_literals;
    struct Case {
        bool leading, trailing;
        std::string in, out;
    };
    // The s suffix keeps embedded NULs, where a plain literal would end at the first one. NULs and
    // blanks are removed in any mixture: NUL, blank, a, NUL becomes "a".
    for (const Case& c : {Case{true, true, "  ab c  ", "ab c"}, Case{false, true, "  ab  ", "  ab"},
                          Case{true, false, "  ab  ", "ab  "}, Case{false, false, " ab ", " ab "},
                          Case{true, true, "\0 a\0"s, "a"}, Case{true, true, "", ""},
                          Case{true, true, "   ", ""}, Case{false, true, " \0 "s, ""}}) {
        EXPECT_EQ(TrimBlanks(c.leading, c.trailing, c.in), c.out) << '"' << c.in << '"';
    }
}

TEST_F(GameTest, StepMovesWithinTheBoundsWrapsOrBeeps) {
    Options.SoundOn = true;
    struct Case {
        int from, step, low, high;
        bool wrap;
        int to;
        bool beeps;
    };
    // At a bound, wrapping jumps to the opposite one silently (5 + 1 gives 1), while without
    // wrapping the value stays and a beep sounds.
    for (const Case& c : {Case{3, 1, 1, 5, false, 4, false}, Case{5, 1, 1, 5, false, 5, true},
                          Case{1, -1, 1, 5, false, 1, true}, Case{5, 1, 1, 5, true, 1, false},
                          Case{1, -1, 1, 5, true, 5, false}, Case{2, -1, 1, 5, true, 1, false}}) {
        vm.tones.clear();
        int value = c.from;
        StepWithin(value, c.step, c.low, c.high, c.wrap);
        EXPECT_EQ(value, c.to) << c.from << " by " << c.step;
        EXPECT_EQ(vm.tones.size(), c.beeps ? 1u : 0u) << c.from << " by " << c.step;
    }
}

// In demonstration mode a typed key must be taken once, then the automatic
// Enter ends the edit.
TEST_F(GameTest, ADemonstrationEditTakesATypedKeyOnce) {
    Options.DemoMode = true;
    Options.FastMode = true;
    vm.TypeAhead('x');
    Input end;
    // Run on its own thread so that the wait below can give up on an edit that loops forever.
    auto edited = std::async(std::launch::async, [&end] {
        std::string text;
        end = EditLine(EditRow, EditCol, 10, 0x2F, EditMode::AnyText, true, true, "Ann", text, Help::NamePrompts, Legend::NameEntry);
        return text;
    });
    if (edited.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the edit never ended";
        // Returning would not help: the destructor of a future from std::async blocks until its
        // thread finishes.
        std::_Exit(1);  // the editor's thread cannot be stopped
    }
    // The x overwrites the A once; taken twice it would give "xxn". get() also waits for the
    // thread, which makes reading end afterwards free of a race.
    EXPECT_EQ(edited.get(), "xnn");
    EXPECT_TRUE(end.IsKey(Key::Enter));
}

}  // namespace
}  // namespace tw
