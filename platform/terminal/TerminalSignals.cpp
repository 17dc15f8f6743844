#include "platform/terminal/TerminalSignals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tw {

namespace {

constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int NoticedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What gives the terminal back, kept where a signal handler can reach it.
// The order matters: modes off first, the main screen, then the title.
// The ordinary character set too, should a frame have been cut off in the
// line-drawing set.
constexpr char RestoreBytes[] =
    "\x1b(B\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1006l\x1b[?1000l\x1b[?7h\x1b[?1049l\x1b[23;0t";

volatile sig_atomic_t terminalTaken = 0;
int realStderr = -1;
struct termios savedTermios {};
int signalPipe[2] = {-1, -1};
std::terminate_handler previousTerminate = nullptr;

// Set by the handlers before they write to the pipe, so that the pump reads
// the pipe only when a signal came.
volatile sig_atomic_t signalNoted = 0;

// Sets the terminal's modes, again when a signal interrupted the call.
// Async-signal-safe.
bool SetModes(int fd, int when, const struct termios& modes) {
    int result;
    do result = tcsetattr(fd, when, &modes);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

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

// Made with pipe() and fcntl() rather than pipe2(), which macOS lacks.
bool OpenSignalPipe() {
    if (pipe(signalPipe) != 0) return false;
    for (int fd : signalPipe) {
        if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
            return false;
    }
    return true;
}

}  // namespace

const char EnterModes[] = "\x1b[?1049h\x1b[?7l\x1b[?1000h\x1b[?1006h\x1b[?25l";

bool InstallSignalHandlers() {
    if (!OpenSignalPipe()) return false;
    for (int sig : NoticedSignals) Handle(sig, NoteSignal, SA_RESTART);
    for (int sig : CrashSignals) Handle(sig, CrashHandler, SA_RESETHAND | SA_NODEFER);
    Handle(SIGPIPE, SIG_IGN, 0);
    previousTerminate = std::set_terminate(TerminateHandler);
    std::atexit(RestoreTerminal);
    return true;
}

int SignalFd() { return signalPipe[0]; }

std::vector<int> TakeSignals() {
    std::vector<int> signals;
    if (!signalNoted) return signals;
    signalNoted = 0;  // before the read: a signal after it is noted again
    unsigned char sigs[64];
    ssize_t n;
    while ((n = read(signalPipe[0], sigs, sizeof sigs)) > 0) signals.insert(signals.end(), sigs, sigs + n);
    return signals;
}

bool IsQuitSignal(int sig) { return std::find(std::begin(QuitSignals), std::end(QuitSignals), sig) != std::end(QuitSignals); }

void EndBySignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void StopProcess() {
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until the shell continues us
    Handle(SIGTSTP, NoteSignal, SA_RESTART);
}

bool SaveTerminalModes() { return tcgetattr(STDIN_FILENO, &savedTermios) == 0; }

bool EnterRawMode() {
    struct termios raw = savedTermios;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (!SetModes(STDIN_FILENO, TCSAFLUSH, raw)) return false;
    terminalTaken = 1;
    return true;
}

bool TerminalTaken() { return terminalTaken != 0; }

void KeepRealStderr() { realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3); }

// Async-signal-safe: only write, tcsetattr and dup2.
void RestoreTerminal() {
    if (!terminalTaken) return;
    terminalTaken = 0;
    ssize_t ignored = write(STDOUT_FILENO, RestoreBytes, sizeof RestoreBytes - 1);
    (void)ignored;
    // A failure here has no remedy left: the program is on its way out.
    (void)SetModes(STDOUT_FILENO, TCSADRAIN, savedTermios);
    if (realStderr >= 0) dup2(realStderr, STDERR_FILENO);
}

}  // namespace tw
