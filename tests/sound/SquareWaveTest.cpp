/*
 * Plays short sequences of tones and silences through SquareWave and checks the samples that come
 * out: pitch, length, the ramps at both ends and the absence of jumps. Each test builds a fresh
 * wave for a sample rate, Play renders its steps into one buffer, and the helpers measure that
 * buffer. The wave carries its state from one Render call to the next, so the order of the steps
 * matters, and a sequence that sounds a tone ends in 5 ms of silence so that the release lands in
 * the buffer as well.
 */
#include "platform/sound/SquareWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace tw {
namespace {

struct Step {
    int hz;  // 0: silence
    double ms;
};

size_t SamplesIn(const SquareWave& wave, double ms) {
    // Rounds to the nearest sample, halves upwards: 5 ms at 44100 is 220.5 and gives 221. The
    // tests use this same function to find where a step ends, so their indices agree with what
    // Play rendered.
    return static_cast<size_t>(std::lround(ms * wave.SampleRate() / 1000.0));
}

// Renders the steps one after another in odd-sized blocks, the way an audio
// callback would ask for them, so no step lines up with a block.
std::vector<float> Play(SquareWave& wave, std::initializer_list<Step> steps) {
    constexpr size_t kBlock = 37;
    std::vector<float> out;
    for (const Step& step : steps) {
        size_t at = out.size();
        // The buffer grows before a span of it is taken, because the resize may move it.
        out.resize(at + SamplesIn(wave, step.ms));
        while (at < out.size()) {
            // The last block of a step is cut short: 960 samples are 25 blocks of 37 and one of
            // 35.
            const size_t count = std::min(kBlock, out.size() - at);
            wave.Render(std::span(out).subspan(at, count), step.hz);
            at += count;
        }
    }
    return out;
}

// Pitch measured from the zero crossings in [begin, end).
double MeasuredHz(const std::vector<float>& samples, size_t begin, size_t end, int rate) {
    std::vector<size_t> crossings;
    for (size_t i = begin + 1; i < end; ++i) {
        // Only a direct change of sign counts. A zero sample has no sign, so silence adds no
        // crossings.
        if ((samples[i - 1] > 0 && samples[i] < 0) || (samples[i - 1] < 0 && samples[i] > 0)) {
            crossings.push_back(i);
        }
    }
    if (crossings.size() < 2) {
        return 0.0;
    }
    // Crossings are half a period apart, and n of them enclose n - 1 half periods. Crossings at
    // 50, 100 and 150 at a rate of 44100 give 2 half periods in 100 samples, which is 441 Hz.
    const double halfPeriods = static_cast<double>(crossings.size() - 1);
    const double seconds = static_cast<double>(crossings.back() - crossings.front()) / rate;
    return halfPeriods / (2.0 * seconds);
}

// Samples from the first to the last non-zero one; 0 when all are zero.
size_t SoundingLength(const std::vector<float>& samples) {
    auto nonZero = [](float s) { return s != 0.0f; };
    const auto first = std::find_if(samples.begin(), samples.end(), nonZero);
    if (first == samples.end()) {
        return 0;
    }
    const auto last = std::find_if(samples.rbegin(), samples.rend(), nonZero);
    // The base of the reverse iterator is one past the last non-zero sample, so both ends count:
    // 0, 0.2, 0, 0.3, 0 gives 4 - 1 = 3, the zero in the middle included.
    return static_cast<size_t>(last.base() - first);
}

// No sample above the volume, and the loudness never moves by more than one
// ramp step between samples (from silence before, to silence after): no click.
void ExpectClickFree(const std::vector<float>& samples, const SquareWave& wave) {
    // The loudness is the absolute value, so a flip from peak to minus peak is no movement. The
    // small extra allows for float rounding.
    const float step = wave.Peak() / static_cast<float>(wave.RampSamples()) + 1e-6f;
    float before = 0.0f;
    // Runs one past the end, to compare the last sample with the silence after it.
    for (size_t i = 0; i <= samples.size(); ++i) {
        const float now = i < samples.size() ? std::abs(samples[i]) : 0.0f;
        ASSERT_LE(now, wave.Peak() + 1e-6f) << "sample " << i;
        ASSERT_LE(std::abs(now - before), step) << "sample " << i;
        before = now;
    }
}

// ---- Pitch and length of single tones --------------------------------------

struct ToneCase {
    int hz;
    double ms;
};

void PrintTo(const ToneCase& tone, std::ostream* os) {
    *os << tone.hz << " Hz for " << tone.ms << " ms";
}

// Test names may hold only letters, digits and underscores and must be unique. The length is cut
// to whole milliseconds, so two cases of one pitch must differ by more than a fraction.
std::string ToneName(const testing::TestParamInfo<std::tuple<int, ToneCase>>& info) {
    const auto& [rate, tone] = info.param;
    return std::to_string(tone.hz) + "Hz_" + std::to_string(static_cast<int>(tone.ms)) + "ms_at_" +
           std::to_string(rate);
}

class SoundSquareWaveTone : public testing::TestWithParam<std::tuple<int, ToneCase>> {};

TEST_P(SoundSquareWaveTone, SoundsAtItsPitchFromToneToSilence) {
    const auto [rate, tone] = GetParam();
    SquareWave wave(rate);
    const std::vector<float> samples = Play(wave, {{tone.hz, tone.ms}, {0, 5}});
    const size_t toneSamples = SamplesIn(wave, tone.ms);

    EXPECT_NEAR(MeasuredHz(samples, 0, samples.size(), rate), tone.hz, tone.hz * 0.01);
    // Sounds for the whole tone, then only for the 1 ms release.
    const size_t length = SoundingLength(samples);
    // Fails if the tone starts with a zero sample or stops early; the next check bounds the
    // release after it.
    EXPECT_GE(length, toneSamples);
    EXPECT_LE(length, toneSamples + static_cast<size_t>(wave.RampSamples()));
    ExpectClickFree(samples, wave);
}

INSTANTIATE_TEST_SUITE_P(Tones, SoundSquareWaveTone,
                         testing::Combine(testing::Values(44100, 48000),
                                          testing::Values(ToneCase{55, 40}, ToneCase{440, 20},
                                                          ToneCase{880, 10}, ToneCase{2000, 10},
                                                          ToneCase{2000, 40})),
                         ToneName);

// ---- Edges ------------------------------------------------------------------

class SoundSquareWaveEdges : public testing::TestWithParam<int> {};

TEST_P(SoundSquareWaveEdges, RampUpAndDownOverOneMillisecond) {
    SquareWave wave(GetParam());
    const std::vector<float> samples = Play(wave, {{440, 20}, {0, 5}});
    const size_t ramp = static_cast<size_t>(wave.RampSamples());
    const size_t toneEnd = SamplesIn(wave, 20);
    // Stops the test here if the ramp length is off, since the indices below are built on it.
    ASSERT_NEAR(static_cast<double>(ramp), GetParam() / 1000.0, 1.0);

    EXPECT_GT(samples[0], 0.0f);
    EXPECT_LT(samples[0], wave.Peak() * 0.05f);
    for (size_t i = 1; i < ramp; ++i) {
        EXPECT_GT(std::abs(samples[i]), std::abs(samples[i - 1])) << "rising at " << i;
    }
    EXPECT_FLOAT_EQ(std::abs(samples[ramp - 1]), wave.Peak());

    // The first comparison is with the last sample of the tone, so the fall must begin with the
    // very first sample of silence.
    for (size_t i = toneEnd; i < toneEnd + ramp; ++i) {
        EXPECT_LT(std::abs(samples[i]), std::abs(samples[i - 1])) << "falling at " << i;
    }
    for (size_t i = toneEnd + ramp; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], 0.0f) << "still sounding at " << i;
    }
}

