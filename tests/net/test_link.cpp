// A host and its joined screens on 127.0.0.1: joining, the screen going out
// as changes, input coming back with its screen, and everything a client can
// do wrong closing that client only. Every wait is for an event and gives up
// after a bound; none measures time but to see that a wait was kept.
#include "net/JoinCode.h"
#include "net/Link.h"
#include "net/Protocol.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <set>
#include <thread>

using namespace tw;
using namespace tw::net;
namespace proto = tw::net::protocol;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

const std::string Code = "test-code";
constexpr auto Patience = 10s;  // how long any one wait may take before it fails

std::unique_ptr<Host> StartHost(Host::Settings s = {}) {
    s.address = "127.0.0.1";
    s.port = 0;
    if (s.code.empty()) s.code = Code;
    std::string error;
    auto host = Host::Start(s, error);
    EXPECT_TRUE(host) << error;
    return host;
}

std::unique_ptr<Guest> Join(Host& host, const std::string& code = Code, const std::string& token = "") {
    std::string error;
    auto guest = Guest::Join("127.0.0.1", host.Port(), code, token, error);
    EXPECT_TRUE(guest) << error;
    return guest;
}

// Waits on a descriptor until the condition holds; false when it does not
// within the bound.
bool WaitOn(int fd, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, fd < 0 ? 10 : 50);
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& done) { return WaitOn(-1, done); }

// The game's side: what came in, kept.
struct Inbox {
    explicit Inbox(Host& h) : host(h) {}
    Host& host;
    std::vector<ScreenEvent> events;
    void Take() {
        for (const ScreenEvent& e : host.Take()) events.push_back(e);
    }
    bool WaitFor(const std::function<bool(const ScreenEvent&)>& fits) {
        return WaitOn(host.WakeFd(), [&] {
            Take();
            return std::any_of(events.begin(), events.end(), fits);
        });
    }
    bool WaitForKey(ScreenId screen, uint8_t code) {
        return WaitFor([&](const ScreenEvent& e) {
            return e.kind == ScreenEvent::Kind::Key && e.screen == screen && e.code == code;
        });
    }
    bool WaitForLeft(ScreenId screen) {
        return WaitFor([&](const ScreenEvent& e) { return e.kind == ScreenEvent::Kind::Left && e.screen == screen; });
    }
};

bool Reaches(Guest& guest, const Picture& want) {
    Picture got;
    return WaitOn(guest.WakeFd(), [&] {
        guest.TakePicture(got);
        return got == want;
    });
}

Picture Numbered(int n) {
    Picture p;
    for (size_t i = 0; i < p.cells.size(); ++i) p.cells[i] = Cell{uint8_t('0' + (n + i) % 10), uint8_t(n)};
    p.cursorRow = 1 + n % 25;
    return p;
}

// A WebSocket client that sends whatever bytes a test wants and reads the
// host's messages one by one, each read bounded.
class RawClient {
public:
    explicit RawClient(uint16_t port, int receiveBuffer = 0) {
        auto& socket = beast::get_lowest_layer(ws_).socket();
        socket.open(tcp::v4());
        if (receiveBuffer) socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        ws_.binary(true);
        ws_.handshake("127.0.0.1", "/join");
    }
    void Send(const proto::Bytes& bytes, bool binary = true) {
        ws_.binary(binary);
        ws_.write(asio::buffer(bytes));
    }
    void Hello(const std::string& code = Code) {
        Send(proto::Encode(proto::ClientMessage{proto::Hello{proto::Version, code, ""}}));
    }
    // The next message, or nothing when the connection ended (or nothing came
    // within the bound).
    std::optional<proto::HostMessage> Next() {
        beast::flat_buffer in;
        bool done = false;
        beast::error_code error;
        ws_.async_read(in, [&](beast::error_code ec, size_t) {
            done = true;
            error = ec;
        });
        ioc_.restart();
        ioc_.run_for(Patience);
        if (!done) {
            beast::get_lowest_layer(ws_).cancel();
            ioc_.restart();
            ioc_.run();
            timedOut_ = true;
            return std::nullopt;
        }
        if (error) return std::nullopt;
        const auto data = in.cdata();
        return proto::DecodeHost({static_cast<const uint8_t*>(data.data()), data.size()});
    }
    // True when the host ends the connection within a few messages.
    bool Closed() {
        for (int i = 0; i < 100; ++i)
            if (!Next()) return !timedOut_;
        return false;
    }
    bool TimedOut() const { return timedOut_; }

private:
    asio::io_context ioc_;
    websocket::stream<beast::tcp_stream> ws_{ioc_};
    bool timedOut_ = false;
};

