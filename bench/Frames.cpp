/*
 * Runs the whole game on a virtual platform and collects the pages it shows. Record sets up the
 * run and hooks OnTick, which samples page 0 and ends the run by throwing; the two public
 * functions differ only in switches and stop condition.
 */
#include "Frames.h"

#include "game/Game.h"
#include "game/GameState.h"
#include "platform/terminal/Renderer.h"
#include "platform/virtual/VirtualPlatform.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace tw {

namespace {

// The terminal backend's blink: half a period of the PC's 1.9 Hz.
constexpr int64_t BlinkHalfMs = 267;

struct StopRun {};

// The working directory is process-wide and changes during the run, so nothing else may rely on
// relative paths meanwhile.
FrameSequence Record(std::string name, std::vector<std::string> switches, const std::function<bool()>& stop,
                     size_t maxFrames) {
    namespace fs = std::filesystem;
    FrameSequence seq;
    seq.name = std::move(name);
    // The score file is read and written in the current folder: a private one.
    fs::path home = fs::current_path();
    char folder[] = "/tmp/tw-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    fs::current_path(folder);

    VirtualPlatform vm;
    vm.SetArguments(std::move(switches));
    ResetAllState();
    InstallPlatform(&vm);
    vm.OnTick = [&] {
        // Checked before sampling, so the page that meets the stop condition is not kept. The
        // exception unwinds RunProgram.
        if (stop() || seq.frames.size() >= maxFrames) throw StopRun{};
        // At 300 ms the quotient is 1, which is odd, so blinking cells are off.
        bool blinkOn = (vm.NowMs() / BlinkHalfMs) % 2 == 0;
        Page shown;
        const Page& page = vm.Cells(0);
        for (size_t i = 0; i < shown.size(); ++i) shown[i] = ShownCell(page[i], blinkOn);
        if (seq.frames.empty() || !(seq.frames.back() == shown)) seq.frames.push_back(shown);
        if (seq.pages.empty() || !(seq.pages.back() == page)) seq.pages.push_back(page);
        seq.virtualMs = vm.NowMs();
    };
    try {
        RunProgram();
    } catch (const StopRun&) {
    } catch (const ProgramExit&) {
    }
    vm.OnTick = nullptr;
    fs::current_path(home);
    fs::remove_all(folder);
    return seq;
}

}  // namespace

FrameSequence FastDemonstrationPass(size_t maxFrames) {
    // Without this flag, a game number of 0 before game five would end the run.
    bool fifth = false;
    return Record("fast demonstration pass", {"D", "F"},
                  [&fifth] {
                      if (Scores.GameNo == 5) fifth = true;
                      return fifth && Scores.GameNo == 0;  // the next pass has begun
                  },
                  maxFrames);
}

FrameSequence NormalSpeedGame(size_t maxFrames) {
    return Record("normal-speed game", {"D"}, [] { return Scores.GameNo == 2; }, maxFrames);
}

}  // namespace tw
