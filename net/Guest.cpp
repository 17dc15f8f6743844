// The joined side of a shared game: one WebSocket to the host, on a thread of
// its own; the joiner's thread takes the screen and the tones from it.
#include "net/Link.h"
#include "net/Protocol.h"
#include "net/Wake.h"

// Boost 1.74's Asio uses std::exchange without including it.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace tw::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
namespace proto = protocol;

constexpr auto StepTime = 10s;  // to connect, to upgrade, for the Welcome
// Input the host has not taken yet, beyond which more is dropped.
constexpr size_t MaxQueuedInput = 256;

// Two threads meet here. The network's thread runs ioc_ and alone touches the socket, in_ and
// outgoing_ once it has started. The joiner's thread takes pictures and tones under mutex_, posts
// its input to ioc_, and waits on WakeFd. During Connect the two are tied by answer_, which
// carries the result of the join.
class GuestImpl final : public Guest {
public:
    GuestImpl() = default;
    ~GuestImpl() override {
        // Stop makes run() return without waiting for pending operations. The thread must be
        // joined before the members its handlers use are destroyed.
        ioc_.stop();
        if (thread_.joinable()) thread_.join();
    }

    // Connects and waits for the host's answer: "" when welcomed, else why not.
    std::string Connect(const std::string& host, uint16_t port, const std::string& code, const std::string& token) {
        if (!wake_.Valid()) return "no event descriptor could be made";
        host_ = host;
        hello_ = proto::HelloFor(code, token);
        // HelloFor gives nothing for a code it cannot take, so such a code is refused without any
        // connection.
        if (hello_.empty()) return "The join code is wrong.";
        // The future is fetched before the thread starts, since the thread may answer at once.
        std::future<std::string> answer = answer_.get_future();
        resolver_.async_resolve(host, std::to_string(port), tcp::resolver::numeric_service,
                                [this](beast::error_code ec, tcp::resolver::results_type found) {
                                    if (ec) return Answer("cannot find the host " + host_ + ": " + ec.message());
                                    beast::get_lowest_layer(ws_).expires_after(StepTime);
                                    beast::get_lowest_layer(ws_).async_connect(
                                        found, [this](beast::error_code e, const tcp::endpoint&) { OnConnect(e); });
                                });
        // Started after the first operation is queued; with no work, run() would return
        // immediately.
        thread_ = std::thread([this] { ioc_.run(); });
        // Blocks until some handler calls Answer. A path that fails before the welcome must
        // therefore go through Answer, or the caller would wait forever.
        return answer.get();
    }

    // Set once, before Join returns.
    ScreenId Screen() const override { return state_.Screen(); }
    std::string Token() const override { return state_.Token(); }

    bool TakePicture(Picture& picture) override {
        std::lock_guard lock(mutex_);
        // Settle comes after the picture is taken, as what still waits in state_ decides whether
        // the signal may be lowered.
        const bool fresh = state_.TakePicture(picture);
        Settle();
        return fresh;
    }

    std::vector<int> TakeTones() override {
        std::lock_guard lock(mutex_);
        std::vector<int> out = state_.TakeTones();
        Settle();
        return out;
    }

    void SendKey(uint8_t code, bool extended) override {
        Send(proto::Encode(proto::ClientMessage{proto::Key{code, extended}}));
    }
    void SendMouse(int buttons, int row, int col) override {
        const proto::Bytes bytes = proto::Encode(proto::ClientMessage{proto::Mouse{buttons, row, col}});
        // The encoded message is decoded again as the host would do it. One that fails is dropped
        // here, because the host closes a connection that sends a malformed message.
        if (proto::DecodeClient(bytes)) Send(bytes);  // only what the host can take
    }

    int WakeFd() const override { return wake_.Fd(); }

    bool Ended(std::string& why) const override {
        std::lock_guard lock(mutex_);
        endSeen_ = true;
        Settle();
        if (!ended_) return false;
        why = why_;
        return true;
    }

private:
    void Answer(const std::string& error) {
        // A promise can be set only once and throws the second time, so later answers are ignored.
        if (answered_) return;
        answered_ = true;
        answer_.set_value(error);
    }

    void OnConnect(beast::error_code ec) {
        if (ec) return Answer("cannot reach " + host_ + ": " + ec.message());
        // The stream's own timer is turned off here because the WebSocket's timeouts take over.
        beast::get_lowest_layer(ws_).expires_never();
        // Ten seconds for the handshake and sixty without traffic; the final true has Beast send
        // pings on an idle connection, so a quiet host that is still there is not taken for lost.
        ws_.set_option(websocket::stream_base::timeout{StepTime, StepTime * 6, true});
        ws_.read_message_max(proto::MaxHostMessage);
        ws_.binary(true);
        ws_.async_handshake(host_, "/join", [this](beast::error_code e) {
            if (e) return Answer("cannot join at " + host_ + ": " + e.message());
            // hello_ is a member because its bytes must stay in place until the write completes.
            ws_.async_write(asio::buffer(hello_), [this](beast::error_code e2, size_t) {
                if (e2) return Answer("cannot join at " + host_ + ": " + e2.message());
                Read();
            });
        });
    }

