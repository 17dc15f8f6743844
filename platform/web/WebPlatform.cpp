#include "platform/web/WebPlatform.h"

#include "platform/Cp437.h"
#include "platform/KeyBuffer.h"
#include "platform/terminal/Colours.h"
#include "platform/web/Input.h"
#include "platform/web/Screen.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <string>

// ---- The page's side (web/page.js) ------------------------------------------
// Each call hands over to Module.twPage; memory is copied here, where the
// heap views are at hand.

// Suspends the program until input comes or timeoutMs pass (-1: no limit).
EM_JS(void, tw_wait_for_input, (int timeoutMs), {
    Asyncify.handleSleep(function(wakeUp) { Module.twPage.waitForInput(timeoutMs, wakeUp); });
});
// Suspends the program for good: the page has ended.
EM_JS(void, tw_stop, (), { Asyncify.handleSleep(function(wakeUp) {}); });
EM_JS(void, tw_show_frame, (const void* pixels, int x, int y, int width, int height),
      { Module.twPage.showFrame(pixels, x, y, width, height); });
// Ends a tw_wait_for_input once the event being handled is over.
EM_JS(void, tw_wake, (), { Module.twPage.wake(); });
EM_JS(void, tw_set_border, (int rgb), { Module.twPage.setBorder(rgb); });
EM_JS(void, tw_tone, (int hz), { Module.twPage.tone(hz); });
EM_JS(int, tw_page_has_keys, (), { return Module.twPage.hasKeys() ? 1 : 0; });
EM_JS(void, tw_ended, (int code, const char* report), { Module.twPage.ended(code, UTF8ToString(report)); });
EM_JS(int, tw_today, (), {
    var d = new Date();
    return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
});
EM_JS(int, tw_arguments, (char* buffer, int size), {
    var text = Module.twPage.argumentsText();
    stringToUTF8(text, buffer, size);
    return lengthBytesUTF8(text);
});
// Reads a stored file into buffer (at most size bytes): its length, -1 when
// there is none, -2 when the storage cannot be used, -3 when it is damaged.
EM_JS(int, tw_storage_read, (const char* name, uint8_t* buffer, int size), {
    var bytes = Module.twPage.readFile(UTF8ToString(name));
    if (typeof bytes === "number") return bytes;
    HEAPU8.set(bytes.subarray(0, size), buffer);
    return bytes.length;
});
// 0, or -2 when the storage cannot be used, -4 when it is full.
EM_JS(int, tw_storage_write, (const char* name, const uint8_t* data, int size), {
    return Module.twPage.writeFile(UTF8ToString(name), HEAPU8.slice(data, data + size));
});

namespace tw {

namespace {

constexpr int YieldEveryMs = 50;  // the longest the game may run without giving the page a turn
constexpr size_t LargestFile = 1u << 20;
constexpr int StorageMissing = -1, StorageUnusable = -2, StorageDamaged = -3, StorageFull = -4;

class WebPlatform;
WebPlatform* openPage = nullptr;  // for the calls the page makes by name

int64_t PageNowMs() { return static_cast<int64_t>(emscripten_get_now()); }

class WebPlatform final : public Platform {
public:
    void Open() {
        Randomize();
        char text[1024];
        int length = tw_arguments(text, sizeof text);
        std::vector<std::string> args;
        std::string word;
        // "?SF", "?S&F", "?S+F": the letters of the command line.
        for (int i = 0; i < std::min<int>(length, sizeof text - 1); ++i) {
            char c = text[i];
            if (c == '&' || c == '+' || c == ' ' || c == '=') {
                if (!word.empty()) args.push_back(std::exchange(word, {}));
            } else if (c > ' ' && c < 0x7F) {
                word += c;
            }
        }
        if (!word.empty()) args.push_back(word);
        SetArguments(std::move(args));

        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyDown);
        emscripten_set_mousedown_callback("#canvas", this, true, OnMouseDown);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnMouseUp);
        emscripten_set_touchstart_callback("#canvas", this, true, OnTouch);
        emscripten_set_touchend_callback("#canvas", this, true, OnTouch);
        emscripten_set_touchcancel_callback("#canvas", this, true, OnTouch);
    }

    // For the test hook: the game stands in a wait for input, idling there,
    // so a click now is one a player makes at the prompt. Not the short turn
    // a long-running loop gives the page, which ends by itself.
    bool AwaitingPlayer() const { return inWait_ && idling_ && !ended_; }

    // The page is going away: save what must be saved, as on a hang-up.
    void Closing() {
        if (!ended_) RunQuitHandler(SIGHUP);
    }

    // ---- Platform ----------------------------------------------------------
    int DisplayType() const override { return 2; }

    bool KeyWaiting() override {
        Service();
        return keys_.Waiting();
    }

    uint8_t ReadKey() override { return keys_.Read(); }

    bool MouseReset() override { return true; }

