// The PC speaker on today's audio hardware: a square wave that sounds from
// Tone() until Silence(), like the speaker's timer gate.
#pragma once

#include <memory>

namespace tw {

class Speaker {
public:
    virtual ~Speaker() = default;
    // Starts (or changes) the tone. Never blocks the caller for longer than a
    // frame; while the audio device is still being opened, tones are dropped.
    virtual void Tone(int hz) = 0;
    virtual void Silence() = 0;

    // The speaker of this machine: PortAudio where it was found at build time
    // and a device can be opened, otherwise a silent one. No device is opened
    // before the first tone is asked for.
    static std::unique_ptr<Speaker> Create();
};

}  // namespace tw
