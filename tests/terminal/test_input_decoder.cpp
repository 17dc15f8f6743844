// The decoder against the bytes real terminals send, whole and cut into
// pieces, and against garbage.
#include "platform/terminal/InputDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

using Events = std::vector<InputEvent>;

InputEvent Key(int c) { return InputEvent::Char(static_cast<uint8_t>(c)); }
InputEvent Ext(int scan) { return InputEvent::Extended(static_cast<uint8_t>(scan)); }

// The events are the whole expected output in order, so a surplus key fails a case just as a
// missing one does.
struct Case {
    const char* what;
    std::string bytes;
    Events events;
};

}  // namespace

// Stands outside the unnamed namespace because GoogleTest finds it through the namespace of
// InputEvent, which is tw itself. Case lives in the unnamed namespace, so its own PrintTo belongs
// in there. A ch of 0 marks an extended key.
void PrintTo(const InputEvent& e, std::ostream* os) {
    if (e.kind == InputEvent::Kind::Mouse)
        *os << "mouse " << e.buttons << (e.press ? " down at " : " up at ") << e.col << "," << e.row;
    else
        *os << (e.ch ? "key " + std::to_string(e.ch) : "extended " + std::to_string(e.scan));
}

namespace {

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// A modifier parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 5 is Ctrl and 3 is Alt.
// In mouse reports the low two bits are the button, 16 is Ctrl, 32 motion and 64 the wheel: 18 is
// the right button with Ctrl. X10 adds 32 to each value and does not tell which button was
// released, hence 7, all three. The x after a dropped sequence shows that decoding resumes at the
// very next byte.
const Case Cases[] = {
    // xterm, VTE, kitty, alacritty, Windows Terminal (normal cursor keys).
    {"xterm Up", "\x1b[A", {Ext(72)}},
    {"xterm Down", "\x1b[B", {Ext(80)}},
    {"xterm Right", "\x1b[C", {Ext(77)}},
    {"xterm Left", "\x1b[D", {Ext(75)}},
    {"xterm Home", "\x1b[H", {Ext(71)}},
    {"xterm End", "\x1b[F", {Ext(79)}},
    {"xterm PgUp", "\x1b[5~", {Ext(73)}},
    {"xterm PgDn", "\x1b[6~", {Ext(81)}},
    {"xterm Ins", "\x1b[2~", {Ext(82)}},
    {"xterm Del", "\x1b[3~", {Ext(83)}},
    {"xterm F1", "\x1bOP", {Ext(59)}},
    {"xterm F4", "\x1bOS", {Ext(62)}},
    {"xterm F5", "\x1b[15~", {Ext(63)}},
    {"xterm F6", "\x1b[17~", {Ext(64)}},
    {"xterm F10", "\x1b[21~", {Ext(68)}},
    {"xterm Shift-Tab", "\x1b[Z", {Ext(15)}},
    {"xterm Ctrl-Left", "\x1b[1;5D", {Ext(115)}},
    {"xterm Ctrl-Right", "\x1b[1;5C", {Ext(116)}},
    {"xterm Shift-Up is Up", "\x1b[1;2A", {Ext(72)}},
    {"xterm Ctrl-Del", "\x1b[3;5~", {Ext(147)}},
    // Application cursor mode and keypad (SS3).
    {"SS3 Up", "\x1bOA", {Ext(72)}},
    {"SS3 Home", "\x1bOH", {Ext(71)}},
    {"SS3 End", "\x1bOF", {Ext(79)}},
    {"SS3 keypad Enter", "\x1bOM", {Key(13)}},
    {"SS3 keypad 7", "\x1bOw", {Key('7')}},
    {"old xterm SS3 Ctrl-Left", "\x1bO5D", {Ext(115)}},
    // rxvt.
    {"rxvt Home", "\x1b[7~", {Ext(71)}},
    {"rxvt End", "\x1b[8~", {Ext(79)}},
    {"rxvt F1", "\x1b[11~", {Ext(59)}},
    {"rxvt Ctrl-Left", "\x1bOd", {Ext(115)}},
    {"rxvt Ctrl-Right", "\x1bOc", {Ext(116)}},
    {"rxvt Shift-Up", "\x1b[a", {Ext(72)}},
    {"rxvt Ctrl-Home", "\x1b[7^", {Ext(119)}},
    {"rxvt Shift-End", "\x1b[8$", {Ext(79)}},
    // The Linux console.
    {"linux F1", "\x1b[[A", {Ext(59)}},
    {"linux F5", "\x1b[[E", {Ext(63)}},
    {"linux Home", "\x1b[1~", {Ext(71)}},
    {"linux End", "\x1b[4~", {Ext(79)}},
    // Plain bytes.
    {"Backspace as DEL", "\x7f", {Key(8)}},
    {"Backspace as BS", "\x08", {Key(8)}},
    {"Enter as CR", "\r", {Key(13)}},
    {"Enter as LF", "\n", {Key(13)}},
    {"Tab", "\t", {Key(9)}},
    {"letters", "aZ5", {Key('a'), Key('Z'), Key('5')}},
    {"Esc twice", "\x1b\x1b[A", {Key(27), Ext(72)}},
    {"UTF-8 letter with a CP437 code", "\xc3\xa9", {Key(130)}},
    {"UTF-8 box line", "\xe2\x95\x90", {Key(205)}},
    // Mouse: SGR (1006) and X10.
    {"SGR left press", "\x1b[<0;15;12M", {InputEvent::Mouse(1, true, 15, 12)}},
    {"SGR left release", "\x1b[<0;15;12m", {InputEvent::Mouse(1, false, 15, 12)}},
    {"SGR middle press", "\x1b[<1;200;3M", {InputEvent::Mouse(4, true, 200, 3)}},
    {"SGR right press with Ctrl", "\x1b[<18;3;4M", {InputEvent::Mouse(2, true, 3, 4)}},
    {"SGR press and release in one read", "\x1b[<0;1;1M\x1b[<0;1;1m",
     {InputEvent::Mouse(1, true, 1, 1), InputEvent::Mouse(1, false, 1, 1)}},
    {"X10 left press", std::string("\x1b[M") + char(32) + char(32 + 15) + char(32 + 12), {InputEvent::Mouse(1, true, 15, 12)}},
    {"X10 release", std::string("\x1b[M") + char(32 + 3) + char(33) + char(33), {InputEvent::Mouse(7, false, 1, 1)}},
    // Dropped whole, never turned into other keys.
    {"SGR wheel", "\x1b[<64;5;5Mx", {Key('x')}},
    {"SGR motion", "\x1b[<32;5;5Mx", {Key('x')}},
    {"X10 wheel", std::string("\x1b[M") + char(32 + 64) + "!!x", {Key('x')}},
    {"Alt-Up", "\x1b[1;3Ax", {Key('x')}},
    {"unknown tilde key", "\x1b[99~x", {Key('x')}},
    {"F1 with Shift, as the PC has it", "\x1b[1;2P", {Ext(84)}},
    {"F10 with Ctrl", "\x1b[21;5~", {Ext(103)}},
    {"F12", "\x1b[24~", {Ext(134)}},
    {"F1 with Alt", "\x1b[1;3Px", {Key('x')}},
    {"device attributes reply", "\x1b[?62;22cx", {Key('x')}},
    {"too many parameters", "\x1b[1;5;7;8Ax", {Key('x')}},
    {"sub-parameters", "\x1b[1:5Ax", {Key('x')}},
    {"bracketed paste mark", "a\x1b[200~b", {Key('a'), Key('b')}},
    {"kitty key report", "\x1b[97;5ux", {Key('x')}},
    {"Alt and a letter", "\x1bxy", {Key('y')}},
    {"broken off by a new sequence", "\x1b[12\x1b[A", {Ext(72)}},
    {"broken off by a control byte", "\x1b[1;\rx", {Key(13), Key('x')}},
    {"endless parameters", "\x1b[" + std::string(40, '1') + "Ax", {Key('x')}},
    {"linux console unknown", "\x1b[[Zx", {Key('x')}},
    {"stray UTF-8 continuation", "\x80\xbfx", {Key('x')}},
    {"UTF-8 with no CP437 code", "\xe2\x82\xacx", {Key('x')}},
    {"cut UTF-8", "\xc3x", {Key('x')}},
};

class DecoderCase : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderCase, WholeInOneRead) {
    InputDecoder d;
    d.Feed(GetParam().bytes, 0);
    // Ends any wait for more bytes, so that a lone or unfinished sequence is settled before the
    // events are taken.
    d.Expire(1000);
    EXPECT_EQ(d.Take(), GetParam().events);
    // Nothing may stay behind that could swallow the next key.
    EXPECT_FALSE(d.Holding());
}

