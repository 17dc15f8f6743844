// The services every backend shares: the console on page 0, files, the
// current directory, and the installed platform.
#include "platform/Platform.h"

#include "platform/Cp437.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {
Platform* installed = nullptr;
}

Platform& Machine() { return *installed; }
void InstallPlatform(Platform* platform) { installed = platform; }

std::string& AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    for (unsigned char c : cp437) AppendUtf8(out, Cp437Glyph[c]);
    return out;
}

// ---- Console -----------------------------------------------------------

void Platform::ConsoleClear() {
    for (Cell& c : Cells(0)) c = Cell{' ', consoleAttr_};
    consoleRow_ = consoleCol_ = 1;
    SetCursorPos(1, 1);
}

void Platform::ConsoleScroll() {
    Page& p = Cells(0);
    for (int i = 0; i < CellsPerPage - ScreenColCount; ++i) p[static_cast<size_t>(i)] = p[static_cast<size_t>(i + ScreenColCount)];
    for (int i = CellsPerPage - ScreenColCount; i < CellsPerPage; ++i) p[static_cast<size_t>(i)] = Cell{' ', consoleAttr_};
}

void Platform::ConsoleWrite(const std::string& cp437) {
    for (unsigned char ch : cp437) {
        if (ch == '\r') {
            consoleCol_ = 1;
        } else if (ch == '\n') {
            consoleCol_ = 1;
            ++consoleRow_;
        } else {
            Cells(0)[static_cast<size_t>((consoleRow_ - 1) * ScreenColCount + consoleCol_ - 1)] = Cell{ch, consoleAttr_};
            if (++consoleCol_ > ScreenColCount) {
                consoleCol_ = 1;
                ++consoleRow_;
            }
        }
        if (consoleRow_ > ScreenRowCount) {
            ConsoleScroll();
            consoleRow_ = ScreenRowCount;
        }
    }
    SetCursorPos(consoleRow_, consoleCol_);
}

void Platform::ConsoleWriteLine(const std::string& cp437) { ConsoleWrite(cp437 + "\n"); }

std::string Platform::ConsoleReadLine(size_t maxLen) {
    std::string line;
    for (;;) {
        if (!KeyWaiting()) {
            Idle();
            continue;
        }
        uint8_t k = ReadKey();
        if (k == 0) {  // extended keys have no meaning on a command line
            if (KeyWaiting()) ReadKey();
            continue;
        }
        if (k == '\r' || k == '\n') {
            ConsoleWrite("\n");
            return line;
        }
        if (k == 8) {
            if (!line.empty()) {
                line.pop_back();
                // Step back over the character, also across a line start.
                if (consoleCol_ > 1) {
                    --consoleCol_;
                } else if (consoleRow_ > 1) {
                    --consoleRow_;
                    consoleCol_ = ScreenColCount;
                }
                Cells(0)[static_cast<size_t>((consoleRow_ - 1) * ScreenColCount + consoleCol_ - 1)] = Cell{' ', consoleAttr_};
                SetCursorPos(consoleRow_, consoleCol_);
            }
            continue;
        }
        if (k < 32) continue;
        if (line.size() < maxLen) {
            line += static_cast<char>(k);
            ConsoleWrite(std::string(1, static_cast<char>(k)));
        }
    }
}

// ---- DOS services ------------------------------------------------------

std::string Platform::CurrentDirectory() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr) return "/";
    return buf;
}

// ---- Files ----------------------------------------------------------------

