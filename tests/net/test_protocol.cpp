// The messages as bytes: what is encoded decodes to the same, the changes of
// a frame rebuild the page exactly, and the decoders take nothing else.
#include "net/Protocol.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tw;
using namespace tw::net;
using namespace tw::net::protocol;

namespace {

// Only the cells are set here. The cursor, border and everything else in the Picture keep their
// defaults, so two pages made this way can differ in nothing but their cells.
Picture Filled(uint8_t ch, uint8_t attr) {
    Picture p;
    p.cells.fill(Cell{ch, attr});
    return p;
}

// Adds up the lengths of the runs, which gives the number of cells a frame carries. A frame of the
// whole page is expected to hold its cells in runs too, so the sum is then CellsPerPage.
size_t ChangedCells(const Frame& f) {
    size_t n = 0;
    for (const Run& r : f.runs) n += r.cells.size();
    return n;
}

// Many of the values sit at the ends of their ranges, such as button 7 at row 25 and column 80, or
// screens 1 and 255. The rejection tables further down sit just beyond those ends, so moving a
// limit either way makes a test fail.
TEST(NetProtocol, EveryMessageDecodesToWhatWasEncoded) {
    const std::string token(32, 'a');
    const ClientMessage clients[] = {
        Hello{Version, "bcdf-ghjk", ""},
        Hello{Version, std::string(MaxCodeLength, 'z'), "0123456789abcdef0123456789abcdef"},
        Hello{7, "x", token},  // another version still reads, so it can be answered
        Key{'a', false},
        Key{0x48, true},
        Key{0, false},
        Mouse{0, 1, 1},
        Mouse{7, 25, 80},
    };
    for (const ClientMessage& m : clients) {
        const auto back = DecodeClient(Encode(m));
        // ASSERT leaves the test here, because the next line reads the decoded message and there
        // is none after a failed decode. The size is printed as a hint to which message it was.
        ASSERT_TRUE(back) << Encode(m).size();
        EXPECT_EQ(*back, m);
    }
    Picture picture = Filled(0xB0, 0x1E);
    // The last cell of the page, 25 * 80 - 1, is unlike all the others, so losing or shifting the
    // tail of the page shows in the comparison.
    picture.cells[1999] = Cell{'!', 0x8F};
    picture.cursorShape = 0x0607;
    picture.border = 4;
    const HostMessage hosts[] = {
        Welcome{Version, 1, token, 2},
        Welcome{Version, 255, token, 1},
        Refused{"The game is full: 16 screens are joined already."},
        MakeFrame(nullptr, picture),
        MakeFrame(&picture, Filled(' ', 7)),
        Tone{0},
        Tone{MaxToneHz},
        Ended{},
    };
    for (const HostMessage& m : hosts) {
        const auto back = DecodeHost(Encode(m));
        ASSERT_TRUE(back) << Encode(m).size();
        EXPECT_EQ(*back, m);
    }
}

// The examples that the description of the format gives, byte for byte.
TEST(NetProtocol, TheDocumentedExamplesAreWhatTheEncodersMake) {
    // The version is written out as 0x01 in the expected bytes, so raising Version makes this line
    // fail. Each string follows a byte with its length, and an empty token is just the length 0.
    EXPECT_EQ(Encode(ClientMessage{Hello{Version, "kdmt", ""}}), (Bytes{0x01, 0x01, 0x04, 'k', 'd', 'm', 't', 0x00}));
    EXPECT_EQ(Encode(ClientMessage{Key{72, true}}), (Bytes{0x02, 0x48, 0x01}));
    EXPECT_EQ(Encode(ClientMessage{Mouse{1, 3, 10}}), (Bytes{0x03, 0x01, 0x03, 0x0a}));
    Picture before;
    Picture after = before;
    after.cells[0] = Cell{'A', 0x1F};
    // Eight bytes of header come first: kind, flags, cursor row and column, two for the cursor
    // shape, border and display type. Then come the count of runs (1), the start (0) and length
    // (1) of the run, and the cell as character and attribute. The header holds Picture's
    // defaults, so changing those changes these bytes.
    EXPECT_EQ(Encode(HostMessage{MakeFrame(&before, after)}),
              (Bytes{0x83, 0x00, 0x01, 0x01, 0x00, 0x20, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x41, 0x1f}));
    // 440 is 0x01B8 and the low byte goes first, hence b8 before 01.
    EXPECT_EQ(Encode(HostMessage{Tone{440}}), (Bytes{0x84, 0xb8, 0x01}));
    EXPECT_EQ(Encode(HostMessage{Tone{0}}), (Bytes{0x84, 0x00, 0x00}));
}

TEST(NetProtocol, ChangesRebuildThePageAndStaySmall) {
    const Picture blank = Filled(' ', 0x07);
    struct Case {
        const char* what;
        std::function<void(Picture&)> change;
        bool full;           // the whole page is cheaper
        // Changes cost the header, 2 bytes for the count of runs, 4 for each run's start and
        // length, and 2 for each cell. One changed row is thus 2 + 4 + 160 bytes after the header.
        size_t maxBytes;     // at most this long on the wire
    };
    const Case cases[] = {
        {"nothing", [](Picture&) {}, false, FrameHeaderSize + 2},
        {"the cursor only", [](Picture& p) { p.cursorRow = 25, p.cursorCol = 80, p.cursorShape = 0x0007; }, false,
         FrameHeaderSize + 2},
        {"the first cell", [](Picture& p) { p.cells[0].ch = 'A'; }, false, FrameHeaderSize + 2 + 4 + 2},
        {"the last cell's colour", [](Picture& p) { p.cells[1999].attr = 0x70; }, false, FrameHeaderSize + 2 + 4 + 2},
        {"two cells three apart",
         [](Picture& p) {
             // Two runs of one cell take 2 * (4 + 2) = 12 bytes. A single run over cells 100 to
             // 103 takes 4 + 4 * 2 = 12 as well, so the limit holds whether or not the gap is
             // bridged.
             p.cells[100].ch = 'x';
             p.cells[103].ch = 'y';
         },
         false, FrameHeaderSize + 2 + 2 * (4 + 2)},
        {"a row", [](Picture& p) { std::fill_n(p.cells.begin() + 80 * 12, 80, Cell{'=', 0x4F}); }, false,
         FrameHeaderSize + 2 + 4 + 160},
        {"every other cell",
         [](Picture& p) {
             // As 1000 separate runs this would need 6000 bytes and the count. Even one run from
             // cell 0 to 1998 needs 2 + 4 + 3998 = 4004 bytes after the header, against 4000 for
             // the whole page.
             for (size_t i = 0; i < p.cells.size(); i += 2) p.cells[i].ch = '#';
         },
         true, FullFrameSize},
        {"the whole page", [](Picture& p) { p.cells.fill(Cell{0xDB, 0x02}); }, true, FullFrameSize},
    };
    for (const Case& c : cases) {
        Picture now = blank;
        c.change(now);
        const Frame frame = MakeFrame(&blank, now);
        EXPECT_EQ(frame.full, c.full) << c.what;
        EXPECT_LE(Encode(HostMessage{frame}).size(), c.maxBytes) << c.what;
        // Changes mean something only on top of the page they were made against, so the rebuilding
        // starts from the same blank page that MakeFrame compared with.
        Picture rebuilt = blank;
        const auto sent = DecodeHost(Encode(HostMessage{frame}));
        // The kind is checked before std::get, which throws when the message holds another type.
        ASSERT_TRUE(sent && std::holds_alternative<Frame>(*sent)) << c.what;
        ApplyFrame(std::get<Frame>(*sent), rebuilt);
        EXPECT_EQ(rebuilt, now) << c.what;
    }
    EXPECT_EQ(ChangedCells(MakeFrame(nullptr, blank)), size_t(CellsPerPage));
}

// Row and column are clamped separately, each to its own nearest end: 0 becomes 1 and 81 becomes
// 80. The decoder refuses both values, so an unclamped cursor would cost the receiver the whole
// frame.
TEST(NetProtocol, CursorOutsideThePageIsSentAsTheNearestCell) {
    Picture p;
    p.cursorRow = 0;
    p.cursorCol = 81;
    const Frame f = MakeFrame(nullptr, p);
    EXPECT_EQ(f.cursorRow, 1);
    EXPECT_EQ(f.cursorCol, 80);
    EXPECT_TRUE(DecodeHost(Encode(HostMessage{f})));
}

using B = Bytes;

B Cat(std::initializer_list<B> parts) {
    B out;
    for (const B& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
B Text(const std::string& s) { return B(s.begin(), s.end()); }
// Two bytes for each cell. The parentheses matter: they ask for 2 * n copies of 0x41, where braces
// would list two bytes.
B Cells(size_t n) { return B(2 * n, 0x41); }
// A frame of changes with the given runs after a header that is in range.
B Changes(std::initializer_list<B> runs, int count) {
    // The count is passed apart from the runs so that a test can make the two disagree. It goes
    // low byte first: 2001 is 0x07D1 and becomes D1 07.
    B out = {0x83, 0, 1, 1, 0x07, 0x06, 0, 2, uint8_t(count & 0xFF), uint8_t(count >> 8)};
    for (const B& r : runs) out.insert(out.end(), r.begin(), r.end());
    return out;
}
// The cells sent always match the length given, so RunOf(1999, 2) is complete as bytes and can be
// refused only for reaching past the page.
B RunOf(int start, int length) {
    return Cat({{uint8_t(start & 0xFF), uint8_t(start >> 8), uint8_t(length & 0xFF), uint8_t(length >> 8)},
                Cells(size_t(length))});
}

TEST(NetProtocol, ClientDecoderRejectsMalformedMessages) {
    const std::string token(32, 'f');
    const struct {
        const char* what;
        B bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown kind", {0x04, 0, 0}},
        {"a host's kind", {0x85}},
        {"Hello cut after the version", {0x01, 1}},
        {"Hello with an empty code", Cat({{0x01, 1, 0, 0}})},
        {"Hello with a code too long", Cat({{0x01, 1, 65}, B(65, 'a'), {0}})},
        {"Hello whose code runs past the end", Cat({{0x01, 1, 9}, Text("abc"), {0}})},
        {"Hello with a space in the code", Cat({{0x01, 1, 3}, Text("a c"), {0}})},
        {"Hello with a control byte in the code", Cat({{0x01, 1, 3}, {'a', 0x0A, 'c'}, {0}})},
        {"Hello without the token's length", Cat({{0x01, 1, 3}, Text("abc")})},
        {"Hello with a short token", Cat({{0x01, 1, 3}, Text("abc"), {31}, B(31, 'a')})},
        {"Hello with upper-case hex", Cat({{0x01, 1, 3}, Text("abc"), {32}, B(32, 'A')})},
        {"Hello with a non-hex token", Cat({{0x01, 1, 3}, Text("abc"), {32}, B(32, 'g')})},
        {"Hello with a byte after it", Cat({{0x01, 1, 3}, Text("abc"), {0, 0}})},
        {"Key cut short", {0x02, 'a'}},
        {"Key extended neither 0 nor 1", {0x02, 'a', 2}},
        {"Key with a byte after it", {0x02, 'a', 0, 0}},
        {"Mouse cut short", {0x03, 1, 1}},
        {"Mouse with an unknown button", {0x03, 8, 1, 1}},
        {"Mouse on row 0", {0x03, 0, 0, 1}},
        {"Mouse on row 26", {0x03, 0, 26, 1}},
        {"Mouse on column 0", {0x03, 0, 1, 0}},
        {"Mouse on column 81", {0x03, 0, 1, 81}},
        {"Mouse with a byte after it", {0x03, 0, 1, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeClient(c.bytes)) << c.what;
}

TEST(NetProtocol, HostDecoderRejectsMalformedMessages) {
    const B token = Text(std::string(32, '0'));
    // Flag 1 marks a whole page, with no count of runs after the header. The rows that test a
    // header field spell out their own header and add a full page of cells, so that field alone is
    // wrong.
    const B header = {0x83, 1, 1, 1, 0x07, 0x06, 0, 2};
    const struct {
        const char* what;
        B bytes;
    } cases[] = {
        {"empty", {}},
        {"a client's kind", {0x02, 'a', 0}},
        {"Welcome to screen 0", Cat({{0x81, 1, 0}, token, {2}})},
        {"Welcome with a short token", Cat({{0x81, 1, 1}, B(31, '0'), {2}})},
        {"Welcome with display type 3", Cat({{0x81, 1, 1}, token, {3}})},
        {"Welcome with a byte after it", Cat({{0x81, 1, 1}, token, {2, 0}})},
        {"Refused with no reason", {0x82, 0}},
        {"Refused whose reason runs past the end", Cat({{0x82, 10}, Text("short")})},
        {"Refused with a reason too long", Cat({{0x82, 201}, B(201, 'a')})},
        {"Refused with two lines", Cat({{0x82, 3}, {'a', '\n', 'b'}})},
        {"Tone cut short", {0x84, 0x10}},
        {"Tone too high", {0x84, 0x21, 0x4E}},  // 20001
        {"Ended with a byte after it", {0x85, 0}},
        {"a frame's header cut short", {0x83, 1, 1, 1, 0x07, 0x06, 0}},
        {"a frame with an unknown flag", Cat({{0x83, 2, 1, 1, 0x07, 0x06, 0, 2}, Cells(CellsPerPage)})},
        {"a frame's cursor on row 0", Cat({{0x83, 1, 0, 1, 0x07, 0x06, 0, 2}, Cells(CellsPerPage)})},
        {"a frame's cursor on row 26", Cat({{0x83, 1, 26, 1, 0x07, 0x06, 0, 2}, Cells(CellsPerPage)})},
        {"a frame's cursor on column 0", Cat({{0x83, 1, 1, 0, 0x07, 0x06, 0, 2}, Cells(CellsPerPage)})},
        {"a frame's cursor on column 81", Cat({{0x83, 1, 1, 81, 0x07, 0x06, 0, 2}, Cells(CellsPerPage)})},
        {"a frame's border 16", Cat({{0x83, 1, 1, 1, 0x07, 0x06, 16, 2}, Cells(CellsPerPage)})},
        {"a frame's display type 0", Cat({{0x83, 1, 1, 1, 0x07, 0x06, 0, 0}, Cells(CellsPerPage)})},
        {"a whole page one cell short", Cat({header, Cells(CellsPerPage - 1)})},
        {"a whole page and half a cell", Cat({header, Cells(CellsPerPage), {0x41}})},
        {"a whole page and a cell more", Cat({header, Cells(CellsPerPage + 1)})},
        {"changes without their count", {0x83, 0, 1, 1, 0x07, 0x06, 0, 2}},
        {"more runs counted than sent", Changes({RunOf(0, 1)}, 2)},
        {"fewer runs counted than sent", Changes({RunOf(0, 1), RunOf(5, 1)}, 1)},
        {"a run of no cells", Changes({RunOf(0, 0)}, 1)},
        {"a run past the page's end", Changes({RunOf(1999, 2)}, 1)},
        {"a run starting past the page", Changes({RunOf(2000, 1)}, 1)},
        {"a run whose cells run past the end", Cat({Changes({}, 1), {0, 0, 3, 0}, Cells(2)})},
        {"runs that overlap", Changes({RunOf(10, 5), RunOf(14, 1)}, 2)},
        {"runs out of order", Changes({RunOf(10, 1), RunOf(5, 1)}, 2)},
        {"a count larger than the page", Changes({}, CellsPerPage + 1)},
    };
    // EXPECT goes on after a failure, so one run names each row that was wrongly accepted.
    for (const auto& c : cases) EXPECT_FALSE(DecodeHost(c.bytes)) << c.what;
    // The same shapes, in range, are taken: the table tests the limits.
    EXPECT_TRUE(DecodeHost(Cat({header, Cells(CellsPerPage)})));
    // Runs may touch but not overlap: the first covers cells 10 to 13 and the next begins at 14.
    // With a length of 5, as in the table, the first would cover 14 too.
    EXPECT_TRUE(DecodeHost(Changes({RunOf(10, 4), RunOf(14, 1), RunOf(1999, 1)}, 3)));
    // 0x4E20 is 20000, one below the frequency that the table has refused.
    EXPECT_TRUE(DecodeHost(B{0x84, 0x20, 0x4E}));
}

}  // namespace
