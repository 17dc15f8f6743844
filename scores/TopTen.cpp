// The top-ten list, its window and the score file QUORAX.SCR.
#include "scores/Scores.h"

#include "platform/Platform.h"
#include "tui/Tui.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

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
    Machine().Fail(code, "Score file " + ScoreFileName() + " " + Machine().FilePlace() + ": " + cause + "; " + advice +
                             (kept.empty() ? "" : "; " + kept) + ".");
}

using Remedy = Platform::FileRemedy;
std::string Advice(Remedy remedy) { return Machine().FileAdvice(remedy); }

std::string Because(int err) { return std::string(" (") + std::strerror(err) + ")"; }

Remedy WriteRemedy(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return Remedy::MakeWritable;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Remedy::FreeSpace;
    case EISDIR:
        return Remedy::MoveFolderAway;
    default:
        return Remedy::CheckFolder;
    }
}

// Writing the data failed (as against opening or making the file): the run
// time's 101; other failures stop with the system's own code.
int SaveFailureCode(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO ? 101 : err;
}

// What a spare copy holds, for the words of the report: a list that may
// take the file's place; the file's list as it stood while another holds
// the file; or this run's list without the file as it is now.
enum class SpareHolds { WholeList, ListAsItStood, RunOnly };

// A save that cannot happen leaves the list where the machine keeps such
// copies; the words for the report say where it went, or that it is lost.
std::string KeepSpare(const TopTenList& list, SpareHolds holds) {
    std::string place;
    int err = Machine().KeepSpareFile(Texts.Title, ScoreFileName(), EncodeTopTen(list), place);
    if (err != 0) return "this run's list is lost: it could not be kept elsewhere either (" + place + ")";
    switch (holds) {
    case SpareHolds::WholeList: return "this run's list is kept in " + place + ", " + Advice(Remedy::PutSpareInPlace);
    case SpareHolds::ListAsItStood: return "this run's list is kept in " + place + ", with the file's entries as they stood";
    case SpareHolds::RunOnly: break;
    }
    return "this run's list is kept in " + place + ", but not what the file holds now, which could not be read";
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

// Bytes that hold a list this game can take as its own: none (a file made
// by touch) or exactly one list. Longer ones may be anything.
bool HoldsAList(const std::vector<uint8_t>& bytes) {
    return bytes.empty() || bytes.size() == static_cast<size_t>(ScoreFileSize);
}

// For a file that may not be replaced: its list as it can be read now,
// without the right to write it, with this run's entries entered; the spare
// copy then loses nobody's entries when it takes the file's place.
std::string KeepWithFilesList(const std::string& name, const std::vector<TopTenEntry>& entries, SpareHolds holds) {
    std::vector<uint8_t> bytes;
    int err = 0;
    if (Machine().ReadWholeFile(name, false, bytes, err) == FileStatus::Ok && HoldsAList(bytes))
        return KeepSpare(ListToWrite(bytes, entries), holds);
    return KeepSpare(ListToWrite(Scores.TopTenFileBytes, entries), SpareHolds::RunOnly);
}

bool PeopleEntered() {
    return std::any_of(Scores.TopTenNewEntries.begin(), Scores.TopTenNewEntries.end(),
                       [](const NewTopTenEntry& e) { return !e.InDemo; });
}

constexpr int64_t LockMomentMs = 500;      // a wait longer than this says why the game stands still
constexpr int64_t LockPatienceMs = 30000;  // and this long is enough: another copy saves in a blink
constexpr int LockPollMs = 50;

// The score file's lock, waited for while another copy (or anything else)
// holds it. The waits are the machine's, so a signal meanwhile ends the
// program as at any other moment. nullptr when the patience ran out.
std::unique_ptr<Platform::FileLock> WaitForLock(const std::string& name, bool exclusive, LockPatience patience) {
    const int64_t start = Machine().NowMs();
    const int64_t limit = patience == LockPatience::Full ? LockPatienceMs : LockMomentMs;
    std::optional<MessageWindow> notice;
    for (;;) {
        std::unique_ptr<Platform::FileLock> lock = Machine().LockFile(name, exclusive);
        const int64_t waited = Machine().NowMs() - start;
        if (lock || waited >= limit) return lock;
        if (!notice && waited >= LockMomentMs) {
            const std::string text = "Waiting for another copy of " + Texts.Title + " to let go of " + name;
            notice.emplace(11, CentreCol(static_cast<int>(text.size()) + 4), Scheme.ErrorBg, text);
        }
        Machine().Delay(LockPollMs);
    }
}

// Why a save did not happen: the stop's code, its cause and advice, and the
// spare copy to keep when the failure is reported (made only then).
struct SaveFailure {
    int Code;
    std::string Cause;
    std::string Advice;
    std::function<std::string()> KeepSpareCopy;
};

// Reads the file as it is now, under the save's lock, into fileNow; why it
// may not be written over, when it may not.
std::optional<SaveFailure> CheckFileNow(const std::string& name, const std::vector<TopTenEntry>& entries,
                                        std::vector<uint8_t>& fileNow) {
    // The list as this run knows it, for the spare file when the file as it
    // is now cannot be had.
    auto runsList = [entries] { return KeepSpare(ListToWrite(Scores.TopTenFileBytes, entries), SpareHolds::RunOnly); };
    auto filesList = [name, entries](SpareHolds holds) {
        return [name, entries, holds] { return KeepWithFilesList(name, entries, holds); };
    };
    int err = 0;
    const FileStatus status = Machine().ReadWholeFile(name, true, fileNow, err);
    if (status == FileStatus::CannotOpen && err == EISDIR)
        return SaveFailure{err, "not saved, a folder has its name", Advice(Remedy::MoveFolderAway), [entries] {
                               return KeepSpare(ListToWrite(Scores.TopTenFileBytes, entries), SpareHolds::WholeList);
                           }};
    if (status == FileStatus::CannotOpen && err != ENOENT)  // a missing file is made
        return SaveFailure{err, "not saved, it could not be opened for reading and writing" + Because(err),
                           Advice(Remedy::ReadAndWrite), filesList(SpareHolds::WholeList)};
    if (status == FileStatus::ReadError)
        return SaveFailure{100, "not saved, it could not be read" + Because(err), Advice(Remedy::MoveDamagedAway),
                           runsList};
    if (fileNow.size() > static_cast<size_t>(ScoreFileSize))
        return SaveFailure{100,
                           "not saved, it is longer than " + std::to_string(ScoreFileSize) +
                               " bytes, so it is no score file this game wrote",
                           Advice(Remedy::MoveOtherFileAway), [fileNow, entries] {
                               return KeepSpare(ListToWrite(fileNow, entries), SpareHolds::WholeList);
                           }};
    if (!HoldsAList(fileNow))
        return SaveFailure{100, "not saved, it is damaged (shorter than " + std::to_string(ScoreFileSize) + " bytes)",
                           Advice(Remedy::MoveDamagedAway), runsList};
    return std::nullopt;
}

// Writes this run's entries into the score file, under its lock: the file is
// read again first, so a file another copy has changed keeps its entries,
// and a file that exists but cannot be read, or holds bytes that are not a
// list this game wrote, is never written over. Nothing when it is saved.
std::optional<SaveFailure> WriteEntries(const std::vector<TopTenEntry>& entries, LockPatience patience) {
    const std::string name = ScoreFileName();
    // A copy that makes the missing file while we write ours makes us start
    // over with its file; a few rounds are plenty.
    for (int round = 1;; ++round) {
        auto lock = WaitForLock(name, true, patience);
        if (!lock)
            return SaveFailure{EWOULDBLOCK, "not saved, another copy of the game (or another program) kept it locked",
                               Advice(Remedy::EndOtherCopy),
                               [name, entries] { return KeepWithFilesList(name, entries, SpareHolds::ListAsItStood); }};
        std::vector<uint8_t> fileNow;
        if (auto refused = CheckFileNow(name, entries, fileNow)) return refused;

        const TopTenList list = ListToWrite(fileNow, entries);
        const std::vector<uint8_t> bytes = EncodeTopTen(list);
        const int err = Machine().ReplaceFile(name, bytes);
        if (err == EEXIST && round < 10) continue;
        if (err != 0)
            return SaveFailure{SaveFailureCode(err), "could not be written" + Because(err), Advice(WriteRemedy(err)),
                               [list] { return KeepSpare(list, SpareHolds::WholeList); }};
        if (entries.size() == Scores.TopTenNewEntries.size()) {
            Scores.TopTen = list;
            Scores.TopTenNewEntries.clear();
        } else {
            std::erase_if(Scores.TopTenNewEntries, [](const NewTopTenEntry& e) { return !e.InDemo; });
        }
        Scores.TopTenFileBytes = bytes;
        // Saved up to now: the next save is only for what enters after this.
        Scores.TopTenChanged = !Scores.TopTenNewEntries.empty();
        return std::nullopt;
    }
}

// Saves this run's entries (with those of demonstration games, or without).
// A save after a game that cannot happen is held: the run goes on, and the
// save at its end reports it and keeps the spare copy.
void SaveEntries(bool withDemoEntries, LockPatience patience, SaveMoment moment) {
    std::vector<TopTenEntry> entries;
    for (const NewTopTenEntry& e : Scores.TopTenNewEntries)
        if (withDemoEntries || !e.InDemo) entries.push_back(e.Entry);
    std::optional<SaveFailure> failure = WriteEntries(entries, patience);
    if (!failure || moment == SaveMoment::AfterGame) return;
    StopOnFileError(failure->Code, failure->Cause, failure->Advice, failure->KeepSpareCopy());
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
        auto lock = WaitForLock(name, false, LockPatience::Full);  // never half of another copy's rewrite
        if (!lock)
            StopOnFileError(EWOULDBLOCK, "could not be read, another copy of the game (or another program) kept it locked",
                            Advice(Remedy::EndOtherCopy));
        status = Machine().ReadWholeFile(name, /*needWrite*/ true, data, err);
    }
    // Missing, or not ours to rewrite: the list stays empty, and such a file
    // is never written over.
    if (status == FileStatus::CannotOpen) return;
    if (status == FileStatus::ReadError)
        StopOnFileError(100, "could not be read" + Because(err), Advice(Remedy::MoveDamagedAway));
    // An empty file is an empty list (one made ready for a shared list);
    // one cut short is damaged.
    if (!data.empty() && data.size() < static_cast<size_t>(ScoreFileSize))
        StopOnFileError(100, "damaged, it is shorter than " + std::to_string(ScoreFileSize) + " bytes",
                        Advice(Remedy::MoveDamagedAway));
    DecodeTopTen(data, Scores.TopTen);
    Scores.TopTenFileBytes = std::move(data);
}