// Every split into two reads, and one byte per read: the same keys.
TEST_P(DecoderCase, CutAnywhere) {
    const std::string& bytes = GetParam().bytes;
    // Both parts hold at least one byte; a case of a single byte skips this loop and is covered by
    // the one below.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        InputDecoder d;
        d.Feed(bytes.substr(0, cut), 0);
        // One millisecond short of the wait the first part must still be held, or the rest would
        // come out as plain letters.
        d.Expire(InputDecoder::EscapeWaitMs - 1);
        d.Feed(bytes.substr(cut), InputDecoder::EscapeWaitMs - 1);
        d.Expire(1000);
        EXPECT_EQ(d.Take(), GetParam().events) << "cut after " << cut;
    }
    InputDecoder d;
    // The clock moves on one millisecond per byte, and Expire runs only after the last one.
    for (size_t i = 0; i < bytes.size(); ++i) d.Feed(bytes.substr(i, 1), static_cast<int64_t>(i));
    d.Expire(1000);
    EXPECT_EQ(d.Take(), GetParam().events) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Terminals, DecoderCase, ::testing::ValuesIn(Cases));

// A lone ESC byte may be the Escape key or the start of a sequence, and only time tells them
// apart. It stays held up to the last millisecond before the deadline and comes out at the
// deadline itself, not one later.
TEST(EscapeKey, DeliveredAloneOnlyAfterTheWait) {
    InputDecoder d;
    d.Feed("\x1b", 100);
    d.Expire(100 + InputDecoder::EscapeWaitMs - 1);
    EXPECT_TRUE(d.Take().empty());
    ASSERT_TRUE(d.Holding());
    // Deadline is an absolute time on the clock passed to Feed, not a remaining wait.
    EXPECT_EQ(d.Deadline(), 100 + InputDecoder::EscapeWaitMs);
    d.Expire(100 + InputDecoder::EscapeWaitMs);
    EXPECT_EQ(d.Take(), Events{Key(27)});
    EXPECT_FALSE(d.Holding());
}

