#include "platform/sound/Speaker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/sound/SquareWave.h"

namespace tw {
namespace {

// What the game thread, the device thread and the audio callback share. The
// device thread keeps it alive until the device is closed, so the speaker
// itself can go at any moment.
struct Line {
    explicit Line(std::unique_ptr<SoundDevice> d) : device(std::move(d)) {}

    std::unique_ptr<SoundDevice> device;
    std::optional<SquareWave> wave;  // made before the stream starts
    std::atomic<bool> ready{false};  // the wave exists and the stream may run
    std::atomic<int> wanted{0};      // the pitch the game asks for; 0 silent

    std::mutex mutex;
    std::condition_variable speakerGone;
    bool gone = false;  // guarded by mutex
};

// The device's whole life on a thread of its own: opened at the first tone,
// played while the speaker lives, closed once it has gone. Nothing here is
// ever waited for by the game.
void RunDevice(const std::shared_ptr<Line>& line) {
    const auto speakerGone = [&] { return line->gone; };
    const int rate = line->device->Open();
    if (rate > 0) {
        std::unique_lock lock(line->mutex);
        if (!line->gone) {
            line->wave.emplace(rate);
            line->ready.store(true, std::memory_order_release);
            lock.unlock();
            Line* const shared = line.get();
            const bool running = line->device->Start([shared](std::span<float> out) {
                shared->wave->Render(out, shared->wanted.load(std::memory_order_relaxed));
            });
            lock.lock();
            if (running) {
                line->speakerGone.wait(lock, speakerGone);
            } else {
                line->ready.store(false, std::memory_order_relaxed);
            }
        }
    }
    line->device.reset();
}

class DeviceSpeaker final : public Speaker {
public:
    explicit DeviceSpeaker(std::unique_ptr<SoundDevice> device)
        : line_(std::make_shared<Line>(std::move(device))) {}

    ~DeviceSpeaker() override {
        line_->wanted.store(0, std::memory_order_relaxed);
        {
            std::lock_guard lock(line_->mutex);
            line_->gone = true;
        }
        line_->speakerGone.notify_one();
    }

    void Tone(int hz) override {
        if (hz <= 0) {
            Silence();
            return;
        }
        if (line_->ready.load(std::memory_order_acquire)) {
            line_->wanted.store(hz, std::memory_order_relaxed);
        } else if (!opening_) {
            opening_ = true;
            try {
                std::thread(RunDevice, line_).detach();
            } catch (const std::system_error&) {
                // No thread for the device: the speaker stays silent.
            }
        }
    }

    void Silence() override { line_->wanted.store(0, std::memory_order_relaxed); }

private:
    std::shared_ptr<Line> line_;
    bool opening_ = false;  // the device thread was asked for; never twice
};

class SilentSpeaker final : public Speaker {
public:
    void Tone(int) override {}
    void Silence() override {}
};

}  // namespace

std::unique_ptr<Speaker> Speaker::Create(std::unique_ptr<SoundDevice> device) {
    if (device == nullptr) {
        return std::make_unique<SilentSpeaker>();
    }
    return std::make_unique<DeviceSpeaker>(std::move(device));
}

std::unique_ptr<Speaker> Speaker::Create() {
    return Create(DefaultSoundDevice());
}

}  // namespace tw
