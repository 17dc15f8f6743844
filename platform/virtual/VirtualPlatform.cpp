/*
 * Plays the machine for a program under test, with time that moves when the program pauses or
 * waits. Scripted input goes into events_, and Deliver moves it from there into the key buffer or
 * the mouse latch, from which the program reads it. Delay and WaitForInput advance now_ and
 * deliver the timed events that have come due; Idle takes the head of the queue whatever its time.
 * The queue is strictly first in, first out, so an untimed event at its head holds back timed ones
 * behind it.
 */
#include "platform/virtual/VirtualPlatform.h"

#include "platform/Cp437.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tw {

VirtualPlatform::VirtualPlatform() = default;

// ---- Script --------------------------------------------------------------

void VirtualPlatform::Key(uint8_t code, int64_t at) { events_.push_back({Event::KeyByte, at, code}); }

void VirtualPlatform::Extended(uint8_t scan, int64_t at) { events_.push_back({Event::ExtendedKey, at, scan}); }

// Splits the game's single code at 128: 200 becomes the extended key with scan code 72, and 65
// stays a character.
void VirtualPlatform::GameKey(uint8_t keyCode, int64_t at) {
    if (keyCode >= 128 && keyCode != 0)
        Extended(static_cast<uint8_t>(keyCode - 128), at);
    else
        Key(keyCode, at);
}

void VirtualPlatform::Type(const std::string& text, int64_t at) {
    for (unsigned char ch : text) Key(ch, at);
}

void VirtualPlatform::Press(int row, int col, int buttons, int64_t at) {
    events_.push_back({Event::MousePress, at, row, col, buttons});
}

void VirtualPlatform::Release(int64_t at) { events_.push_back({Event::MouseRelease, at}); }

// Both events are untimed, so one Idle delivers the press and the next Idle the release, and the
// program can see the button held in between.
void VirtualPlatform::Click(int row, int col, int buttons) {
    Press(row, col, buttons);
    Release();
}

void VirtualPlatform::TypeAhead(uint8_t keyCode) {
    // Goes straight to the key buffer and past the queue, so the key can be read before any
    // scripted event is delivered.
    Deliver(keyCode >= 128 ? Event{Event::ExtendedKey, 0, keyCode - 128} : Event{Event::KeyByte, 0, keyCode});
}

void VirtualPlatform::ScriptRandom(std::initializer_list<int> values) {
    scriptedRandom_.insert(scriptedRandom_.end(), values.begin(), values.end());
}

void VirtualPlatform::Deliver(const Event& e) {
    switch (e.kind) {
    case Event::KeyByte: keys_.Put(static_cast<uint8_t>(e.a), 0); break;
    case Event::ExtendedKey: keys_.Put(0, static_cast<uint8_t>(e.a)); break;
    case Event::MousePress:
        // Cells count from 1 and are 8 driver units wide and high: row 3, column 10 gives x 72, y
        // 16. The clamp uses the mouse window at delivery, not the one in force when the press was
        // scripted.
        mouseX_ = std::clamp((e.b - 1) * 8, xMin_, xMax_);
        mouseY_ = std::clamp((e.a - 1) * 8, yMin_, yMax_);
        mouse_.Change(e.c, mouseX_, mouseY_);
        break;
    case Event::MouseRelease:
        // The release is reported where the pointer is now, which a MouseMoveTo since the press
        // may have changed.
        mouse_.Change(0, mouseX_, mouseY_);
        break;
    }
}

void VirtualPlatform::DeliverDue() {
    // Timed events are delivered in order once their time has come; an
    // untimed event at the head of the queue waits for the program to wait.
    while (!events_.empty() && events_.front().at != WhenWaiting && events_.front().at <= now_) {
        // Copied before the pop, which destroys the element at the front.
        Event e = events_.front();
        events_.pop_front();
        Deliver(e);
    }
}

void VirtualPlatform::Tick() {
    if (OnTick) OnTick();
}

// ---- Keyboard and mouse ------------------------------------------------------

// The latch keeps driver units here, as the scripted presses are clamped to
// the mouse window in them.
DriverMouse VirtualPlatform::MouseStatus() {
    const MouseLatch::Report report = mouse_.Poll();
    return {report.buttons, report.x, report.y};
}

void VirtualPlatform::BeginInputWait() { mouse_.BeginWait(); }

void VirtualPlatform::EndInputWait() { mouse_.EndWait(); }

// The pointer stays where it is; the new limits apply from the next press or move. Each minimum
// must not exceed its maximum, as std::clamp requires.
void VirtualPlatform::MouseWindow(int xMin, int xMax, int yMin, int yMax) {
    xMin_ = xMin;
    xMax_ = xMax;
    yMin_ = yMin;
    yMax_ = yMax;
}

void VirtualPlatform::MouseMoveTo(int x, int y) {
    mouseX_ = std::clamp(x, xMin_, xMax_);
    mouseY_ = std::clamp(y, yMin_, yMax_);
}

// ---- Speaker and clock ---------------------------------------------------------