proto::Bytes KeyBytes(uint8_t code) { return proto::Encode(proto::ClientMessage{proto::Key{code, false}}); }

TEST(NetLink, AJoinerGetsTheWholePageFirstThenOnlyChanges) {
    auto host = StartHost();
    Picture first = Numbered(3);
    host->Show(first);
    RawClient raw(host->Port());
    raw.Hello();
    auto welcome = raw.Next();
    ASSERT_TRUE(welcome && std::holds_alternative<proto::Welcome>(*welcome));
    EXPECT_EQ(std::get<proto::Welcome>(*welcome).screen, 1);
    auto frame = raw.Next();
    ASSERT_TRUE(frame && std::holds_alternative<proto::Frame>(*frame));
    EXPECT_TRUE(std::get<proto::Frame>(*frame).full);
    Picture copy;
    proto::ApplyFrame(std::get<proto::Frame>(*frame), copy);
    EXPECT_EQ(copy, first);

    Picture second = first;
    second.cells[500] = Cell{'*', 0x4E};
    host->Show(second);
    frame = raw.Next();
    ASSERT_TRUE(frame && std::holds_alternative<proto::Frame>(*frame));
    const auto& changes = std::get<proto::Frame>(*frame);
    EXPECT_FALSE(changes.full);
    ASSERT_EQ(changes.runs.size(), 1u);
    EXPECT_EQ(changes.runs[0].start, 500);
    proto::ApplyFrame(changes, copy);
    EXPECT_EQ(copy, second);

    // A Guest sees the same and hears the tones.
    auto guest = Join(*host);
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->Screen(), 2);
    EXPECT_TRUE(Reaches(*guest, second));
    host->Tone(440);
    host->Tone(0);
    std::vector<int> tones;
    EXPECT_TRUE(WaitOn(guest->WakeFd(), [&] {
        for (int hz : guest->TakeTones()) tones.push_back(hz);
        return tones.size() >= 2;
    }));
    EXPECT_EQ(tones, (std::vector<int>{440, 0}));
}

TEST(NetLink, AHostMakesItsOwnCodeOrSaysWhyItCannotListen) {
    Host::Settings s;
    s.port = 0;
    std::string error;
    auto one = Host::Start(s, error);
    auto two = Host::Start(s, error);
    ASSERT_TRUE(one && two) << error;
    for (Host* h : {one.get(), two.get()}) {
        const std::string code = h->Code();  // four groups of four letters
        ASSERT_EQ(code.size(), 19u) << code;
        for (size_t i = 0; i < code.size(); ++i)
            EXPECT_TRUE(i % 5 == 4 ? code[i] == '-' : std::string("bcdfghjkmnpqrstvwxz").find(code[i]) != std::string::npos)
                << code;
    }
    EXPECT_NE(one->Code(), two->Code());
    EXPECT_EQ(one->Address(), "127.0.0.1");

    s.port = one->Port();
    EXPECT_FALSE(Host::Start(s, error));
    EXPECT_NE(error.find("cannot listen on 127.0.0.1 port " + std::to_string(s.port)), std::string::npos) << error;
    s.address = "localhost:7717";
    EXPECT_FALSE(Host::Start(s, error));
    EXPECT_EQ(error, "\"localhost:7717\" is not an IP address");
}