    void MouseStatus(int& buttons, int& x, int& y) override {
        Service();
        mouse_.PollInDriverUnits(buttons, x, y);
    }

    void BeginInputWait() override {
        mouse_.BeginWait();
        inWait_ = true;
    }

    void EndInputWait() override {
        mouse_.EndWait();
        inWait_ = false;
    }

    void Tone(int hz) override { tw_tone(hz > 0 ? hz : 0); }
    void Silence() override { tw_tone(0); }

    void Delay(int ms) override { Pause(ms, false); }
    bool WaitForInput(int ms) override { return Pause(ms, true); }

    int64_t NowMs() override { return PageNowMs(); }

    void Idle() override {
        Present();
        if (keys_.Waiting() || mouse_.ReportWaiting()) {
            Service();
            return;
        }
        // Nothing to do until input comes or a blink is due: no timer at all
        // at a still prompt.
        idling_ = true;
        tw_wait_for_input(NextChangeMs());
        idling_ = false;
        lastYieldMs_ = NowMs();
        Present();
    }

    void Randomize() override {
        std::random_device device;
        std::seed_seq seed{device(), device(), static_cast<unsigned>(NowMs())};
        random_.seed(seed);
    }

    int Random(int n) override {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(random_);
    }

    Date Today() override {
        int packed = tw_today();
        return Date{packed / 10000, packed / 100 % 100, packed % 100};
    }

    std::string CurrentDirectory() override { return "C:\\"; }

    FileStatus ReadWholeFile(const std::string& name, bool needWrite, std::vector<uint8_t>& out, int& error) override {
        (void)needWrite;  // the page's storage is always ours to rewrite
        out.assign(LargestFile, 0);
        int length = tw_storage_read(name.c_str(), out.data(), static_cast<int>(out.size()));
        error = 0;
        if (length == StorageMissing || length == StorageUnusable) {
            out.clear();
            error = length == StorageMissing ? ENOENT : EACCES;
            return FileStatus::CannotOpen;
        }
        if (length == StorageDamaged || length < 0) {  // there, but not readable: never overwritten unread
            out.clear();
            error = EIO;
            return FileStatus::ReadError;
        }
        out.resize(std::min<size_t>(static_cast<size_t>(length), LargestFile));
        return FileStatus::Ok;
    }

    int ReplaceFile(const std::string& name, const std::vector<uint8_t>& data) override {
        // One storage write replaces the whole value: never half written.
        int result = tw_storage_write(name.c_str(), data.data(), static_cast<int>(data.size()));
        if (result == 0) return 0;
        return result == StorageFull ? ENOSPC : EACCES;
    }

    [[noreturn]] void Exit(int code) override { End(code, ""); }
    [[noreturn]] void Fail(int code, const std::string& report) override { End(code, report); }

    // ---- Events from the page (called while the program is suspended) -----
    static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
        auto* self = static_cast<WebPlatform*>(user);
        if (self->ended_ || !tw_page_has_keys()) return false;
        auto key = PcKeyOf(BrowserKey{e->key, static_cast<bool>(e->shiftKey), static_cast<bool>(e->ctrlKey),
                                      static_cast<bool>(e->altKey), static_cast<bool>(e->metaKey)});
        if (!key) return false;  // the browser's: leave it its default
        self->keys_.Put(key->ch, key->scan);
        self->Wake();
        return true;
    }

    static EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* user) {
        auto* self = static_cast<WebPlatform*>(user);
        int bit = ButtonBit(e->button);
        if (self->ended_ || bit == 0) return false;
        self->pressedAt_ = self->CellOf(e->targetX, e->targetY);
        PressButton(self->mouse_, bit, self->pressedAt_);
        self->Wake();
        return true;
    }

    static EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* user) {
        auto* self = static_cast<WebPlatform*>(user);
        int bit = ButtonBit(e->button);
        if (self->ended_ || bit == 0) return false;
        ReleaseButton(self->mouse_, bit, self->pressedAt_);
        self->Wake();
        return false;  // a release elsewhere on the page is the page's too
    }

    // A finger is the left button.
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto* self = static_cast<WebPlatform*>(user);
        if (self->ended_ || e->numTouches < 1) return false;
        const EmscriptenTouchPoint& t = e->touches[0];
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            self->pressedAt_ = self->CellOf(t.targetX, t.targetY);
            PressButton(self->mouse_, 1, self->pressedAt_);
        } else {
            ReleaseButton(self->mouse_, 1, self->pressedAt_);
        }
        self->Wake();
        return true;  // no mouse events made up from the touch as well
    }

