// A shared game's network, as the game's thread sees it. The network runs on
// a thread of its own (Boost.Beast over Asio); the game's thread only hands
// over the screen and the tones, and takes the events that came in. Nothing
// here blocks the game: a slow client gets the latest screen when it can
// take it, and what it missed meanwhile is never queued.
#pragma once

#include "platform/Platform.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw::net {

// The screens of a shared game: the host's own keyboard is 0, a joined
// screen 1 to MaxScreens. A screen keeps its number when it joins again
// with its token.
using ScreenId = int;
constexpr ScreenId HostScreen = 0;
constexpr uint16_t DefaultPort = 7717;
constexpr size_t DefaultMaxScreens = 16;
constexpr std::string_view GameEndedReason = "the game has ended";

// What page 0 looks like at a present, as the host's terminal shows it.
struct Picture {
    Page cells{};
    int cursorRow = 1, cursorCol = 1;  // 1-based
    uint16_t cursorShape = CursorHidden;
    int border = 0;
    int displayType = 2;  // 1 monochrome, 2 colour: how the host's game draws
    bool operator==(const Picture&) const = default;
};

// One thing a joined screen did, or its coming and going.
struct ScreenEvent {
    enum class Kind { Key, Mouse, Joined, Left };
    Kind kind = Kind::Key;
    ScreenId screen = HostScreen;
    // Key: a character code (extended false) or a scan code (extended true).
    uint8_t code = 0;
    bool extended = false;
    // Mouse: the buttons now down (1 left, 2 right, 4 middle) and the cell,
    // row 1..25 and column 1..80, where the pointer is.
    int buttons = 0, row = 1, col = 1;
    // Joined: true when the screen came back with its token, so what it had
    // (a seat) is its own again; false for a new screen, which may be given
    // the number of one that left long ago once every number has been used.
    bool rejoined = false;
};

// The host's side: listens, checks join codes, serves the web page, sends
// each client the screen as changes of cells, and gathers the clients'
// input for the game.
class Host {
public:
    struct Settings {
        std::string address = "127.0.0.1";
        uint16_t port = DefaultPort;  // 0: any free port (the tests)
        size_t maxScreens = DefaultMaxScreens;
        // Where the web page's files are; empty when none was found (a
        // browser then gets a page that says so).
        std::string pageFolder;
        // The join code; empty: a new random one (the tests give their own).
        std::string code;
        // Each client may send this many messages a second on average, and
        // this many at once; a client over it is closed.
        int messagesPerSecond = 200;
        int messageBurst = 400;
        // A joined client heard nothing from for half this long is pinged;
        // one heard nothing from for all of it is closed and its screen let go.
        std::chrono::milliseconds silenceTime = std::chrono::seconds(30);
    };
    virtual ~Host() = default;

    // Binds and starts the network's thread; nullptr with the reason in
    // error when the address cannot be listened on.
    static std::unique_ptr<Host> Start(const Settings& settings, std::string& error);

    virtual std::string Code() const = 0;
    virtual std::string Address() const = 0;  // as bound, e.g. "127.0.0.1"
    virtual uint16_t Port() const = 0;        // as bound

    // ---- Called from the game's thread -------------------------------------
    // The screen as it is now; each client is brought up to it when it can
    // take more.
    virtual void Show(const Picture& picture) = 0;
    // A tone starts (hz > 0) or the speaker falls silent (hz == 0).
    virtual void Tone(int hz) = 0;
    // What came in since the last call, in the order it came.
    virtual std::vector<ScreenEvent> Take() = 0;
    // Readable while events wait to be taken: a poll on it ends an idle wait.
    virtual int WakeFd() const = 0;
    // The joined screens connected now, for the host's line of who is there.
    struct Guest {
        ScreenId screen;
        std::string address;
    };
    virtual std::vector<Guest> Guests() const = 0;
    // Stops listening, closes every client (they are told the game ended)
    // and joins the thread. Also done by the destructor.
    virtual void Stop() = 0;
};

// The joined side: one connection to a host, on a thread of its own.
class Guest {
public:
    virtual ~Guest() = default;

    // Connects and joins with the code (and the token of an earlier join of
    // this screen, to take its seat back); nullptr with the reason in error
    // when the host cannot be reached or refuses.
    static std::unique_ptr<Guest> Join(const std::string& host, uint16_t port, const std::string& code,
                                       const std::string& token, std::string& error);

    virtual ScreenId Screen() const = 0;
    virtual std::string Token() const = 0;  // for a later join of this screen

    // ---- Called from the joiner's main thread ----------------------------------
    // The newest screen, when one came since the last call.
    virtual bool TakePicture(Picture& picture) = 0;
    // The tones that started or stopped since the last call (0: silence).
    virtual std::vector<int> TakeTones() = 0;
    virtual void SendKey(uint8_t code, bool extended) = 0;
    virtual void SendMouse(int buttons, int row, int col) = 0;
    virtual int WakeFd() const = 0;
    // True once the connection has ended, with why: GameEndedReason when the
    // host's game came to its end, else what went wrong ("the host closed
    // the connection", ...).
    virtual bool Ended(std::string& why) const = 0;
};

}  // namespace tw::net
