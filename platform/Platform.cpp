// The services every backend shares: the console on page 0, files, the
// current directory, and the installed platform.
#include "platform/Platform.h"

#include "platform/Cp437.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string>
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

FileStatus Platform::ReadWholeFile(const std::string& name, bool needWrite, std::vector<uint8_t>& out,
                                   int& error) {
    out.clear();
    error = 0;
    int fd = open(name.c_str(), (needWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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

std::string FolderOf(const std::string& name) {
    auto slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

int Platform::ReplaceFile(const std::string& name, const std::vector<uint8_t>& data) {
    // The old file must be writable for us to replace it; a read-only score
    // file stays as it is and the write counts as failed.
    if (access(name.c_str(), F_OK) == 0 && access(name.c_str(), W_OK) != 0) return EACCES;

    std::string temp = name + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        // A leftover of an earlier interrupted save: it is ours to remove.
        unlink(temp.c_str());
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0) return errno;
    // The new file keeps the permissions the old one had.
    struct stat old {};
    if (stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 0666);
    int err = WriteAll(fd, data);
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && rename(temp.c_str(), name.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        return err;
    }
    int dir = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 0;
}

}  // namespace tw
