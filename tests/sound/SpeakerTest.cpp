// The speaker in front of a device that is no device: a stand-in whose Open()
// blocks until the test lets it go, so every step of opening, playing and
// closing happens when the test says and nothing depends on how fast the
// machine is. No sound is played.
#include "platform/sound/Speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tw {
namespace {

// What the stand-in device has been through, shared with the test because
// the device lives on the speaker's thread and may outlast the speaker.
class DeviceLog {
public:
    // Answer of the next Open(): the sample rate, or 0 for no device.
    explicit DeviceLog(int rate = 48000) : rate_(rate) {}

    void LetOpen() { Set(letOpen_); }
    void WaitUntilOpening() { WaitFor(opening_); }
    void WaitUntilStarted() { WaitFor(started_); }
    void WaitUntilClosed() { WaitFor(closed_); }

    int Opens() const {
        std::lock_guard lock(mutex_);
        return opens_;
    }
    bool Started() const { return Is(started_); }
    bool Closed() const { return Is(closed_); }

    // The next block of samples the device would play.
    std::vector<float> Play(size_t samples) {
        SoundDevice::Fill fill;
        {
            std::lock_guard lock(mutex_);
            fill = fill_;
        }
        std::vector<float> out(samples, 1.0f);  // not silence, so a skipped fill shows
        fill(out);
        return out;
    }

private:
    friend class StandInDevice;

    void Set(bool& flag) {
        {
            std::lock_guard lock(mutex_);
            flag = true;
        }
        changed_.notify_all();
    }
    bool Is(const bool& flag) const {
        std::lock_guard lock(mutex_);
        return flag;
    }
    void WaitFor(const bool& flag) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return flag; });
    }

    int Open() {
        {
            std::lock_guard lock(mutex_);
            ++opens_;
        }
        Set(opening_);
        WaitFor(letOpen_);
        return rate_;
    }
    bool Start(SoundDevice::Fill fill) {
        {
            std::lock_guard lock(mutex_);
            fill_ = std::move(fill);
        }
        Set(started_);
        return true;
    }
    void Close() { Set(closed_); }

    const int rate_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int opens_ = 0;
    bool opening_ = false, letOpen_ = false, started_ = false, closed_ = false;
    SoundDevice::Fill fill_;
};

class StandInDevice final : public SoundDevice {
public:
    explicit StandInDevice(std::shared_ptr<DeviceLog> log) : log_(std::move(log)) {}
    ~StandInDevice() override { log_->Close(); }
    int Open() override { return log_->Open(); }
    bool Start(Fill fill) override { return log_->Start(std::move(fill)); }

private:
    std::shared_ptr<DeviceLog> log_;
};

std::unique_ptr<Speaker> SpeakerOn(const std::shared_ptr<DeviceLog>& log) {
    return Speaker::Create(std::make_unique<StandInDevice>(log));
}

bool AllSilent(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

// Samples where the wave changes sign: two per cycle of the tone.
int SignChanges(const std::vector<float>& samples) {
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        changes += (samples[i - 1] > 0) != (samples[i] > 0) ? 1 : 0;
    }
    return changes;
}

TEST(SoundSpeaker, OpensNothingUntilTheFirstTone) {
    auto log = std::make_shared<DeviceLog>();
    auto speaker = SpeakerOn(log);
    speaker->Silence();
    speaker->Tone(0);
    speaker->Tone(-440);
    // Without a device thread the speaker itself closes the device, before
    // reset() returns; had any of those calls started one, it would have
    // opened the device first.
    speaker.reset();
    EXPECT_TRUE(log->Closed());
    EXPECT_EQ(log->Opens(), 0);
}

TEST(SoundSpeaker, DropsTonesWhileOpeningThenPlaysTheOnesAfter) {
    auto log = std::make_shared<DeviceLog>();
    auto speaker = SpeakerOn(log);
    speaker->Tone(440);
    log->WaitUntilOpening();
    // The device is stuck opening: these return all the same, and are dropped.
    for (int hz = 200; hz < 2000; hz += 300) {
        speaker->Tone(hz);
        speaker->Silence();
        speaker->Tone(hz);
    }
    log->LetOpen();
    log->WaitUntilStarted();
    EXPECT_TRUE(AllSilent(log->Play(4800))) << "a tone asked for while opening was kept";

    speaker->Tone(1000);
    // 1000 Hz at 48000 samples a second: 20 cycles in 960 samples.
    EXPECT_NEAR(SignChanges(log->Play(960)), 40, 1);
    speaker->Silence();
    log->Play(480);  // past the 1 ms fade
    EXPECT_TRUE(AllSilent(log->Play(480)));

    speaker.reset();
    log->WaitUntilClosed();
    EXPECT_EQ(log->Opens(), 1);
}

TEST(SoundSpeaker, GoesAtOnceWhileTheDeviceIsStillOpening) {
    auto log = std::make_shared<DeviceLog>();
    auto speaker = SpeakerOn(log);
    speaker->Tone(880);
    log->WaitUntilOpening();
    // The device is let go only after reset() has returned: a speaker that
    // waited for it here would never return, and the test would hang.
    speaker.reset();
    EXPECT_FALSE(log->Closed());
    log->LetOpen();
    log->WaitUntilClosed();  // closed by its own thread
    EXPECT_FALSE(log->Started());
    EXPECT_EQ(log->Opens(), 1);
}

TEST(SoundSpeaker, StaysSilentWithoutADeviceAndNeverTriesAgain) {
    auto log = std::make_shared<DeviceLog>(0);
    auto speaker = SpeakerOn(log);
    log->LetOpen();
    speaker->Tone(440);
    log->WaitUntilClosed();  // given up at once, not kept till the speaker goes
    for (int hz = 200; hz < 2000; hz += 300) {
        speaker->Tone(hz);
    }
    speaker.reset();
    EXPECT_EQ(log->Opens(), 1);
}

}  // namespace
}  // namespace tw
