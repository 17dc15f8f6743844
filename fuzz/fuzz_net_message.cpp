// Arbitrary bytes as a message from either side of a shared game. What a
// decoder takes it takes exactly: encoding it again gives the same bytes, and
// a frame it takes applies to a page without leaving it. The same bytes also
// make two pictures: the frame between them, sent and applied, must rebuild
// the second exactly and never be longer than a whole page.
#include "net/Protocol.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

using namespace tw;
using namespace tw::net;
using namespace tw::net::protocol;

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "network message fault: %s\n", what);
    std::abort();
}

template <class Message>
void ExpectExact(const std::optional<Message>& decoded, std::span<const uint8_t> bytes) {
    if (!decoded) return;
    const Bytes again = Encode(*decoded);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) Fault("taken but not encoded the same");
    if (bytes.size() > (std::is_same_v<Message, ClientMessage> ? MaxClientMessage : MaxHostMessage))
        Fault("taken though longer than the longest message");
}

// Two pictures from the bytes: the first spread over the page, the second
// the first with some cells, the cursor and the border changed.
void PicturesFrom(std::span<const uint8_t> bytes, Picture& a, Picture& b) {
    for (size_t i = 0; i < a.cells.size(); ++i) {
        const uint8_t v = bytes[(2 * i) % bytes.size()];
        a.cells[i] = Cell{v, static_cast<uint8_t>(v ^ 0x5A)};
    }
    b = a;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const size_t at = (bytes[i] | (bytes[i + 1] << 8)) % a.cells.size();
        b.cells[at] = Cell{bytes[i + 2], static_cast<uint8_t>(bytes[i + 2] + i)};
    }
    b.cursorRow = bytes[0] % 30 - 2;
    b.cursorCol = bytes[bytes.size() - 1] % 90 - 5;
    b.cursorShape = static_cast<uint16_t>(bytes[0] * 257);
    b.border = bytes[bytes.size() / 2];
    b.displayType = 1 + bytes.size() % 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    ExpectExact(DecodeClient(bytes), bytes);
    const std::optional<HostMessage> host = DecodeHost(bytes);
    ExpectExact(host, bytes);
    if (host && std::holds_alternative<Frame>(*host)) {
        Picture p;
        ApplyFrame(std::get<Frame>(*host), p);
        if (p.cursorRow < 1 || p.cursorRow > ScreenRowCount || p.cursorCol < 1 || p.cursorCol > ScreenColCount)
            Fault("a frame put the cursor off the page");
    }
    if (size == 0) return 0;

    Picture a, b;
    PicturesFrom(bytes, a, b);
    for (const Picture* last : {static_cast<const Picture*>(nullptr), static_cast<const Picture*>(&a)}) {
        const Bytes sent = Encode(HostMessage{MakeFrame(last, b)});
        if (sent.size() > FullFrameSize) Fault("a frame longer than a whole page");
        const std::optional<HostMessage> got = DecodeHost(sent);
        if (!got || !std::holds_alternative<Frame>(*got)) Fault("a frame that does not decode");
        Picture rebuilt = a;
        ApplyFrame(std::get<Frame>(*got), rebuilt);
        // What a frame cannot carry, it carries as its nearest.
        Picture want = b;
        want.cursorRow = std::clamp(b.cursorRow, 1, ScreenRowCount);
        want.cursorCol = std::clamp(b.cursorCol, 1, ScreenColCount);
        want.border = b.border & 15;
        if (!(rebuilt == want)) Fault("a frame that does not rebuild the picture");
    }
    return 0;
}
