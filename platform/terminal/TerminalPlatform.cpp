#include "platform/terminal/TerminalPlatform.h"

#include "platform/KeyBuffer.h"
#include "platform/MouseLatch.h"
#include "platform/sound/Speaker.h"
#include "platform/terminal/InputDecoder.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TermCaps.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tw {

namespace {

// Half a blink period: the PC's blink runs at about 1.9 Hz.
constexpr int BlinkHalfMs = 267;
// Longest sleep of Idle(): waits are woken by input and signals anyway.
constexpr int IdleCapMs = 250;

constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int NoticedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What gives the terminal back, kept where a signal handler can reach it.
// The order matters: modes off first, the main screen, then the title.
constexpr char RestoreBytes[] =
    "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1006l\x1b[?1000l\x1b[?7h\x1b[?1049l\x1b[23;0t";
constexpr char EnterModes[] = "\x1b[?1049h\x1b[?7l\x1b[?1000h\x1b[?1006h\x1b[?25l";

volatile sig_atomic_t terminalTaken = 0;
int terminalFd = -1;
int realStderr = -1;
struct termios savedTermios {};
int signalPipe[2] = {-1, -1};
std::terminate_handler previousTerminate = nullptr;

// Sets the terminal's modes, again when a signal interrupted the call.
// Async-signal-safe.
bool SetModes(int fd, int when, const struct termios& modes) {
    int result;
    do result = tcsetattr(fd, when, &modes);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Async-signal-safe: only write, tcsetattr and dup2.
void RestoreTerminal() {
    if (!terminalTaken) return;
    terminalTaken = 0;
    ssize_t ignored = write(terminalFd, RestoreBytes, sizeof RestoreBytes - 1);
    (void)ignored;
    // A failure here has no remedy left: the program is on its way out.
    (void)SetModes(terminalFd, TCSADRAIN, savedTermios);
    if (realStderr >= 0) dup2(realStderr, STDERR_FILENO);
}

// Set by the handlers before they write to the pipe, so that the game's
// many polls read the pipe only when a signal came.
volatile sig_atomic_t signalNoted = 0;

void NoteSignal(int sig) {
    int saved = errno;
    signalNoted = 1;
    auto byte = static_cast<unsigned char>(sig);
    ssize_t ignored = write(signalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

void CrashHandler(int sig) {
    RestoreTerminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

void TerminateHandler() {
    RestoreTerminal();
    if (previousTerminate) previousTerminate();
    std::abort();
}

void Handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Printable ASCII only: the title must not carry control sequences.
std::string SafeTitle(const std::string& title) {
    std::string out;
    for (char c : title)
        if (c >= 0x20 && c < 0x7F) out += c;
    return out;
}

// Where stderr goes while the game owns the screen.
int OpenLogFile(const std::string& title) {
    int fd = -1;
    if (std::string folder = StateFolder(title, true); !folder.empty()) {
        std::string name = folder.substr(folder.rfind('/') + 1);
        fd = open((folder + "/" + name + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0) fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// Opt-in counts for measuring the backend: when TW_TERMINAL_STATS names a
// file, the totals are written there when the program ends.
struct OutputStats {
    int64_t bytes = 0;           // everything sent to the terminal but the final restore
    int64_t presents = 0;        // presents that sent something
    int64_t largestPresent = 0;  // bytes
    int64_t delayAskedMs = 0;    // the pauses' time (a wait that input ended, as far as it went)
    int64_t startMs = MonotonicMs();

    void Write() const {
        const char* path = std::getenv("TW_TERMINAL_STATS");
        if (path == nullptr || *path == '\0') return;
        FILE* file = std::fopen(path, "we");
        if (file == nullptr) return;
        std::fprintf(file,
                     "bytes %lld\npresents %lld\nlargest_present %lld\ndelay_ms %lld\nwall_ms %lld\n",
                     static_cast<long long>(bytes), static_cast<long long>(presents),
                     static_cast<long long>(largestPresent), static_cast<long long>(delayAskedMs),
                     static_cast<long long>(MonotonicMs() - startMs));
        std::fclose(file);
    }
};

// The self-pipe through which signal handlers wake the game's thread. Made
// with pipe() and fcntl() rather than pipe2(), which macOS lacks.
bool OpenSignalPipe() {
    if (pipe(signalPipe) != 0) return false;
    for (int fd : signalPipe) {
        if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
            return false;
    }
    return true;
}

class TerminalPlatform final : public Platform {
public:
    explicit TerminalPlatform(const std::string& title) : title_(SafeTitle(title)) {}
    ~TerminalPlatform() override {
        WriteStats();
        RestoreTerminal();
    }

    void Open() {
        caps_ = DetectTermCaps(STDOUT_FILENO);
        decoder_.SetUtf8(caps_.utf8);
        for (const auto& [sequence, scan] : caps_.keyStrings) decoder_.AddKeyString(sequence, scan);
        speaker_ = Speaker::Create();
        Randomize();

        if (!OpenSignalPipe()) {
            std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", title_.c_str(), std::strerror(errno));
            std::exit(1);
        }
        terminalFd = STDOUT_FILENO;
        // Without the modes as they were, none could be given back at the end.
        if (tcgetattr(STDIN_FILENO, &savedTermios) != 0) {
            std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", title_.c_str(), std::strerror(errno));
            std::exit(1);
        }
        realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        for (int sig : NoticedSignals) Handle(sig, NoteSignal, SA_RESTART);
        for (int sig : CrashSignals) Handle(sig, CrashHandler, SA_RESETHAND | SA_NODEFER);
        Handle(SIGPIPE, SIG_IGN, 0);
        previousTerminate = std::set_terminate(TerminateHandler);
        std::atexit(RestoreTerminal);

        if (!TakeOver(true)) {
            std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", title_.c_str(), std::strerror(errno));
            std::exit(1);
        }
        if (int log = OpenLogFile(title_); log >= 0) {
            dup2(log, STDERR_FILENO);
            close(log);
        }
    }

    // ---- Platform ----------------------------------------------------------
    int DisplayType() const override { return caps_.mode == ColourMode::Monochrome ? 1 : 2; }

    bool KeyWaiting() override {
        Service();
        Pump(0);
        Present();
        return keys_.Waiting();
    }

    uint8_t ReadKey() override { return keys_.Read(); }

    bool MouseReset() override { return true; }

    void MouseStatus(int& buttons, int& x, int& y) override {
        Service();
        Pump(0);
        Present();
        mouse_.PollInDriverUnits(buttons, x, y);
    }

    void BeginInputWait() override {
        // What came in before the wait began is taken in first, so that a
        // click made during an animation is not counted as this wait's.
        Pump(0);
        mouse_.BeginWait();
    }

    void EndInputWait() override { mouse_.EndWait(); }

    void Tone(int hz) override { speaker_->Tone(hz); }
    void Silence() override { speaker_->Silence(); }

    void Delay(int ms) override {
        Pause(ms, false);
        Pump(0);
    }

    bool WaitForInput(int ms) override { return Pause(ms, true); }

    // The game's clock: time spent waiting for a larger terminal does not
    // count, so a delay or an animation goes on where it stopped.
    int64_t NowMs() override { return MonotonicMs() - pausedMs_; }

    void Idle() override {
        Service();
        Present();
        if (quitting_ || keys_.Waiting() || mouse_.ReportWaiting()) {
            Pump(0);
            return;
        }
        Pump(std::min(IdleCapMs, MsToBlink()));
        Service();
        Present();
    }

    void Randomize() override {
        std::seed_seq seed{static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
                           static_cast<uint64_t>(MonotonicMs()), static_cast<uint64_t>(getpid())};
        random_.seed(seed);
    }

    int Random(int n) override {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<int>(0, n - 1)(random_);
    }

    Date Today() override {
        time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    }

    [[noreturn]] void Exit(int code) override {
        Present();
        WriteStats();
        End();
        if (code == 0 && !lost_) LeaveLastScreen();
        std::exit(code);
    }

    [[noreturn]] void Fail(int code, const std::string& report) override {
        WriteStats();
        End();
        std::string text = report;
        if (text.empty() || text.back() != '\n') text += '\n';
        WriteAll(STDERR_FILENO, text);
        std::exit(code);
    }

private:
    // A text-mode program's last screen stays in place when it ends, the
    // prompt coming up at the cursor; here the alternate screen is gone, so
    // the rows above the cursor are written again, as plain glyphs, on the
    // main screen.
    void LeaveLastScreen() {
        const Page& page = Cells(0);
        int rows = std::clamp(CursorRow() - 1, 0, ScreenRowCount);
        std::string text;
        for (int r = 0; r < rows; ++r) {
            std::string line;
            for (int c = 0; c < ScreenColCount; ++c)
                line += PlainGlyphText(page[static_cast<size_t>(r * ScreenColCount + c)].ch, caps_.utf8);
            line.erase(line.find_last_not_of(' ') + 1);
            text += line + "\r\n";
        }
        WriteAll(STDOUT_FILENO, text);
    }

    // ---- Taking and giving back the terminal ---------------------------------
    // False, and nothing sent, when the terminal refused raw mode.
    bool TakeOver(bool pushTitle) {
        struct termios raw = savedTermios;
        // Raw input and output, but Ctrl-C, Ctrl-\ and Ctrl-Z still signal.
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
        raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        raw.c_cflag |= CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (!SetModes(STDIN_FILENO, TCSAFLUSH, raw)) return false;
        std::string setup;
        if (pushTitle) setup += "\x1b[22;0t\x1b]2;" + title_ + "\x1b\\";
        setup += EnterModes;
        terminalTaken = 1;
        Send(setup);
        shownCursorKnown_ = false;
        UpdateSize();
        return true;
    }

    // After a stop: a terminal that refuses raw mode now cannot be played
    // on, so the game saves as for a quit and the program ends with a report.
    void TakeOverAgain(bool pushTitle) {
        if (TakeOver(pushTitle)) return;
        const std::string report = title_ + ": cannot set up the terminal again: " + std::strerror(errno);
        if (!quitting_) {
            quitting_ = true;
            RunQuitHandler(SIGHUP);
        }
        Fail(1, report);
    }

    void End() {
        if (speaker_) speaker_->Silence();
        RestoreTerminal();
    }

    // The end that Ctrl-C, SIGTERM, SIGHUP and SIGQUIT take: the game saves
    // what it must, then the program ends by the same signal. A second
    // signal while the game saves ends it at once.
    [[noreturn]] void QuitBySignal(int sig) {
        if (!quitting_) {
            quitting_ = true;
            RunQuitHandler(sig);
        }
        WriteStats();
        End();
        signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);
        _exit(128 + sig);
    }

    void Suspend() {
        End();
        signal(SIGTSTP, SIG_DFL);
        raise(SIGTSTP);  // stops here until the shell continues us
        Handle(SIGTSTP, NoteSignal, SA_RESTART);
        TakeOverAgain(true);
    }

    // ---- Signals, size, and the notice for a small terminal ---------------------
    void HandleSignals() {
        if (!signalNoted) return;
        signalNoted = 0;  // before the read: a signal after it is noted again
        unsigned char sigs[64];
        ssize_t n;
        while ((n = read(signalPipe[0], sigs, sizeof sigs)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                int sig = sigs[i];
                if (sig == SIGWINCH) {
                    UpdateSize();
                } else if (sig == SIGTSTP) {
                    if (!quitting_) Suspend();
                } else if (sig == SIGCONT) {
                    // Continued after a stop we did not ask for: the shell may
                    // have changed the terminal meanwhile.
                    if (!quitting_ && terminalTaken) TakeOverAgain(false);
                } else if (std::find(std::begin(QuitSignals), std::end(QuitSignals), sig) != std::end(QuitSignals)) {
                    QuitBySignal(sig);
                }
            }
        }
    }

    void UpdateSize() {
        struct winsize ws {};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
            ws.ws_col = 80;
            ws.ws_row = 25;
        }
        termRows_ = ws.ws_row;
        termCols_ = ws.ws_col;
        tooSmall_ = termRows_ < ScreenRowCount || termCols_ < ScreenColCount;
        RenderSettings settings;
        settings.mode = caps_.mode;
        settings.utf8 = caps_.utf8;
        settings.top = std::max(0, (termRows_ - ScreenRowCount) / 2);
        settings.left = std::max(0, (termCols_ - ScreenColCount) / 2);
        settings.termCols = termCols_;
        UseAbilities(caps_, settings);
        renderer_.Configure(settings);
        shownCursorKnown_ = false;
        noticeShown_ = false;
    }

    // Runs at every entry from the game: signals, a lost terminal, and the
    // wait for a terminal large enough.
    void Service() {
        HandleSignals();
        if (lost_ && !quitting_) QuitBySignal(SIGHUP);
        if (!tooSmall_ || quitting_) return;
        int64_t start = MonotonicMs();
        while (tooSmall_ && !lost_) {
            if (!noticeShown_) ShowNotice();
            struct pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
            if (fds[1].revents) {
                char discard[256];  // keys typed at the notice are not for the game
                if (read(STDIN_FILENO, discard, sizeof discard) <= 0) lost_ = true;
            }
            HandleSignals();
        }
        pausedMs_ += MonotonicMs() - start;
        if (lost_) QuitBySignal(SIGHUP);
    }

    void ShowNotice() {
        std::string text = "\x1b[0m\x1b[2J";
        std::vector<std::string> lines = NoticeLines(title_, termCols_, termRows_);
        for (size_t i = 0; i < lines.size(); ++i) text += "\x1b[" + std::to_string(i + 1) + "H" + lines[i];
        Send(text);
        renderer_.ForgetCursorAndStyle();
        noticeShown_ = true;
    }

    // ---- Input ------------------------------------------------------------------
    // Lets ms pass, taking in input and showing the screen as it changes (a
    // blink on the way); with untilInput, new input ends the pause early.
    // True when input came.
    bool Pause(int ms, bool untilInput) {
        Service();
        Present();
        const int64_t start = NowMs(), deadline = start + std::max(ms, 0);
        bool came = false;
        for (int64_t left = ms; left > 0 && !(came && untilInput); left = deadline - NowMs()) {
            came = Pump(static_cast<int>(std::min<int64_t>(left, MsToBlink()))) || came;
            Service();
            Present();
        }
        stats_.delayAskedMs += std::min(NowMs(), deadline) - start;
        return came;
    }

    // Waits up to timeoutMs for input or a signal and takes in what came:
    // true when that was a key or a mouse report. A look without waiting in
    // the same millisecond as a look that found nothing is skipped: the game
    // asks several times over after each pause, and each poll costs a system
    // call while an animation wakes 33 times a second.
    bool Pump(int timeoutMs) {
        if (timeoutMs == 0 && !decoder_.Holding() && MonotonicMs() == lastEmptyLookMs_) return false;
        if (decoder_.Holding())
            timeoutMs = static_cast<int>(std::clamp<int64_t>(decoder_.Deadline() - MonotonicMs(), 0, timeoutMs));
        struct pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int nfds = lost_ ? 1 : 2;
        int ready = poll(fds, static_cast<nfds_t>(nfds), timeoutMs);
        if (ready > 0 && nfds == 2 && fds[1].revents) {
            char bytes[4096];
            ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
            if (n > 0) {
                decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), MonotonicMs());
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                lost_ = true;
            }
        }
        decoder_.Expire(MonotonicMs());
        lastEmptyLookMs_ = ready == 0 ? MonotonicMs() : -1;
        std::vector<InputEvent> events = decoder_.Take();
        for (const InputEvent& e : events) Deliver(e);
        return !events.empty();
    }

    void Deliver(const InputEvent& e) {
        if (e.kind == InputEvent::Kind::Key) {
            keys_.Put(e.ch, e.scan);
            return;
        }
        const RenderSettings& s = renderer_.Settings();
        int col = e.col - s.left, row = e.row - s.top;
        bool inside = col >= 1 && col <= ScreenColCount && row >= 1 && row <= ScreenRowCount;
        if (e.press && !inside) return;
        int buttons = e.press ? (mouse_.Buttons() | e.buttons) : (mouse_.Buttons() & ~e.buttons);
        mouse_.Change(buttons, std::clamp(col, 1, ScreenColCount), std::clamp(row, 1, ScreenRowCount));
    }

    // ---- Output -----------------------------------------------------------------
    bool BlinkOn() const { return (MonotonicMs() / BlinkHalfMs) % 2 == 0; }

    int MsToBlink() const {
        const Page& page = Cells(0);
        bool blinking = std::any_of(page.begin(), page.end(), [](const Cell& c) { return (c.attr & 0x80) != 0; });
        if (!blinking) return IdleCapMs;
        return static_cast<int>(BlinkHalfMs - MonotonicMs() % BlinkHalfMs);
    }

    void Present() {
        if (tooSmall_ || lost_ || !terminalTaken) return;
        std::string out = renderer_.Render(Cells(0), BlinkOn());
        bool drew = !out.empty();
        PlaceCursor(out, drew);
        if (out.empty()) return;
        Send(out);
        ++stats_.presents;
        stats_.largestPresent = std::max(stats_.largestPresent, static_cast<int64_t>(out.size()));
    }

    void PlaceCursor(std::string& out, bool drew) {
        uint16_t shape = CursorShape();
        bool visible = (shape & CursorHidden) == 0;
        int row = std::clamp(CursorRow(), 1, ScreenRowCount), col = std::clamp(CursorCol(), 1, ScreenColCount);
        if (shownCursorKnown_ && !drew && visible == shownVisible_ && (!visible || (shape == shownShape_ &&
                                                                                     row == shownRow_ && col == shownCol_)))
            return;
        if (!visible) {
            if (!shownCursorKnown_ || shownVisible_) out += "\x1b[?25l";
        } else {
            if (!shownCursorKnown_ || shape != shownShape_ || !shownVisible_) {
                // Lines 6..7 of 8 are the underline; anything taller shows as a block.
                int start = (shape >> 8) & 0x1F;
                out += start >= 6 ? "\x1b[4 q" : "\x1b[2 q";
            }
            const RenderSettings& s = renderer_.Settings();
            out += "\x1b[" + std::to_string(s.top + row) + ";" + std::to_string(s.left + col) + "H";
            renderer_.CursorPlaced(s.top + row - 1, s.left + col - 1);
            if (!shownCursorKnown_ || !shownVisible_) out += "\x1b[?25h";
        }
        shownCursorKnown_ = true;
        shownVisible_ = visible;
        shownShape_ = shape;
        shownRow_ = row;
        shownCol_ = col;
    }

    void Send(std::string_view bytes) {
        if (lost_) return;
        stats_.bytes += static_cast<int64_t>(bytes.size());
        if (!WriteAll(STDOUT_FILENO, bytes)) lost_ = true;  // the terminal went away under us
    }

    void WriteStats() {
        if (statsWritten_) return;
        statsWritten_ = true;
        stats_.Write();
    }

    std::string title_;
    TermCaps caps_;
    Renderer renderer_;
    InputDecoder decoder_;
    std::unique_ptr<Speaker> speaker_;
    std::mt19937 random_;

    int termRows_ = 25, termCols_ = 80;
    bool tooSmall_ = false;
    bool noticeShown_ = false;
    bool lost_ = false;
    bool quitting_ = false;
    int64_t pausedMs_ = 0;
    int64_t lastEmptyLookMs_ = -1;

    KeyBuffer keys_;
    MouseLatch mouse_{1, 1};  // positions in cells of the 80 x 25 area

    bool shownCursorKnown_ = false;
    bool shownVisible_ = false;
    uint16_t shownShape_ = 0;
    int shownRow_ = 0, shownCol_ = 0;

    OutputStats stats_;
    bool statsWritten_ = false;
};

}  // namespace

std::unique_ptr<Platform> OpenTerminal(const std::string& windowTitle) {
    std::setlocale(LC_CTYPE, "");
    const char* term = std::getenv("TERM");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || term == nullptr || *term == '\0' ||
        std::strcmp(term, "dumb") == 0) {
        std::fprintf(stderr, "%s needs a terminal: standard input and output must be a terminal, and TERM set (not dumb).\n",
                     windowTitle.c_str());
        std::exit(1);
    }
    auto platform = std::make_unique<TerminalPlatform>(windowTitle);
    platform->Open();
    return platform;
}

}  // namespace tw
