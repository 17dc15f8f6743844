// The machine the game runs on: the services a PC's BIOS, DOS and run time
// offer a text-mode program. The game talks to the outside world only through this
// interface; a backend (real terminal, virtual test machine) implements it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

// One cell of display memory: a code-page-437 character and its attribute.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

constexpr int ScreenRowCount = 25;
constexpr int ScreenColCount = 80;
constexpr int CellsPerPage = ScreenRowCount * ScreenColCount;
constexpr int PageCount = 4;  // pages 0..3; page 0 is the one on display

using Page = std::array<Cell, CellsPerPage>;

// Cursor shape word as the BIOS keeps it: high byte start line (bit 5 hides
// the cursor), low byte end line.
constexpr uint16_t CursorHidden = 0x2000;

// Result of reading a whole file.
enum class FileStatus { Ok, CannotOpen, ReadError };

struct Date {
    int year = 1990, month = 1, day = 1;
};

// One poll of the mouse driver: the buttons down (1 left, 2 right, 4 middle)
// and the pointer in driver units, 8 to a text cell, counted from 0.
struct DriverMouse {
    int buttons = 0;
    int x = 0, y = 0;
};

// How the program ends: thrown by Platform::Exit and Platform::Fail.
struct ProgramExit {
    int code = 0;
    std::string report;  // a run-time error's one line; empty for Exit
};

class Platform {
public:
    virtual ~Platform() = default;

    // ---- Display memory and adapter -------------------------------------
    // Display memory is plain memory, the same for every backend; page 0 is
    // what the user sees.
    Page& Cells(int page) { return pages_[static_cast<size_t>(page & 3)]; }
    const Page& Cells(int page) const { return pages_[static_cast<size_t>(page & 3)]; }
    // 1 = monochrome adapter, 2 = colour adapter.
    virtual int DisplayType() const = 0;

    // ---- BIOS cursor and border -----------------------------------------
    void SetCursorPos(int row, int col) { cursorRow_ = row; cursorCol_ = col; }  // 1-based
    void SetCursorShape(uint16_t shape) { cursorShape_ = shape; }
    uint16_t CursorShape() const { return cursorShape_; }
    int CursorRow() const { return cursorRow_; }
    int CursorCol() const { return cursorCol_; }
    // The shape the cursor had when the program started (an underline).
    uint16_t InitialCursorShape() const { return 0x0607; }
    virtual void SetBorder(int colour) { border_ = colour; }
    int Border() const { return border_; }

    // ---- Input: one pump, then looks -------------------------------------
    // Input reaches the game only through the pump. Pump takes in what came
    // from outside since the last pump (keys into the keyboard buffer, mouse
    // reports into the mouse status) and shows page 0; on a terminal it also
    // acts on what signals asked for: a new size (redrawn), a stop (the
    // process suspends until continued), a terminal too small (it blocks
    // until one is large enough) and a quit or a lost terminal (the program
    // ends). Idle, Delay and WaitForInput pump as they wait. A wait for input
    // pumps, then looks, then idles and looks again; between two pumps
    // nothing new arrives.
    //
    // The looks (KeyWaiting, ReadKey, MouseStatus) only read what the pumps
    // took in: cheap, never blocking, never ending the program, whoever
    // calls them and however often.
    virtual void Pump() = 0;

    // ---- Keyboard BIOS ---------------------------------------------------
    // Like the BIOS buffer: a character key reads as its code; an extended key
    // reads as 0, then its scan code. At most 15 keys wait; more are dropped.
    virtual bool KeyWaiting() = 0;
    virtual uint8_t ReadKey() = 0;  // only called when KeyWaiting()

    // ---- Mouse driver (driver units: 8 per text cell) ----------------------
    // The status belongs to the wait that is running: the game brackets every
    // wait for input with BeginInputWait and EndInputWait. A press made while
    // no wait runs is dropped, and a button already held when a wait begins
    // reads as up until it is released and pressed again. A press and release
    // that both fall between two polls of one wait still read once as a
    // press, so a quick tap is never lost; each poll takes one report.
    virtual bool MouseReset() = 0;  // true when a mouse is there
    virtual DriverMouse MouseStatus() = 0;
    virtual void BeginInputWait() {}
    virtual void EndInputWait() {}
    virtual void MouseShow() {}
    virtual void MouseHide() {}
    virtual void MouseWindow(int xMin, int xMax, int yMin, int yMax) { (void)xMin; (void)xMax; (void)yMin; (void)yMax; }
    virtual void MouseMoveTo(int x, int y) { (void)x; (void)y; }

