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
// With playerWait the game waits for the player, and textWanted says that
// the text cursor shows: the game waits for typed text.
EM_JS(void, tw_wait_for_input, (int timeoutMs, int playerWait, int textWanted), {
    Asyncify.handleSleep(function(wakeUp) {
        Module.twPage.waitForInput(timeoutMs, wakeUp, playerWait !== 0, textWanted !== 0);
    });
});
// Suspends the program for good: the page has ended.
EM_JS(void, tw_stop, (), { Asyncify.handleSleep(function(wakeUp) {}); });
EM_JS(void, tw_show_frame, (const void* pixels, int x, int y, int width, int height),
      { Module.twPage.showFrame(pixels, x, y, width, height); });
// Ends a tw_wait_for_input once the event being handled is over.
EM_JS(void, tw_wake, (), { Module.twPage.wake(); });
EM_JS(void, tw_set_border, (int rgb), { Module.twPage.setBorder(rgb); });
EM_JS(void, tw_tone, (int hz), { Module.twPage.tone(hz); });
// Which keys are the game's now: 0 none (a control of the page has the
// focus), 1 all, 2 all but typed characters (the page's text input has the
// focus and passes on what is typed into it).
EM_JS(int, tw_page_has_keys, (), { return Module.twPage.hasKeys(); });
// The game shows its mouse pointer (at every wait of the player).
EM_JS(void, tw_pointer_shown, (), { Module.twPage.pointerShown(); });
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
// Reads a stored file into buffer (at most size bytes): its length, or one of
// the page's Storage answers (StorageMissing ... below, the same numbers).
EM_JS(int, tw_storage_read, (const char* name, uint8_t* buffer, int size), {
    var bytes = Module.twPage.readFile(UTF8ToString(name));
    if (typeof bytes === "number") return bytes;
    HEAPU8.set(bytes.subarray(0, size), buffer);
    return bytes.length;
});
// 0, or StorageUnusable or StorageFull.
EM_JS(int, tw_storage_write, (const char* name, const uint8_t* data, int size), {
    return Module.twPage.writeFile(UTF8ToString(name), HEAPU8.slice(data, data + size));
});
// Hands the page a file to offer as a download when the game has ended.
EM_JS(void, tw_offer_download, (const char* name, const uint8_t* data, int size), {
    Module.twPage.offerDownload(UTF8ToString(name), HEAPU8.slice(data, data + size));
});

// Recordings: which the page is for, where the run's recording is, and a
// recording the player loads (the page writes it into the program's file
// system, then resumes the program with its name).
EM_JS(int, tw_page_replays, (), { return Module.twPage.replaying ? 1 : 0; });
EM_JS(void, tw_offer_recording, (const char* path), { Module.twPage.offerRecording(UTF8ToString(path)); });
EM_JS(int, tw_await_recording_file, (const char* path, double maxBytes, char* name, int size), {
    return Asyncify.handleSleep(function(wakeUp) {
        Module.twPage.awaitRecordingFile(UTF8ToString(path), maxBytes, function(fileName) {
            stringToUTF8(fileName, name, size);
            wakeUp(0);
        });
    });
});
EM_JS(void, tw_recording_problem, (const char* report), { Module.twPage.recordingProblem(UTF8ToString(report)); });

namespace tw {

namespace {

constexpr int YieldEveryMs = 50;  // the longest the game may run without giving the page a turn
constexpr size_t LargestFile = 1u << 20;
// What the page's storage calls answer instead of a length (page.js's Storage).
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
        emscripten_set_mousemove_callback("#canvas", this, true, OnMouseMove);
        emscripten_set_mouseleave_callback("#canvas", this, true, OnMouseLeave);
    }

    // A key the page's own controls give (the touch keys, the text input):
    // KeyboardEvent.key's names and characters, as a keyboard would give them.
    void PageKey(std::string_view name) {
        if (ended_) return;
        if (auto key = PcKeyOf(BrowserKey{name})) {
            keys_.Put(key->ch, key->scan);
            Wake();
        }
    }