TEST_P(SoundSquareWaveEdges, NewPitchTakesOverMidToneWithoutADip) {
    SquareWave wave(GetParam());
    const std::vector<float> samples = Play(wave, {{440, 30}, {880, 30}, {0, 5}});
    const size_t change = SamplesIn(wave, 30);
    const size_t toneEnd = 2 * change;

    EXPECT_NEAR(MeasuredHz(samples, 0, change, GetParam()), 440, 440 * 0.01);
    EXPECT_NEAR(MeasuredHz(samples, change, toneEnd, GetParam()), 880, 880 * 0.01);
    // After the first ramp the loudness must stay at the peak right across the change of pitch.
    for (size_t i = static_cast<size_t>(wave.RampSamples()); i < toneEnd; ++i) {
        ASSERT_FLOAT_EQ(std::abs(samples[i]), wave.Peak()) << "sample " << i;
    }
    ExpectClickFree(samples, wave);
}

TEST_P(SoundSquareWaveEdges, ToneDuringTheReleaseRisesFromWhereItWas) {
    SquareWave wave(GetParam());
    // Half a millisecond is about half the ramp, so the second tone starts while the first is
    // still fading.
    const std::vector<float> samples = Play(wave, {{440, 20}, {0, 0.5}, {660, 20}, {0, 5}});
    const size_t length = SoundingLength(samples);
    // A release that reached zero before the new tone, or a restart from zero, would leave a zero
    // sample in this range.
    EXPECT_EQ(std::count(samples.begin(), samples.begin() + static_cast<long>(length), 0.0f), 0);
    ExpectClickFree(samples, wave);
}

TEST_P(SoundSquareWaveEdges, SilenceIsZeros) {
    SquareWave wave(GetParam());
    // A negative pitch must be as silent as 0.
    for (const int hz : {0, -440}) {
        const std::vector<float> samples = Play(wave, {{hz, 50}});
        EXPECT_EQ(SoundingLength(samples), 0u) << hz << " Hz";
    }
    // And again once a tone has come and gone.
    Play(wave, {{440, 20}, {0, 5}});
    EXPECT_EQ(SoundingLength(Play(wave, {{0, 50}})), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundSquareWaveEdges, testing::Values(44100, 48000));

}  // namespace
}  // namespace tw
