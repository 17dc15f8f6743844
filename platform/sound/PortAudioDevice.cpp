#include "platform/sound/Speaker.h"

#if defined(TW_HAVE_PORTAUDIO)

#include <mutex>

#include <portaudio.h>

namespace tw {
namespace {

// Small buffers keep a tone's start and stop within a few ms of the call.
constexpr unsigned long kFramesPerBuffer = 128;

// PortAudio's set-up and tear-down are not thread-safe, and a speaker that
// has gone may still be closing its device while a new one opens.
std::mutex& PortAudioLock() {
    static std::mutex lock;
    return lock;
}

class PortAudioDevice final : public SoundDevice {
public:
    ~PortAudioDevice() override {
        std::lock_guard lock(PortAudioLock());
        if (stream_ != nullptr) {
            // Abort rather than stop: what is still queued is at most a
            // buffer of a tone that has been left.
            if (Pa_IsStreamActive(stream_) == 1) {
                Pa_AbortStream(stream_);
            }
            Pa_CloseStream(stream_);
        }
        if (initialised_) {
            Pa_Terminate();
        }
    }

    int Open() override {
        std::lock_guard lock(PortAudioLock());
        if (Pa_Initialize() != paNoError) {
            return 0;
        }
        initialised_ = true;
        for (const double rate : {48000.0, 44100.0}) {
            if (Pa_OpenDefaultStream(&stream_, 0, 1, paFloat32, rate, kFramesPerBuffer, &Callback,
                                     this) == paNoError) {
                const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
                return static_cast<int>(info != nullptr ? info->sampleRate : rate);
            }
            stream_ = nullptr;
        }
        return 0;
    }

    bool Start(Fill fill) override {
        std::lock_guard lock(PortAudioLock());
        if (stream_ == nullptr) {
            return false;
        }
        fill_ = std::move(fill);
        return Pa_StartStream(stream_) == paNoError;
    }

private:
    static int Callback(const void*, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
        static_cast<PortAudioDevice*>(self)->fill_({static_cast<float*>(output), frames});
        return paContinue;
    }

    bool initialised_ = false;
    PaStream* stream_ = nullptr;
    Fill fill_;  // set before the stream starts, read only by the callback
};

}  // namespace

std::unique_ptr<SoundDevice> DefaultSoundDevice() {
    return std::make_unique<PortAudioDevice>();
}

}  // namespace tw

#else  // no PortAudio at build time

namespace tw {

std::unique_ptr<SoundDevice> DefaultSoundDevice() {
    return nullptr;
}

}  // namespace tw

#endif
