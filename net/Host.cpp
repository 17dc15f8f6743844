// The host's side of a shared game: one port for the web page (HTTP) and the
// screens that join (a WebSocket on /join), all on one thread of its own.
#include "net/JoinCode.h"
#include "net/Link.h"
#include "net/Protocol.h"
#include "net/Wake.h"

// Boost 1.74's Asio uses std::exchange without including it.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tw::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace proto = protocol;

// How long a connection may take to send its request or its Hello, and a
// closing handshake to finish.
constexpr auto RequestTime = 10s;
// Counted from Client::Accept, so the WebSocket handshake and the Hello share these seconds.
constexpr auto HelloTime = 5s;
// Used in three places: as the WebSocket's handshake timeout, for a write that stalls while
// closing, and as the limit on Stop.
constexpr auto CloseTime = 3s;
// Connections that have not joined (yet): page loads and Hellos under way.
constexpr size_t MaxWaitingConnections = 64;
// Tones a stalled client may fall behind by before newer ones are dropped.
constexpr size_t MaxQueuedTones = 16;
// 64 shifted left by 20 is 67,108,864 bytes. A larger file is treated as not found.
constexpr size_t MaxPageFileBytes = 64u << 20;

// getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on until the
// whole buffer is filled.
void RandomBytes(uint8_t* out, size_t n) {
    while (n > 0) {
        const ssize_t got = getrandom(out, n, 0);
        if (got > 0) {
            out += got;
            n -= static_cast<size_t>(got);
        }
    }
}

// Letters that no one mistakes for another when reading them out or typing
// them: no vowels (no words), no l (like 1).
constexpr std::string_view CodeLetters = "bcdfghjkmnpqrstvwxz";
constexpr size_t CodeLength = 16;  // 16 letters of 19: 67 bits

// 256 / 19 is 13, and 13 * 19 is 247, so bytes 0 to 246 are used, 13 for each letter. Bytes 247 to
// 255 are thrown away; taken along, they would give the first nine letters a 14th chance.
std::string NewCode() {
    std::string code;
    while (code.size() < CodeLength) {
        uint8_t b = 0;
        RandomBytes(&b, 1);
        // Only the bytes that map evenly onto the letters.
        if (b < 256 / CodeLetters.size() * CodeLetters.size()) code += CodeLetters[b % CodeLetters.size()];
    }
    return code;
}

