// The speaker on this machine. Where there is no audio device, opening fails
// in the background; these tests prove that costs the game nothing.
#include "platform/sound/Speaker.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Tone and Silence are meant to cost next to nothing; this leaves room for a
// loaded machine yet is shorter than opening even a missing device.
constexpr double kCallMs = 5.0;
// Opening gives up quickly on a missing device; this only catches a hang.
constexpr double kShutdownMs = 2000.0;

// PortAudio's device count, looked up at run time so these tests build
// without its header; paNotInitialized (-10000) while it is not in use.
constexpr int kNotInitialised = -10000;
int (*PortAudioDeviceCount())() {
    return reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "Pa_GetDeviceCount"));
}

template <typename F>
double MsTaken(F&& f) {
    const auto start = Clock::now();
    f();
    return Ms(Clock::now() - start).count();
}

TEST(SoundSpeaker, TouchesNoDeviceBeforeTheFirstToneAndLetsGoAfter) {
    const auto deviceCount = PortAudioDeviceCount();
    if (deviceCount == nullptr) {
        GTEST_SKIP() << "built without PortAudio";
    }
    auto speaker = Speaker::Create();
    speaker->Silence();
    speaker->Tone(0);
    // Long enough for a device to be opened in the background, were one asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(deviceCount(), kNotInitialised);

    speaker->Tone(440);
    speaker->Silence();
    speaker.reset();
    EXPECT_EQ(deviceCount(), kNotInitialised);
}

TEST(SoundSpeaker, CallsReturnAtOnceWhileTheDeviceOpens) {
    auto speaker = Speaker::Create();
    double slowest = 0.0;
    const auto until = Clock::now() + std::chrono::milliseconds(250);
    for (int hz = 200; Clock::now() < until; hz = hz % 2000 + 37) {
        slowest = std::max(slowest, MsTaken([&] { speaker->Tone(hz); }));
        slowest = std::max(slowest, MsTaken([&] { speaker->Silence(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a game frame, shortened
    }
    EXPECT_LT(slowest, kCallMs);
    EXPECT_LT(MsTaken([&] { speaker.reset(); }), kShutdownMs);
}

TEST(SoundSpeaker, DestroyedWhileStillOpening) {
    for (int round = 0; round < 5; ++round) {
        auto speaker = Speaker::Create();
        EXPECT_LT(MsTaken([&] { speaker->Tone(880); }), kCallMs);
        EXPECT_LT(MsTaken([&] { speaker.reset(); }), kShutdownMs) << "round " << round;
    }
}

}  // namespace
}  // namespace tw