TEST(NetLink, KeysAndClicksReachTheGameWithTheirScreen) {
    auto host = StartHost();
    Inbox inbox(*host);
    auto one = Join(*host);
    auto two = Join(*host);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->Screen(), 1);
    EXPECT_EQ(two->Screen(), 2);
    two->SendKey('b', false);
    one->SendKey(0x48, true);
    one->SendMouse(1, 25, 80);
    one->SendKey('z', false);
    ASSERT_TRUE(inbox.WaitForKey(1, 'z'));
    ASSERT_TRUE(inbox.WaitForKey(2, 'b'));
    std::vector<ScreenEvent> fromOne;
    for (const ScreenEvent& e : inbox.events)
        if (e.screen == 1) fromOne.push_back(e);
    ASSERT_EQ(fromOne.size(), 4u);
    EXPECT_EQ(fromOne[0].kind, ScreenEvent::Kind::Joined);
    EXPECT_EQ(fromOne[1].kind, ScreenEvent::Kind::Key);
    EXPECT_TRUE(fromOne[1].extended);
    EXPECT_EQ(fromOne[1].code, 0x48);
    EXPECT_EQ(fromOne[2].kind, ScreenEvent::Kind::Mouse);
    EXPECT_EQ(fromOne[2].buttons, 1);
    EXPECT_EQ(fromOne[2].row, 25);
    EXPECT_EQ(fromOne[2].col, 80);
    EXPECT_FALSE(fromOne[3].extended);
    ASSERT_EQ(host->Guests().size(), 2u);
    EXPECT_EQ(host->Guests()[0].address, "127.0.0.1");
}

TEST(NetLink, AWrongCodeIsRefusedAndTheConnectionClosed) {
    auto host = StartHost();
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(Guest::Join("127.0.0.1", host->Port(), "test-cod", "", error));
    EXPECT_EQ(error, "The join code is wrong.");

    RawClient raw(host->Port());
    raw.Hello("test-coda");
    auto answer = raw.Next();
    ASSERT_TRUE(answer && std::holds_alternative<proto::Refused>(*answer));
    EXPECT_EQ(std::get<proto::Refused>(*answer).reason, "The join code is wrong.");
    EXPECT_TRUE(raw.Closed());
    // Answered no sooner than the first wait after the first wrong code.
    constexpr auto First = JoinPenalties::FirstPenalty;
    EXPECT_GE(std::chrono::steady_clock::now() - start, First);

    // Each further attempt from that address waits longer, but is answered;
    // case and dashes are how people type it and do not matter.
    auto guest = Join(*host, "TESTCODE");
    ASSERT_TRUE(guest);
    EXPECT_GE(std::chrono::steady_clock::now() - start, First + 2 * First);
    Inbox inbox(*host);
    ASSERT_TRUE(inbox.WaitFor([](const ScreenEvent& e) { return e.kind == ScreenEvent::Kind::Joined; }));
    EXPECT_EQ(inbox.events.size(), 1u);  // the refused ones never joined
}

TEST(NetLink, TheScreenAfterTheLastIsRefusedWithTheReason) {
    auto host = StartHost();
    std::vector<std::unique_ptr<Guest>> guests;
    std::set<ScreenId> screens;
    for (size_t i = 0; i < DefaultMaxScreens; ++i) {
        guests.push_back(Join(*host));
        ASSERT_TRUE(guests.back());
        screens.insert(guests.back()->Screen());
    }
    EXPECT_EQ(screens.size(), DefaultMaxScreens);
    EXPECT_EQ(*screens.begin(), 1);
    EXPECT_EQ(*screens.rbegin(), ScreenId(DefaultMaxScreens));
    std::string error;
    EXPECT_FALSE(Guest::Join("127.0.0.1", host->Port(), Code, "", error));
    EXPECT_EQ(error, "The game is full: 16 screens are joined already.");

    // Once one leaves, the next joiner is taken (on the number that left).
    Inbox inbox(*host);
    const ScreenId gone = guests[5]->Screen();
    guests[5].reset();
    ASSERT_TRUE(inbox.WaitForLeft(gone));
    auto next = Join(*host);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Screen(), gone);
    // A new screen on an old number: the game must not take it for the one
    // that left.
    ASSERT_TRUE(inbox.WaitFor(
        [&](const ScreenEvent& e) { return e.kind == ScreenEvent::Kind::Joined && e.screen == gone; }));
    for (const ScreenEvent& e : inbox.events) EXPECT_FALSE(e.rejoined);
}

