// The terminal backend's signals and the terminal's modes. The handlers only
// note a signal in a self-pipe; the game's own thread acts on the notes in
// its pump. Giving the terminal back is async-signal-safe, so a crash, an
// uncaught exception and the exit hook can all do it.
#pragma once

#include <vector>

namespace tw {

// Opens the self-pipe and installs the handlers: the noted signals (the quit
// signals, a change of size, a stop, a continue), the crash signals (which
// give the terminal back first), SIGPIPE ignored, and a terminate handler and
// an exit hook that give the terminal back. False, errno set, on a failure.
bool InstallSignalHandlers();

// The pipe's reading end, for a poll that a signal must wake.
int SignalFd();

// The signals noted since the last call, in the order they came; nothing,
// and no system call, when none came.
std::vector<int> TakeSignals();

// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT: the user or the system asks the
// program to end.
bool IsQuitSignal(int sig);

// Ends the program by sig's default action, even when sig is blocked.
[[noreturn]] void EndBySignal(int sig);

// Stops the process as Ctrl-Z does; returns once it is continued.
void StopProcess();

// ---- The terminal's modes ---------------------------------------------------
// Keeps the modes standard input has now, for RestoreTerminal: false, errno
// set, when it has none.
bool SaveTerminalModes();
// Raw input and output (Ctrl-C, Ctrl-\ and Ctrl-Z still signal), from the
// saved modes; the terminal counts as taken from then on. False when the
// terminal refused.
bool EnterRawMode();
bool TerminalTaken();
// Keeps stderr's own file, so that giving the terminal back gives it back too.
void KeepRealStderr();
// Switches the modes back, leaves the alternate screen, pops the title and
// puts stderr back; nothing when the terminal is not taken.
// Async-signal-safe.
void RestoreTerminal();
// What the game's screen needs: the alternate screen, no line wrap, mouse
// reports, no cursor.
extern const char EnterModes[];

}  // namespace tw
