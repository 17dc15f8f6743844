// The PC speaker on today's audio hardware: a square wave that sounds from
// Tone() until Silence(), like the speaker's timer gate.
#pragma once

#include <functional>
#include <memory>
#include <span>

namespace tw {

// An audio output as the speaker uses it. Every call is made on the
// speaker's own thread, never on the game's, so any of them may take as long
// as the device does.
class SoundDevice {
public:
    // Fills the next block of mono samples; called on the device's thread.
    using Fill = std::function<void(std::span<float>)>;

    virtual ~SoundDevice() = default;  // stops and closes the device
    // Opens the device, silent; its sample rate, or 0 when there is none.
    virtual int Open() = 0;
    // Starts calling fill; false when the stream will not run.
    virtual bool Start(Fill fill) = 0;
};

// The machine's default output through PortAudio; null when the game was
// built without it. Touches no device until Open().
std::unique_ptr<SoundDevice> DefaultSoundDevice();

class Speaker {
public:
    virtual ~Speaker() = default;
    // Starts (or changes) the tone. Never waits for the device; while it is
    // still being opened, tones are dropped.
    virtual void Tone(int hz) = 0;
    virtual void Silence() = 0;

    // The speaker of this machine: the default device where there is one,
    // otherwise silent. No device is opened before the first tone is asked
    // for, and destroying the speaker never waits for the device.
    static std::unique_ptr<Speaker> Create();
    // The same on a given device (null: silent).
    static std::unique_ptr<Speaker> Create(std::unique_ptr<SoundDevice> device);
};

}  // namespace tw