    // ---- Screens -----------------------------------------------------------
    // A shared game takes input from several screens: the machine's own
    // keyboard and mouse (LocalScreen) and the screens that joined it (1 and
    // up). The game says whose input it takes; the rest is dropped as it comes
    // in, as a press made while no wait runs is. Elsewhere there is only the
    // local screen.
    virtual int KeyScreen() const { return LocalScreen; }    // the screen of the key ReadKey gives next
    virtual int MouseScreen() const { return LocalScreen; }  // the screen of the press MouseStatus gave last
    virtual void LetAnswer(int screen) { (void)screen; }     // one screen's input, or AnyScreen's
    virtual bool ScreenPresent(int screen) const { return screen == LocalScreen; }
    static constexpr int LocalScreen = 0;
    static constexpr int AnyScreen = -1;

    // A descriptor that becomes readable when input of another kind is
    // waiting (a network's): an idle wait, and a wait for input, end when it
    // is. -1 watches none.
    virtual void WakeOn(int fd) { (void)fd; }
    // The window's title, where the machine has one: a line the user sees
    // beside the game's screen.
    virtual void SetTitle(const std::string& title) { (void)title; }

    // ---- Speaker ---------------------------------------------------------
    virtual void Tone(int hz) = 0;
    virtual void Silence() = 0;

    // ---- Clock -----------------------------------------------------------
    // Delay shows what changed on page 0, then lets ms milliseconds pass,
    // pumping meanwhile and once at the end.
    virtual void Delay(int ms) = 0;
    // The same, but new input (a key, a mouse report) that comes meanwhile
    // ends the pause early: true then. Input that was already waiting does
    // not, so a wait can go on past a key it is not yet looking at.
    virtual bool WaitForInput(int ms) = 0;
    virtual int64_t NowMs() = 0;
    // Called by waits that found nothing to do: shows the screen and pumps,
    // blocking until input may have arrived (at most a quarter of a second
    // on a real terminal, less when a blink is due).
    virtual void Idle() = 0;

    // ---- Run-time random numbers ------------------------------------------
    virtual void Randomize() = 0;        // seed from the clock
    virtual int Random(int n) = 0;       // 0..n-1 (0 when n <= 0)

    // ---- DOS services ----------------------------------------------------
    // The program's command-line arguments, without the program's name.
    void SetArguments(std::vector<std::string> args) { arguments_ = std::move(args); }
    const std::vector<std::string>& Arguments() const { return arguments_; }
    virtual Date Today() = 0;
    virtual std::string CurrentDirectory();

    // ---- Files -------------------------------------------------------------
    // Reads the whole file a name leads to (links followed, when they are the
    // player's, root's or the file owner's; see ReplaceFile). CannotOpen with
    // the error when it is missing (ENOENT), not a regular file, or not
    // readable; with needWrite also when it is not writable, and when no
    // write bit is set at all, so a read-only file stays read-only even for
    // root. ReadError when a read fails after the open.
    virtual FileStatus ReadWholeFile(const std::string& name, bool needWrite,
                                     std::vector<uint8_t>& out, int& error);
    // Puts data into the file a name leads to, never leaving it half written.
    // A link is followed, and the file it leads to is replaced in its own
    // folder; but only a link that is the player's own or root's, or belongs
    // to the owner of the file it leads to (else EACCES): a link planted in a
    // shared folder never leads the game to write someone else's file. The
    // new file is written beside the old one under a name of this process's
    // own, flushed, given the old one's permission bits (and owner and group
    // where the system allows), and renamed over it. The file is rewritten in
    // place (written, flushed) instead when it has more than one name, when
    // it is empty (it holds nothing a cut-off write could lose, and keeps its
    // owner: a shared list set up with touch and chmod), or when its folder
    // refuses the new file or the rename. A missing file is
    // made complete and flushed before it has the name, and never over a file
    // another process makes meanwhile: then EEXIST, and the caller may read
    // that file and try again. A link that leads nowhere gives ENOENT: no file
    // is made where a link points. A file that is not writable (no write bit
    // set counts too) gives EACCES and is left alone. Returns 0, or an
    // operating-system error code.
    virtual int ReplaceFile(const std::string& name, const std::vector<uint8_t>& data);
    // A lock on a file, held until the object is destroyed.
    class FileLock {
    public:
        virtual ~FileLock() = default;
    };
    // Takes a lock on the file a name leads to (links followed), without
    // waiting: exclusive for an update, shared for a read. Holders of the
    // exclusive lock read the file, then ReplaceFile it, then release the
    // lock, so no two updates overlap. nullptr while another holder's lock
    // stands in the way: the caller waits in its own way (its waits honour
    // signals) and asks again. A file replaced while the lock was taken is
    // locked again under the name it has now; while the file is missing, the
    // lock is on the making of it, so a second holder finds the first one's
    // file. When the file cannot be opened at all, or the system has no locks
    // there, nothing is locked and the object holds nothing.
    virtual std::unique_ptr<FileLock> LockFile(const std::string& name, bool exclusive);
    // Keeps data where the user can get at it when the file itself could not
    // be written. Here: a new file in the program's state folder (see
    // StateFolder; made when missing), named name, or name with -2, -3, ...
    // before its extension when that is taken: an earlier file is never
    // replaced. Returns 0 and in place the words for where it went (here the
    // file's full path), or an operating-system error code with the words
    // for why in place (ENOENT when there is no state folder).
    virtual int KeepSpareFile(const std::string& program, const std::string& name,
                              const std::vector<uint8_t>& data, std::string& place);
    // Words for a report on a file: where a file the program names without a
    // folder is ("in the current directory"), and what the user can do about
    // a kind of failure, in terms that are true on this machine.
    // PutSpareInPlace says what to do with a copy KeepSpareFile kept.
    enum class FileRemedy { ReadAndWrite, MakeWritable, FreeSpace, MoveFolderAway, MoveDamagedAway, MoveOtherFileAway,
                            EndOtherCopy, CheckFolder, PutSpareInPlace };
    virtual std::string FilePlace() const;
    virtual std::string FileAdvice(FileRemedy remedy) const;

