// The recording's file: what the writer puts down loads back the same, a
// file cut anywhere loads up to its last whole record, and a damaged or
// foreign file is refused with one line and an exit code of its own.
#include "platform/Recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace tw::recording {
namespace {

using Bytes = std::vector<uint8_t>;

Header SampleHeader() {
    Header h;
    h.programVersion = "1.1";
    h.displayType = 2;
    h.mousePresent = true;
    h.seed = 0x0123456789ABCDEFull;
    h.date = Date{2026, 12, 24};
    h.currentDirectory = "/home/ann/games";
    h.arguments = {"sf", "-k", "\xC3\xA9t\xC3\xA9"};
    h.scoreFile = Bytes(240, 0);
    (*h.scoreFile)[0] = 42;
    return h;
}

std::vector<Record> SampleRecords() {
    Page page{};
    page[85] = Cell{'A', 0x1E};
    return {
        CheckpointOf(3, 0, page),
        KeyOf(3, 120, KeyKind::Character, 'a'),
        KeyOf(9, 1300, KeyKind::Extended, 59),
        MouseOf(9, 1300, 1, 25, 80),
        MouseOf(10, 1350, 0, 25, 80),
        ResizeOf(12, 2000, 30, 100),
        SignalOf(14, 2500, 2),
        EndOf(15, 2600, 0),
    };
}

Bytes Concat(const Header& h, const std::vector<Record>& records) {
    Bytes out = EncodeHeader(h);
    for (const Record& r : records) {
        const Bytes b = EncodeRecord(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The little-endian CRC at the end of a header or record, made right again
// after a test changed a field, so that only the field is wrong.
uint32_t Crc(const uint8_t* data, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}
void Recheck(Bytes& b, size_t from, size_t checkAt) {
    const uint32_t c = Crc(b.data() + from, checkAt - from);
    for (int i = 0; i < 4; ++i) b[checkAt + static_cast<size_t>(i)] = static_cast<uint8_t>(c >> (8 * i));
}

TEST(Recording, WhatIsWrittenLoadsBackTheSame) {
    const Loaded loaded = Load(Concat(SampleHeader(), SampleRecords()));
    ASSERT_EQ(loaded.problem, LoadProblem::None) << loaded.report;
    EXPECT_EQ(loaded.header, SampleHeader());
    EXPECT_EQ(loaded.records, SampleRecords());
    EXPECT_FALSE(loaded.cut);
    EXPECT_EQ(loaded.report, "a whole recording: 8 records, ended with exit code 0");

    Header noFile = SampleHeader();
    noFile.scoreFile.reset();
    noFile.displayType = 1;
    noFile.mousePresent = false;
    noFile.arguments.clear();
    EXPECT_EQ(Load(EncodeHeader(noFile)).header, noFile);
}

// The bytes the format fixes: a file written on one machine is read the
// same on another, whatever its byte order.
TEST(Recording, HeaderAndRecordBytesAreLittleEndian) {
    const Bytes header = EncodeHeader(SampleHeader());
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 10),
              (Bytes{0x89, 'T', 'W', 'R', '\r', '\n', 0x1A, '\n', 1, 0}));
    const Bytes key = EncodeRecord(KeyOf(0x0102, 0x0A0B0C, KeyKind::Extended, 59));
    EXPECT_EQ(Bytes(key.begin(), key.end() - 4),
              (Bytes{2, 18, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0, 0, 1, 59}));
}

// A run killed at any moment: every cut loads what was whole before it and
// says it was cut; a cut inside the header leaves nothing to replay.
TEST(Recording, ACutAtEveryByteLoadsTheWholeRecordsBeforeIt) {
    const std::vector<Record> records = SampleRecords();
    const Bytes whole = Concat(SampleHeader(), records);
    const size_t headerSize = EncodeHeader(SampleHeader()).size();
    std::vector<size_t> recordEnds;
    for (size_t end = headerSize; const Record& r : records) recordEnds.push_back(end += EncodeRecord(r).size());

    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE("cut at byte " + std::to_string(n));
        const Loaded loaded = Load(std::span(whole).first(n));
        if (n < headerSize) {
            EXPECT_EQ(loaded.problem, LoadProblem::CutInHeader) << loaded.report;
            continue;
        }
        ASSERT_EQ(loaded.problem, LoadProblem::None) << loaded.report;
        EXPECT_TRUE(loaded.cut);
        const size_t wholeRecords = static_cast<size_t>(
            std::upper_bound(recordEnds.begin(), recordEnds.end(), n) - recordEnds.begin());
        EXPECT_EQ(loaded.records, std::vector<Record>(records.begin(), records.begin() + static_cast<long>(wholeRecords)));
        EXPECT_EQ(loaded.wholeBytes, wholeRecords == 0 ? headerSize : recordEnds[wholeRecords - 1]);
        EXPECT_NE(loaded.report.find("cut"), std::string::npos) << loaded.report;
    }
}

struct Damage {
    const char* what;
    LoadProblem problem;
    std::function<void(Bytes&, size_t headerSize)> change;
};

// A field of the header's body at a known place: after the version text (1
// + 3 bytes), the display type, the flags, the seed (8) and the date (4).
constexpr size_t BodyAt = 14;
constexpr size_t DisplayTypeAt = BodyAt + 4, FlagsAt = DisplayTypeAt + 1, MonthAt = FlagsAt + 1 + 8 + 2;

TEST(Recording, DamagedAndForeignFilesAreRefusedWithOneLine) {
    const Bytes good = Concat(SampleHeader(), SampleRecords());
    const size_t h = EncodeHeader(SampleHeader()).size();
    const size_t keyAt = h + EncodeRecord(SampleRecords()[0]).size();  // the second record
    const size_t keySize = EncodeRecord(SampleRecords()[1]).size();
    auto headerField = [](size_t at, uint8_t value) {
        return [at, value](Bytes& b, size_t hs) {
            b[at] = value;
            Recheck(b, 0, hs - 4);
        };
    };
    auto keyField = [&](size_t offset, uint8_t value) {
        return [=](Bytes& b, size_t) {
            b[keyAt + offset] = value;
            Recheck(b, keyAt, keyAt + keySize - 4);
        };
    };
    // The third record (a key at pump 9, 1300 ms) put in place by another of the same size.
    auto replaceKey = [&](const Record& r) {
        return [=](Bytes& b, size_t) {
            const Bytes key = EncodeRecord(r);
            std::copy(key.begin(), key.end(), b.begin() + static_cast<long>(keyAt + keySize));
        };
    };
    const std::vector<Damage> table = {
        {"a score file", LoadProblem::NotARecording, [](Bytes& b, size_t) { b.assign(240, 0); }},
        {"a text", LoadProblem::NotARecording, [](Bytes& b, size_t) { b.assign({'h', 'e', 'l', 'l', 'o', '\n'}); }},
        {"line ends changed in transfer", LoadProblem::NotARecording,
         [](Bytes& b, size_t) { b.erase(b.begin() + 4); }},
        {"an empty file", LoadProblem::CutInHeader, [](Bytes& b, size_t) { b.clear(); }},
        {"a later format", LoadProblem::NewerFormat, [](Bytes& b, size_t) { b[8] = 2; }},
        {"format 0", LoadProblem::Damaged, [](Bytes& b, size_t) { b[8] = 0; }},
        {"a header longer than any", LoadProblem::Damaged, [](Bytes& b, size_t) { b[13] = 0x7F; }},
        {"a header byte changed", LoadProblem::Damaged, [](Bytes& b, size_t) { b[BodyAt + 2] ^= 0x20; }},
        {"a header's check changed", LoadProblem::Damaged, [](Bytes& b, size_t hs) { b[hs - 1] ^= 1; }},
        {"no colour scheme", LoadProblem::Damaged, headerField(DisplayTypeAt, 3)},
        {"an unknown flag", LoadProblem::Damaged, headerField(FlagsAt, 3)},
        {"month 13", LoadProblem::Damaged, headerField(MonthAt, 13)},
        {"an empty version", LoadProblem::Damaged, headerField(BodyAt, 0)},
        {"a record byte changed", LoadProblem::Damaged, [&](Bytes& b, size_t) { b[keyAt + 5] ^= 0x40; }},
        {"a record of no kind", LoadProblem::Damaged, [&](Bytes& b, size_t) { b[keyAt] = 9; }},
        {"a record of kind 0", LoadProblem::Damaged, [&](Bytes& b, size_t) { b[keyAt] = 0; }},
        {"a record's length changed", LoadProblem::Damaged, [&](Bytes& b, size_t) { b[keyAt + 1] = 19; }},
        {"a key of no kind", LoadProblem::Damaged, keyField(18, 2)},
        {"a key with code 0", LoadProblem::Damaged, keyField(19, 0)},
        {"time running backwards", LoadProblem::Damaged, replaceKey(KeyOf(9, 100, KeyKind::Extended, 59))},
        {"a pump before the one before", LoadProblem::Damaged, replaceKey(KeyOf(2, 1300, KeyKind::Extended, 59))},
        {"a mouse outside the screen", LoadProblem::Damaged,
         [&](Bytes& b, size_t) {
             Bytes mouse = EncodeRecord(MouseOf(3, 120, 1, 26, 1));
             b.resize(keyAt);
             b.insert(b.end(), mouse.begin(), mouse.end());
         }},
        {"bytes after the end", LoadProblem::Damaged, [](Bytes& b, size_t) { b.push_back(1); }},
        {"a record after the end", LoadProblem::Damaged,
         [](Bytes& b, size_t) {
             Bytes more = EncodeRecord(KeyOf(99, 9999, KeyKind::Character, 'x'));
             b.insert(b.end(), more.begin(), more.end());
         }},
    };
    std::set<int> codes;
    for (const Damage& d : table) {
        SCOPED_TRACE(d.what);
        Bytes bytes = good;
        d.change(bytes, h);
        const Loaded loaded = Load(bytes);
        EXPECT_EQ(loaded.problem, d.problem) << loaded.report;
        EXPECT_TRUE(loaded.records.empty());
        EXPECT_FALSE(loaded.report.empty());
        EXPECT_EQ(loaded.report.find('\n'), std::string::npos) << loaded.report;
        codes.insert(ExitCodeOf(loaded.problem));
    }
    // One code for each problem, and none that the game's own runs end with.
    EXPECT_EQ(codes.size(), 4u);
    for (int code : codes)
        for (int taken : {0, 1, 2, 100, 101}) EXPECT_NE(code, taken);
    EXPECT_NE(ExitCodeOf(LoadProblem::CannotRead), ExitCodeOf(LoadProblem::Damaged));
}

TEST(Recording, AFileThatCannotBeReadIsRefusedWithItsCause) {
    const Loaded missing = LoadFile("/nonexistent/folder/run.twr");
    EXPECT_EQ(missing.problem, LoadProblem::CannotRead);
    EXPECT_NE(missing.report.find("No such file"), std::string::npos) << missing.report;
    EXPECT_EQ(LoadFile("/").problem, LoadProblem::CannotRead);
}

class TempFile {
public:
    TempFile() {
        char name[] = "/tmp/tw-recording-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
    }
    ~TempFile() { std::remove(path.c_str()); }
    Bytes Read() const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string path;
};

TEST(Recording, TheWriterPutsDownTheHeaderThenEachRecordWhole) {
    TempFile file;
    Writer writer;
    ASSERT_EQ(writer.Open(file.path, SampleHeader()), 0);
    EXPECT_EQ(file.Read(), EncodeHeader(SampleHeader()));
    std::vector<Record> written;
    for (const Record& r : SampleRecords()) {
        ASSERT_EQ(writer.Append(r), 0);
        written.push_back(r);
        // At every moment the file on disk is a recording of what came so far.
        const Bytes now = file.Read();
        EXPECT_EQ(now, Concat(SampleHeader(), written));
        EXPECT_EQ(Load(now).records, written);
    }
    EXPECT_FALSE(LoadFile(file.path).cut);
}

TEST(Recording, TheWriterStopsAtTheFirstFailure) {
    Writer writer;
    EXPECT_NE(writer.Open("/nonexistent/folder/run.twr", SampleHeader()), 0);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_NE(writer.Append(SampleRecords()[0]), 0);

    Writer full;
    ASSERT_EQ(full.Open("/dev/full", SampleHeader()), ENOSPC);
    EXPECT_EQ(full.Append(SampleRecords()[0]), ENOSPC);
}

TEST(Recording, ACheckpointTellsTheRowsThatChanged) {
    Page page{};
    const Record before = CheckpointOf(0, 0, page);
    page[6 * ScreenColCount + 40].attr = 0x70;  // row 7: only a colour
    page[24 * ScreenColCount].ch = 'x';         // row 25
    const Record after = CheckpointOf(0, 0, page);
    EXPECT_NE(before.pageHash, after.pageHash);
    EXPECT_EQ(RowsThatDiffer(before, after), (std::vector<int>{7, 25}));
    EXPECT_TRUE(RowsThatDiffer(before, before).empty());
}

// The run's random numbers are part of the format: a recording made here
// draws the same numbers on every machine and in every later version.
TEST(Recording, TheRunsRandomNumbersAreFixedBySeedAndSeeding) {
    auto draw = [](RunRandom& random) {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(random.Random(6));
        return v;
    };
    RunRandom a(1), b(1), other(2);
    const std::vector<int> first = draw(a);
    EXPECT_EQ(first, (std::vector<int>{4, 5, 2, 2, 4, 5, 3, 1}));  // as the steps in docs/recording.md give them
    EXPECT_EQ(draw(b), first);
    EXPECT_NE(draw(other), first);
    a.Randomize();  // the run's second seeding
    EXPECT_NE(draw(a), first);
    EXPECT_EQ(a.Random(0), 0);
    for (int n : {1, 2, 7, 99, 1 << 30}) {
        const int v = a.Random(n);
        EXPECT_TRUE(v >= 0 && v < n) << n;
    }
}

}  // namespace
}  // namespace tw::recording
