#include "platform/terminal/TerminalPlatform.h"

#include "platform/sound/Speaker.h"
#include "platform/terminal/TermCaps.h"
#include "platform/terminal/TerminalInput.h"
#include "platform/terminal/TerminalScreen.h"
#include "platform/terminal/TerminalSignals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {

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

// The machine on a real terminal: the pump (signals, size, input), the
// pauses, and the way out. Reading and writing the terminal are the
// TerminalInput's and the TerminalScreen's.
class TerminalPlatform final : public Platform {
public:
    explicit TerminalPlatform(const std::string& title) : title_(SafeTitle(title)), windowTitle_(title_) {}
    ~TerminalPlatform() override {
        screen_.WriteStats();
        RestoreTerminal();
    }

    void Open() {
        caps_ = DetectTermCaps(STDOUT_FILENO);
        input_.Configure(caps_);
        speaker_ = Speaker::Create();
        Randomize();

        // Without the modes as they were, none could be given back at the end.
        if (!InstallSignalHandlers() || !SaveTerminalModes()) CannotSetUp();
        KeepRealStderr();
        if (!TakeOver(true)) CannotSetUp();
        if (int log = OpenLogFile(title_); log >= 0) {
            dup2(log, STDERR_FILENO);
            close(log);
        }
    }

    // ---- Platform ----------------------------------------------------------
    int DisplayType() const override { return caps_.mode == ColourMode::Monochrome ? 1 : 2; }

    void Pump() override {
        Service();
        input_.Read(0, SignalFd());
        Present();
    }

    bool KeyWaiting() override { return input_.Keys().Waiting(); }
    uint8_t ReadKey() override { return input_.Keys().Read(); }

    bool MouseReset() override { return true; }
    DriverMouse MouseStatus() override { return input_.Mouse().PollInDriverUnits(); }

    void BeginInputWait() override {
        // What came in before the wait began is taken in first, so that a
        // click made during an animation is not counted as this wait's.
        input_.Read(0, SignalFd());
        input_.Mouse().BeginWait();
    }

    void EndInputWait() override { input_.Mouse().EndWait(); }

    void Tone(int hz) override { speaker_->Tone(hz); }
    void Silence() override { speaker_->Silence(); }

    void Delay(int ms) override {
        Pause(ms, false);
        input_.Read(0, SignalFd());
    }

    bool WaitForInput(int ms) override { return Pause(ms, true); }

    // The game's clock: time spent waiting for a larger terminal does not
    // count, so a delay or an animation goes on where it stopped.
    int64_t NowMs() override { return MonotonicMs() - pausedMs_; }

    void Idle() override {
        Service();
        Present();
        if (quitting_ || input_.Waiting()) {
            input_.Read(0, SignalFd());
            return;
        }
        input_.Read(std::min(TerminalScreen::IdleCapMs, TerminalScreen::MsToBlink(Cells(0))), SignalFd(), watchFd_);
        Service();
        Present();
    }

    void WakeOn(int fd) override { watchFd_ = fd; }

