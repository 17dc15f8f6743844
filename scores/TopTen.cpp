// The top-ten list, its window and the score file QUORAX.SCR.
#include "scores/Scores.h"

#include "platform/Platform.h"
#include "tui/Tui.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tw {

namespace {

constexpr size_t RecordSize = 24;
constexpr size_t TextMax = 10;
constexpr size_t NameAt = 2, DateAt = 13;  // offsets of the length bytes in a record

std::string Cut(std::string_view s) { return std::string(s.substr(0, TextMax)); }

// The rest of the text field stays zero, so no leftovers of other records
// end up in the file.
void PutText(std::vector<uint8_t>& out, size_t at, std::string_view s) {
    std::string t = Cut(s);
    out[at] = static_cast<uint8_t>(t.size());
    std::copy(t.begin(), t.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string GetText(const std::vector<uint8_t>& data, size_t at) {
    size_t n = std::min<size_t>(data[at], TextMax);
    auto first = data.begin() + static_cast<std::ptrdiff_t>(at + 1);
    return std::string(first, first + static_cast<std::ptrdiff_t>(n));
}

// Enters the entry above every lower or equal score; the line it took, or 0
// when it is below all ten.
int EnterInto(TopTenList& list, const TopTenEntry& entry) {
    int p = 1;
    while (p <= 10 && entry.Score < list[p].Score) ++p;
    if (p > 10) return 0;
    for (int k = 10; k > p; --k) list[k] = list[k - 1];
    list[p] = entry;
    return p;
}

// A file failure ends the program with a one-line report. The report never
// quotes the file's bytes.
[[noreturn]] void StopOnFileError(int code, const std::string& cause, const std::string& advice,
                                  const std::string& kept = "") {
    Machine().Fail(code, "Score file " + ScoreFileName() + " in the current directory: " + cause + "; " + advice +
                             (kept.empty() ? "" : "; " + kept) + ".");
    std::abort();  // a backend's Fail never comes back
}

std::string Because(int err) { return std::string(" (") + std::strerror(err) + ")"; }

std::string WriteAdvice(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "make the file and its folder writable and start again";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "free some disk space and start again";
    case EISDIR:
        return "move the folder of that name away and start again";
    default:
        return "check the folder and start again";
    }
}

// Writing the data failed (as against opening or making the file): the run
// time's 101; other failures stop with the system's own code.
int SaveFailureCode(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO ? 101 : err;
}

// A save that cannot happen leaves the list in a file of its own in the state
// folder; the words for the report say where it went, or that it went nowhere.
std::string KeepSpare(const TopTenList& list, const std::string& what) {
    std::string path;
    int err = Machine().KeepSpareFile(Texts.Title, ScoreFileName(), EncodeTopTen(list), path);
    if (err != 0) return what + " could not be kept elsewhere either" + Because(err);
    return what + " is kept in " + path;
}

// The list to write over the file as it is now: the list the players saw
// when no one else changed the file since this run read it, otherwise the
// file's own list with this run's entries entered into it as they were made.
TopTenList ListToWrite(const std::vector<uint8_t>& fileNow, const std::vector<TopTenEntry>& entries) {
    const bool unchanged = fileNow == Scores.TopTenFileBytes;
    if (unchanged && entries.size() == Scores.TopTenNewEntries.size()) return Scores.TopTen;
    TopTenList list{};
    if (!fileNow.empty()) DecodeTopTen(fileNow, list);
    for (const TopTenEntry& e : entries) EnterInto(list, e);
    return list;
}

bool PeopleEntered() {
    return std::any_of(Scores.TopTenNewEntries.begin(), Scores.TopTenNewEntries.end(),
                       [](const NewTopTenEntry& e) { return !e.InDemo; });
}

// Saves this run's entries (with those of demonstration games, or without)
// into the score file, under its lock: the file is read again first, so a
// file another copy has changed keeps its entries, and a file that exists
// but cannot be read is never written over.
void SaveEntries(bool withDemoEntries) {
    std::vector<TopTenEntry> entries;
    for (const NewTopTenEntry& e : Scores.TopTenNewEntries)
        if (withDemoEntries || !e.InDemo) entries.push_back(e.Entry);
    const std::string name = ScoreFileName();
    // The list as this run knows it, for the spare file when the file as it
    // is now cannot be had.
    auto keepUnread = [&entries] { return KeepSpare(ListToWrite(Scores.TopTenFileBytes, entries), "this run's list"); };
    // A copy that makes the missing file while we write ours makes us start
    // over with its file; a few rounds are plenty.
    for (int round = 1;; ++round) {
        auto lock = Machine().LockFile(name, true);
        std::vector<uint8_t> fileNow;
        int err = 0;
        switch (Machine().ReadWholeFile(name, true, fileNow, err)) {
        case FileStatus::CannotOpen:
            if (err == ENOENT) break;  // it is made
            if (err == EISDIR)
                StopOnFileError(err, "not saved, a folder has its name", WriteAdvice(err),
                                keepUnread() + ", to be moved into its place");
            StopOnFileError(err, "not saved, it could not be opened for reading and writing" + Because(err),
                            "make it a file you may read and write and start again", keepUnread());
        case FileStatus::ReadError:
            StopOnFileError(100, "not saved, it could not be read" + Because(err),
                            "move the damaged file away and start again", keepUnread());
        case FileStatus::Ok:
            if (fileNow.size() < static_cast<size_t>(ScoreFileSize))
                StopOnFileError(100, "not saved, it is damaged (shorter than " + std::to_string(ScoreFileSize) +
                                         " bytes)",
                                "move the damaged file away and start again", keepUnread());
            break;
        }
        const TopTenList list = ListToWrite(fileNow, entries);
        const std::vector<uint8_t> bytes = EncodeTopTen(list);
        err = Machine().ReplaceFile(name, bytes);
        if (err == EEXIST && round < 10) continue;
        if (err != 0)
            StopOnFileError(SaveFailureCode(err), "could not be written" + Because(err), WriteAdvice(err),
                            KeepSpare(list, "this run's list") + ", to be moved into its place");
        if (entries.size() == Scores.TopTenNewEntries.size()) {
            Scores.TopTen = list;
            Scores.TopTenNewEntries.clear();
        } else {
            std::erase_if(Scores.TopTenNewEntries, [](const NewTopTenEntry& e) { return !e.InDemo; });
        }
        Scores.TopTenFileBytes = bytes;
        return;
    }
}

}  // namespace

std::string ScoreFileName() { return Texts.ScoreFileBase + ".SCR"; }

std::string DateText(const Date& date) {
    std::string text = NumText(date.month, 2) + "/" + NumText(date.day, 2) + "/" + NumText(date.year, 4);
    text = Cut(text);
    if (text.size() >= 4 && text[3] == ' ') text[3] = '0';
    return text;
}

std::vector<uint8_t> EncodeTopTen(const TopTenList& list) {
    std::vector<uint8_t> out(ScoreFileSize, 0);
    for (size_t i = 1; i <= 10; ++i) {
        size_t base = (i - 1) * RecordSize;
        auto score = static_cast<uint16_t>(list[i].Score);
        out[base] = static_cast<uint8_t>(score & 0xFF);
        out[base + 1] = static_cast<uint8_t>(score >> 8);
        PutText(out, base + NameAt, list[i].Name);
        PutText(out, base + DateAt, list[i].Date);
    }
    return out;
}

void DecodeTopTen(const std::vector<uint8_t>& data, TopTenList& list) {
    // Only whole records are taken, and never more than ten.
    for (size_t i = 1; i <= 10 && i * RecordSize <= data.size(); ++i) {
        size_t base = (i - 1) * RecordSize;
        list[i].Score = static_cast<int16_t>(data[base] | (data[base + 1] << 8));
        list[i].Name = GetText(data, base + NameAt);
        list[i].Date = GetText(data, base + DateAt);
    }
}

void LoadTopTen() {
    const std::string name = ScoreFileName();
    std::vector<uint8_t> data;
    int err = 0;
    Scores.TopTenFileBytes.clear();
    Scores.TopTenNewEntries.clear();
    FileStatus status = FileStatus::Ok;
    {
        auto lock = Machine().LockFile(name, false);  // never half of another copy's rewrite
        status = Machine().ReadWholeFile(name, /*needWrite*/ true, data, err);
    }
    switch (status) {
    case FileStatus::CannotOpen:
        return;  // missing, or not ours to rewrite: the list stays empty, and such a file is never written over
    case FileStatus::ReadError:
        StopOnFileError(100, "could not be read" + Because(err), "move the damaged file away and start again");
    case FileStatus::Ok:
        break;
    }
    if (data.size() < static_cast<size_t>(ScoreFileSize))
        StopOnFileError(100, "damaged, it is shorter than " + std::to_string(ScoreFileSize) + " bytes",
                        "move the damaged file away and start again");
    DecodeTopTen(data, Scores.TopTen);
    Scores.TopTenFileBytes = std::move(data);
}

void SaveTopTen() { SaveEntries(/*withDemoEntries*/ true); }

void SaveScoresIfNeeded() {
    if (!Options.TopTenOn) return;
    if (!Options.DemoMode) {
        if (Scores.TopTenChanged) SaveTopTen();
    } else if (PeopleEntered()) {
        // Demonstration mode switched on after people entered the list: their
        // entries are kept, those of the demonstration games are not.
        SaveEntries(/*withDemoEntries*/ false);
    }
}

void EmptyTopTen() {
    if (Options.TopTenOn && PeopleEntered()) SaveEntries(/*withDemoEntries*/ false);
    for (int i = 1; i <= 10; ++i) Scores.TopTen[i] = TopTenEntry{};
    Scores.TopTenNewEntries.clear();
    Scores.TopTenFileBytes.clear();
}

void TopTenInsert(int seat) {
    const PlayerSlot& player = Table.Seats[seat];
    const TopTenEntry entry{player.Score, Cut(player.Name), DateText(Machine().Today())};
    int p = EnterInto(Scores.TopTen, entry);
    if (p == 0) return;
    Scores.TopTenNewEntries.push_back({entry, Options.DemoMode});
    Scores.TopTenChanged = true;
    ShowTopTen(p);
}

void ShowTopTen(int highlight) {
    const int c = CentreCol(39);
    PushWindow(4, c, 14, 40);
    FrameBox(4, c, 13, 39, Frame::HalfBlock, Scheme.TopTenFrameColour, Scheme.TopTenTextColour, Scheme.ShadowColour, Scheme.TopTenTextColour,
             Texts.ScoreFileBase + " Top Ten Scores!");
    WriteAt(5, c + 1, ColourOf(Scheme.TopTenBg, 15), "      Score  Player         Date    ");
    for (int i = 1; i <= 10; ++i) {
        const TopTenEntry& e = Scores.TopTen[i];
        int row = i + 5;
        WriteAt(row, c + 3, ColourOf(Scheme.TopTenBg, 15), NumText(i, 2));
        // The longest 16-bit number, -32768, fills columns +8 to +13 and
        // stops just before the name; texts are held to their ten cells.
        WriteAt(row, c + 8, Scheme.TopTenTextColour, NumText(e.Score, 3).substr(0, 6));
        WriteAt(row, c + 14, Scheme.TopTenTextColour, Cut(e.Name));
        WriteAt(row, c + 26, Scheme.TopTenTextColour, Cut(e.Date));
    }
    if (highlight >= 1 && highlight <= 10) ColourRect(highlight + 5, c + 1, 1, 37, ColourOf(0, 15));
    WaitToClose(Help::TopTen, Rect{4, c, 13, 39});
    PopWindow();
    Inputs.LastKey = 0;
}

}  // namespace tw