// As typed: case, spaces and dashes do not matter.
std::string NormalCode(std::string_view code) {
    // Both the host's own code and the one a joiner sends pass through here before they are
    // compared: "BCDF-ghjk" and "bcdf ghjk" both become "bcdfghjk".
    std::string out;
    for (char c : code) {
        if (c == '-' || c == ' ') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Shown in groups of four, so that it is read out and typed easily.
std::string ShownCode(const std::string& code) {
    std::string out;
    // The dash goes before positions 4, 8 and 12, so 16 letters show as 19 characters with no dash
    // at either end. NormalCode takes the dashes out again.
    for (size_t i = 0; i < code.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += '-';
        out += code[i];
    }
    return out;
}

// Sixteen random bytes become 32 hexadecimal digits, the high half of each byte first: 0xA7 gives
// "a7".
std::string NewToken() {
    uint8_t bits[16];
    RandomBytes(bits, sizeof bits);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string token;
    for (uint8_t b : bits) {
        token += Hex[b >> 4];
        token += Hex[b & 15];
    }
    return token;
}

std::string_view ContentType(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> Types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
    };
    // The match respects case and needs something before the ending. Unknown endings fall through
    // to the general binary type.
    for (const auto& [ending, type] : Types)
        if (name.size() > ending.size() && name.ends_with(ending)) return type;
    return "application/octet-stream";
}

// A plain file name directly in the page's folder: no folders, nothing
// hidden, nothing that a shell or a path would read differently.
bool PlainName(std::string_view name) {
    // Refusing a leading dot covers "." and ".." as well as hidden files. The slash is not among
    // the characters allowed below, so "app.js" passes and "img/app.js" does not.
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

// The whole of a regular file, or nothing.
std::optional<std::string> ReadPageFile(const std::string& folder, std::string_view name) {
    const std::string path = folder + "/" + std::string(name);
    // O_NONBLOCK keeps the open from hanging the network's only thread if the name belongs to a
    // pipe; the check for a regular file then rejects it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st {};
    // The size limit is checked before the body is allocated.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= MaxPageFileBytes) {
        std::string body(static_cast<size_t>(st.st_size), '\0');
        size_t done = 0;
        while (done < body.size()) {
            const ssize_t n = read(fd, body.data() + done, body.size() - done);
            // An error or an early end, as when the file shrinks meanwhile, leaves done short, and
            // the result is then nothing instead of a part of the file.
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (done == body.size()) out = std::move(body);
    }
    close(fd);
    return out;
}

constexpr std::string_view NoPage =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tumblewicket</title></head>\n"
    "<body><p>The web page of the game was not found on the host, so a browser cannot join this game.\n"
    "A terminal can: <code>tumblewicket --join HOST:PORT CODE</code></p></body></html>\n";

class HostImpl;

// A screen's WebSocket, from the upgrade to the close.
class Client : public std::enable_shared_from_this<Client> {
public:
    Client(HostImpl& host, beast::tcp_stream&& stream, std::string address)
        : host_(host), ws_(std::move(stream)), address_(std::move(address)), timer_(ws_.get_executor()) {}

    void Accept(http::request<http::empty_body> request);
    void Pump();
    void QueueTone(int hz);
    void End();  // the game ended: tell the client, then close
    const std::string& Address() const { return address_; }

private:
    void Read();
    void OnMessage();
    void OnHello(const proto::Hello& hello);
    void Answer(const proto::Hello& hello);
    void Send(proto::Bytes bytes);
    void Close(websocket::close_code code);
    void CloseNow();
    void Finish();
    bool WithinRate();

    HostImpl& host_;
    websocket::stream<beast::tcp_stream> ws_;
    std::string address_;
    asio::steady_timer timer_;
    beast::flat_buffer in_;
    // The bytes of the write under way. Pump replaces them only while writing_ is false, since the
    // socket reads from them until then.
    proto::Bytes out_;
    // closing_ is set once a close has been decided, finished_ once the socket is gone and the
    // client no longer counts. Neither is reset.
    bool writing_ = false, closing_ = false, finished_ = false;
    websocket::close_code closeCode_ = websocket::close_code::normal;
    // After this message is written, the connection is closed.
    bool lastMessage_ = false;
    // Answers and the final message. They go ahead of tones and pictures and, unlike tones, are
    // not dropped when the client is slow.
    std::deque<proto::Bytes> control_;
    std::deque<int> tones_;
    ScreenId screen_ = 0;  // 0 until joined
    // The picture the client has after the last frame, and so the base from which the next frame's
    // changes are worked out.
    Picture sent_;
    bool sentAny_ = false;
    uint64_t sentVersion_ = 0;
    double allowance_ = 0;
    Clock::time_point allowanceAt_{};
};

// A connection before it is known what it wants: an HTTP request.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HostImpl& host, tcp::socket socket, std::string address)
        : host_(host), stream_(std::move(socket)), address_(std::move(address)) {}
    ~Connection();
    void Start();

private:
    void OnRequest();
    void Respond(http::status status, std::string_view type, std::string body, bool head);

    HostImpl& host_;
    beast::tcp_stream stream_;
    std::string address_;
    beast::flat_buffer buffer_;
    // The parser and the response are members because the asynchronous read and write refer to
    // them until they complete.
    http::request_parser<http::empty_body> parser_;
    http::response<http::string_body> response_;
    // Tells the destructor whether the place among the waiting connections has passed to a Client.
    bool upgraded_ = false;
};

// The game's thread calls the overridden methods, and the network's thread runs ioc_ with the
// connections and clients. Pictures go out through latest_ and version_, events come back through
// events_, both under mutex_; other work for the clients is posted to ioc_. A connection counts as
// waiting from Connection::Start until it ends or its client gets a seat.
class HostImpl final : public Host {
public:
    explicit HostImpl(const Settings& settings) : settings_(settings) {
        // Screen number 0 means "not joined", so at least one screen and at most 255 are numbered
        // from 1. The extra slot lets the number serve as the index: four screens use slots 1 to
        // 4.
        settings_.maxScreens = std::clamp<size_t>(settings_.maxScreens, 1, 255);
        code_ = NormalCode(settings_.code);
        // Tested after normalising, so a code of nothing but dashes and spaces is also replaced by
        // a new one.
        if (code_.empty()) code_ = NewCode();
        slots_.resize(settings_.maxScreens + 1);
    }
    ~HostImpl() override { Stop(); }

    bool Listen(std::string& error) {
        if (!wake_.Valid()) {
            error = "no event descriptor could be made";
            return false;
        }
        boost::system::error_code ec;
        const auto address = asio::ip::make_address(settings_.address, ec);
        if (ec) {
            error = "\"" + settings_.address + "\" is not an IP address";
            return false;
        }
        const tcp::endpoint endpoint(address, settings_.port);
        // Each call reports into ec and the first failure ends the chain. Reusing the address lets
        // a new game bind the port while old connections to it are still winding down.
        if (acceptor_.open(endpoint.protocol(), ec) || acceptor_.set_option(asio::socket_base::reuse_address(true), ec) ||
            acceptor_.bind(endpoint, ec) || acceptor_.listen(asio::socket_base::max_listen_connections, ec)) {
            error = "cannot listen on " + settings_.address + " port " + std::to_string(settings_.port) + ": " +
                    ec.message();
            return false;
        }
        // Asked after binding, so that Port gives the number the system chose when the setting was
        // 0.
        bound_ = acceptor_.local_endpoint(ec);
        // An accept must be pending before the thread starts, or run() would find no work and
        // return.
        AcceptNext();
        thread_ = std::thread([this] { ioc_.run(); });
        return true;
    }

    std::string Code() const override { return ShownCode(code_); }
    std::string Address() const override { return bound_.address().to_string(); }
    uint16_t Port() const override { return bound_.port(); }

    void Show(const Picture& picture) override {
        {
            std::lock_guard lock(mutex_);
            // A picture equal to the last one keeps its version, so no client is woken for it.
            if (picture == latest_) return;
            latest_ = picture;
            ++version_;
        }
        // One wake-up for the network's thread however often the game shows.
        if (!showPosted_.exchange(true))
            asio::post(ioc_, [this] {
                // Cleared before the clients are served: a Show that comes during the loop then
                // posts another round, and its picture is not left lying.
                showPosted_ = false;
                for (const auto& c : clients_) c->Pump();
            });
    }

    void Tone(int hz) override {
        hz = std::clamp(hz, 0, proto::MaxToneHz);
        // Posted, since clients_ and the tone queues belong to the network's thread.
        asio::post(ioc_, [this, hz] {
            for (const auto& c : clients_) c->QueueTone(hz);
        });
    }

    std::vector<ScreenEvent> Take() override {
        std::lock_guard lock(mutex_);
        std::vector<ScreenEvent> out;
        out.swap(events_);
        // Lowered under the same lock with which Push raises it, so an event cannot be left in the
        // list with the signal down.
        wake_.Lower();
        return out;
    }

    int WakeFd() const override { return wake_.Fd(); }

    std::vector<Guest> Guests() const override {
        std::lock_guard lock(mutex_);
        return guests_;
    }

    void Stop() override {
        // A second call, such as the destructor's after an explicit Stop, finds the thread joined
        // and does nothing. The same holds when Listen failed.
        if (!thread_.joinable()) return;
        asio::post(ioc_, [this] {
            // Set first, because both AcceptNext and StopWhenQuiet look at it.
            stopping_ = true;
            boost::system::error_code ec;
            acceptor_.close(ec);
            // The loop runs over a copy, as a client that finishes takes itself out of clients_.
            for (const auto& c : std::vector(clients_.begin(), clients_.end())) c->End();
            // With no clients there is nobody whose leaving would end the run, so this has to be
            // asked once here.
            StopWhenQuiet();
            // A client that never reads cannot take its Ended: stop anyway.
            stopTimer_.expires_after(CloseTime);
            stopTimer_.async_wait([this](boost::system::error_code) { ioc_.stop(); });
        });
        thread_.join();
        // Cleared only after the join, when no handler can touch the set any more.
        clients_.clear();
    }

    // ---- The network's thread ----------------------------------------------
    const Settings& Setup() const { return settings_; }

    // The latest picture, when it is newer than the version given.
    bool Latest(uint64_t& version, Picture& picture) {
        std::lock_guard lock(mutex_);
        // The caller keeps the version it last saw. version_ starts at 1, so a caller that begins
        // with 0 gets a picture on its first call, even before the game has shown one.
        if (version == version_) return false;
        version = version_;
        picture = latest_;
        return true;
    }

    void Push(const ScreenEvent& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        wake_.Raise();
    }

    bool MayWait() const { return waiting_ < static_cast<int>(MaxWaitingConnections); }
    void Waiting(int change) { waiting_ += change; }
    void Track(const std::shared_ptr<Client>& c) { clients_.insert(c); }
    void Untrack(const std::shared_ptr<Client>& c) {
        clients_.erase(c);
        // The last client to go after Stop ends the run without waiting for the stop timer.
        StopWhenQuiet();
    }

    Clock::time_point AnswerTime(const std::string& address) { return penalties_.AnswerTime(address, Clock::now()); }

    void WrongCode(const std::string& address) {
        // What is recorded here feeds AnswerTime, which sets when the next Hello from the same
        // address is answered.
        penalties_.WrongCode(address, Clock::now());
        Log("a wrong join code from " + address);
    }

    bool CodeMatches(const std::string& given) const { return SameCode(NormalCode(given), code_); }

    // A screen number for a joiner: its own again for its token when that
    // screen is not connected, else one never given, else the one that has
    // been gone longest. 0 when the game is full.
    ScreenId Seat(const std::string& token, std::string& newToken, bool& back) {
        // joined_ equals the number of connected slots. Below the limit at least one slot is free,
        // so one of the three searches must find it and pick is not 0 afterwards.
        if (joined_ >= settings_.maxScreens) return 0;
        size_t pick = 0;
        for (size_t s = 1; s < slots_.size() && !token.empty(); ++s)
            if (!slots_[s].connected && slots_[s].token == token) pick = s;
        // Decided before the other searches, which also set pick but do not make the joiner a
        // returning one.
        back = pick != 0;
        for (size_t s = 1; s < slots_.size() && pick == 0; ++s)
            if (slots_[s].token.empty()) pick = s;
        // A slot that was never given is not displaced, as its token is empty. Otherwise the
        // smallest leftAt wins: if screens 1 and 2 left as numbers 5 and 3, screen 2 is given
        // away.
        for (size_t s = 1; s < slots_.size() && !back; ++s)
            if (!slots_[s].connected && !slots_[s].token.empty() &&
                (pick == 0 || (!slots_[pick].token.empty() && slots_[s].leftAt < slots_[pick].leftAt)))
                pick = s;
        Slot& slot = slots_[pick];
        // A newcomer's token replaces the one of the screen that had the slot before, which can
        // then no longer claim it.
        if (!back) slot.token = NewToken();
        slot.connected = true;
        newToken = slot.token;
        ++joined_;
        return static_cast<ScreenId>(pick);
    }

    void Joined(ScreenId screen, const std::string& address, bool back) {
        {
            std::lock_guard lock(mutex_);
            // The guest is listed before the event is pushed, so the game finds it in Guests when
            // it takes the event. The lock ends in between because Push takes the same mutex,
            // which is not recursive.
            guests_.push_back({screen, address});
        }
        ScreenEvent e;
        e.kind = ScreenEvent::Kind::Joined;
        e.screen = screen;
        e.rejoined = back;
        Push(e);
    }

    void Left(ScreenId screen) {
        Slot& slot = slots_[static_cast<size_t>(screen)];
        slot.connected = false;
        // A running count instead of a time gives each departure its own place in the order, with
        // no ties.
        slot.leftAt = ++leaveCount_;
        --joined_;
        {
            std::lock_guard lock(mutex_);
            // Removed before the event goes out, in the same order as in Joined.
            std::erase_if(guests_, [screen](const Guest& g) { return g.screen == screen; });
        }
        ScreenEvent e;
        e.kind = ScreenEvent::Kind::Left;
        e.screen = screen;
        Push(e);
    }

    void Malformed(const std::string& address, const std::string& what) {
        ++malformed_;
        Log(what + " from " + address + " closed its connection (" + std::to_string(malformed_) +
            " malformed so far)");
    }

    void Log(const std::string& line) { std::fprintf(stderr, "network: %s\n", line.c_str()); }

private:
    struct Slot {
        std::string token;  // empty: never given
        bool connected = false;
        uint64_t leftAt = 0;
    };
    // One accept is pending at a time, and its handler starts the next. A return without doing so
    // ends the accepting, which is meant only when the host is stopping.
    void AcceptNext() {
        acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || stopping_) return;
            if (ec) {
                // Out of descriptors, say: try again in a moment, not at once.
                acceptTimer_.expires_after(100ms);
                acceptTimer_.async_wait([this](boost::system::error_code e) {
                    // The timer reports an error when it is cancelled, and accepting is then not
                    // resumed.
                    if (!e) AcceptNext();
                });
                return;
            }
            boost::system::error_code bad;
            const auto peer = socket.remote_endpoint(bad);
            // Over the limit, or with a peer already gone, the socket is simply destroyed and so
            // closed; accepting goes on.
            if (MayWait() && !bad)
                std::make_shared<Connection>(*this, std::move(socket), peer.address().to_string())->Start();
            AcceptNext();
        });
    }

    void StopWhenQuiet() {
        if (stopping_ && clients_.empty()) ioc_.stop();
    }

    Settings settings_;
    std::string code_;
    WakeSignal wake_;

    mutable std::mutex mutex_;  // what the game's thread shares
    Picture latest_;
    // Must start above 0, the version a new client begins with.
    uint64_t version_ = 1;
    std::vector<ScreenEvent> events_;
    std::vector<Guest> guests_;
    // True while a round of pumping is posted but has not begun. Both threads use it without the
    // mutex, hence atomic.
    std::atomic<bool> showPosted_{false};

    // The network's thread only. Declared before the io_context, so that
    // the connections it still holds when it goes find them in place.
    std::vector<Slot> slots_;
    size_t joined_ = 0;
    int waiting_ = 0;
    uint64_t leaveCount_ = 0, malformed_ = 0;
    JoinPenalties penalties_;
    bool stopping_ = false;

    asio::io_context ioc_;
    tcp::acceptor acceptor_{ioc_};
    asio::steady_timer stopTimer_{ioc_}, acceptTimer_{ioc_};
    tcp::endpoint bound_;
    std::set<std::shared_ptr<Client>> clients_;
    std::thread thread_;
};

