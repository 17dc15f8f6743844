// The messages of a shared game, as bytes: one binary WebSocket message each,
// a kind byte first, numbers little-endian. docs/network.md describes them
// byte for byte. Nothing here knows about sockets; the decoders accept only
// messages exactly as the encoders make them and reject everything else.
#pragma once

#include "net/Link.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tw::net::protocol {

constexpr uint8_t Version = 1;

enum class Kind : uint8_t {
    // Client to host.
    Hello = 0x01,
    Key = 0x02,
    Mouse = 0x03,
    // Host to client.
    Welcome = 0x81,
    Refused = 0x82,
    Frame = 0x83,
    Tone = 0x84,
    Ended = 0x85,
};

// The longest a join code, a token and a reason may be, in bytes.
constexpr size_t MaxCodeLength = 64;
constexpr size_t TokenLength = 32;  // 128 bits as lowercase hex
constexpr size_t MaxReasonLength = 200;
constexpr int MaxToneHz = 20000;
// The largest message each side sends; a reader takes nothing longer.
constexpr size_t MaxClientMessage = 3 + MaxCodeLength + 1 + TokenLength;
constexpr size_t FrameHeaderSize = 8;
constexpr size_t FullFrameSize = FrameHeaderSize + 2 * CellsPerPage;
// Changes can be longer than a whole page (a frame of one-cell runs), though
// the host never sends them so.
constexpr size_t MaxHostMessage = FrameHeaderSize + 2 + 6 * CellsPerPage;

struct Hello {
    uint8_t version = Version;
    std::string code;
    std::string token;  // empty: a first join
    bool operator==(const Hello&) const = default;
};
struct Key {
    uint8_t code = 0;
    bool extended = false;
    bool operator==(const Key&) const = default;
};
struct Mouse {
    int buttons = 0, row = 1, col = 1;
    bool operator==(const Mouse&) const = default;
};
using ClientMessage = std::variant<Hello, Key, Mouse>;

struct Welcome {
    uint8_t version = Version;
    ScreenId screen = 1;
    std::string token;
    int displayType = 2;
    bool operator==(const Welcome&) const = default;
};
struct Refused {
    std::string reason;
    bool operator==(const Refused&) const = default;
};
// A run of cells that changed, from cell start (row-major, 0-based).
struct Run {
    int start = 0;
    std::vector<Cell> cells;
    bool operator==(const Run&) const = default;
};
// A whole page (full) or the runs that changed since the frame before; the
// cursor, border and display type always.
struct Frame {
    bool full = false;
    int cursorRow = 1, cursorCol = 1;
    uint16_t cursorShape = CursorHidden;
    int border = 0;
    int displayType = 2;
    std::vector<Run> runs;  // full: one run of the whole page
    bool operator==(const Frame&) const = default;
};
struct Tone {
    int hz = 0;
    bool operator==(const Tone&) const = default;
};
struct Ended {
    bool operator==(const Ended&) const = default;
};
using HostMessage = std::variant<Welcome, Refused, Frame, Tone, Ended>;

using Bytes = std::vector<uint8_t>;

Bytes Encode(const ClientMessage& message);
Bytes Encode(const HostMessage& message);
std::optional<ClientMessage> DecodeClient(std::span<const uint8_t> bytes);
std::optional<HostMessage> DecodeHost(std::span<const uint8_t> bytes);

// The frame that brings a client from what it was last sent (none: it has
// nothing yet) to now: the whole page first, then only the runs of cells
// that changed, or the whole page again when that is shorter. Cursor
// positions outside the page are sent as the nearest cell inside it.
Frame MakeFrame(const Picture* last, const Picture& now);
// Brings a picture up to a frame (changes apply to the page it holds).
void ApplyFrame(const Frame& frame, Picture& picture);

// The reason a joiner shows, and whether the text may be sent: one line of
// printable ASCII, not empty, not too long.
bool ValidReason(const std::string& text);

// The Hello a joined screen sends: a token it cannot have been given is
// left out (a new join); empty when the code itself cannot be sent.
Bytes HelloFor(const std::string& code, const std::string& token);

// What a joined screen knows of the game, brought up to date by the host's
// messages; the joiner in a terminal and the page keep one each, and only
// move the bytes.
class GuestState {
public:
    enum class Step {
        Welcomed,   // the host took the screen in
        Refused,    // it did not, for Reason()
        Changed,    // a new picture or a tone
        Ended,      // the game has ended
        Misplaced,  // a message with no place where it came: the connection ends
    };
    Step Take(const HostMessage& message);

    ScreenId Screen() const { return screen_; }
    const std::string& Token() const { return token_; }
    const std::string& Reason() const { return reason_; }
    // The newest picture, when one came since the last call.
    bool TakePicture(Picture& picture);
    std::vector<int> TakeTones();
    // A picture or tones are there to be taken.
    bool Waiting() const { return newPicture_ || !tones_.empty(); }

private:
    bool welcomed_ = false;
    ScreenId screen_ = 0;
    std::string token_, reason_;
    Picture picture_;
    bool havePage_ = false, newPicture_ = false;
    std::vector<int> tones_;
};

}  // namespace tw::net::protocol
