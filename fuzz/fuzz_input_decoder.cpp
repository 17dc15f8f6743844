// Arbitrary terminal bytes, cut into arbitrary pieces at arbitrary times, into
// the input decoder. Every event it gives must be one the PC keyboard BIOS or
// mouse driver could give, and what it holds back must stay bounded.
#include "platform/terminal/InputDecoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using tw::InputDecoder;
using tw::InputEvent;

namespace {

// Key strings terminfo gives for common terminals, some of them clashing
// with the built-in forms on purpose.
struct KeyString {
    const char* sequence;
    uint8_t scan;
};
constexpr KeyString TerminfoKeys[] = {
    {"\x1bOA", 72}, {"\x1bOB", 80}, {"\x1bOC", 77}, {"\x1bOD", 75}, {"\x1bOH", 71}, {"\x1bOF", 79},
    {"\x1b[2~", 82}, {"\x1b[3~", 83}, {"\x1b[5~", 73}, {"\x1b[6~", 81}, {"\x1bOP", 59}, {"\x1b[Z", 15},
    {"\x1b[1~", 71}, {"\x1b[4~", 79}, {"\x1b[[A", 59}, {"\x1b[11~", 59},
};

// Scan codes of the PC's extended keys that the decoder can stand for.
const std::set<int>& BiosScans() {
    static const std::set<int> scans = [] {
        std::set<int> s{3, 15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 115, 116, 117, 118, 119, 132, 141, 145, 146, 147};
        for (int n = 59; n <= 68; ++n) s.insert(n);    // F1..F10
        for (int n = 84; n <= 103; ++n) s.insert(n);   // Shift and Ctrl with F1..F10
        for (int n = 133; n <= 138; ++n) s.insert(n);  // F11, F12 and their Shift, Ctrl forms
        return s;
    }();
    return scans;
}

[[noreturn]] void Fault(const char* what, const InputEvent& e) {
    std::fprintf(stderr, "decoder fault: %s (kind %d ch %d scan %d buttons %d press %d col %d row %d)\n", what,
                 static_cast<int>(e.kind), e.ch, e.scan, e.buttons, e.press, e.col, e.row);
    std::abort();
}

void Check(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) {
        if (e.ch != 0 && e.scan != 0) Fault("a character key with a scan code", e);
        if (e.ch == 0 && BiosScans().count(e.scan) == 0) Fault("an extended key the BIOS never gives", e);
        return;
    }
    bool known = e.buttons == 1 || e.buttons == 2 || e.buttons == 4 || (!e.press && e.buttons == 7);
    if (!known) Fault("a mouse report with unknown buttons", e);
    if (e.col < 1 || e.row < 1 || e.col > 100000 || e.row > 100000) Fault("a mouse report off any terminal", e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    InputDecoder decoder;
    uint8_t setup = in.ConsumeIntegral<uint8_t>();
    decoder.SetUtf8((setup & 1) == 0);
    if (setup & 2)
        for (const KeyString& k : TerminfoKeys) decoder.AddKeyString(k.sequence, k.scan);

    int64_t now = 1000;
    size_t fed = 0, events = 0;
    auto take = [&] {
        for (const InputEvent& e : decoder.Take()) {
            Check(e);
            ++events;
        }
    };
    while (in.remaining_bytes() > 0) {
        std::string piece = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 32));
        decoder.Feed(piece, now);
        fed += piece.size();
        now += in.ConsumeIntegralInRange<int>(0, 2 * InputDecoder::EscapeWaitMs);
        if (in.ConsumeBool()) decoder.Expire(now);
        take();
    }
    // Silence: whatever is held must come out or be dropped after a few waits.
    for (int k = 0; k < 8 && decoder.Holding(); ++k) {
        now = decoder.Deadline();
        decoder.Expire(now);
    }
    take();
    if (decoder.Holding()) {
        std::fprintf(stderr, "decoder fault: bytes still held after the waits\n");
        std::abort();
    }
    // No byte stands for more than one event.
    if (events > fed) {
        std::fprintf(stderr, "decoder fault: %zu events from %zu bytes\n", events, fed);
        std::abort();
    }
    return 0;
}
