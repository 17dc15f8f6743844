#include "platform/sound/SquareWave.h"

#include <algorithm>

namespace tw {

SquareWave::SquareWave(int sampleRate, float peak)
    : rate_(std::max(sampleRate, 1000)),
      peak_(peak),
      rampSamples_((rate_ + 500) / 1000) {}

void SquareWave::Render(std::span<float> out, int hz) {
    const bool sounding = hz > 0;
    if (sounding) {
        // Above half the sample rate a square wave only aliases.
        step_ = static_cast<double>(std::min(hz, rate_ / 2)) / rate_;
    }
    for (float& sample : out) {
        if (sounding) {
            gain_ = std::min(gain_ + 1, rampSamples_);
        } else if (gain_ > 0) {
            --gain_;
        }
        if (gain_ == 0) {
            phase_ = 0.0;  // the next tone starts on a fresh cycle
            sample = 0.0f;
            continue;
        }
        const float level = peak_ * static_cast<float>(gain_) / static_cast<float>(rampSamples_);
        sample = phase_ < 0.5 ? level : -level;
        phase_ += step_;
        if (phase_ >= 1.0) {
            phase_ -= 1.0;
        }
    }
}

}  // namespace tw