    void Read() {
        ws_.async_read(in_, [this](beast::error_code ec, size_t) {
            if (ec) {
                if (!answered_) return Answer("the host closed the connection before it answered");
                return End(ec == websocket::error::closed ? "the host closed the connection"
                                                         : "the connection to the host was lost: " + ec.message());
            }
            const auto data = in_.cdata();
            std::optional<proto::HostMessage> message;
            // A text message leaves message empty and so ends the connection like one that cannot
            // be decoded.
            if (ws_.got_binary())
                message = proto::DecodeHost({static_cast<const uint8_t*>(data.data()), data.size()});
            // Consumed only after decoding, since data points into this buffer, and before the
            // next read, which would otherwise append to the old bytes.
            in_.consume(in_.size());
            if (!message || !OnMessage(*message))
                return End("the host sent a message this version of the game cannot read");
            Read();
        });
    }

    // False for a message that has no place where it came.
    bool OnMessage(const proto::HostMessage& message) {
        std::unique_lock lock(mutex_);
        switch (state_.Take(message)) {
        case proto::GuestState::Step::Misplaced: return false;
        case proto::GuestState::Step::Welcomed:
            // The lock is released before the answer wakes the thread that is blocked in Connect.
            lock.unlock();
            Answer("");
            return true;
        case proto::GuestState::Step::Refused: {
            const std::string reason = state_.Reason();
            lock.unlock();
            Answer(reason);
            return true;
        }
        case proto::GuestState::Step::Ended:
            ended_ = true;
            why_ = GameEndedReason;
            break;
        case proto::GuestState::Step::Changed: break;
        }
        // Raised with the lock still held, so that a Settle on the other thread cannot fall
        // between the change and the signal.
        wake_.Raise();
        return true;
    }

    void End(const std::string& why) {
        // Before the welcome nobody asks Ended yet, so the reason becomes the result of Connect
        // instead.
        if (!answered_) return Answer(why);
        std::lock_guard lock(mutex_);
        // The first reason stays: when the host has said that the game ended, the closing of the
        // connection that follows does not replace it.
        if (ended_) return;
        ended_ = true;
        endSeen_ = false;
        why_ = why;
        wake_.Raise();
    }

    void Send(proto::Bytes bytes) {
        // Posted, because outgoing_ and the socket belong to the network's thread.
        asio::post(ioc_, [this, bytes = std::move(bytes)]() mutable {
            if (outgoing_.size() >= MaxQueuedInput) return;
            outgoing_.push_back(std::move(bytes));
            // A size of 1 means that no write was under way. Otherwise the handler of the running
            // write goes on with the queue, so there are never two writes at a time.
            if (outgoing_.size() == 1) WriteNext();
        });
    }

    void WriteNext() {
        // The message stays at the front until it is written; adding to the back of a deque does
        // not move it. The one being written counts towards MaxQueuedInput.
        ws_.async_write(asio::buffer(outgoing_.front()), [this](beast::error_code ec, size_t) {
            if (ec) {
                outgoing_.clear();
                return;  // the read that fails with it says why
            }
            outgoing_.pop_front();
            if (!outgoing_.empty()) WriteNext();
        });
    }

    // Lowered once nothing waits for the joiner's thread (mutex_ held).
    void Settle() const {
        if (!state_.Waiting() && (!ended_ || endSeen_)) wake_.Lower();
    }

    asio::io_context ioc_;
    tcp::resolver resolver_{ioc_};
    websocket::stream<beast::tcp_stream> ws_{ioc_};
    std::thread thread_;
    std::string host_;
    proto::Bytes hello_;
    beast::flat_buffer in_;
    std::deque<proto::Bytes> outgoing_;
    std::promise<std::string> answer_;
    bool answered_ = false;

    // Mutable, like the mutex, because the const Ended locks and may lower the signal.
    mutable WakeSignal wake_;
    mutable std::mutex mutex_;
    proto::GuestState state_;
    bool ended_ = false;
    mutable bool endSeen_ = false;
    std::string why_;
};

}  // namespace

std::unique_ptr<Guest> Guest::Join(const std::string& host, uint16_t port, const std::string& code,
                                   const std::string& token, std::string& error) {
    // On failure guest is destroyed on return, which stops and joins its thread; the caller gets
    // null and the reason in error.
    auto guest = std::make_unique<GuestImpl>();
    error = guest->Connect(host, port, code, token);
    if (!error.empty()) return nullptr;
    return guest;
}

}  // namespace tw::net