void SaveTopTen() { SaveEntries(/*withDemoEntries*/ true, LockPatience::Full, SaveMoment::AtEnd); }

void SaveScoresIfNeeded(SaveMoment moment, LockPatience patience) {
    if (!Options.TopTenOn) return;
    if (!Options.DemoMode) {
        if (Scores.TopTenChanged) SaveEntries(/*withDemoEntries*/ true, patience, moment);
    } else if (PeopleEntered()) {
        // Demonstration mode switched on after people entered the list: their
        // entries are kept, those of the demonstration games are not.
        SaveEntries(/*withDemoEntries*/ false, patience, moment);
    }
}

void EmptyTopTen() {
    if (Options.TopTenOn && PeopleEntered()) SaveEntries(/*withDemoEntries*/ false, LockPatience::Full, SaveMoment::AtEnd);
    for (int i = 1; i <= 10; ++i) Scores.TopTen[i] = TopTenEntry{};
    Scores.TopTenNewEntries.clear();
    Scores.TopTenFileBytes.clear();
    Scores.TopTenChanged = false;  // the demonstration's entries went with the list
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
    const Rect box{4, c, 13, 39};
    OpenWindow window(WithShadow(box));
    FrameBox(box, Frame::HalfBlock, Scheme.TopTenFrameColour, Scheme.TopTenTextColour, Scheme.ShadowColour, Scheme.TopTenTextColour,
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
    if (highlight >= 1 && highlight <= 10) ColourRect({highlight + 5, c + 1, 1, 37}, ColourOf(0, 15));
    WaitToClose(Help::TopTen, box);
}

}  // namespace tw
