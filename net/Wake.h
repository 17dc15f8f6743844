// A descriptor that is readable while something waits for the game's or the
// joiner's thread; both sides of the network use one.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

namespace tw::net {

class WakeSignal {
public:
    WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~WakeSignal() {
        if (fd_ >= 0) close(fd_);
    }
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    int Fd() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Raise() {
        const eventfd_t one = 1;
        [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
    }
    void Lower() {
        eventfd_t count = 0;
        [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
    }

private:
    int fd_;
};

}  // namespace tw::net
