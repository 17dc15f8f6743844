// A machine for tests: no terminal, a virtual clock, scripted keys, mouse
// presses and random values, a settable date and a log of tones.
//
// Scripted input is a queue of events. An event without a time is delivered
// when the program waits for input (Idle); a timed event is delivered by the
// first pump (Pump, Delay, WaitForInput, Idle) once the virtual clock has
// reached its time. When the program waits and the script
// has nothing left to give, the run ends with ScriptExhausted, so a test that
// forgot an answer fails loudly instead of hanging.
#pragma once

#include "platform/KeyBuffer.h"
#include "platform/MouseLatch.h"
#include "platform/Platform.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw {

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ToneRecord {
    int64_t startMs;
    int hz;
    int64_t lengthMs;  // -1 while still sounding
};

class VirtualPlatform : public Platform {
public:
    static constexpr int64_t WhenWaiting = -1;

    VirtualPlatform();

    // ---- Script ----------------------------------------------------------
    void Key(uint8_t code, int64_t at = WhenWaiting);  // a character key
    void Extended(uint8_t scan, int64_t at = WhenWaiting);  // 0 + scan code
    // A game key code (character, or scan + 128 for extended keys).
    void GameKey(uint8_t keyCode, int64_t at = WhenWaiting);
    void Type(const std::string& text, int64_t at = WhenWaiting);  // each character a key
    void Press(int row, int col, int buttons = 1, int64_t at = WhenWaiting);
    void Release(int64_t at = WhenWaiting);
    void Click(int row, int col, int buttons = 1);  // press, then release
    // A key already in the keyboard buffer, as if typed ahead.
    void TypeAhead(uint8_t keyCode);
    // The next Random calls return these values first (each must be < n).
    void ScriptRandom(std::initializer_list<int> values);
    void Seed(uint32_t seed) { rng_.seed(seed); }
    bool ScriptDone() const { return events_.empty(); }
    // Drops the scripted events not delivered yet; how many they were.
    size_t DropScript() {
        const size_t n = events_.size();
        events_.clear();
        return n;
    }
    // Called on every Delay, WaitForInput and Idle; a test may throw from it to stop a run.
    std::function<void()> OnTick;
    // Input of another kind waiting (a stand-in network's): an idle wait
    // with nothing left in the script then lets IdleStepMs pass and returns
    // instead of failing.
    std::function<bool()> OtherInputWaiting;
    static constexpr int64_t IdleStepMs = 10;

    // ---- Settings ---------------------------------------------------------
    int displayType = 2;
    bool mousePresent = true;
    Date today{2026, 12, 22};
    int writeFileError = 0;  // when not 0, ReplaceFile fails with it
    // How long, in real time, LockFile waits for another process's lock
    // before it answers that the file is busy: 0 shows the game every busy
    // lock; copies racing each other wait, as another copy holds the lock
    // only while it saves.
    int lockWaitRealMs = 0;
    // When above 0, every Delay or WaitForInput lets at least this much virtual time pass, as
    // a real clock moves on even over a pause of nothing; timed events then
    // come due in a program that never waits and never pauses.
    int leastDelayMs = 0;

    // ---- Observations -------------------------------------------------------
    std::vector<ToneRecord> tones;
    int64_t delayTotalMs = 0;  // the time the program's pauses let pass
    int idleCount = 0;
    // Row text of a page as UTF-8; a cell's character and attribute.
    std::string RowText(int row, int page = 0) const;
    std::string TextAt(int row, int col, int length, int page = 0) const;  // UTF-8
    uint8_t CharAt(int row, int col, int page = 0) const;
    uint8_t AttrAt(int row, int col, int page = 0) const;
    std::string ScreenText(int page = 0) const;  // all 25 rows, one line each

    // ---- Platform ---------------------------------------------------------
    int DisplayType() const override { return displayType; }
    void Pump() override { DeliverDue(); }
    bool KeyWaiting() override { return keys_.Waiting(); }
    uint8_t ReadKey() override { return keys_.Read(); }
    bool MouseReset() override { return mousePresent; }
    DriverMouse MouseStatus() override;
    void BeginInputWait() override;
    void EndInputWait() override;
    void MouseWindow(int xMin, int xMax, int yMin, int yMax) override;
    void MouseMoveTo(int x, int y) override;
    void Tone(int hz) override;
    void Silence() override;
    void Delay(int ms) override;
    bool WaitForInput(int ms) override;
    int64_t NowMs() override { return now_; }
    void Idle() override;
    void Randomize() override {}
    int Random(int n) override;
    Date Today() override { return today; }
    int ReplaceFile(const std::string& name, const std::vector<uint8_t>& data) override;
    std::unique_ptr<FileLock> LockFile(const std::string& name, bool exclusive) override;
    // A run that ends through Run: its end is kept here.
    int Finish(const ProgramExit& end) override;
    std::optional<ProgramExit> finished;

    // Signals, as the terminal would deliver them at the next wait.
    void Quit(int signal) { RunQuitHandler(signal); }

private:
    struct Event {
        enum Kind { KeyByte, ExtendedKey, MousePress, MouseRelease } kind;
        int64_t at;
        int a = 0, b = 0, c = 0;
    };
    void Deliver(const Event& e);
    void DeliverDue();
    void Tick();

    std::deque<Event> events_;
    KeyBuffer keys_;
    int mouseX_ = 0, mouseY_ = 0;
    MouseLatch mouse_;
    int xMin_ = 0, xMax_ = 639, yMin_ = 0, yMax_ = 199;
    int64_t now_ = 0;
    std::mt19937 rng_{12345};
    std::deque<int> scriptedRandom_;
};

}  // namespace tw
