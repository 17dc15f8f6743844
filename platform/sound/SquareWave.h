// The speaker's square wave, rendered sample by sample. It neither locks nor
// allocates, so the audio callback can run it directly.
#pragma once

#include <span>

namespace tw {

class SquareWave {
public:
    static constexpr float kPeak = 0.2f;

    explicit SquareWave(int sampleRate, float peak = kPeak);

    // Fills out with the wave for the tone asked for now: hz > 0 sounds that
    // pitch, anything else is silence. Starting and stopping ramp over 1 ms; a
    // new pitch takes over at once and keeps the phase, so the wave never
    // jumps. A stop lets the tone die away over the ramp after it.
    void Render(std::span<float> out, int hz);

    int SampleRate() const { return rate_; }
    int RampSamples() const { return rampSamples_; }
    float Peak() const { return peak_; }

private:
    int rate_;
    float peak_;
    int rampSamples_;
    int gain_ = 0;        // 0..rampSamples_: where on the ramp the tone is
    double step_ = 0.0;   // phase advance per sample of the pitch sounding
    double phase_ = 0.0;  // in cycles, 0 <= phase_ < 1; high half first
};

}  // namespace tw