// ---- Connection ----------------------------------------------------------------

Connection::~Connection() {
    // Gives back the place taken in Start, unless a Client has taken it over and gives it back
    // itself.
    if (!upgraded_) host_.Waiting(-1);
}

void Connection::Start() {
    host_.Waiting(+1);
    parser_.header_limit(8 * 1024);
    stream_.expires_after(RequestTime);
    // The handler's self is what keeps the connection alive. When the read fails nothing else
    // holds it, so it is destroyed, which closes the socket.
    http::async_read(stream_, buffer_, parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (!ec) self->OnRequest();
    });
}

void Connection::OnRequest() {
    auto& request = parser_.get();
    std::string_view target(request.target().data(), request.target().size());
    // Cuts off the query: "/app.js?x=1" becomes "/app.js". Without a question mark find gives npos
    // and the whole target stays.
    target = target.substr(0, target.find('?'));
    if (websocket::is_upgrade(request)) {
        if (target != "/join") return Respond(http::status::not_found, "text/plain; charset=utf-8", "Not found\n", false);
        upgraded_ = true;  // the client counts as waiting from here
        auto client = std::make_shared<Client>(host_, std::move(stream_), address_);
        // Tracked before the handshake, so that Stop reaches clients that are still on their way
        // in.
        host_.Track(client);
        client->Accept(parser_.release());
        return;
    }
    const bool head = request.method() == http::verb::head;
    if (request.method() != http::verb::get && !head)
        return Respond(http::status::method_not_allowed, "text/plain; charset=utf-8", "Only GET\n", head);
    const std::string& folder = host_.Setup().pageFolder;
    // Answered with a page of its own, so that someone with a browser learns how to join from a
    // terminal.
    if (folder.empty()) return Respond(http::status::not_found, "text/html; charset=utf-8", std::string(NoPage), head);
    if (target.empty() || target.front() != '/')
        return Respond(http::status::not_found, "text/plain; charset=utf-8", "Not found\n", head);
    std::string_view name = target.substr(1);
    // The bare "/" asks for the start page.
    if (name.empty()) name = "index.html";
    std::optional<std::string> body;
    // The name is checked before it becomes part of a path. A refused name and a missing file get
    // the same answer.
    if (PlainName(name)) body = ReadPageFile(folder, name);
    if (!body) return Respond(http::status::not_found, "text/plain; charset=utf-8", "Not found\n", head);
    Respond(http::status::ok, ContentType(name), std::move(*body), head);
}

