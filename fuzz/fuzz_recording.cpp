// Arbitrary bytes as a recording, loaded. Whatever the bytes, the loader
// answers with one line; what it takes, it takes exactly: the header and
// records it loaded, written again, are the bytes it read up to its last
// whole record, and loading those alone gives the same.
#include "platform/Recording.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

using namespace tw::recording;

namespace {

[[noreturn]] void Fault(const std::string& what, const Loaded& loaded) {
    std::fprintf(stderr, "recording fault: %s (report: %s)\n", what.c_str(), loaded.report.c_str());
    std::abort();
}

std::vector<uint8_t> Written(const Loaded& loaded) {
    std::vector<uint8_t> out = EncodeHeader(loaded.header);
    for (const Record& r : loaded.records) {
        const std::vector<uint8_t> b = EncodeRecord(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const Loaded loaded = Load(bytes);
    if (loaded.report.empty() || loaded.report.find('\n') != std::string::npos) Fault("not a one-line report", loaded);

    if (loaded.problem != LoadProblem::None) {
        if (ExitCodeOf(loaded.problem) == 0) Fault("a problem with exit code 0", loaded);
        if (!loaded.records.empty()) Fault("records kept from a refused file", loaded);
        return 0;
    }
    if (loaded.wholeBytes > size) Fault("more whole bytes than the file has", loaded);
    const bool ended = !loaded.records.empty() && loaded.records.back().kind == RecordKind::End;
    if (loaded.cut == ended) Fault("cut, but ended; or not cut, but without an end", loaded);
    if (!loaded.cut && loaded.wholeBytes != size) Fault("a whole recording with bytes left over", loaded);
    for (size_t i = 0; i + 1 < loaded.records.size(); ++i)
        if (loaded.records[i].kind == RecordKind::End) Fault("a record after the end", loaded);

    const std::vector<uint8_t> again = Written(loaded);
    if (again.size() != loaded.wholeBytes || !std::equal(again.begin(), again.end(), data))
        Fault("the loaded recording does not write back as the bytes it came from", loaded);

    if (loaded.wholeBytes < size) {
        const Loaded whole = Load(bytes.first(loaded.wholeBytes));
        if (whole.problem != LoadProblem::None || whole.records != loaded.records || !(whole.header == loaded.header))
            Fault("the whole records alone do not load the same", loaded);
    }
    return 0;
}
