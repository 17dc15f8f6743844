/*
 * Turns a run's header and its timed records into checked little-endian bytes, appends them to a
 * file, and reads such a file back. On the way out, EncodeHeader and EncodeRecord lay fields down
 * through Out and finish with a CRC-32, and Writer sends the result to the file. On the way in,
 * LoadFile gathers the bytes and Load checks mark, version, header and then record after record,
 * refusing damage but accepting a cut tail. FieldsSize serves both directions, so it must agree
 * with the encoder and the reader. The page hashes and the seeded generator share no state with
 * the rest.
 */
#include "platform/Recording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::recording {

namespace {

// ---- Checks ----------------------------------------------------------------

constexpr uint64_t FnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t FnvPrime = 0x100000001b3ull;

// Takes the running hash as an argument, so a caller picks the start and could chain blocks.
// Character and attribute are mixed in separate steps; swapping the two steps would change the
// hashes and make old checkpoints disagree with new ones.
uint64_t Fnv(uint64_t hash, const Cell* cells, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ cells[i].ch) * FnvPrime;
        hash = (hash ^ cells[i].attr) * FnvPrime;
    }
    return hash;
}

// CRC-32 as zip and PNG have it (reflected, polynomial 0xEDB88320).
constexpr std::array<uint32_t, 256> CrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // One step per bit of n: shift right, and fold the polynomial in when the bit shifted out
        // was 1. Eight steps give the effect of a whole byte, which lets Crc32 go a byte at a
        // time.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Starts from all ones and inverts at the end, as the standard CRC does; the ASCII digits
// 123456789 give 0xCBF43926, and an empty span gives 0.
uint32_t Crc32(std::span<const uint8_t> bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) c = CrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// ---- Little-endian bytes ---------------------------------------------------