    void SetTitle(const std::string& title) override {
        windowTitle_ = SafeTitle(title);
        if (TerminalTaken()) screen_.Send("\x1b]2;" + windowTitle_ + "\x1b\\");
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

    // A plain end leaves the last screen above the shell's prompt; a
    // run-time error gives the terminal back and prints its report.
    int Finish(const ProgramExit& end) override {
        if (end.report.empty()) Present();
        screen_.WriteStats();
        End();
        if (end.report.empty()) {
            if (end.code == 0 && !Lost()) screen_.LeaveLastScreen(*this);
        } else {
            std::string text = end.report;
            if (text.back() != '\n') text += '\n';
            WriteAll(STDERR_FILENO, text);
        }
        return end.code;
    }

private:
    [[noreturn]] void CannotSetUp() {
        std::fprintf(stderr, "%s: cannot set up the terminal: %s\n", title_.c_str(), std::strerror(errno));
        std::exit(1);
    }

    // ---- Taking and giving back the terminal ---------------------------------
    // False, and nothing sent, when the terminal refused raw mode.
    bool TakeOver(bool pushTitle) {
        if (!EnterRawMode()) return false;
        std::string setup;
        if (pushTitle) setup += "\x1b[22;0t\x1b]2;" + windowTitle_ + "\x1b\\";
        setup += EnterModes;
        screen_.Send(setup);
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
        screen_.WriteStats();
        End();
        EndBySignal(sig);
    }

    void Suspend() {
        End();
        StopProcess();
        TakeOverAgain(true);
    }

    // ---- The pump: signals, size, a lost terminal --------------------------------
    void HandleSignals() {
        for (int sig : TakeSignals()) {
            if (sig == SIGWINCH) {
                UpdateSize();
            } else if (sig == SIGTSTP) {
                if (!quitting_) Suspend();
            } else if (sig == SIGCONT) {
                // Continued after a stop we did not ask for: the shell may
                // have changed the terminal meanwhile.
                if (!quitting_ && TerminalTaken()) TakeOverAgain(false);
            } else if (IsQuitSignal(sig)) {
                QuitBySignal(sig);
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
        screen_.Configure(caps_, termRows_, termCols_);
        input_.SetOrigin(screen_.Top(), screen_.Left());
        noticeShown_ = false;
    }

    // A terminal gone either way is gone for both halves.
    bool Lost() {
        if (!input_.Lost() && !screen_.Lost()) return false;
        input_.MarkLost();
        screen_.MarkLost();
        return true;
    }

    // Runs at every pump: signals, a lost terminal, and the wait for a
    // terminal large enough.
    void Service() {
        HandleSignals();
        if (Lost() && !quitting_) QuitBySignal(SIGHUP);
        if (!tooSmall_ || quitting_) return;
        // What was typed before the terminal shrank is the game's, even when
        // the resize is noticed first; only what comes while the notice
        // shows is dropped.
        input_.Read(0, SignalFd());
        int64_t start = MonotonicMs();
        while (tooSmall_ && !Lost()) {
            if (!noticeShown_) {
                screen_.ShowNotice(title_, termCols_, termRows_);
                noticeShown_ = true;
            }
            if (!input_.Discard(SignalFd())) break;
            HandleSignals();
        }
        pausedMs_ += MonotonicMs() - start;
        if (Lost()) QuitBySignal(SIGHUP);
    }

    void Present() {
        if (!tooSmall_ && !Lost()) screen_.Present(*this);
    }

    // Lets ms pass, taking in input and showing the screen as it changes (a
    // blink on the way); with untilInput, new input ends the pause early.
    // True when input came.
    bool Pause(int ms, bool untilInput) {
        Service();
        Present();
        const int64_t start = NowMs(), deadline = start + std::max(ms, 0);
        bool came = false;
        for (int64_t left = ms; left > 0 && !(came && untilInput); left = deadline - NowMs()) {
            const int wait = static_cast<int>(std::min<int64_t>(left, TerminalScreen::MsToBlink(Cells(0))));
            // A plain delay does not watch: the other input waits for its end.
            came = input_.Read(wait, SignalFd(), untilInput ? watchFd_ : -1) || came;
            Service();
            Present();
        }
        screen_.CountPause(std::min(NowMs(), deadline) - start);
        return came;
    }

    std::string title_;
    std::string windowTitle_;
    TermCaps caps_;
    TerminalInput input_;
    TerminalScreen screen_;
    std::unique_ptr<Speaker> speaker_;
    std::mt19937 random_;

    int termRows_ = 25, termCols_ = 80;
    bool tooSmall_ = false;
    bool noticeShown_ = false;
    bool quitting_ = false;
    int64_t pausedMs_ = 0;
    int watchFd_ = -1;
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