TEST(NetLink, AJoinWithItsTokenGetsItsScreenBack) {
    auto host = StartHost();
    Inbox inbox(*host);
    auto one = Join(*host);
    auto two = Join(*host);
    ASSERT_TRUE(one && two);
    const std::string token = one->Token();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, two->Token());
    one.reset();
    ASSERT_TRUE(inbox.WaitForLeft(1));
    auto stranger = Join(*host);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->Screen(), 3);  // not the seat that waits for its screen
    auto back = Join(*host, Code, token);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Screen(), 1);
    EXPECT_EQ(back->Token(), token);
    ASSERT_TRUE(inbox.WaitFor(
        [](const ScreenEvent& e) { return e.kind == ScreenEvent::Kind::Joined && e.screen == 1 && e.rejoined; }));
    // A token whose screen is connected now is no way to take it over.
    auto copy = Join(*host, Code, two->Token());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Screen(), 4);
    EXPECT_NE(copy->Token(), two->Token());
}

TEST(NetLink, ABadMessageClosesThatClientOnly) {
    const struct {
        const char* what;
        bool hello;  // joins before the bad message
        proto::Bytes bytes;
        bool binary;
    } cases[] = {
        {"a message too long", true, proto::Bytes(proto::MaxClientMessage + 1, 0x02), true},
        {"a key that is out of range", true, {0x02, 'a', 2}, true},
        {"a mouse report cut short", true, {0x03, 0, 1}, true},
        {"a text message", true, KeyBytes('a'), false},
        {"a second Hello", true, proto::Encode(proto::ClientMessage{proto::Hello{proto::Version, Code, ""}}), true},
        {"a key before the Hello", false, KeyBytes('a'), true},
        {"a host's message", true, {0x85}, true},
    };
    auto host = StartHost();
    Inbox inbox(*host);
    auto good = Join(*host);
    ASSERT_TRUE(good);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        testing::internal::CaptureStderr();
        {
            RawClient raw(host->Port());
            ScreenId screen = 0;
            if (c.hello) {
                raw.Hello();
                const auto welcome = raw.Next();
                ASSERT_TRUE(welcome && std::holds_alternative<proto::Welcome>(*welcome));
                screen = std::get<proto::Welcome>(*welcome).screen;
            }
            raw.Send(c.bytes, c.binary);
            EXPECT_TRUE(raw.Closed()) << c.what;
            // The host may close before it writes its line; the line comes
            // before the screen is let go.
            if (screen != 0) {
                EXPECT_TRUE(inbox.WaitForLeft(screen)) << c.what;
            }
            inbox.events.clear();
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("malformed"), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("127.0.0.1"), std::string::npos) << c.what << ": " << log;
        // The screen that did nothing wrong is still served both ways.
        const Picture p = Numbered(int(i));
        host->Show(p);
        EXPECT_TRUE(Reaches(*good, p)) << c.what;
        good->SendKey(uint8_t('A' + i), false);
        EXPECT_TRUE(inbox.WaitForKey(good->Screen(), uint8_t('A' + i))) << c.what;
    }
    std::string why;
    EXPECT_FALSE(good->Ended(why)) << why;
}

TEST(NetLink, AClientThatSaysNoHelloIsClosed) {
    auto host = StartHost();
    RawClient silent(host->Port());
    EXPECT_TRUE(silent.Closed());
}

TEST(NetLink, AJoinedClientThatFallsSilentIsLetGoAndOthersStay) {
    Host::Settings s;
    // Short for the test, yet long enough that the answering screen's reply
    // to a ping (due within half of it) is not late on a loaded machine.
    s.silenceTime = 4s;
    auto host = StartHost(s);
    Inbox inbox(*host);
    // The screen that answers joins first: it has been quiet the longer.
    auto good = Join(*host);
    ASSERT_TRUE(good);
    RawClient silent(host->Port());
    silent.Hello();
    const auto welcome = silent.Next();
    ASSERT_TRUE(welcome && std::holds_alternative<proto::Welcome>(*welcome));
    const ScreenId screen = std::get<proto::Welcome>(*welcome).screen;
    // From here it neither reads nor sends: the host's pings go unanswered.
    ASSERT_TRUE(inbox.WaitForLeft(screen));
    EXPECT_TRUE(silent.Closed());

    EXPECT_FALSE(std::any_of(inbox.events.begin(), inbox.events.end(), [&](const ScreenEvent& e) {
        return e.kind == ScreenEvent::Kind::Left && e.screen == good->Screen();
    }));
    std::string why;
    EXPECT_FALSE(good->Ended(why)) << why;
    const auto guests = host->Guests();
    ASSERT_EQ(guests.size(), 1u);
    EXPECT_EQ(guests[0].screen, good->Screen());
    host->Show(Numbered(7));
    EXPECT_TRUE(Reaches(*good, Numbered(7)));
    good->SendKey('k', false);
    EXPECT_TRUE(inbox.WaitForKey(good->Screen(), 'k'));
}