namespace {

int WriteAll(int fd, const std::vector<uint8_t>& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes from the file's start, cuts off what an older, longer file had
// beyond, flushes and closes; the first error wins, the file is closed anyway.
int WriteSyncClose(int fd, const std::vector<uint8_t>& data) {
    int err = WriteAll(fd, data);
    if (err == 0 && ftruncate(fd, static_cast<off_t>(data.size())) != 0) err = errno;
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    return err;
}

std::string FolderOf(const std::string& name) {
    auto slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// A new or renamed name lasts a power cut only once its folder is flushed.
void SyncFolder(const std::string& name) {
    int dir = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// The file a name leads to: the name itself, or where its links lead. A
// missing name leads to itself, to be created there; a link that leads
// nowhere is an error (ENOENT): no file is made at a place a link names.
// A link is followed only when it is the player's own or root's, or when it
// belongs to the owner of the file it leads to, so a link someone planted in
// a folder they share with the player never makes the game read or write a
// file that is not theirs (EACCES).
int FollowLinks(const std::string& name, std::string& target) {
    struct stat link {};
    if (lstat(name.c_str(), &link) != 0) {
        if (errno != ENOENT) return errno;
        target = name;
        return 0;
    }
    if (!S_ISLNK(link.st_mode)) {
        target = name;
        return 0;
    }
    char* real = realpath(name.c_str(), nullptr);
    if (real == nullptr) return errno;
    target = real;
    std::free(real);
    struct stat file {};
    if (stat(target.c_str(), &file) != 0) return errno;
    if (link.st_uid != geteuid() && link.st_uid != 0 && link.st_uid != file.st_uid) return EACCES;
    return 0;
}

// Root may write anything, so a file with no write bit at all is taken as
// read-only by everyone.
bool Writable(const std::string& name, const struct stat& st) {
    return (st.st_mode & 0222) != 0 && access(name.c_str(), W_OK) == 0;
}

// A new file beside the target under a name no other process uses, created
// exclusively: another copy's half-written file is never opened or removed.
int CreateBeside(const std::string& target, mode_t mode, std::string& temp, int& fd) {
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".new-%ld-%08x", static_cast<long>(getpid()), random());
        temp = target + suffix;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// The new file gets what the old one had: owner and group where the system
// allows it (root; a member of the group), then the permission bits.
void TakeOverRights(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        int groupOnly = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        (void)groupOnly;  // not allowed either: the file is this user's, with the same bits
    }
    fchmod(fd, old.st_mode & 0777);
}

// The same file, written over from its start: every name of it, its owner,
// group and rights stay. Used where a new file cannot take its place.
int RewriteInPlace(const std::string& target, const std::vector<uint8_t>& data) {
    int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped for something else meanwhile
        close(fd);
        return EINVAL;
    }
    return WriteSyncClose(fd, data);
}

// Puts the flushed new file in place of the old one. A folder that lets us
// make files but not rename over another user's (a sticky folder such as
// /tmp) still lets us write that file in place.
int PutOver(const std::string& temp, const std::string& target, const std::vector<uint8_t>& data) {
    if (rename(temp.c_str(), target.c_str()) == 0) return 0;
    int err = errno;
    unlink(temp.c_str());
    return err == EPERM || err == EACCES ? RewriteInPlace(target, data) : err;
}

// Gives the flushed new file the name, unless another process has made a
// file of that name meanwhile (EEXIST). File systems without hard links
// only have the rename, which cannot tell. The temporary name goes in any
// case.
int PutNew(const std::string& temp, const std::string& target) {
    if (link(temp.c_str(), target.c_str()) == 0) {
        unlink(temp.c_str());
        return 0;
    }
    int err = errno;
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS) {
        if (rename(temp.c_str(), target.c_str()) == 0) return 0;
        err = errno;
    }
    unlink(temp.c_str());
    return err;
}

// A new file of that name, complete before it has the name.
int MakeNew(const std::string& name, const std::vector<uint8_t>& data) {
    std::string temp;
    int fd = -1;
    if (int err = CreateBeside(name, 0644, temp, fd); err != 0) return err;
    if (int err = WriteSyncClose(fd, data); err != 0) {
        unlink(temp.c_str());
        return err;
    }
    int err = PutNew(temp, name);
    if (err == 0) SyncFolder(name);
    return err;
}

class FdLock final : public Platform::FileLock {
public:
    explicit FdLock(int fd) : fd_(fd) {}
    ~FdLock() override { close(fd_); }
    FdLock(const FdLock&) = delete;
    FdLock& operator=(const FdLock&) = delete;

private:
    int fd_;
};

}  // namespace

FileStatus Platform::ReadWholeFile(const std::string& name, bool needWrite, std::vector<uint8_t>& out,
                                   int& error) {
    out.clear();
    error = 0;
    std::string target;
    if (error = FollowLinks(name, target); error != 0) return FileStatus::CannotOpen;
    int fd = open(target.c_str(), (needWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return FileStatus::CannotOpen;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = errno;
        close(fd);
        return FileStatus::ReadError;
    }
    if (!S_ISREG(st.st_mode)) {  // a folder or device by that name is no score file
        close(fd);
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return FileStatus::CannotOpen;
    }
    if (needWrite && (st.st_mode & 0222) == 0) {  // read-only, even though root could open it
        close(fd);
        error = EACCES;
        return FileStatus::CannotOpen;
    }
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            close(fd);
            return FileStatus::ReadError;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
        if (out.size() > (1u << 20)) break;  // a score file is tiny; never read without bound
    }
    close(fd);
    return FileStatus::Ok;
}

