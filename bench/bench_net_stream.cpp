// What a shared game sends to one joined screen, against what the terminal
// stream takes for the same frames: the benchmark's frame sequences (a fast
// demonstration pass and a normal-speed game on the virtual machine), each
// page sent as the host sends it to a client that keeps up (the first
// whole, then the changed cells), in WebSocket messages; and our renderer's
// bytes for the same pages on xterm-256color. Per second of the game's own
// (virtual) time.
//
//   bench_net_stream            the whole sequences
//   bench_net_stream --check N  only the first N frames, each frame decoded
//                               and applied and held to the page (the tests)
#include "Frames.h"

#include "net/Protocol.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TermCaps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace tw;

namespace {

// A server's WebSocket message header: 2 bytes, 4 from 126 bytes on, 10
// from 64 KiB on (a server's messages are not masked).
size_t WebSocketHeader(size_t payload) { return payload < 126 ? 2 : payload < 65536 ? 4 : 10; }

struct Stream {
    long long network = 0, terminal = 0;
    size_t messages = 0;
};

// The stream of one sequence; false when a decoded frame does not give the page back.
bool Measure(const FrameSequence& seq, bool check, Stream& out) {
    RenderSettings settings;
    UseAbilities(TermCapsOf("xterm-256color", STDOUT_FILENO, nullptr), settings);
    settings.mode = ColourMode::Cube256;
    settings.utf8 = true;
    Renderer renderer(settings);
    for (const Page& frame : seq.frames) out.terminal += static_cast<long long>(renderer.Render(frame, true).size());

    net::Picture sent, shown;
    bool first = true;
    for (size_t f = 0; f < seq.pages.size(); ++f) {
        net::Picture now;
        now.cells = seq.pages[f];
        const net::protocol::Frame frame = net::protocol::MakeFrame(first ? nullptr : &sent, now);
        const net::protocol::Bytes bytes = net::protocol::Encode(net::protocol::HostMessage{frame});
        out.network += static_cast<long long>(bytes.size() + WebSocketHeader(bytes.size()));
        ++out.messages;
        if (check) {
            const auto decoded = net::protocol::DecodeHost(bytes);
            if (!decoded || !std::holds_alternative<net::protocol::Frame>(*decoded)) {
                std::fprintf(stderr, "%s: frame %zu does not decode\n", seq.name.c_str(), f);
                return false;
            }
            net::protocol::ApplyFrame(std::get<net::protocol::Frame>(*decoded), shown);
            if (!(shown.cells == now.cells)) {
                std::fprintf(stderr, "%s: frame %zu does not give the page back\n", seq.name.c_str(), f);
                return false;
            }
        }
        sent = now;
        first = false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    size_t maxFrames = SIZE_MAX;
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (check) maxFrames = static_cast<size_t>(std::strtoul(argv[2], nullptr, 10));
    bool ok = true;
    for (const FrameSequence& seq : {FastDemonstrationPass(maxFrames), NormalSpeedGame(maxFrames)}) {
        Stream s;
        ok = Measure(seq, check, s) && ok;
        const double seconds = static_cast<double>(seq.virtualMs) / 1000.0;
        std::printf("%s: %zu pages in %.1f s of play: to a joined screen %lld B (%.0f B/s, %zu messages), "
                    "terminal stream %lld B (%.0f B/s); ratio %.3f\n",
                    seq.name.c_str(), seq.pages.size(), seconds, s.network,
                    seconds > 0 ? static_cast<double>(s.network) / seconds : 0.0, s.messages, s.terminal,
                    seconds > 0 ? static_cast<double>(s.terminal) / seconds : 0.0,
                    s.terminal > 0 ? static_cast<double>(s.network) / static_cast<double>(s.terminal) : 0.0);
    }
    return ok ? 0 : 1;
}