TEST(NetLink, ConnectionsThatHaveNotJoinedAreBoundedAndTheirRoomComesBack) {
    auto host = StartHost();
    // Connections that never say what they want fill the host's room for
    // them; a screen that comes meanwhile is turned away, not queued.
    asio::io_context ioc;
    std::vector<tcp::socket> idle;
    for (int i = 0; i < 64; ++i) {
        idle.emplace_back(ioc);
        idle.back().connect({asio::ip::make_address("127.0.0.1"), host->Port()});
    }
    std::string error;
    std::unique_ptr<Guest> guest;
    // The last of them may still be on its way in: a few tries.
    for (int i = 0; i < 50 && (guest = Guest::Join("127.0.0.1", host->Port(), Code, "", error)); ++i) guest.reset();
    EXPECT_FALSE(guest);
    idle.clear();
    EXPECT_TRUE(WaitUntil([&] { return (guest = Guest::Join("127.0.0.1", host->Port(), Code, "", error)) != nullptr; }))
        << error;
}

TEST(NetLink, AClientOverTheMessageRateIsClosed) {
    Host::Settings s;
    s.messagesPerSecond = 0;  // no refill: the burst is all there is
    s.messageBurst = 20;
    auto host = StartHost(s);
    Inbox inbox(*host);
    RawClient raw(host->Port());
    raw.Hello();  // the first of the twenty
    ASSERT_TRUE(raw.Next());
    for (int i = 0; i < 19; ++i) raw.Send(KeyBytes(uint8_t('a' + i)));
    ASSERT_TRUE(inbox.WaitForKey(1, 'a' + 18));
    raw.Send(KeyBytes('!'));
    EXPECT_TRUE(raw.Closed());
    ASSERT_TRUE(inbox.WaitForLeft(1));
    EXPECT_FALSE(std::any_of(inbox.events.begin(), inbox.events.end(),
                             [](const ScreenEvent& e) { return e.kind == ScreenEvent::Kind::Key && e.code == '!'; }));
}

TEST(NetLink, AClientThatNeverReadsHoldsUpNeitherTheGameNorOthers) {
    auto host = StartHost();
    RawClient stalled(host->Port(), 4096);
    stalled.Hello();
    auto guest = Join(*host);
    ASSERT_TRUE(guest);
    // The game's thread shows a new picture again and again; the stalled
    // client's socket fills after a few of them.
    constexpr int Shows = 20000;
    std::atomic<int> shown{0};
    std::thread game([&] {
        for (int i = 1; i <= Shows; ++i) {
            host->Show(Numbered(i));
            shown = i;
        }
    });
    const bool allShown = WaitUntil([&] { return shown == Shows; });
    if (!allShown) host->Stop();  // lets a blocked Show go, so the thread can be joined
    game.join();
    ASSERT_TRUE(allShown) << "Show returned " << shown << " times of " << Shows;
    EXPECT_TRUE(Reaches(*guest, Numbered(Shows)));
    // Once it reads again, the stalled client is brought up to the latest
    // picture too, skipping what it missed.
    ASSERT_TRUE(stalled.Next());  // Welcome
    Picture copy;
    int frames = 0;
    while (!(copy == Numbered(Shows)) && frames < Shows) {
        auto m = stalled.Next();
        ASSERT_TRUE(m && std::holds_alternative<proto::Frame>(*m));
        proto::ApplyFrame(std::get<proto::Frame>(*m), copy);
        ++frames;
    }
    EXPECT_EQ(copy, Numbered(Shows));
    EXPECT_LT(frames, Shows);
}

