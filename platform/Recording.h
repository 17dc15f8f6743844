// A recorded run: what the run needs to be played again exactly (its header)
// and the stream of what happened at the game's pumps (its records), in a
// file format that is the same on every machine (docs/recording.md). The
// writer appends one whole record at a time, so a run that is killed leaves
// a file that loads up to its last whole record; the loader takes nothing
// it does not understand.
#pragma once

#include "platform/Platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tw::recording {

constexpr uint16_t FormatVersion = 1;
// The file's first eight bytes.
constexpr std::array<uint8_t, 8> Magic{0x89, 'T', 'W', 'R', '\r', '\n', 0x1A, '\n'};

// Bounds the loader holds a file to; the writer never goes beyond them.
constexpr size_t MaxProgramVersion = 32;
constexpr size_t MaxDirectory = 4096;
constexpr size_t MaxArgument = 255;
constexpr size_t MaxArguments = 255;
constexpr size_t MaxScoreFile = (1u << 20) + 4096;  // as much as a score file is ever read
constexpr size_t MaxFileSize = 256u << 20;

struct Header {
    std::string programVersion;
    int displayType = 2;  // 1 monochrome, 2 colour, as Platform::DisplayType
    bool mousePresent = true;
    uint64_t seed = 0;
    Date date;
    std::string currentDirectory = "/";
    std::vector<std::string> arguments;  // the letters, long options taken out
    // The score file as the run found it; none when it could not be opened.
    std::optional<std::vector<uint8_t>> scoreFile;
    bool operator==(const Header& other) const;
};

enum class RecordKind : uint8_t {
    Checkpoint = 1,  // the screen as the game came to a wait
    Key = 2,
    Mouse = 3,       // the buttons or the pointer's cell changed
    Resize = 4,
    Signal = 5,      // a request to end (Ctrl-C, SIGTERM, ...)
    End = 6,         // the run ended with an exit code
};

enum class KeyKind : uint8_t { Character = 0, Extended = 1 };

constexpr int RowHashCount = ScreenRowCount;

// One record. Every record says at which of the game's pumps it happened
// (they are counted from 0: every Pump, Delay, WaitForInput and Idle is one)
// and the virtual time then, in milliseconds from the start of the run; the
// other fields belong to one kind each.
struct Record {
    RecordKind kind = RecordKind::Checkpoint;
    uint64_t pump = 0;
    uint64_t timeMs = 0;
    // Checkpoint
    uint64_t pageHash = 0;
    std::array<uint8_t, RowHashCount> rowHashes{};
    // Key: a character's code, or an extended key's scan code
    KeyKind keyKind = KeyKind::Character;
    uint8_t code = 0;
    // Mouse: the buttons down (1 left, 2 right, 4 middle) and the cell, from 1
    uint8_t buttons = 0, row = 1, col = 1;
    // Resize: the terminal's new size
    uint16_t rows = 0, cols = 0;
    // Signal
    uint8_t signal = 0;
    // End
    uint8_t exitCode = 0;
    bool operator==(const Record&) const = default;
};

// The records of each kind, made with their fields.
Record CheckpointOf(uint64_t pump, uint64_t timeMs, const Page& page);
Record KeyOf(uint64_t pump, uint64_t timeMs, KeyKind kind, uint8_t code);
Record MouseOf(uint64_t pump, uint64_t timeMs, int buttons, int row, int col);
Record ResizeOf(uint64_t pump, uint64_t timeMs, int rows, int cols);
Record SignalOf(uint64_t pump, uint64_t timeMs, int signal);
Record EndOf(uint64_t pump, uint64_t timeMs, int exitCode);

// 64-bit FNV-1a over the page's cells, row by row, each cell its character
// then its attribute; a row's hash is the low byte of the same over its row.
uint64_t PageHash(const Page& page);
std::array<uint8_t, RowHashCount> RowHashes(const Page& page);
// The rows (from 1) whose hashes differ between two checkpoints.
std::vector<int> RowsThatDiffer(const Record& recorded, const Record& now);

std::vector<uint8_t> EncodeHeader(const Header& header);
std::vector<uint8_t> EncodeRecord(const Record& record);

// What stops a file from being replayed. Each has an exit code of its own.
enum class LoadProblem {
    None,
    CannotRead,    // missing, unreadable, too large
    NotARecording, // another kind of file
    NewerFormat,   // a later version of the format
    Damaged,       // a check or a field that is wrong
    CutInHeader,   // too short to hold its header
};
int ExitCodeOf(LoadProblem problem);

struct Loaded {
    LoadProblem problem = LoadProblem::None;
    Header header;
    std::vector<Record> records;
    // A file that ends inside a record, or without the end record, was cut:
    // the whole records before that are loaded all the same.
    bool cut = false;
    size_t wholeBytes = 0;  // the bytes up to the end of the last whole record
    // One line: what is wrong, or, for a file that loads, what it holds.
    std::string report;
};

Loaded Load(std::span<const uint8_t> bytes);
// Reads and loads a file; name is only for the report.
Loaded LoadFile(const std::string& path);

// The random generator of a recorded run, the same everywhere: the k-th
// Randomize of a run (k from 0) starts it from the run's seed and k.
class RunRandom {
public:
    explicit RunRandom(uint64_t seed) : seed_(seed) { Randomize(); }
    void Randomize();
    int Random(int n);  // 0..n-1, 0 when n <= 0

private:
    uint64_t Next();
    uint64_t seed_;
    uint64_t seedings_ = 0;
    uint64_t state_ = 0;
};

// Writes a recording as the run goes: the header when opened, then one
// write per record, so that whatever stops the process leaves every record
// whole or absent. After the first failure nothing more is written.
class Writer {
public:
    Writer() = default;
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Makes the file (or empties an existing one) and writes the header:
    // 0, or the operating system's error code.
    int Open(const std::string& path, const Header& header);
    // 0, or the error that stopped the recording (then and ever after).
    int Append(const Record& record);
    int Error() const { return error_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

private:
    int WriteBytes(const std::vector<uint8_t>& bytes);
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace tw::recording
