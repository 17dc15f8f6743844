// The top-ten list, its window and the score file QUORAX.SCR.
#include "scores/Scores.h"

#include "platform/Platform.h"
#include "tui/Tui.h"

#include <algorithm>
#include <cerrno>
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

// A file failure ends the program. The report never quotes the file's bytes.
void StopOnFileError(int code, const std::string& cause, const std::string& advice) {
    Machine().Fail(code, "Score file " + ScoreFileName() + " in the current directory: " + cause + "; " +
                             advice + ".");
}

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

}  // namespace

std::string ScoreFileName() { return Texts.ScoreFileBase + ".SCR"; }

std::string DateText(const Date& date) {
    std::string text = NumText(date.month, 2) + "/" + NumText(date.day, 2) + "/" + NumText(date.year, 4);
    text = Cut(text);
    if (text.size() >= 4 && text[3] == ' ') text[3] = '0';
    return text;
}

std::vector<uint8_t> EncodeTopTen(const std::array<TopTenEntry, 11>& list) {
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

void DecodeTopTen(const std::vector<uint8_t>& data, std::array<TopTenEntry, 11>& list) {
    // Only whole records are taken, and never more than ten.
    for (size_t i = 1; i <= 10 && i * RecordSize <= data.size(); ++i) {
        size_t base = (i - 1) * RecordSize;
        list[i].Score = static_cast<int16_t>(data[base] | (data[base + 1] << 8));
        list[i].Name = GetText(data, base + NameAt);
        list[i].Date = GetText(data, base + DateAt);
    }
}

void LoadTopTen() {
    std::vector<uint8_t> data;
    int err = 0;
    switch (Machine().ReadWholeFile(ScoreFileName(), /*needWrite*/ true, data, err)) {
    case FileStatus::CannotOpen:
        return;  // missing, or not ours to rewrite: the list stays empty
    case FileStatus::ReadError:
        StopOnFileError(err != 0 ? err : 100, std::string("could not be read (") + std::strerror(err) + ")",
                        "move the damaged file away and start again");
        return;
    case FileStatus::Ok:
        break;
    }
    if (data.size() < static_cast<size_t>(ScoreFileSize)) {
        StopOnFileError(100, "damaged, it is shorter than " + std::to_string(ScoreFileSize) + " bytes",
                        "move the damaged file away and start again");
        return;
    }
    DecodeTopTen(data, Scores.TopTen);
}

void SaveTopTen() {
    int err = Machine().ReplaceFile(ScoreFileName(), EncodeTopTen(Scores.TopTen));
    if (err != 0)
        StopOnFileError(101, std::string("could not be written (") + std::strerror(err) + ")", WriteAdvice(err));
}

void SaveScoresIfNeeded() {
    if (Scores.TopTenChanged && Options.TopTenOn && !Options.DemoMode) SaveTopTen();
}

void TopTenInsert(int seat) {
    const PlayerSlot& player = Table.Seats[static_cast<size_t>(seat)];
    int p = 1;
    while (p <= 10 && player.Score < Scores.TopTen[static_cast<size_t>(p)].Score) ++p;
    if (p > 10) return;
    for (int k = 10; k > p; --k) Scores.TopTen[static_cast<size_t>(k)] = Scores.TopTen[static_cast<size_t>(k - 1)];
    Scores.TopTen[static_cast<size_t>(p)] = TopTenEntry{player.Score, Cut(player.Name), DateText(Machine().Today())};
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
        const TopTenEntry& e = Scores.TopTen[static_cast<size_t>(i)];
        int row = i + 5;
        WriteAt(row, c + 3, ColourOf(Scheme.TopTenBg, 15), NumText(i, 2));
        // The longest 16-bit number, -32768, fills columns +8 to +13 and
        // stops just before the name; texts are held to their ten cells.
        WriteAt(row, c + 8, Scheme.TopTenTextColour, NumText(e.Score, 3).substr(0, 6));
        WriteAt(row, c + 14, Scheme.TopTenTextColour, Cut(e.Name));
        WriteAt(row, c + 26, Scheme.TopTenTextColour, Cut(e.Date));
    }
    if (highlight >= 1 && highlight <= 10) ColourRect(highlight + 5, c + 1, 1, 37, ColourOf(0, 15));
    do {
        WaitKey(Help::TopTen, Legend::CloseWindow, false, KeyList({Key::Enter}));
        if (Inputs.MouseButtons == 1 && MouseIn(4, c, 13, 39)) Inputs.LastKey = Key::Enter;
        if (Inputs.LastKey != Key::Enter) Inputs.LastKey = 0;  // not to be returned again by a demonstration wait
    } while (Inputs.LastKey != Key::Enter);
    PopWindow();
    Inputs.LastKey = 0;
}

}  // namespace tw