void Connection::Respond(http::status status, std::string_view type, std::string body, bool head) {
    response_ = {};
    response_.result(status);
    response_.version(11);
    response_.set(http::field::content_type, beast::string_view(type.data(), type.size()));
    response_.set(http::field::cache_control, "no-cache");
    response_.set("X-Content-Type-Options", "nosniff");
    // One response for each connection: the sending side is shut down after the write, and the
    // connection goes when the handler lets go of it.
    response_.keep_alive(false);
    response_.body() = std::move(body);
    response_.prepare_payload();
    // Order matters: prepare_payload has set Content-Length from the full body, and a HEAD
    // response must carry that length without the body.
    if (head) response_.body().clear();
    stream_.expires_after(RequestTime);
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code, size_t) {
        beast::error_code ignored;
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
}

// ---- Client --------------------------------------------------------------------

void Client::Accept(http::request<http::empty_body> request) {
    // The TCP stream still has the expiry set for the request, which would cut the WebSocket off;
    // from here the WebSocket's own timeouts apply.
    beast::get_lowest_layer(ws_).expires_never();
    // A screen that has gone without a word (a dropped network) is pinged,
    // and let go when not even the answer comes: its seat is free again.
    ws_.set_option(websocket::stream_base::timeout{CloseTime, host_.Setup().silenceTime, true});
    ws_.read_message_max(proto::MaxClientMessage);
    ws_.binary(true);
    timer_.expires_after(HelloTime);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        // This wait is replaced as soon as a Hello arrives, because OnHello sets the same timer
        // anew.
        if (!ec && self->screen_ == 0 && !self->closing_) self->Close(websocket::close_code::policy_error);
    });
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
        if (ec) return self->Finish();
        self->Read();
    });
}