    // A network message came for the program (a joined page's): it ends a
    // wait for input as a key does. Whoever waits takes the message after
    // the wait, before it waits again.
    void MessageCame() {
        if (!ended_) Wake();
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

    // The page's events come in while the program yields: a pump is a yield
    // when the game has run long without one.
    void Pump() override { Service(); }

    bool KeyWaiting() override { return keys_.Waiting(); }

    uint8_t ReadKey() override { return keys_.Read(); }

    bool MouseReset() override { return true; }

    DriverMouse MouseStatus() override { return mouse_.PollInDriverUnits(); }

    void BeginInputWait() override {
        mouse_.BeginWait();
        inWait_ = true;
    }

    void EndInputWait() override {
        mouse_.EndWait();
        inWait_ = false;
    }

    void MouseShow() override {
        if (!pointerShown_) tw_pointer_shown();
        pointerShown_ = true;
        if (pointerOver_) Present();
    }

    void MouseHide() override {
        pointerShown_ = false;
        if (pointerOver_) Present();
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
        tw_wait_for_input(NextChangeMs(), 1, CursorLookOf(CursorShape(), CursorRow(), CursorCol(), true).shown ? 1 : 0);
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

    // A browser's spare copy is a download, offered under the screen once
    // the game has ended: the page's memory is no place to keep it.
    int KeepSpareFile(const std::string& program, const std::string& name, const std::vector<uint8_t>& data,
                      std::string& place) override {
        (void)program;
        tw_offer_download(name.c_str(), data.data(), static_cast<int>(data.size()));
        place = "a download (the button under the screen)";
        return 0;
    }

    std::string FilePlace() const override { return "in this browser's storage"; }

    std::string FileAdvice(FileRemedy remedy) const override {
        switch (remedy) {
        case FileRemedy::ReadAndWrite:
        case FileRemedy::MakeWritable: return "let this site keep data in the browser and play again";
        case FileRemedy::FreeSpace: return "free some of the browser's storage and play again";
        case FileRemedy::MoveDamagedAway:
        case FileRemedy::MoveOtherFileAway:
            return "keep it as a download and start a new list with the button under the screen";
        case FileRemedy::PutSpareInPlace: return "to be loaded with the Load button once the storage works";
        default: return Platform::FileAdvice(remedy);
        }
    }

    int Finish(const ProgramExit& end) override { End(end.code, end.report); }

    // ---- Events from the page (called while the program is suspended) -----
    static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
        auto* self = static_cast<WebPlatform*>(user);
        const auto keysNow = self->ended_ ? GameKeys::None : static_cast<GameKeys>(tw_page_has_keys());
        if (keysNow == GameKeys::None) return false;
        // A typed character goes into the page's text input, which passes it on.
        if (keysNow == GameKeys::AllButTyped && IsTypedCharacter(e->key)) return false;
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
        if (!self->touched_) self->MovePointer(true, self->pressedAt_);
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
        // A finger has no pointer on the screen.
        self->touched_ = true;
        self->MovePointer(false, {});
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            self->pressedAt_ = self->CellOf(t.targetX, t.targetY);
            PressButton(self->mouse_, 1, self->pressedAt_);
        } else {
            ReleaseButton(self->mouse_, 1, self->pressedAt_);
        }
        self->Wake();
        return true;  // no mouse events made up from the touch as well
    }

    static EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user) {
        auto* self = static_cast<WebPlatform*>(user);
        if (!self->touched_) self->MovePointer(true, self->CellOf(e->targetX, e->targetY));
        return false;
    }

    static EM_BOOL OnMouseLeave(int, const EmscriptenMouseEvent*, void* user) {
        static_cast<WebPlatform*>(user)->MovePointer(false, {});
        return false;
    }

private:
    // Which keys are the game's, as the page says (tw_page_has_keys).
    enum class GameKeys { None = 0, All = 1, AllButTyped = 2 };

    // A key that types one character, with no Ctrl or Alt about it.
    static bool IsTypedCharacter(const char* key) {
        auto pc = PcKeyOf(BrowserKey{key});
        return pc && pc->ch >= 32;
    }

    // Where the mouse is over the canvas; the pointer is drawn there while
    // the game shows it.
    void MovePointer(bool over, CellPos at) {
        if (over == pointerOver_ && at.row == pointerAt_.row && at.col == pointerAt_.col) return;
        pointerOver_ = over;
        pointerAt_ = at;
        if (pointerShown_) Present();
    }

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
                tw_wait_for_input(wait, 0, 0);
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
        PointerLook pointer{pointerShown_ && pointerOver_ && !touched_, pointerAt_.row, pointerAt_.col};
        PixelRect r = painter_.Paint(Cells(0), BlinkOn(), cursor, pointer);
        if (!r.Empty()) tw_show_frame(painter_.Pixels(), r.x, r.y, r.width, r.height);
    }

    ScreenPainter painter_;
    MouseLatch mouse_{1, 1};  // positions in cells
    CellPos pressedAt_;
    CellPos pointerAt_;           // the cell under the mouse
    bool pointerOver_ = false;    // the mouse is over the canvas
    bool pointerShown_ = false;   // the game shows its pointer
    bool touched_ = false;        // a finger was used: no pointer is ever drawn
    KeyBuffer keys_;
    std::mt19937 random_;
    bool framePending_ = false;
    bool ended_ = false;
    bool inWait_ = false;  // between BeginInputWait and EndInputWait
    bool idling_ = false;  // suspended in Idle, Delay or WaitForInput, not in a yield of Service
    uint64_t inputsCome_ = 0;  // keys, mouse reports and messages taken from the page so far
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

bool PageReplays() { return tw_page_replays() != 0; }

void OfferRecording(const std::string& path) { tw_offer_recording(path.c_str()); }

std::string AwaitRecordingFile(const std::string& path, size_t maxBytes) {
    char name[1024] = "";
    tw_await_recording_file(path.c_str(), static_cast<double>(maxBytes), name, sizeof name);
    return name;
}

void ShowRecordingProblem(const std::string& report) { tw_recording_problem(report.c_str()); }

}  // namespace tw

// The page calls this on pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_web_page_closing() {
    if (tw::openPage) tw::openPage->Closing();
}

// The test hook's view of display memory: page 0 as (character, attribute)
// pairs, and the Unicode glyph of each CP437 code.
extern "C" EMSCRIPTEN_KEEPALIVE const void* tw_web_cells() { return tw::openPage ? tw::openPage->Cells(0).data() : nullptr; }
extern "C" EMSCRIPTEN_KEEPALIVE const void* tw_web_glyphs() { return tw::Cp437Glyph.data(); }

// A key from the page's own controls, by KeyboardEvent.key name or character.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_web_key(const char* name) {
    if (tw::openPage) tw::openPage->PageKey(name);
}

// A network message came (web/join.js): the program's wait ends for it.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_web_message_came() {
    if (tw::openPage) tw::openPage->MessageCame();
}

// The test hook's "is the game waiting for the player?".
extern "C" EMSCRIPTEN_KEEPALIVE int tw_web_waiting() { return tw::openPage && tw::openPage->AwaitingPlayer() ? 1 : 0; }