int Platform::ReplaceFile(const std::string& name, const std::vector<uint8_t>& data) {
    std::string target;
    if (int err = FollowLinks(name, target); err != 0) return err;
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return EISDIR;
        if (!S_ISREG(old.st_mode)) return EINVAL;
        if (!Writable(target, old)) return EACCES;  // a read-only file stays as it is
        // A new file would take only one of its names away from the others;
        // an empty one has nothing to lose and keeps its owner.
        if (old.st_nlink > 1 || old.st_size == 0) return RewriteInPlace(target, data);
    }

    if (!exists) return MakeNew(target, data);

    std::string temp;
    int fd = -1;
    int err = CreateBeside(target, 0600, temp, fd);
    if (err != 0) {
        // The folder refuses new files; the file itself may still be ours to write.
        if (err == EACCES || err == EPERM || err == EROFS) return RewriteInPlace(target, data);
        return err;
    }
    TakeOverRights(fd, old);
    err = WriteSyncClose(fd, data);
    if (err != 0) {
        unlink(temp.c_str());
        return err;
    }
    err = PutOver(temp, target, data);
    if (err == 0) SyncFolder(target);
    return err;
}

std::unique_ptr<Platform::FileLock> Platform::LockFile(const std::string& name, bool exclusive) {
    std::string target;  // a link that is not followed for reading or writing is not for locking either
    for (int tries = 0; tries < 100 && FollowLinks(name, target) == 0; ++tries) {
        // A lock needs an open file, not a right to read it: a write-only
        // file is opened for writing.
        int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 && errno == EACCES) fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        // No file: its folder is locked instead, so that of two copies about
        // to make it the second finds the first one's file.
        const bool missing = fd < 0 && errno == ENOENT;
        if (missing) fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) break;
        struct stat locked {}, now {};
        int r = -1;
        if (fstat(fd, &locked) == 0 && (missing || S_ISREG(locked.st_mode))) {
            while ((r = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB)) != 0 && errno == EINTR) {
            }
        }
        if (r != 0) {
            const bool busy = errno == EWOULDBLOCK;
            close(fd);
            if (busy) return nullptr;  // someone else's lock: the caller waits its own way
            break;
        }
        // Still as it was when we began to wait? The holder before us may have
        // made the file, or renamed a new one over the one we locked.
        const bool found = stat(target.c_str(), &now) == 0;
        if (missing ? !found && errno == ENOENT : found && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino)
            return std::make_unique<FdLock>(fd);
        close(fd);
    }
    return std::make_unique<FileLock>();
}

int Platform::KeepSpareFile(const std::string& program, const std::string& name, const std::vector<uint8_t>& data,
                            std::string& place) {
    const std::string folder = StateFolder(program, true);
    if (folder.empty()) {
        place = "there is no state folder: neither XDG_STATE_HOME nor HOME is set";
        return ENOENT;
    }
    auto failed = [&place, &folder](int err) {
        place = folder + ": " + std::strerror(err);
        return err;
    };
    const size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + extension);
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failed(errno);
        }
        if (int err = WriteSyncClose(fd, data); err != 0) {
            unlink(candidate.c_str());
            return failed(err);
        }
        SyncFolder(candidate);
        place = candidate;
        return 0;
    }
    return failed(EEXIST);
}

std::string Platform::FilePlace() const { return "in the current directory"; }

std::string Platform::FileAdvice(FileRemedy remedy) const {
    switch (remedy) {
    case FileRemedy::ReadAndWrite: return "make it a file you may read and write and start again";
    case FileRemedy::MakeWritable: return "make the file and its folder writable and start again";
    case FileRemedy::FreeSpace: return "free some disk space and start again";
    case FileRemedy::MoveFolderAway: return "move the folder of that name away and start again";
    case FileRemedy::MoveDamagedAway: return "move the damaged file away and start again";
    case FileRemedy::MoveOtherFileAway: return "move that file away and start again";
    case FileRemedy::EndOtherCopy: return "let the other copy finish (or end what holds the file) and start again";
    case FileRemedy::PutSpareInPlace: return "to be moved into its place";
    case FileRemedy::CheckFolder: break;
    }
    return "check the folder and start again";
}

std::string StateFolder(const std::string& program, bool create) {
    std::string name;
    for (char c : program)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += c;
        else if (c >= 'A' && c <= 'Z') name += static_cast<char>(c - 'A' + 'a');
    if (name.empty()) name = "terminal";
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        folder = state;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        return "";
    }
    folder += "/" + name;
    if (create) {
        for (size_t slash = 1; slash != std::string::npos; slash = folder.find('/', slash + 1))
            mkdir(folder.substr(0, slash).c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

void Platform::Exit(int code) {
    Silence();
    throw ProgramExit{code, ""};
}

void Platform::Fail(int code, const std::string& report) {
    Silence();
    throw ProgramExit{code, report};
}

int Platform::Run(const std::function<void()>& program) {
    try {
        program();
    } catch (const ProgramExit& end) {
        return Finish(end);
    }
    return Finish(ProgramExit{});
}

}  // namespace tw