void Client::Read() {
    // Only one read is pending at a time. After an input message OnMessage starts the next one,
    // while a Hello holds reading back until Answer has given a seat.
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec == websocket::error::message_too_big) self->host_.Malformed(self->address_, "a message too long");
        if (ec) return self->Finish();
        self->OnMessage();
    });
}

// The allowance fills with time and each message costs 1. With a burst of 20 and 10 messages a
// second, 20 may come at once, and half a second later 5 more; however long the silence, it does
// not rise above 20.
bool Client::WithinRate() {
    const auto now = Clock::now();
    const auto& s = host_.Setup();
    // A clock value of zero marks the first message, which starts with the full burst.
    if (allowanceAt_ == Clock::time_point{}) {
        allowance_ = s.messageBurst;
    } else {
        const double seconds = std::chrono::duration<double>(now - allowanceAt_).count();
        allowance_ = std::min<double>(s.messageBurst, allowance_ + seconds * s.messagesPerSecond);
    }
    allowanceAt_ = now;
    if (allowance_ < 1) return false;
    allowance_ -= 1;
    return true;
}

void Client::OnMessage() {
    const auto data = in_.cdata();
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data.data()), data.size());
    std::optional<proto::ClientMessage> message;
    if (ws_.got_binary()) message = proto::DecodeClient(bytes);
    // Only after decoding, as bytes points into this buffer.
    in_.consume(in_.size());
    if (closing_) return Read();  // what comes while the close is under way is let go
    if (!WithinRate()) {
        host_.Log(address_ + " sent too many messages too fast; closed");
        return Close(websocket::close_code::policy_error);
    }
    const bool hello = message && std::holds_alternative<proto::Hello>(*message);
    // A Hello is wanted exactly while the client has no screen. Input before the Hello and a
    // second Hello after it are therefore both malformed.
    if (!message || hello != (screen_ == 0)) {
        host_.Malformed(address_, "a malformed message");
        return Close(websocket::close_code::policy_error);
    }
    // Returns without a new Read, so nothing more is taken from this client until it has been
    // answered.
    if (hello) return OnHello(std::get<proto::Hello>(*message));
    ScreenEvent e;
    // The screen number comes from the seat and not from the message, so a client can send input
    // only as its own screen.
    e.screen = screen_;
    if (const auto* key = std::get_if<proto::Key>(&*message)) {
        e.kind = ScreenEvent::Kind::Key;
        e.code = key->code;
        e.extended = key->extended;
    } else {
        const auto& mouse = std::get<proto::Mouse>(*message);
        e.kind = ScreenEvent::Kind::Mouse;
        e.buttons = mouse.buttons;
        e.row = mouse.row;
        e.col = mouse.col;
    }
    host_.Push(e);
    Read();
}

