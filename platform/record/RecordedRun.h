// A recorded run as a platform: the game runs on one of these, and it runs
// on the real one (the outer platform), which shows the screen and plays
// the tones. Both kinds give the game the same machine: a virtual clock,
// the run's own random numbers, its date and directory, and input that
// enters only at the game's pumps, so that what a recording feeds back at
// the same pumps makes the game take the same roads.
//
// RecordingPlatform takes its input from the outer platform and writes each
// piece into the recording; ReplayPlatform takes it from a loaded
// recording, compares the screen at every wait with the recorded checkpoint
// and stops at the first that differs.
//
// Either runs inside the outer platform's Run:
//     outer.Run([&] { run.Run(RunProgram); });
// the run's Finish hands the end on to the outer one's.
#pragma once

#include "platform/KeyBuffer.h"
#include "platform/MouseLatch.h"
#include "platform/OverPlatform.h"
#include "platform/Platform.h"
#include "platform/Recording.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class RecordedRun : public OverPlatform {
public:
    RecordedRun(Platform& outer, const recording::Header& header);

    const recording::Header& Header() const { return header_; }
    uint64_t Pumps() const { return pumps_; }

    // ---- Platform ---------------------------------------------------------
    int DisplayType() const override { return header_.displayType; }
    void Pump() override { PumpPoint(PointKind::Pump, 0); }
    bool KeyWaiting() override { return keys_.Waiting(); }
    uint8_t ReadKey() override { return keys_.Read(); }
    DriverMouse MouseStatus() override { return mouse_.PollInDriverUnits(); }
    void BeginInputWait() override;
    void EndInputWait() override;
    void Delay(int ms) override { PumpPoint(PointKind::Delay, ms); }
    bool WaitForInput(int ms) override { return PumpPoint(PointKind::WaitForInput, ms); }
    int64_t NowMs() override { return static_cast<int64_t>(now_); }
    void Idle() override { PumpPoint(PointKind::Idle, 0); }
    void Randomize() override { random_.Randomize(); }
    int Random(int n) override { return random_.Random(n); }
    Date Today() override { return header_.date; }
    std::string CurrentDirectory() override { return header_.currentDirectory; }

protected:
    enum class PointKind { Pump, Delay, WaitForInput, Idle };

    // One of the game's pumps: the screen handed to the outer platform, a
    // checkpoint where the game comes to a wait, then the kind's own work.
    bool PumpPoint(PointKind kind, int ms);
    // What the kind of run does at a pump: take input in (Take), and keep or
    // compare the checkpoint of a wait. Take says whether input came.
    virtual bool Take(PointKind kind, int ms, uint64_t pump) = 0;
    virtual void AtWait(const recording::Record& checkpoint) = 0;

    // A key or mouse record into the game's keyboard buffer or mouse.
    void Deliver(const recording::Record& record);

    recording::Header header_;
    uint64_t now_ = 0;  // the virtual time, in milliseconds

private:
    KeyBuffer keys_;
    MouseLatch mouse_;
    recording::RunRandom random_;
    uint64_t pumps_ = 0;
};

class RecordingPlatform final : public RecordedRun {
public:
    // The header's program parts (version, letters, score file) come from
    // the caller; the machine's parts (colour scheme, mouse, date, directory)
    // from the outer platform, and a new seed unless one is given (a
    // recording to be made again the same).
    RecordingPlatform(Platform& outer, recording::Header header, std::optional<uint64_t> seed = std::nullopt);
    // 0, or the error that kept the file from being made.
    int Open(const std::string& path) {
        path_ = path;
        return writer_.Open(path, header_);
    }
    // 0, or the error that stopped the recording.
    int WriteError() const { return writer_.Error(); }

protected:
    // The end record written, then the run's end handed on to the outer
    // platform (thrown again, for the outer platform's Run).
    int Finish(const ProgramExit& end) override;

private:
    bool Take(PointKind kind, int ms, uint64_t pump) override;
    void AtWait(const recording::Record& checkpoint) override { writer_.Append(checkpoint); }
    // Moves what the outer platform took in into the game's input, each
    // piece recorded at time; whether there was any.
    bool Drain(uint64_t pump, uint64_t time);
    uint64_t RealSinceClock() const;

    std::string path_;
    recording::Writer writer_;
    int64_t realAtClock_ = 0;  // the outer platform's clock when the virtual one was last set
    MouseLatch::Report lastMouse_{};
};

// How a replay ended; each has its exit code.
enum class ReplayEnd {
    Matched,   // every checkpoint matched, up to the recording's end
    Left,      // the viewer pressed Esc
    Cut,       // the recording ends without its end, as a killed run's does
    Differed,  // a checkpoint, or the shape of the run, differs
};
int ExitCodeOf(ReplayEnd end);

class ReplayPlatform final : public RecordedRun {
public:
    // fast: without waiting for the recorded times. The report that ends
    // the replay begins with name.
    ReplayPlatform(Platform& outer, recording::Loaded loaded, bool fast, std::string name);

    // The score file lives in memory: the recorded one at the start, then
    // what the game writes; no file on disk is read or written.
    bool MouseReset() override { return header_.mousePresent; }
    FileStatus ReadWholeFile(const std::string& name, bool needWrite, std::vector<uint8_t>& out, int& error) override;
    int ReplaceFile(const std::string& name, const std::vector<uint8_t>& data) override;
    std::unique_ptr<FileLock> LockFile(const std::string&, bool) override { return std::make_unique<FileLock>(); }
    int KeepSpareFile(const std::string&, const std::string&, const std::vector<uint8_t>&, std::string& path) override;

protected:
    // The run's end held to the recorded one, and the replay's report handed
    // on to the outer platform (thrown again, for its Run).
    int Finish(const ProgramExit& end) override;

private:
    bool Take(PointKind kind, int ms, uint64_t pump) override;
    void AtWait(const recording::Record& checkpoint) override;
    // Waits on the outer platform until the virtual time `until` is due,
    // pausing on Space and leaving on Esc.
    void PaceTo(uint64_t until);
    void Viewer();
    // While paused: a notice on row 25 of the outer screen only, the game's
    // own page left as it is.
    void ShowPaused();
    // The records at this pump that are input, delivered; whether any were.
    bool DeliverAt(uint64_t pump);
    [[noreturn]] void Stop(ReplayEnd end, const std::string& report);
    [[noreturn]] void StopAtCut(uint64_t pump);
    std::string Where(uint64_t pump) const;

    std::string name_;
    std::optional<ProgramExit> stopped_;  // the replay's own end, on its way out
    std::vector<recording::Record> records_;
    size_t next_ = 0;
    bool cut_;
    bool fast_;
    bool paused_ = false;
    int64_t realStart_ = 0;  // the outer clock at virtual time 0
    size_t checkpoints_ = 0;
    std::optional<std::vector<uint8_t>> scoreFile_;
};

}  // namespace tw