private:
    CellPos CellOf(long x, long y) const {
        double width = 0, height = 0;
        emscripten_get_element_css_size("#canvas", &width, &height);
        return CellAt(static_cast<double>(x), static_cast<double>(y), width, height);
    }

    [[noreturn]] void End(int code, const std::string& report) {
        Silence();
        ended_ = true;
        Paint();  // the last screen stays on the canvas
        tw_ended(code, report.c_str());
        for (;;) tw_stop();
    }

    // Ends the wait for input, if one runs; the input itself stays queued.
    void Wake() {
        ++inputsCome_;
        tw_wake();
    }

    // Gives the page a turn when the game has run long without waiting, so
    // that a poll loop can never freeze the page.
    void Service() {
        if (NowMs() - lastYieldMs_ >= YieldEveryMs) Sleep(0);
        Present();
    }

    // Lets ms pass, showing the screen as it changes (a blink on the way);
    // with untilInput, input that comes ends the pause early. True when input
    // came.
    bool Pause(int ms, bool untilInput) {
        Present();
        // A pause of nothing costs nothing: a timer would take 4 ms at least.
        if (ms <= 0) {
            Service();
            return false;
        }
        const uint64_t before = inputsCome_;
        const int64_t deadline = NowMs() + ms;
        for (int64_t left = ms; left > 0 && !(untilInput && inputsCome_ != before); left = deadline - NowMs()) {
            int until = NextChangeMs();
            int wait = static_cast<int>(until < 0 ? left : std::min<int64_t>(left, until));
            idling_ = true;
            if (untilInput) {
                tw_wait_for_input(wait);
                lastYieldMs_ = NowMs();
            } else {
                Sleep(wait);
            }
            idling_ = false;
            Present();
        }
        return inputsCome_ != before;
    }

    void Sleep(int ms) {
        emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
        lastYieldMs_ = NowMs();
    }

    bool BlinkOn() const { return PageNowMs() / BlinkHalfMs % 2 == 0; }
    bool CursorOn() const { return PageNowMs() / CursorBlinkHalfMs % 2 == 0; }

    // Milliseconds until the screen's look changes by itself (a blink of a
    // cell or of the cursor), or -1 when it never does.
    int NextChangeMs() const {
        const Page& page = Cells(0);
        bool blinking = std::any_of(page.begin(), page.end(), [](const Cell& c) { return (c.attr & 0x80) != 0; });
        bool cursor = CursorLookOf(CursorShape(), CursorRow(), CursorCol(), true).shown;
        int64_t now = PageNowMs();
        int64_t next = -1;
        if (blinking) next = BlinkHalfMs - now % BlinkHalfMs;
        if (cursor) {
            int64_t c = CursorBlinkHalfMs - now % CursorBlinkHalfMs;
            next = next < 0 ? c : std::min(next, c);
        }
        return static_cast<int>(next);
    }

    // Asks for an animation frame; the frame paints what changed by then.
    void Present() {
        if (framePending_ || ended_) return;
        framePending_ = true;
        emscripten_request_animation_frame(OnFrame, this);
    }

    static EM_BOOL OnFrame(double, void* user) {
        auto* self = static_cast<WebPlatform*>(user);
        self->framePending_ = false;
        if (!self->ended_) self->Paint();
        return false;
    }

    void Paint() {
        if (Border() != shownBorder_) {
            shownBorder_ = Border();
            tw_set_border(static_cast<int>(PcPalette[shownBorder_ & 15]));
        }
        CursorLook cursor = CursorLookOf(CursorShape(), CursorRow(), CursorCol(), CursorOn());
        PixelRect r = painter_.Paint(Cells(0), BlinkOn(), cursor);
        if (!r.Empty()) tw_show_frame(painter_.Pixels(), r.x, r.y, r.width, r.height);
    }

    ScreenPainter painter_;
    MouseLatch mouse_{1, 1};  // positions in cells
    CellPos pressedAt_;
    KeyBuffer keys_;
    std::mt19937 random_;
    bool framePending_ = false;
    bool ended_ = false;
    bool inWait_ = false;  // between BeginInputWait and EndInputWait
    bool idling_ = false;  // suspended in Idle, Delay or WaitForInput, not in a yield of Service
    uint64_t inputsCome_ = 0;  // keys and mouse reports taken from the page so far
    int shownBorder_ = -1;
    int64_t lastYieldMs_ = 0;
};

}  // namespace

std::unique_ptr<Platform> OpenWebPage() {
    auto platform = std::make_unique<WebPlatform>();
    platform->Open();
    openPage = platform.get();
    return platform;
}

}  // namespace tw

// The page calls this on pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_web_page_closing() {
    if (tw::openPage) tw::openPage->Closing();
}

// The test hook's view of display memory: page 0 as (character, attribute)
// pairs, and the Unicode glyph of each CP437 code.
extern "C" EMSCRIPTEN_KEEPALIVE const void* tw_web_cells() { return tw::openPage ? tw::openPage->Cells(0).data() : nullptr; }
extern "C" EMSCRIPTEN_KEEPALIVE const void* tw_web_glyphs() { return tw::Cp437Glyph.data(); }

// The test hook's "is the game waiting for the player?".
extern "C" EMSCRIPTEN_KEEPALIVE int tw_web_waiting() { return tw::openPage && tw::openPage->AwaitingPlayer() ? 1 : 0; }