void Client::OnHello(const proto::Hello& hello) {
    timer_.cancel();
    // The answer may be held back until the time found for this address. The one timer serves in
    // turn as the Hello's limit, this delay and the limit on closing; a new expiry cancels the
    // wait before it.
    timer_.expires_at(host_.AnswerTime(address_));
    timer_.async_wait([self = shared_from_this(), hello](boost::system::error_code ec) {
        // Closing may have begun during the delay, and then no seat may be taken.
        if (ec || self->closing_) return;
        self->Answer(hello);
    });
}

void Client::Answer(const proto::Hello& hello) {
    auto refuse = [this](const std::string& reason) {
        // Set before Send, since Send may start the write at once and Pump notes at that moment
        // whether the message is the last.
        lastMessage_ = true;
        Send(proto::Encode(proto::HostMessage{proto::Refused{reason}}));
    };
    // The code is checked first, so a joiner without it is told neither about the version nor
    // about free seats.
    if (!host_.CodeMatches(hello.code)) {
        host_.WrongCode(address_);
        return refuse("The join code is wrong.");
    }
    if (hello.version != proto::Version) return refuse("The host plays another version of the game's network.");
    std::string token;
    bool back = false;
    screen_ = host_.Seat(hello.token, token, back);
    if (screen_ == 0) {
        const size_t n = host_.Setup().maxScreens;
        return refuse("The game is full: " + std::to_string(n) + (n == 1 ? " screen is" : " screens are") +
                      " joined already.");
    }
    // The client now counts as joined and no longer as waiting. Finish tells the two apart by
    // screen_, so the seat and this change belong together.
    host_.Waiting(-1);
    uint64_t version = 0;
    Picture now;
    // Fetched for the display type in the Welcome. The version goes into a local variable so that
    // Pump still sees the picture as unsent.
    host_.Latest(version, now);
    // The game hears of the screen before the screen hears it is in.
    host_.Joined(screen_, address_, back);
    // The first frame follows at once: sentVersion_ is older than any.
    Send(proto::Encode(proto::HostMessage{proto::Welcome{proto::Version, screen_, token, now.displayType}}));
    Read();
}