void VirtualPlatform::Tone(int hz) {
    // Closes the tone still sounding, so its length ends exactly where the new one starts.
    Silence();
    tones.push_back({now_, hz, -1});
}

void VirtualPlatform::Silence() {
    // A tone started at 100 and silenced at 250 gets length 150. A further Silence finds no
    // negative length and changes nothing.
    if (!tones.empty() && tones.back().lengthMs < 0) tones.back().lengthMs = now_ - tones.back().startMs;
}

void VirtualPlatform::Delay(int ms) {
    if (ms > 0) delayTotalMs += ms;
    // The total counts what the program asked for, the clock what really passed: Delay(0) with
    // leastDelayMs 5 adds 0 to the total and 5 to now_.
    now_ += std::max(ms, leastDelayMs);
    DeliverDue();
    Tick();
}

bool VirtualPlatform::WaitForInput(int ms) {
    const int64_t deadline = now_ + std::max(ms, leastDelayMs);
    // Time passes up to the first timed event due by then, if there is one.
    const bool comes = !events_.empty() && events_.front().at != WhenWaiting && events_.front().at <= deadline;
    // At 1000 with a wait of 500 and an event at 1200, the wait ends at 1200 and counts 200. An
    // overdue event must not turn the clock back, hence the max.
    const int64_t until = comes ? std::max(now_, events_.front().at) : deadline;
    // Capped at the time asked for, since leastDelayMs can make the wait longer than that.
    delayTotalMs += std::min<int64_t>(std::max(ms, 0), until - now_);
    now_ = until;
    DeliverDue();
    Tick();
    return comes;
}

void VirtualPlatform::Idle() {
    ++idleCount;
    // Comes before the check for an empty script, so OnTick can still add the next answer.
    Tick();
    if (events_.empty() && OtherInputWaiting && OtherInputWaiting()) {
        // The clock moves although nothing is delivered, so a program polling for other input
        // still sees time pass and can reach its timeouts.
        now_ += IdleStepMs;
        return;
    }
    if (events_.empty()) throw ScriptExhausted("the program waits for input, but the script has nothing left");
    Event e = events_.front();
    events_.pop_front();
    if (e.at != WhenWaiting && e.at > now_) now_ = e.at;  // time passes until the event
    Deliver(e);
    // Timed events right behind this one may be due by now, above all when the clock has just
    // jumped.
    DeliverDue();
}

int VirtualPlatform::Random(int n) {
    // An empty range uses up no scripted value, so the script stays in step with the calls that
    // really draw.
    if (n <= 0) return 0;
    if (!scriptedRandom_.empty()) {
        int v = scriptedRandom_.front();
        scriptedRandom_.pop_front();
        if (v < 0 || v >= n) throw std::logic_error("scripted random value out of range");
        return v;
    }
    // The generator starts from a fixed seed, so a run repeats with the same standard library
    // unless Seed changes it.
    return std::uniform_int_distribution<int>(0, n - 1)(rng_);
}

int VirtualPlatform::ReplaceFile(const std::string& name, const std::vector<uint8_t>& data) {
    if (writeFileError != 0) return writeFileError;
    return Platform::ReplaceFile(name, data);
}

std::unique_ptr<Platform::FileLock> VirtualPlatform::LockFile(const std::string& name, bool exclusive) {
    // Tried once before any waiting, so with lockWaitRealMs 0 a busy lock is reported at once as
    // null.
    auto lock = Platform::LockFile(name, exclusive);
    // The virtual clock races through a game's wait for a lock that another
    // real process holds for real milliseconds: that wait is made here.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitRealMs);
    while (!lock && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        lock = Platform::LockFile(name, exclusive);
    }
    return lock;
}

int VirtualPlatform::Finish(const ProgramExit& end) {
    // Keeps the end for the test to look at and returns, so the test's own process goes on.
    finished = end;
    return end.code;
}

// ---- Reading the screen -----------------------------------------------------------

uint8_t VirtualPlatform::CharAt(int row, int col, int page) const {
    // Rows and columns count from 1 and are not checked: row 2, column 1 is index ScreenColCount.
    return Cells(page)[static_cast<size_t>((row - 1) * ScreenColCount + col - 1)].ch;
}

uint8_t VirtualPlatform::AttrAt(int row, int col, int page) const {
    return Cells(page)[static_cast<size_t>((row - 1) * ScreenColCount + col - 1)].attr;
}

std::string VirtualPlatform::TextAt(int row, int col, int length, int page) const {
    std::string cp437;
    // Stops at the right edge rather than running on into the next row, so the text may cover
    // fewer cells than asked.
    for (int c = col; c < col + length && c <= ScreenColCount; ++c) cp437 += static_cast<char>(CharAt(row, c, page));
    return Cp437ToUtf8(cp437);
}

std::string VirtualPlatform::RowText(int row, int page) const { return TextAt(row, 1, ScreenColCount, page); }

std::string VirtualPlatform::ScreenText(int page) const {
    std::string all;
    for (int r = 1; r <= ScreenRowCount; ++r) all += RowText(r, page) + "\n";
    return all;
}

}  // namespace tw