class Out {
public:
    void U8(uint64_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint64_t v) { Le(v, 2); }
    void U32(uint64_t v) { Le(v, 4); }
    void U64(uint64_t v) { Le(v, 8); }
    void Bytes(std::span<const uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // The length goes into a single byte, so the caller must hold the text to 255 bytes; a longer
    // one would leave a length that disagrees with the bytes after it. Text16 has the same rule at
    // 65535.
    void Text8(const std::string& s) {
        U8(s.size());
        Bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    }
    void Text16(const std::string& s) {
        U16(s.size());
        Bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    }
    // The check is computed over what has been written so far and only then appended, so this has
    // to be the last call on a header or record.
    void Crc() { U32(Crc32(bytes)); }
    std::vector<uint8_t> bytes;

private:
    void Le(uint64_t v, int n) {
        // Lowest byte first whatever the machine's own order: U16(0x0102) appends 02, then 01.
        // Bits above the n bytes are dropped.
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Reads from a span; a read past the end leaves the reader failed and gives 0.
class In {
public:
    explicit In(std::span<const uint8_t> b) : bytes_(b) {}
    // at_ never passes the end of the span, so the subtraction cannot wrap; comparing at_ + n with
    // the size instead could overflow for a huge n.
    bool Has(size_t n) const { return ok_ && bytes_.size() - at_ >= n; }
    uint64_t U8() { return Le(1); }
    uint64_t U16() { return Le(2); }
    uint64_t U32() { return Le(4); }
    uint64_t U64() { return Le(8); }
    // Gives a view into the caller's bytes, not a copy, so it must not outlive them. A request
    // that is too long takes nothing, and from then on every read of one byte or more fails too,
    // which lets callers read many fields and test Ok once.
    std::span<const uint8_t> Bytes(size_t n) {
        if (!Has(n)) {
            ok_ = false;
            return {};
        }
        auto s = bytes_.subspan(at_, n);
        at_ += n;
        return s;
    }
    std::string Text(size_t n) {
        auto s = Bytes(n);
        return {s.begin(), s.end()};
    }
    bool Ok() const { return ok_; }
    // A failed reader is not at its end, even if its position happens to be there.
    bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
    size_t At() const { return at_; }

private:
    uint64_t Le(int n) {
        if (!Has(static_cast<size_t>(n))) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[at_ + static_cast<size_t>(i)]) << (8 * i);
        at_ += static_cast<size_t>(n);
        return v;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// ---- Layout ----------------------------------------------------------------

constexpr size_t HeaderLead = Magic.size() + 2 + 4;  // magic, version, body length
constexpr size_t CheckSize = 4;
constexpr size_t RecordLead = 2;                     // kind, length
constexpr size_t Stamp = 16;                         // pump, time
// Adds up the fields in the order EncodeHeader writes them, each at its largest; the 4 after the
// seed's 8 is the date (year 2, month 1, day 1). A new header field has to be counted here, or
// Load could refuse a full header as too large.
constexpr size_t MaxHeaderBody = 1 + MaxProgramVersion + 1 + 1 + 8 + 4 + 2 + MaxDirectory + 1 +
                                 MaxArguments * (1 + MaxArgument) + 1 + 4 + MaxScoreFile;

// The length of each kind's fields after the stamp; 0 for a kind that is not one.
size_t FieldsSize(uint8_t kind) {
    switch (static_cast<RecordKind>(kind)) {
    // The page hash takes 8 bytes and each row's hash one. Together with the stamp this has to
    // stay within 255, since a record's length is stored in one byte.
    case RecordKind::Checkpoint: return 8 + RowHashCount;
    case RecordKind::Key: return 2;
    case RecordKind::Mouse: return 3;
    case RecordKind::Resize: return 4;
    case RecordKind::Signal: return 1;
    case RecordKind::End: return 1;
    }
    return 0;
}

// Plain ASCII only: bytes from 0x80 up fail whether char is signed or not. An empty string passes,
// so ReadHeaderBody tests for that separately.
bool Printable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Each part is held to its own range; the day may be up to 31 whatever the month.
bool ValidDate(uint64_t year, uint64_t month, uint64_t day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// ---- Loading -----------------------------------------------------------------

std::string Plural(size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// Ends a load in failure: the records read so far are dropped, so a refused file never hands over
// part of a run, while the header keeps whatever had been filled in.
Loaded Problem(Loaded loaded, LoadProblem problem, std::string report) {
    loaded.problem = problem;
    loaded.report = std::move(report);
    loaded.records.clear();
    return loaded;
}

std::string DamagedAt(size_t offset, const std::string& what) {
    return "damaged at byte " + std::to_string(offset) + ": " + what;
}

// The header's fields; false when one is out of its bounds or bytes are left.
bool ReadHeaderBody(std::span<const uint8_t> body, Header& h, std::string& what) {
    // The reader sees the body alone, so a wrong length inside it cannot reach into the check or
    // the records.
    In in(body);
    // The fields are read in exactly the order EncodeHeader writes them, and mostly judged only
    // after the last one, because a failed read yields 0 and does no harm before then.
    h.programVersion = in.Text(in.U8());
    h.displayType = static_cast<int>(in.U8());
    const uint64_t flags = in.U8();
    h.mousePresent = (flags & 1) != 0;
    h.seed = in.U64();
    const uint64_t year = in.U16(), month = in.U8(), day = in.U8();
    h.date = Date{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
    h.currentDirectory = in.Text(in.U16());
    const uint64_t count = in.U8();
    h.arguments.clear();
    // Testing Ok here ends the loop at the first argument that runs past the body, rather than
    // adding up to 255 empty ones.
    for (uint64_t i = 0; i < count && in.Ok(); ++i) h.arguments.push_back(in.Text(in.U8()));
    const uint64_t scoreFile = in.U8();
    h.scoreFile.reset();
    if (scoreFile == 1) {
        const uint64_t size = in.U32();
        if (size > MaxScoreFile) {
            what = "its score file is larger than a score file is ever read";
            return false;
        }
        auto b = in.Bytes(size);
        h.scoreFile.emplace(b.begin(), b.end());
    }
    // Running past the end has to be tested first: the zeros such a read leaves would otherwise be
    // blamed on the date or the colour scheme.
    if (!in.Ok()) what = "its header's fields run past the header";
    else if (!in.AtEnd()) what = "its header has bytes after its fields";
    else if (h.programVersion.empty() || h.programVersion.size() > MaxProgramVersion || !Printable(h.programVersion))
        what = "its program version is not a version";
    else if (h.displayType != 1 && h.displayType != 2) what = "its colour scheme is neither colour nor monochrome";
    else if ((flags & ~uint64_t{1}) != 0) what = "its header has flags this program does not know";
    else if (!ValidDate(year, month, day)) what = "its date is not a date";
    else if (h.currentDirectory.empty() || h.currentDirectory.size() > MaxDirectory ||
             h.currentDirectory.find('\0') != std::string::npos)
        what = "its current directory is not a folder's name";
    else if (scoreFile > 1) what = "its score file is neither there nor missing";
    else return true;
    return false;
}

// Whether a record's fields hold values a run can have; what is wrong if not.
bool ValidFields(const Record& r, std::string& what) {
    // The verdict is whether what is still empty, so it must come in empty. Load can use one
    // string for all records because the first message put in it ends the load.
    switch (r.kind) {
    case RecordKind::Key:
        // The kind was cast straight from a byte, so it can hold a value that is no enumerator
        // until this test has passed.
        if (r.keyKind != KeyKind::Character && r.keyKind != KeyKind::Extended) what = "a key of no kind";
        else if (r.code == 0) what = "a key with code 0";
        break;
    case RecordKind::Mouse:
        if (r.buttons > 7) what = "a mouse with buttons it does not have";
        else if (r.row < 1 || r.row > ScreenRowCount || r.col < 1 || r.col > ScreenColCount)
            what = "a mouse outside the screen";
        break;
    case RecordKind::Resize:
        if (r.rows == 0 || r.cols == 0) what = "a resize to nothing";
        break;
    case RecordKind::Signal:
        if (r.signal == 0 || r.signal > 64) what = "a signal that is none";
        break;
    case RecordKind::Checkpoint:
    case RecordKind::End: break;
    }
    return what.empty();
}

// Does not test the reader: Load has already matched the length with FieldsSize, so the fields fit
// exactly. Fields of other kinds keep their defaults, which is why a record read back can equal
// the one that was encoded.
Record ReadFields(uint8_t kind, In& in) {
    Record r;
    r.kind = static_cast<RecordKind>(kind);
    r.pump = in.U64();
    r.timeMs = in.U64();
    switch (r.kind) {
    case RecordKind::Checkpoint:
        r.pageHash = in.U64();
        for (uint8_t& h : r.rowHashes) h = static_cast<uint8_t>(in.U8());
        break;
    case RecordKind::Key:
        r.keyKind = static_cast<KeyKind>(in.U8());
        r.code = static_cast<uint8_t>(in.U8());
        break;
    case RecordKind::Mouse:
        r.buttons = static_cast<uint8_t>(in.U8());
        r.row = static_cast<uint8_t>(in.U8());
        r.col = static_cast<uint8_t>(in.U8());
        break;
    case RecordKind::Resize:
        r.rows = static_cast<uint16_t>(in.U16());
        r.cols = static_cast<uint16_t>(in.U16());
        break;
    case RecordKind::Signal: r.signal = static_cast<uint8_t>(in.U8()); break;
    case RecordKind::End: r.exitCode = static_cast<uint8_t>(in.U8()); break;
    }
    return r;
}

}  // namespace

// Compares member by member, so a field added to Header must be added here too; Record's
// comparison is defaulted and follows by itself.
bool Header::operator==(const Header& o) const {
    return programVersion == o.programVersion && displayType == o.displayType && mousePresent == o.mousePresent &&
           seed == o.seed && date.year == o.date.year && date.month == o.date.month && date.day == o.date.day &&
           currentDirectory == o.currentDirectory && arguments == o.arguments && scoreFile == o.scoreFile;
}

// ---- Records and hashes ------------------------------------------------------

uint64_t PageHash(const Page& page) { return Fnv(FnvOffset, page.data(), page.size()); }

std::array<uint8_t, RowHashCount> RowHashes(const Page& page) {
    std::array<uint8_t, RowHashCount> rows{};
    // Each row starts again from the offset, so a change in one row leaves the other rows' hashes
    // alone. Row r begins at cell r * ScreenColCount, which relies on the page being stored row by
    // row.
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = static_cast<uint8_t>(Fnv(FnvOffset, page.data() + r * ScreenColCount, ScreenColCount));
    return rows;
}

// Names rows to look at, but an empty list does not prove the pages equal: with one byte per row,
// two different rows can share a hash. The page hash is the stronger test.
std::vector<int> RowsThatDiffer(const Record& recorded, const Record& now) {
    std::vector<int> rows;
    for (size_t r = 0; r < recorded.rowHashes.size(); ++r)
        if (recorded.rowHashes[r] != now.rowHashes[r]) rows.push_back(static_cast<int>(r) + 1);
    return rows;
}

namespace {
Record Stamped(RecordKind kind, uint64_t pump, uint64_t timeMs) {
    Record r;
    r.kind = kind;
    r.pump = pump;
    r.timeMs = timeMs;
    return r;
}
}  // namespace

Record CheckpointOf(uint64_t pump, uint64_t timeMs, const Page& page) {
    Record r = Stamped(RecordKind::Checkpoint, pump, timeMs);
    r.pageHash = PageHash(page);
    r.rowHashes = RowHashes(page);
    return r;
}

Record KeyOf(uint64_t pump, uint64_t timeMs, KeyKind kind, uint8_t code) {
    Record r = Stamped(RecordKind::Key, pump, timeMs);
    r.keyKind = kind;
    r.code = code;
    return r;
}

Record MouseOf(uint64_t pump, uint64_t timeMs, int buttons, int row, int col) {
    Record r = Stamped(RecordKind::Mouse, pump, timeMs);
    r.buttons = static_cast<uint8_t>(buttons);
    r.row = static_cast<uint8_t>(row);
    r.col = static_cast<uint8_t>(col);
    return r;
}

Record ResizeOf(uint64_t pump, uint64_t timeMs, int rows, int cols) {
    Record r = Stamped(RecordKind::Resize, pump, timeMs);
    // Sizes outside 16 bits go to the nearest bound rather than wrapping: -1 becomes 0 and 70000
    // becomes 65535, where a plain cast would make 4464 of it.
    r.rows = static_cast<uint16_t>(std::clamp(rows, 0, 0xFFFF));
    r.cols = static_cast<uint16_t>(std::clamp(cols, 0, 0xFFFF));
    return r;
}

Record SignalOf(uint64_t pump, uint64_t timeMs, int signal) {
    Record r = Stamped(RecordKind::Signal, pump, timeMs);
    r.signal = static_cast<uint8_t>(signal);
    return r;
}

Record EndOf(uint64_t pump, uint64_t timeMs, int exitCode) {
    Record r = Stamped(RecordKind::End, pump, timeMs);
    r.exitCode = static_cast<uint8_t>(exitCode);
    return r;
}

// ---- Encoding ------------------------------------------------------------------

std::vector<uint8_t> EncodeHeader(const Header& h) {
    Out body;
    // Cutting each text to its bound also keeps its length within the one or two bytes that hold
    // it; 255, the bound of an argument, is just what one byte can say.
    body.Text8(h.programVersion.substr(0, MaxProgramVersion));
    body.U8(h.displayType == 1 ? 1 : 2);
    body.U8(h.mousePresent ? 1 : 0);
    body.U64(h.seed);
    body.U16(static_cast<uint64_t>(h.date.year));
    body.U8(static_cast<uint64_t>(h.date.month));
    body.U8(static_cast<uint64_t>(h.date.day));
    body.Text16(h.currentDirectory.substr(0, MaxDirectory));
    const size_t count = std::min(h.arguments.size(), MaxArguments);
    body.U8(count);
    for (size_t i = 0; i < count; ++i) body.Text8(h.arguments[i].substr(0, MaxArgument));
    // A score file above the bound is written as missing, since Load would refuse a header that
    // carried it.
    if (h.scoreFile && h.scoreFile->size() <= MaxScoreFile) {
        body.U8(1);
        body.U32(h.scoreFile->size());
        body.Bytes(*h.scoreFile);
    } else {
        body.U8(0);
    }
    Out out;
    out.Bytes(Magic);
    out.U16(FormatVersion);
    // The body is built apart because its length stands before it. The check then covers mark,
    // version, length and body, the same span Load computes it over.
    out.U32(body.bytes.size());
    out.Bytes(body.bytes);
    out.Crc();
    return out.bytes;
}

std::vector<uint8_t> EncodeRecord(const Record& r) {
    Out out;
    out.U8(static_cast<uint8_t>(r.kind));
    // The length counts stamp and fields but not the two lead bytes or the check: a key has 16 + 2
    // = 18, and takes 2 + 18 + 4 = 24 bytes in the file.
    out.U8(Stamp + FieldsSize(static_cast<uint8_t>(r.kind)));
    out.U64(r.pump);
    out.U64(r.timeMs);
    switch (r.kind) {
    case RecordKind::Checkpoint:
        out.U64(r.pageHash);
        out.Bytes(r.rowHashes);
        break;
    case RecordKind::Key:
        out.U8(static_cast<uint8_t>(r.keyKind));
        out.U8(r.code);
        break;
    case RecordKind::Mouse:
        out.U8(r.buttons);
        out.U8(r.row);
        out.U8(r.col);
        break;
    case RecordKind::Resize:
        out.U16(r.rows);
        out.U16(r.cols);
        break;
    case RecordKind::Signal: out.U8(r.signal); break;
    case RecordKind::End: out.U8(r.exitCode); break;
    }
    out.Crc();
    return out.bytes;
}

// ---- Loading ---------------------------------------------------------------------

int ExitCodeOf(LoadProblem problem) {
    switch (problem) {
    case LoadProblem::None: return 0;
    case LoadProblem::CannotRead: return 102;
    case LoadProblem::NotARecording: return 103;
    case LoadProblem::NewerFormat: return 104;
    case LoadProblem::Damaged: return 105;
    case LoadProblem::CutInHeader: return 106;
    }
    // Reached only by a value that is no enumerator; it counts as damaged.
    return 105;
}

Loaded Load(std::span<const uint8_t> bytes) {
    Loaded loaded;
    // The mark first: a file that starts otherwise is no recording, and one
    // shorter than the mark is one only if it is the mark's beginning.
    const size_t markBytes = std::min(bytes.size(), Magic.size());
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(markBytes), Magic.begin()))
        return Problem(loaded, LoadProblem::NotARecording, "not a recording (it does not begin with a recording's mark)");
    In in(bytes);
    in.Bytes(Magic.size());
    const uint64_t version = in.U16();
    const uint64_t bodySize = in.U32();
    // One test covers the mark, version and length, as the failure sticks. It must come before the
    // version is judged, or a file of 9 bytes would be called damaged for a version of 0 instead
    // of cut. An empty file ends here too.
    if (!in.Ok())
        return Problem(loaded, LoadProblem::CutInHeader, "cut short in its header (" + Plural(bytes.size(), "byte") + ")");
    if (version == 0) return Problem(loaded, LoadProblem::Damaged, DamagedAt(8, "its format version is 0"));
    // Judged before the length and the check, so a later format is reported as newer even if the
    // rest of its header is laid out differently.
    if (version > FormatVersion)
        return Problem(loaded, LoadProblem::NewerFormat,
                       "a recording of format " + std::to_string(version) + ", newer than this program reads (" +
                           std::to_string(FormatVersion) + ")");
    // Judged before the file's size, so that an impossible length is reported as damage and not as
    // a header cut short.
    if (bodySize > MaxHeaderBody)
        return Problem(loaded, LoadProblem::Damaged, DamagedAt(10, "its header is larger than a header can be"));
    const size_t headerSize = HeaderLead + bodySize + CheckSize;
    if (bytes.size() < headerSize)
        return Problem(loaded, LoadProblem::CutInHeader,
                       "cut short in its header (" + Plural(bytes.size(), "byte") + " of " +
                           std::to_string(headerSize) + ")");
    const auto body = in.Bytes(bodySize);
    if (in.U32() != Crc32(bytes.first(HeaderLead + bodySize)))
        return Problem(loaded, LoadProblem::Damaged, DamagedAt(HeaderLead + bodySize, "its header's check does not match"));
    std::string what;
    if (!ReadHeaderBody(body, loaded.header, what)) return Problem(loaded, LoadProblem::Damaged, DamagedAt(HeaderLead, what));

    bool ended = false;
    Record last;
    // Two ways out without a problem: the bytes end exactly after a record, or a break leaves a
    // partial record behind. Anything else wrong returns at once.
    for (size_t at = in.At(); at < bytes.size();) {
        const size_t index = loaded.records.size() + 1;
        const std::string where = " (record " + std::to_string(index) + ")";
        if (ended) return Problem(loaded, LoadProblem::Damaged, DamagedAt(at, "bytes after the end record"));
        const uint8_t kind = bytes[at];
        const size_t fields = FieldsSize(kind);
        if (fields == 0) return Problem(loaded, LoadProblem::Damaged, DamagedAt(at, "a record of no kind" + where));
        if (bytes.size() - at < RecordLead) break;  // cut after the kind
        const size_t length = bytes[at + 1];
        // The length is compared before asking whether the whole record is there; otherwise a
        // wrong length near the end of the file would pass for a cut.
        if (length != Stamp + fields)
            return Problem(loaded, LoadProblem::Damaged, DamagedAt(at + 1, "a record of the wrong length" + where));
        const size_t size = RecordLead + length + CheckSize;
        if (bytes.size() - at < size) break;  // cut inside the record
        const auto whole = bytes.subspan(at, size);
        In fieldsIn(whole.subspan(RecordLead, length));
        Record r = ReadFields(kind, fieldsIn);
        In checkIn(whole.subspan(RecordLead + length));
        // The check comes before the fields are judged, so a changed byte is reported as a failed
        // check and not as an odd key or mouse. The values read above are not used until both
        // tests pass.
        if (checkIn.U32() != Crc32(whole.first(RecordLead + length)))
            return Problem(loaded, LoadProblem::Damaged, DamagedAt(at, "a record's check does not match" + where));
        if (!ValidFields(r, what)) return Problem(loaded, LoadProblem::Damaged, DamagedAt(at, what + where));
        // Pump and time may repeat, as several things can happen at one pump, but neither may go
        // back.
        if (!loaded.records.empty() && (r.pump < last.pump || r.timeMs < last.timeMs))
            return Problem(loaded, LoadProblem::Damaged, DamagedAt(at, "a record earlier than the one before" + where));
        loaded.records.push_back(r);
        last = r;
        ended = r.kind == RecordKind::End;
        at += size;
        loaded.wholeBytes = at;
    }
    // With no whole record the mark is the end of the header, so wholeBytes is the length of the
    // part that loaded in either case.
    if (loaded.wholeBytes == 0) loaded.wholeBytes = headerSize;
    loaded.cut = !ended;
    const std::string held = Plural(loaded.records.size(), "record");
    // With a header of 100 bytes and one key record, wholeBytes is 124. A file of 130 bytes is
    // then cut inside record 2, while one of exactly 124 is cut after 1 record.
    if (!loaded.cut)
        loaded.report = "a whole recording: " + held + ", ended with exit code " +
                        std::to_string(last.exitCode);
    else if (loaded.wholeBytes < bytes.size())
        loaded.report = "cut short at byte " + std::to_string(bytes.size()) + ", inside record " +
                        std::to_string(loaded.records.size() + 1) + "; the " + held + " before it load";
    else
        loaded.report = "cut short after " + held + ": it has no end record";
    return loaded;
}

Loaded LoadFile(const std::string& path) {
    Loaded loaded;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the fstat below then turns both away.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Problem(loaded, LoadProblem::CannotRead, "cannot be opened: " + std::string(std::strerror(errno)));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Problem(loaded, LoadProblem::CannotRead, "is not a file");
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close, which may set errno itself.
            const int err = errno;
            close(fd);
            return Problem(loaded, LoadProblem::CannotRead, "cannot be read: " + std::string(std::strerror(err)));
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
        // Tested as the bytes arrive instead of trusting the size from fstat, so a file that grows
        // while it is read is stopped as well, at most one buffer past the bound.
        if (bytes.size() > MaxFileSize) {
            close(fd);
            return Problem(loaded, LoadProblem::CannotRead, "is larger than " + std::to_string(MaxFileSize >> 20) +
                                                                 " MiB, more than a recording this program reads");
        }
    }
    close(fd);
    return Load(bytes);
}

// ---- The run's random numbers ------------------------------------------------------

// SplitMix64: a generator whose every step is written down in a few lines,
// so every platform draws the same numbers.
uint64_t RunRandom::Next() {
    // The state only ever moves by a fixed odd step, wrapping at 64 bits; the lines below scramble
    // a copy, so the output never feeds back into the state.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void RunRandom::Randomize() {
    // The first call, from the constructor, has a count of 0 and starts from the seed itself; each
    // later one mixes in the next count. A replay therefore has to call Randomize as often, and at
    // the same points, as the run did.
    state_ = seed_ ^ (seedings_++ * 0xD1B54A32D192ED03ull);
    Next();  // so that seed 0 at the first seeding does not start at state 0
}

int RunRandom::Random(int n) {
    if (n <= 0) return 0;
    // Scales the top 32 bits to 0..n-1 without a division: with n = 6 and top bits 0x80000000 the
    // product shifted down gives 3. The top bits are below 2^32, so the result stays below n and
    // the product fits in 64 bits.
    return static_cast<int>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32);
}

// ---- Writing ------------------------------------------------------------------------

Writer::~Writer() { Close(); }

// May be called repeatedly; it leaves error_ as it is, so Error still tells why a recording
// stopped.
void Writer::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

int Writer::Open(const std::string& path, const Header& header) {
    // A writer can be used again: the earlier file is closed and its error forgotten before the
    // new one is opened.
    Close();
    error_ = 0;
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) return error_ = errno;
    return WriteBytes(EncodeHeader(header));
}

int Writer::Append(const Record& record) {
    // Appending with no file open and no earlier error becomes an error that sticks until the next
    // Open. An earlier error is kept, so the first cause is the one reported.
    if (fd_ < 0 && error_ == 0) error_ = EBADF;
    if (error_ != 0) return error_;
    return WriteBytes(EncodeRecord(record));
}

int Writer::WriteBytes(const std::vector<uint8_t>& bytes) {
    // One write for the whole record; the loop only finishes one the system cut short.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and could repeat forever, so it counts as an
        // input/output error. Closing here, with error_ set, is what makes later Appends return
        // without writing after a partial record.
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            Close();
            return error_;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace tw::recording