// An unfinished sequence must vanish as a whole, not turn into Escape and the characters after it,
// and the key that follows must be read as a plain one.
TEST(EscapeKey, SequenceLeftUnfinishedIsDropped) {
    InputDecoder d;
    d.Feed("\x1b[1;", 0);
    d.Expire(InputDecoder::EscapeWaitMs);
    EXPECT_TRUE(d.Take().empty());
    EXPECT_FALSE(d.Holding());
    d.Feed("q", 50);
    EXPECT_EQ(d.Take(), Events{Key('q')});
}

TEST(EscapeKey, WaitRunsFromTheFirstByte) {
    InputDecoder d;
    d.Feed("a\x1b", 10);
    // Taking the finished events leaves the held ESC and its start time alone.
    EXPECT_EQ(d.Take(), Events{Key('a')});
    // If each byte renewed the wait, a slow trickle of bytes could hold the Escape key back
    // without limit.
    d.Feed("[", 20);  // still the same sequence: its wait began at 10
    EXPECT_EQ(d.Deadline(), 10 + InputDecoder::EscapeWaitMs);
}

// The first string arrives whole and the second is cut between two reads, so added strings are
// held and joined like the built-in ones. DEL still gives Backspace, key 8, and not the 83 it was
// added with.
TEST(KeyStrings, DatabaseStringsComeFirstAndMayHaveAnyShape) {
    InputDecoder d;
    d.AddKeyString("\x1b[25~", 60);   // a number the built-in forms do not know
    d.AddKeyString("\x1b#q", 59);     // not a CSI or SS3 form at all
    d.AddKeyString("\x7f", 83);       // single bytes are ignored
    d.Feed("\x1b[25~\x1b#", 0);
    d.Feed("q\x7f", 1);
    EXPECT_EQ(d.Take(), (Events{Ext(60), Ext(59), Key(8)}));
}

// With UTF-8 on, the first two bytes are one letter and give key 130. With it off each is a byte
// above ASCII on its own, and only the z is left.
TEST(Latin1Locale, BytesAboveAsciiAreDropped) {
    InputDecoder d;
    d.SetUtf8(false);
    d.Feed("\xc3\xa9z", 0);
    EXPECT_EQ(d.Take(), Events{Key('z')});
}

}  // namespace
}  // namespace tw