void Client::Send(proto::Bytes bytes) {
    control_.push_back(std::move(bytes));
    Pump();
}

void Client::QueueTone(int hz) {
    if (screen_ == 0 || closing_) return;
    // When the queue is full the new tone is dropped and the older ones keep their order.
    if (tones_.size() < MaxQueuedTones) tones_.push_back(hz);
    Pump();
}

void Client::End() {
    if (closing_ || finished_) return;
    // A client that has not joined knows no game that could end, so it is closed without a
    // message.
    if (screen_ == 0) return Close(websocket::close_code::going_away);
    tones_.clear();
    lastMessage_ = true;
    // Goes through control_, so a Welcome still waiting there is written before it.
    Send(proto::Encode(proto::HostMessage{proto::Ended{}}));
}

// Writes the next thing this client is due, when its last write is done:
// its answers first, then tones, then the newest picture as changes.
void Client::Pump() {
    // One write at a time: a call during a write does nothing, as the write's handler calls Pump
    // again.
    if (writing_ || finished_ || (closing_ && control_.empty())) return;
    if (!control_.empty()) {
        out_ = std::move(control_.front());
        control_.pop_front();
    } else if (screen_ == 0 || lastMessage_) {
        return;
    } else if (!tones_.empty()) {
        out_ = proto::Encode(proto::HostMessage{proto::Tone{tones_.front()}});
        tones_.pop_front();
    } else {
        Picture now;
        // Clients that fall behind skip pictures, because only the latest is fetched. If the game
        // changed the picture and changed it back meanwhile, the version is newer but the picture
        // equals sent_, and nothing is written.
        if (!host_.Latest(sentVersion_, now) || (sentAny_ && now == sent_)) return;
        // The first frame has no base, hence the null; later ones hold the changes against sent_.
        out_ = proto::Encode(proto::HostMessage{proto::MakeFrame(sentAny_ ? &sent_ : nullptr, now)});
        sent_ = now;
        sentAny_ = true;
    }
    // True only when nothing is queued behind this message. With Welcome and Ended both waiting,
    // the Welcome goes out with false and the Ended with true.
    const bool last = lastMessage_ && control_.empty();
    writing_ = true;
    ws_.async_write(asio::buffer(out_), [self = shared_from_this(), last](beast::error_code ec, size_t) {
        self->writing_ = false;
        if (ec) return self->Finish();
        // A close asked for during the write was put off until now.
        if (self->closing_) return self->CloseNow();
        if (last) return self->Close(websocket::close_code::normal);
        self->Pump();
    });
}

