#include "platform/sound/Speaker.h"

#if defined(TW_HAVE_PORTAUDIO)

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

#include <portaudio.h>

#include "platform/sound/SquareWave.h"

namespace tw {
namespace {

// Small buffers keep a tone's start and stop within a few ms of the call.
constexpr unsigned long kFramesPerBuffer = 128;

// The game thread only stores the pitch it wants; the audio callback reads it.
// The device is opened on a thread of its own at the first tone, so a slow or
// missing device never holds up the game; tones asked for before the stream
// runs are dropped, and if it never runs the speaker stays silent.
class PortAudioSpeaker final : public Speaker {
public:
    ~PortAudioSpeaker() override;
    void Tone(int hz) override;
    void Silence() override { wanted_.store(0, std::memory_order_relaxed); }

private:
    enum class State { Closed, Opening, Ready, Failed };

    void Open();
    bool StartStream();
    static int Callback(const void* input, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                        void* self);

    std::atomic<State> state_{State::Closed};
    std::atomic<int> wanted_{0};
    std::thread opener_;
    // Set up by the opener before the stream starts; torn down after the join.
    bool initialised_ = false;
    PaStream* stream_ = nullptr;
    std::optional<SquareWave> wave_;
};

PortAudioSpeaker::~PortAudioSpeaker() {
    // Opening is bounded (PortAudio gives up on a missing device or sound
    // server quickly), so waiting for it here cannot hang the exit.
    if (opener_.joinable()) {
        opener_.join();
    }
    if (stream_ != nullptr) {
        Pa_StopStream(stream_);
        Pa_CloseStream(stream_);
    }
    if (initialised_) {
        Pa_Terminate();
    }
}

void PortAudioSpeaker::Tone(int hz) {
    if (hz <= 0) {
        Silence();
        return;
    }
    switch (state_.load(std::memory_order_acquire)) {
    case State::Ready:
        wanted_.store(hz, std::memory_order_relaxed);
        break;
    case State::Closed:
        state_.store(State::Opening, std::memory_order_relaxed);
        try {
            opener_ = std::thread(&PortAudioSpeaker::Open, this);
        } catch (const std::system_error&) {
            state_.store(State::Failed, std::memory_order_relaxed);
        }
        break;
    case State::Opening:
    case State::Failed:
        break;
    }
}

void PortAudioSpeaker::Open() {
    const bool running = StartStream();
    state_.store(running ? State::Ready : State::Failed, std::memory_order_release);
}

bool PortAudioSpeaker::StartStream() {
    if (Pa_Initialize() != paNoError) {
        return false;
    }
    initialised_ = true;
    for (const double rate : {48000.0, 44100.0}) {
        if (Pa_OpenDefaultStream(&stream_, 0, 1, paFloat32, rate, kFramesPerBuffer, &Callback,
                                 this) == paNoError) {
            const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
            wave_.emplace(static_cast<int>(info != nullptr ? info->sampleRate : rate));
            return Pa_StartStream(stream_) == paNoError;
        }
        stream_ = nullptr;
    }
    return false;
}

int PortAudioSpeaker::Callback(const void*, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                               void* self) {
    auto* speaker = static_cast<PortAudioSpeaker*>(self);
    speaker->wave_->Render({static_cast<float*>(output), frames},
                           speaker->wanted_.load(std::memory_order_relaxed));
    return paContinue;
}

}  // namespace

std::unique_ptr<Speaker> Speaker::Create() {
    return std::make_unique<PortAudioSpeaker>();
}

}  // namespace tw

#else  // no PortAudio at build time

namespace tw {
namespace {

class SilentSpeaker final : public Speaker {
public:
    void Tone(int) override {}
    void Silence() override {}
};

}  // namespace

std::unique_ptr<Speaker> Speaker::Create() {
    return std::make_unique<SilentSpeaker>();
}

}  // namespace tw

#endif
