/*
 * Runs the game on a virtual clock, either making a recording or holding a new run against one.
 * Calls that poll, wait or delay become numbered pump points: PumpPoint shows the screen, hands a
 * checkpoint to AtWait when the game pumps or waits for input, and then calls Take, which brings
 * in input and moves the clock. Recording drains the outer platform and appends what it delivered;
 * replaying delivers the records that carry the current pump number. Both kinds must therefore
 * count pumps and advance now_ by the same rules. Runs end by a thrown ProgramExit, which passes
 * through Finish.
 */
#include "platform/record/RecordedRun.h"

#include "platform/OuterInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string_view>

namespace tw {

using recording::KeyKind;
using recording::Record;
using recording::RecordKind;

// ---- What both kinds of run share ------------------------------------------------

RecordedRun::RecordedRun(Platform& outer, const recording::Header& header)
    : OverPlatform(outer), header_(header), mouse_(1, 1), random_(header.seed) {
    // The game gets the arguments kept in the header, so a replay starts with those of the
    // recorded run and not with its own.
    SetArguments(header.arguments);
}

void RecordedRun::BeginInputWait() {
    outer_.BeginInputWait();
    mouse_.BeginWait();
}

void RecordedRun::EndInputWait() {
    outer_.EndInputWait();
    mouse_.EndWait();
}

bool RecordedRun::PumpPoint(PointKind kind, int ms) {
    // The first point is pump 0, and from here on Pumps() is one more than the pump in progress.
    const uint64_t pump = pumps_++;
    ShowOnOuter();
    // The screen the player looks at while the game waits.
    if (kind == PointKind::Pump || kind == PointKind::WaitForInput)
        AtWait(recording::CheckpointOf(pump, now_, Cells(0)));
    // Take comes after the checkpoint, which thus holds the screen and time from before this
    // pump's input. In the recording a checkpoint stands ahead of the input of the same pump, and
    // the replay reads them in that order.
    return Take(kind, ms, pump);
}

void RecordedRun::Deliver(const Record& r) {
    // Time moves forward to the record's and never back: at 500, a key stamped 620 sets the clock
    // to 620, and a second one stamped 620 leaves it there. Both kinds of run come through here,
    // so input moves their clocks alike.
    now_ = std::max(now_, r.timeMs);
    switch (r.kind) {
    case RecordKind::Key:
        // The buffer takes a character as its first argument and an extended code as its second,
        // with 0 in the other place.
        if (r.keyKind == KeyKind::Character) keys_.Put(r.code, 0);
        else keys_.Put(0, r.code);
        break;
    case RecordKind::Mouse: mouse_.Change(r.buttons, r.col, r.row); break;
    default: break;
    }
}

// ---- Recording ------------------------------------------------------------------------

namespace {

// Works on its own copy of the header before the base class is built, since the base takes its
// seed and arguments from the finished header.
recording::Header Completed(Platform& outer, recording::Header header, std::optional<uint64_t> seed) {
    header.displayType = outer.DisplayType();
    header.mousePresent = outer.MouseReset();
    std::random_device device;
    // Two 32-bit draws fill the 64-bit seed. The cast comes before the shift, because a 32-bit
    // value cannot be shifted by 32.
    header.seed = seed ? *seed : (static_cast<uint64_t>(device()) << 32) ^ device();
    header.date = outer.Today();
    header.currentDirectory = outer.CurrentDirectory();
    return header;
}

}  // namespace

RecordingPlatform::RecordingPlatform(Platform& outer, recording::Header header, std::optional<uint64_t> seed)
    : RecordedRun(outer, Completed(outer, std::move(header), seed)), realAtClock_(outer.NowMs()) {
    // A signal's way out goes through the game's handler, and the recording
    // says the run ended there.
    outer_.SetQuitHandler([this](int signal) {
        // Pumps() already counts the pump in progress: with a count of 8 the signal belongs to
        // pump 7, where the replay looks for it after that pump's input. Before the first pump it
        // is put at 0.
        const uint64_t pump = Pumps() == 0 ? 0 : Pumps() - 1;
        writer_.Append(recording::SignalOf(pump, now_, signal));
        // The signal is written before the game's handler runs and the end after it. The exit code
        // follows the shell's convention, so signal 15 gives 143.
        RunQuitHandler(signal);
        writer_.Append(recording::EndOf(pump, now_, 128 + signal));
    });
}

uint64_t RecordingPlatform::RealSinceClock() const {
    // An outer clock that stepped back counts as no time; a negative span would turn into a huge
    // unsigned one.
    return static_cast<uint64_t>(std::max<int64_t>(outer_.NowMs() - realAtClock_, 0));
}

bool RecordingPlatform::Drain(uint64_t pump, uint64_t time) {
    // Pieces taken together share one pump and one time. lastMouse_ is carried from call to call
    // for the mouse reports.
    const std::vector<OuterInput> taken = TakeOuterInput(outer_, lastMouse_);
    for (const OuterInput& in : taken) {
        const Record r = in.kind == OuterInput::Kind::Mouse ? recording::MouseOf(pump, time, in.buttons, in.row, in.col)
                         : recording::KeyOf(pump, time,
                                            in.kind == OuterInput::Kind::Character ? KeyKind::Character : KeyKind::Extended,
                                            in.code);
        Deliver(r);
        writer_.Append(r);
    }
    // Deliver has just moved now_ up to time, so the real clock is read afresh; otherwise the same
    // stretch would be added again at the next pump.
    if (!taken.empty()) realAtClock_ = outer_.NowMs();
    return !taken.empty();
}

bool RecordingPlatform::Take(PointKind kind, int ms, uint64_t pump) {
    const int64_t span = std::max(ms, 0);
    switch (kind) {
    case PointKind::Pump:
        outer_.Pump();
        // If nothing came, neither clock is touched. The elapsed time keeps adding up until some
        // input carries it into the recording, as a replay has no other way to learn of it.
        return Drain(pump, now_ + RealSinceClock());
    case PointKind::Idle:
        outer_.Idle();
        return Drain(pump, now_ + RealSinceClock());
    case PointKind::Delay:
        outer_.Delay(ms);
        // The clock moves by the time asked for, not the time measured, and before Drain, so input
        // that came during the delay is stamped with its end. The replay advances by the same
        // amount before it delivers.
        now_ += static_cast<uint64_t>(span);
        realAtClock_ = outer_.NowMs();
        Drain(pump, now_);
        return false;
    case PointKind::WaitForInput: {
        // Only input the game can see ends the pause early: the outer
        // platform's may be a report that changes nothing.
        const int64_t start = outer_.NowMs();
        for (;;) {
            // The time left is worked out anew each round, so a report that changes nothing does
            // not lengthen the pause: after one at 150 of 200 ms, 50 remain.
            const bool came = outer_.WaitForInput(static_cast<int>(std::max<int64_t>(start + span - outer_.NowMs(), 0)));
            // Held within the pause, so input is never stamped later than the pause could have
            // lasted.
            const int64_t waited = std::clamp<int64_t>(outer_.NowMs() - start, 0, span);
            if (Drain(pump, now_ + static_cast<uint64_t>(waited))) return true;
            if (!came || waited >= span) break;
        }
        // Without input the whole span passes, whatever was measured. With input this is not
        // reached: Deliver has set the clock to the moment it came.
        now_ += static_cast<uint64_t>(span);
        realAtClock_ = outer_.NowMs();
        return false;
    }
    }
    return false;
}

int RecordingPlatform::Finish(const ProgramExit& end) {
    ShowOnOuter();
    // Here the count of all points passed is stored, not the number of the last; the replay's
    // Finish compares it with its own count.
    writer_.Append(recording::EndOf(Pumps(), now_, end.code));
    // Closed before the error is looked at, so that one left by closing gets into the report too.
    writer_.Close();
    // A recording that is not whole is not kept quiet about.
    std::string report = end.report;
    if (writer_.Error() != 0)
        report += std::string(report.empty() ? "" : "\n") + "the recording " + path_ +
                  " stopped before the run ended (" + std::strerror(writer_.Error()) + "); it replays up to there";
    throw ProgramExit{end.code, report};
}

// ---- Replaying -----------------------------------------------------------------------------

int ExitCodeOf(ReplayEnd end) {
    // Leaving with Esc counts as success, like a full match. A cut met during the run gives the
    // same code as one the loader finds in the header.
    switch (end) {
    case ReplayEnd::Matched:
    case ReplayEnd::Left: return 0;
    case ReplayEnd::Cut: return recording::ExitCodeOf(recording::LoadProblem::CutInHeader);
    case ReplayEnd::Differed: return 107;
    }
    return 107;
}

namespace {

std::string Describe(const Record& r) {
    switch (r.kind) {
    case RecordKind::Checkpoint: return "a checkpoint";
    case RecordKind::Key: return r.keyKind == KeyKind::Character ? "a key" : "an extended key";
    case RecordKind::Mouse: return "a mouse change";
    case RecordKind::Resize: return "a resize";
    case RecordKind::Signal: return "a signal";
    case RecordKind::End: return "the end of the run";
    }
    return "a record";
}

// What the game can see: a resize is kept in the format, but reaches no game.
bool IsInput(const Record& r) { return r.kind == RecordKind::Key || r.kind == RecordKind::Mouse; }

}  // namespace

// The base is built first and copies the header, so scoreFile_ can be filled from header_. Without
// a score file in the header it stays empty and reads as a missing file.
ReplayPlatform::ReplayPlatform(Platform& outer, recording::Loaded loaded, bool fast, std::string name)
    : RecordedRun(outer, loaded.header),
      name_(std::move(name)),
      records_(std::move(loaded.records)),
      cut_(loaded.cut),
      fast_(fast),
      realStart_(outer.NowMs()),
      scoreFile_(header_.scoreFile) {}

std::string ReplayPlatform::Where(uint64_t pump) const {
    // The record is counted from one for the reader: next_ at 4 is reported as record 5.
    return "at record " + std::to_string(next_ + 1) + " of " + std::to_string(records_.size()) + ", pump " +
           std::to_string(pump) + ", " + std::to_string(now_) + " ms";
}

// The replay's own end unwinds the game like the game's, and Finish passes
// it on as it is.
void ReplayPlatform::Stop(ReplayEnd end, const std::string& report) {
    ShowOnOuter();
    Silence();
    // Kept as well as thrown, so that Finish can tell the replay's own stop from an end of the
    // game.
    stopped_ = ProgramExit{ExitCodeOf(end), name_ + ": " + report};
    throw *stopped_;
}

// Only a recording that was cut runs out before its end record.
void ReplayPlatform::StopAtCut(uint64_t pump) {
    if (cut_) Stop(ReplayEnd::Cut, "the recording was cut here, " + Where(pump) + "; every checkpoint before matched");
    Stop(ReplayEnd::Differed, "the run goes on past the end of the recording, " + Where(pump));
}

void ReplayPlatform::AtWait(const Record& checkpoint) {
    const uint64_t pump = checkpoint.pump;
    if (next_ == records_.size()) StopAtCut(pump);
    const Record& recorded = records_[next_];
    // The checkpoint must be the very next record and bear the same pump. Input still unread in
    // front of it means the run has taken another road.
    if (recorded.kind != RecordKind::Checkpoint || recorded.pump != pump)
        Stop(ReplayEnd::Differed, "the run comes to a wait where the recording has " + Describe(recorded) +
                                      " at pump " + std::to_string(recorded.pump) + ", " + Where(pump));
    // Only the page decides; the checkpoint's time is not compared. The rows are worked out just
    // for the report.
    if (recorded.pageHash != checkpoint.pageHash) {
        const std::vector<int> differ = recording::RowsThatDiffer(recorded, checkpoint);
        std::string rows;
        for (int row : differ) rows += (rows.empty() ? "" : ", ") + std::to_string(row);
        Stop(ReplayEnd::Differed, "the screen differs from the recording " + Where(pump) +
                                      (differ.empty()      ? " (which rows, the recording cannot tell)"
                                       : differ.size() == 1 ? ": row " + rows
                                                            : ": rows " + rows));
    }
    // Stop throws, so only a checkpoint that matched is counted.
    ++next_;
    ++checkpoints_;
}

bool ReplayPlatform::DeliverAt(uint64_t pump) {
    bool any = false;
    // Takes the unbroken stretch of input at this pump, passing over resizes. A checkpoint, signal
    // or end stops it and stays next in line.
    for (; next_ < records_.size() && records_[next_].pump == pump; ++next_) {
        const Record& r = records_[next_];
        if (r.kind == RecordKind::Resize) continue;
        if (!IsInput(r)) break;
        // Waits until the record is due before the game gets it; Deliver then sets the virtual
        // clock to that time.
        PaceTo(r.timeMs);
        Deliver(r);
        any = true;
    }
    // A signal is looked for after the input, so a key and a signal at pump 7 reach the game in
    // that order. The end record behind the signal is not read, because Stop leaves from here.
    if (next_ < records_.size() && records_[next_].pump == pump && records_[next_].kind == RecordKind::Signal) {
        const int signal = records_[next_++].signal;
        RunQuitHandler(signal);
        Stop(ReplayEnd::Matched, "every one of " + std::to_string(checkpoints_) +
                                     " checkpoints matched, up to signal " + std::to_string(signal) +
                                     ", which ended the recorded run");
    }
    return any;
}

bool ReplayPlatform::Take(PointKind kind, int ms, uint64_t pump) {
    // A record of an earlier pump was never used up. If the recording has a checkpoint at pump 8
    // but this run only idled there, the next point finds it still waiting and stops.
    if (next_ < records_.size() && records_[next_].pump < pump)
        Stop(ReplayEnd::Differed, "the run passed the pump of " + Describe(records_[next_]) + " (pump " +
                                      std::to_string(records_[next_].pump) + ") without it, " + Where(pump));
    // AtWait has made this test for pumps and waits; here it covers delays and idling, and a
    // checkpoint that was itself the last record.
    if (next_ == records_.size()) StopAtCut(pump);
    const bool inputHere = next_ < records_.size() && records_[next_].pump == pump && IsInput(records_[next_]);
    switch (kind) {
    case PointKind::Delay: now_ += static_cast<uint64_t>(std::max(ms, 0)); break;
    case PointKind::WaitForInput:
        // With input the clock is left to Deliver. For a wait of 200 ms begun at 1000, a key
        // recorded at 1080 leaves the clock at 1080, and no key leaves it at 1200.
        if (!inputHere) now_ += static_cast<uint64_t>(std::max(ms, 0));
        break;
    case PointKind::Pump:
    case PointKind::Idle: break;
    }
    if (!inputHere) PaceTo(now_);
    // DeliverAt has to run for a delay too, so it stands first; a delay then answers false, as it
    // does while recording.
    return DeliverAt(pump) && kind != PointKind::Delay;
}

void ReplayPlatform::PaceTo(uint64_t until) {
    for (;;) {
        // Runs before the time left is worked out, since a pause moves realStart_, and before the
        // test of fast_, so the viewer's keys work in a fast replay too.
        Viewer();
        const int64_t left = realStart_ + static_cast<int64_t>(until) - outer_.NowMs();
        if (fast_ || left <= 0) return;
        ShowOnOuter();
        // With realStart_ 5000, until 1200 and the outer clock at 5900, 300 ms are left, waited as
        // 250 and then 50. A key may end a wait early; the loop simply measures again.
        outer_.WaitForInput(static_cast<int>(std::min<int64_t>(left, 250)));
    }
}

// The viewer's keys on the outer platform: Space pauses and goes on, Esc leaves.
void ReplayPlatform::Viewer() {
    outer_.Pump();
    while (outer_.KeyWaiting()) {
        const uint8_t key = outer_.ReadKey();
        if (key == 0) {
            // An extended key comes as 0 and then its code. The code is read away here, or one
            // equal to 32 or 27 would pass for Space or Esc.
            if (outer_.KeyWaiting()) outer_.ReadKey();
            continue;
        }
        if (key == 27) Stop(ReplayEnd::Left, "left with Esc " + Where(Pumps()));
        if (key != ' ') continue;
        paused_ = !paused_;
        const int64_t pausedAt = outer_.NowMs();
        ShowPaused();
        while (paused_) {
            outer_.Idle();
            // Reading stops at the Space that resumes; keys behind it are left to the outer loop,
            // where another Space pauses again.
            while (paused_ && outer_.KeyWaiting()) {
                const uint8_t k = outer_.ReadKey();
                if (k == 27) Stop(ReplayEnd::Left, "left with Esc " + Where(Pumps()));
                if (k == ' ') paused_ = false;
            }
        }
        ShowOnOuter();  // the game's own legend row again
        // Moving the start later by the length of the pause leaves the same time to wait as before
        // it: 4000 ms paused, 4000 ms later.
        realStart_ += outer_.NowMs() - pausedAt;  // the pause is not made up for
    }
}

namespace {

constexpr std::string_view PausedNotice = "Paused: Space resumes, Esc leaves";
// These must stand in PausedNotice letter for letter, as ShowPaused finds them there by their
// first occurrence.
constexpr std::string_view PausedKeys[] = {"Space", "Esc"};

}  // namespace

// The notice takes the colours of the legend the game shows on its row 25:
// a key's, the first cell of an item (on the legend's grey), and a label's,
// the next item cell in another colour. Without a legend, the colour
// scheme's: black keys, brown labels on grey (all black on a monochrome
// screen).
void ReplayPlatform::ShowPaused() {
    constexpr size_t LegendRow = (ScreenRowCount - 1) * ScreenColCount;
    const Page& game = Cells(0);
    Page& shown = outer_.Cells(0);
    std::optional<uint8_t> key, label;
    for (int col = 0; col < ScreenColCount && !label; ++col) {
        const Cell& cell = game[LegendRow + static_cast<size_t>(col)];
        // The high half of an attribute is its background, and 7 is grey: 0x74 counts as a legend
        // cell, 0x1F does not.
        if (cell.ch == ' ' || cell.attr >> 4 != 7) continue;
        if (!key) key = cell.attr;
        else if (cell.attr != *key) label = cell.attr;
    }
    if (!key) {
        key = 0x70;
        label = header_.displayType == 1 ? 0x70 : 0x76;
    }
    // A legend in a single colour gives no label colour, so the whole notice takes the key's.
    if (!label) label = key;

    const uint8_t blank = game[LegendRow].attr;
    for (int col = 0; col < ScreenColCount; ++col) shown[LegendRow + static_cast<size_t>(col)] = Cell{' ', blank};
    // Centres the 33 characters: on 80 columns the notice starts at column 23, counted from 0.
    const size_t start = LegendRow + (static_cast<size_t>(ScreenColCount) - PausedNotice.size()) / 2;
    for (size_t i = 0; i < PausedNotice.size(); ++i) {
        const bool isKey = std::any_of(std::begin(PausedKeys), std::end(PausedKeys), [&](std::string_view k) {
            // Space covers positions 8 to 12 of the notice and Esc 23 to 25; the rest is drawn as
            // label.
            const size_t at = PausedNotice.find(k);
            return i >= at && i < at + k.size();
        });
        shown[start + i] = Cell{static_cast<uint8_t>(PausedNotice[i]), isKey ? *key : *label};
    }
}

FileStatus ReplayPlatform::ReadWholeFile(const std::string&, bool, std::vector<uint8_t>& out, int& error) {
    out.clear();
    error = 0;
    // The name is not looked at: any file asked for is the score file in memory, and its absence
    // is reported as ENOENT, like a missing file on disk.
    if (!scoreFile_) {
        error = ENOENT;
        return FileStatus::CannotOpen;
    }
    out = *scoreFile_;
    return FileStatus::Ok;
}

int ReplayPlatform::ReplaceFile(const std::string&, const std::vector<uint8_t>& data) {
    // Later reads in this replay get this data back.
    scoreFile_ = data;
    return 0;
}

int ReplayPlatform::KeepSpareFile(const std::string&, const std::string&, const std::vector<uint8_t>&,
                                  std::string& path) {
    path = "(the replay's memory)";
    return 0;
}

int ReplayPlatform::Finish(const ProgramExit& end) {
    // The replay's own stop goes on unchanged; held to the end record below, it would be reported
    // as a difference.
    if (stopped_) throw *stopped_;
    const int code = end.code;
    const std::string ended = "the run ended with exit code " + std::to_string(code) +
                              (end.report.empty() ? "" : " (" + end.report + ")");
    // A match needs the end record to be next, with the same count of pumps and the same exit
    // code. Records still unread before it, or another code, fall through to the difference below.
    if (next_ < records_.size() && records_[next_].kind == RecordKind::End && records_[next_].pump == Pumps() &&
        records_[next_].exitCode == code)
        Stop(ReplayEnd::Matched, "every one of " + std::to_string(checkpoints_) + " checkpoints matched; " + ended +
                                     ", as recorded");
    if (next_ == records_.size() && cut_)
        Stop(ReplayEnd::Cut, "the recording was cut before " + ended + ", " + Where(Pumps()));
    Stop(ReplayEnd::Differed,
         ended + " where the recording has " +
             (next_ < records_.size() ? Describe(records_[next_]) + " at pump " + std::to_string(records_[next_].pump)
                                      : std::string("nothing more")) +
             ", " + Where(Pumps()));
}

}  // namespace tw
