// The frame sequences the renderer benchmark replays: the game run on the
// virtual machine with its fixed seed, page 0 taken at every pause and wait
// (where the terminal backend would present it), blinking applied by the
// virtual clock, repeated pages left out.
#pragma once

#include "platform/Platform.h"

#include <string>
#include <vector>

namespace tw {

struct FrameSequence {
    std::string name;
    std::vector<Page> frames;
    // The pages as the game left them, before blinking (a joined screen
    // blinks them itself), repeated pages left out; and the virtual time
    // the sequence took.
    std::vector<Page> pages;
    int64_t virtualMs = 0;
};

// The show screens and one fast demonstration pass (five games), up to the
// next pass's start.
FrameSequence FastDemonstrationPass(size_t maxFrames);
// A demonstration at normal speed: the show screens and the first game.
FrameSequence NormalSpeedGame(size_t maxFrames);

}  // namespace tw
