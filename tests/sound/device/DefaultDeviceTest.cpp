// The machine's own default output, opened and closed but never started, so
// nothing is heard. The one test here that reaches the real sound stack.
#include "platform/sound/Speaker.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>

namespace tw {
namespace {

// PortAudio's device count, looked up at run time so that this test builds
// without its header; paNotInitialized (-10000) while PortAudio is not in use.
constexpr int kNotInitialised = -10000;
int (*PortAudioDeviceCount())() {
    return reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "Pa_GetDeviceCount"));
}

TEST(SoundDefaultDevice, OpensAndClosesWithoutPlaying) {
    auto device = DefaultSoundDevice();
    const auto deviceCount = PortAudioDeviceCount();
    if (device == nullptr || deviceCount == nullptr) {
        GTEST_SKIP() << "built without PortAudio";
    }
    EXPECT_EQ(deviceCount(), kNotInitialised) << "touched before Open()";

    const int rate = device->Open();
    if (rate == 0) {
        std::printf("no default audio device on this machine; opening gave up cleanly\n");
    } else {
        EXPECT_TRUE(rate == 48000 || rate == 44100) << rate;
    }
    device.reset();
    EXPECT_EQ(deviceCount(), kNotInitialised) << "still in use after closing";
}

}  // namespace
}  // namespace tw