void Client::Close(websocket::close_code code) {
    if (closing_ || finished_) return;
    closing_ = true;
    closeCode_ = code;
    // Answers not yet begun are dropped; only the write under way may still complete.
    control_.clear();
    if (!writing_) return CloseNow();
    // The write under way ends first; a stalled one is cut off.
    timer_.expires_after(CloseTime);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (!ec) self->Finish();
    });
}

void Client::CloseNow() {
    // Finish follows whether the closing handshake succeeds or not.
    ws_.async_close(closeCode_, [self = shared_from_this()](beast::error_code) { self->Finish(); });
}

void Client::Finish() {
    // The read, the write, the close and the timer can each end here, and the seat or waiting
    // place must be given back exactly once.
    if (finished_) return;
    finished_ = true;
    timer_.cancel();
    beast::get_lowest_layer(ws_).close();
    if (screen_ != 0)
        host_.Left(screen_);
    else
        host_.Waiting(-1);
    // Takes away the set's reference; the handler that called holds another, so the object lasts
    // until that handler is done.
    host_.Untrack(shared_from_this());
}

}  // namespace

std::unique_ptr<Host> Host::Start(const Settings& settings, std::string& error) {
    auto host = std::make_unique<HostImpl>(settings);
    // When listening fails no thread was started, so the host can be destroyed at once; error
    // holds the reason.
    if (!host->Listen(error)) return nullptr;
    return host;
}

}  // namespace tw::net
