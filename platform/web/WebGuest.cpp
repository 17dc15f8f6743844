#include "platform/web/WebGuest.h"

#include "net/Protocol.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// ---- The page's side (web/join.js, TumblewicketJoin) --------------------------
// The code from the address, into buffer: its length, or -1 when the page
// does not join.
EM_JS(int, tw_join_code, (char* buffer, int size), {
    var code = typeof TumblewicketJoin !== "undefined" && TumblewicketJoin ? TumblewicketJoin.code : null;
    if (code === null) return -1;
    stringToUTF8(code, buffer, size);
    return lengthBytesUTF8(code);
});
EM_JS(int, tw_join_saved_token, (char* buffer, int size), {
    var token = TumblewicketJoin.savedToken();
    stringToUTF8(token, buffer, size);
    return lengthBytesUTF8(token);
});
EM_JS(void, tw_join_keep_token, (const char* token), { TumblewicketJoin.keepToken(UTF8ToString(token)); });
// Opens the WebSocket and sends hello as its first message.
EM_JS(void, tw_join_open, (const uint8_t* hello, int size), {
    TumblewicketJoin.open(HEAPU8.slice(hello, hello + size));
});
EM_JS(void, tw_join_send, (const uint8_t* data, int size), { TumblewicketJoin.send(HEAPU8.slice(data, data + size)); });
// The next message that came, into buffer: its length, or one of the
// answers below (join.js's Next, the same numbers).
EM_JS(int, tw_join_next, (uint8_t* buffer, int size), {
    var message = TumblewicketJoin.next();
    if (typeof message === "number") return message;
    if (message.length > size) return TumblewicketJoin.Next.TooLong;
    HEAPU8.set(message, buffer);
    return message.length;
});
EM_JS(void, tw_join_welcomed, (int screen), { TumblewicketJoin.welcomed(screen); });

namespace tw {

namespace {

namespace proto = net::protocol;

// What tw_join_next answers instead of a length.
constexpr int NothingCame = -1, Closed = -2, ClosedUnclean = -3, NeverOpened = -4;  // -5: too long
constexpr int64_t AnswerWithinMs = 10000;

class WebGuest final : public net::Guest {
public:
    // Sends the Hello; the answer comes through Drain.
    void Open(const std::string& code, const std::string& token) {
        const proto::Bytes hello = proto::HelloFor(code, token);
        if (hello.empty()) {
            Stop("The join code is wrong.");
            return;
        }
        tw_join_open(hello.data(), static_cast<int>(hello.size()));
    }

    // "" once welcomed, else why not (and nothing yet: still waiting).
    std::optional<std::string> Answer() {
        Drain();
        if (welcomed_) return "";
        if (ended_) return why_;
        return std::nullopt;
    }

    net::ScreenId Screen() const override { return state_.Screen(); }
    std::string Token() const override { return state_.Token(); }

    bool TakePicture(net::Picture& picture) override {
        Drain();
        return state_.TakePicture(picture);
    }

    std::vector<int> TakeTones() override {
        Drain();
        return state_.TakeTones();
    }

    void SendKey(uint8_t code, bool extended) override { Send(proto::Encode(proto::ClientMessage{proto::Key{code, extended}})); }

    void SendMouse(int buttons, int row, int col) override {
        const proto::Bytes bytes = proto::Encode(proto::ClientMessage{proto::Mouse{buttons, row, col}});
        if (proto::DecodeClient(bytes)) Send(bytes);  // only what the host can take
    }

    // No descriptor: each message wakes the page's wait itself.
    int WakeFd() const override { return -1; }

    bool Ended(std::string& why) const override {
        if (ended_) why = why_;
        return ended_;
    }

private:
    void Send(const proto::Bytes& bytes) {
        if (welcomed_ && !ended_) tw_join_send(bytes.data(), static_cast<int>(bytes.size()));
    }

    // Takes in every message that came; the first that has no place ends the
    // connection, as does the socket's close.
    void Drain() {
        while (!ended_) {
            const int n = tw_join_next(buffer_.data(), static_cast<int>(buffer_.size()));
            switch (n) {
            case NothingCame: return;
            case NeverOpened: Stop("The host cannot be reached."); break;
            case Closed:
            case ClosedUnclean:
                if (!welcomed_) Stop("The host closed the connection before it answered.");
                else Stop(n == Closed ? "the host closed the connection" : "the connection to the host was lost");
                break;
            default: {
                std::optional<proto::HostMessage> message;
                if (n >= 0) message = proto::DecodeHost({buffer_.data(), static_cast<size_t>(n)});
                if (!message || !OnMessage(*message)) Stop(Unreadable());  // TooLong too
            }
            }
        }
    }

    std::string Unreadable() const {
        return welcomed_ ? "the host sent a message this version of the game cannot read"
                         : "The host sent a message this version of the game cannot read.";
    }

    // False for a message that has no place where it came.
    bool OnMessage(const proto::HostMessage& message) {
        switch (state_.Take(message)) {
        case proto::GuestState::Step::Misplaced: return false;
        case proto::GuestState::Step::Welcomed:
            welcomed_ = true;
            tw_join_keep_token(state_.Token().c_str());
            tw_join_welcomed(state_.Screen());
            break;
        case proto::GuestState::Step::Refused: Stop(state_.Reason()); break;
        case proto::GuestState::Step::Ended: Stop(std::string(net::GameEndedReason)); break;
        case proto::GuestState::Step::Changed: break;
        }
        return true;
    }

    void Stop(const std::string& why) {
        if (ended_) return;
        ended_ = true;
        why_ = why;
    }

    std::array<uint8_t, proto::MaxHostMessage> buffer_{};
    proto::GuestState state_;
    bool welcomed_ = false;
    bool ended_ = false;
    std::string why_;
};

}  // namespace

std::optional<std::string> PageJoinCode() {
    char code[proto::MaxCodeLength + 2];
    const int length = tw_join_code(code, sizeof code);
    if (length < 0) return std::nullopt;
    // A code longer than any is cut one byte past the longest: still wrong.
    return std::string(code, static_cast<size_t>(std::min<int>(length, sizeof code - 1)));
}

std::unique_ptr<net::Guest> JoinFromPage(Platform& page, const std::string& code, std::string& error) {
    char token[proto::TokenLength + 2];
    const int length = tw_join_saved_token(token, sizeof token);
    auto guest = std::make_unique<WebGuest>();
    guest->Open(code, std::string(token, static_cast<size_t>(std::clamp<int>(length, 0, sizeof token - 1))));
    const int64_t deadline = page.NowMs() + AnswerWithinMs;
    for (;;) {
        if (auto answer = guest->Answer()) {
            error = *answer;
            if (!error.empty()) return nullptr;
            break;
        }
        const int64_t left = deadline - page.NowMs();
        if (left <= 0) {
            error = "The host did not answer.";
            return nullptr;
        }
        page.WaitForInput(static_cast<int>(left));
    }
    // What was pressed while the page joined was meant for no prompt.
    while (page.KeyWaiting()) page.ReadKey();
    return guest;
}

}  // namespace tw