int Count(const char* folder) {
    int n = 0;
    if (DIR* d = opendir(folder)) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

TEST(NetLink, ManyJoinsAndLeavesLeaveNoDescriptorsOrThreadsBehind) {
    auto host = StartHost();
    // One cycle first, so that what is made once (the resolver's thread, say)
    // is there before the count.
    Join(*host).reset();
    ASSERT_TRUE(WaitUntil([&] { return host->Guests().empty(); }));
    const int fds = Count("/proc/self/fd"), threads = Count("/proc/self/task");
    for (int i = 0; i < 1000; ++i) {
        auto guest = Join(*host);
        ASSERT_TRUE(guest) << "cycle " << i;
        host->Take();
    }
    EXPECT_TRUE(WaitUntil([&] {
        return host->Guests().empty() && Count("/proc/self/fd") <= fds && Count("/proc/self/task") <= threads;
    })) << Count("/proc/self/fd") << " descriptors, " << fds << " before; " << Count("/proc/self/task")
        << " threads, " << threads << " before";
}

TEST(NetLink, StoppingTellsEveryScreenTheGameHasEnded) {
    auto host = StartHost();
    auto one = Join(*host);
    auto two = Join(*host);
    ASSERT_TRUE(one && two);
    host->Stop();
    for (Guest* g : {one.get(), two.get()}) {
        std::string why;
        EXPECT_TRUE(WaitOn(g->WakeFd(), [&] { return g->Ended(why); }));
        EXPECT_EQ(why, "the game has ended");
    }
}

// ---- The web page --------------------------------------------------------------

struct Reply {
    int status = 0;
    std::string type, body;
};

Reply Get(uint16_t port, const std::string& target, bool upgrade = false) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    Reply reply;
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1");
    if (upgrade) {
        request.set(http::field::upgrade, "websocket");
        request.set(http::field::connection, "upgrade");
        request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        request.set(http::field::sec_websocket_version, "13");
    }
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    stream.expires_after(Patience);
    stream.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [&](beast::error_code ec) {
        if (ec) return;
        http::async_write(stream, request, [&](beast::error_code e, size_t) {
            if (e) return;
            http::async_read(stream, buffer, response, [&](beast::error_code e2, size_t) {
                if (e2) return;
                reply.status = response.result_int();
                reply.type = std::string(response[http::field::content_type]);
                reply.body = response.body();
            });
        });
    });
    ioc.run();
    return reply;
}

class NetPage : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("tw-net-page-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "sub");
        Write("index.html", "<!DOCTYPE html><p>the page</p>");
        Write("page.js", "let x = 1;");
        Write(".hidden", "secret");
        Write("sub/inner.js", "inner");
        std::filesystem::create_symlink("/etc", folder_ / "etc");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
    std::filesystem::path folder_;
};

TEST_F(NetPage, ServesOnlyPlainFilesOfItsFolder) {
    Host::Settings s;
    s.pageFolder = folder_.string();
    auto host = StartHost(s);
    const Reply index = Get(host->Port(), "/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.type, "text/html; charset=utf-8");
    EXPECT_EQ(index.body, "<!DOCTYPE html><p>the page</p>");
    const Reply script = Get(host->Port(), "/page.js?v=3");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.type, "text/javascript; charset=utf-8");
    EXPECT_EQ(script.body, "let x = 1;");
    for (const char* target : {"/../x", "/..", "/%2e%2e/x", "/etc/passwd", "//etc/passwd", "/etc", "/.hidden",
                               "/sub", "/sub/inner.js", "/missing.js", "/join", "*"}) {
        const Reply r = Get(host->Port(), target);
        EXPECT_EQ(r.status, 404) << target;
        EXPECT_EQ(r.body.find("secret"), std::string::npos) << target;
    }
    EXPECT_EQ(Get(host->Port(), "/elsewhere", true).status, 404);  // a WebSocket only on /join
}

TEST(NetPageMissing, ABrowserIsToldThePageIsNotThere) {
    auto host = StartHost();
    for (const char* target : {"/", "/page.js"}) {
        const Reply r = Get(host->Port(), target);
        EXPECT_EQ(r.status, 404) << target;
        EXPECT_EQ(r.type, "text/html; charset=utf-8") << target;
        EXPECT_NE(r.body.find("web page of the game was not found"), std::string::npos) << target;
    }
}

}  // namespace