    // ---- Console (the run time's CRT text output and line input) -----------
    // Written into page 0 with its own cursor, line ends and scrolling.
    void ConsoleSetColour(uint8_t attr) { consoleAttr_ = attr; }
    void ConsoleClear();
    void ConsoleWrite(const std::string& cp437);
    void ConsoleWriteLine(const std::string& cp437);
    // Echoes typed characters, Backspace corrects, Enter ends; keeps at most
    // maxLen characters.
    std::string ConsoleReadLine(size_t maxLen);

    // ---- Program exit ----------------------------------------------------
    // Every backend ends the program the same way: Exit and Fail silence the
    // speaker and throw ProgramExit, which unwinds the game from wherever it
    // is (every open window closing on the way) to Run, which hands it to the
    // backend's Finish. The tests take the same road as the players.
    [[noreturn]] void Exit(int code);
    // A run-time error: the same, with a one-line report for the player.
    [[noreturn]] void Fail(int code, const std::string& report);
    // Runs the program to its end: restores what the backend took (the
    // terminal), shows the report, and returns the process's exit code.
    int Run(const std::function<void()>& program);

    // The game's way out when the user or the system asks the program to end
    // (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT). The backend calls it from the game's
    // own thread at the next wait; it should save what must be saved and then
    // return, after which the backend restores the terminal and ends the
    // program by the same signal.
    void SetQuitHandler(std::function<void(int signal)> handler) { quitHandler_ = std::move(handler); }

protected:
    // The end Exit or Fail asked for; returns the process's exit code.
    virtual int Finish(const ProgramExit& end) = 0;

    void RunQuitHandler(int signal) {
        if (quitHandler_) {
            auto handler = std::move(quitHandler_);
            quitHandler_ = nullptr;  // a second signal while saving ends at once
            handler(signal);
        }
    }

private:
    void ConsoleScroll();

    std::array<Page, PageCount> pages_{};
    int cursorRow_ = 1, cursorCol_ = 1;
    uint16_t cursorShape_ = 0x0607;
    int border_ = 0;
    uint8_t consoleAttr_ = 0x07;
    int consoleRow_ = 1, consoleCol_ = 1;
    std::function<void(int)> quitHandler_;
    std::vector<std::string> arguments_;
};

// The folder where a program keeps its own files (its log, spare copies):
// $XDG_STATE_HOME/<program>, else $HOME/.local/state/<program>, <program>
// being the letters and digits of the program's title in lower case; only
// absolute settings count. "" when neither is set. With create, the missing
// folders are made (mode 0700).
std::string StateFolder(const std::string& program, bool create);

// The platform the program runs on, installed once at start-up.
Platform& Machine();
void InstallPlatform(Platform* platform);

}  // namespace tw
