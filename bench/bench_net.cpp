// Key to screen over the loopback, and what a host costs with its screens
// joined. A host runs in a child process with a stand-in for the game's
// thread: each key it takes writes one cell and shows the page. The parent
// joins, sends keys one at a time and waits for each to come back on its
// copy of the screen; then it joins the rest of the screens and asks the
// child for its memory and threads, and again after as many joins and
// leaves as keys. The keys go at 125 a second, inside the
// rate a host allows one screen.
//
//   bench_net [KEYS]         times KEYS keys (default 1000) and prints figures
//   bench_net --check KEYS   the same run, checked, without figures
#include "net/Link.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tw;
using namespace tw::net;

namespace {

Cell KeyCell(int n) { return Cell{static_cast<uint8_t>('a' + n % 26), static_cast<uint8_t>(1 + n % 127)}; }

// "VmRSS" and "Threads" of this process, as /proc tells them.
std::string Cost() {
    std::ifstream status("/proc/self/status");
    std::string line, out;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:") || line.starts_with("Threads:")) {
            line.erase(std::remove(line.begin(), line.end(), '\t'), line.end());
            out += (out.empty() ? "" : ", ") + line;
        }
    return out;
}

// The host's process: answers keys with a changed cell, and "?" on the
// command pipe with its cost, until the pipe closes.
[[noreturn]] void RunHost(int commands, int answers) {
    Host::Settings s;
    s.port = 0;
    s.code = "bench";
    std::string error;
    auto host = Host::Start(s, error);
    if (!host) {
        std::fprintf(stderr, "bench_net: %s\n", error.c_str());
        _exit(1);
    }
    const uint16_t port = host->Port();
    if (write(answers, &port, sizeof port) != sizeof port) _exit(1);
    Picture picture;
    int keys = 0;
    for (;;) {
        pollfd fds[2] = {{host->WakeFd(), POLLIN, 0}, {commands, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        for (const ScreenEvent& e : host->Take())
            if (e.kind == ScreenEvent::Kind::Key) {
                picture.cells[static_cast<size_t>(keys % CellsPerPage)] = KeyCell(keys);
                ++keys;
                host->Show(picture);
            }
        if (fds[1].revents) {
            char c = 0;
            if (read(commands, &c, 1) != 1) break;
            const std::string cost = Cost() + "\n";
            if (write(answers, cost.data(), cost.size()) < 0) break;
        }
    }
    host->Stop();
    _exit(0);
}

std::string AskCost(int commands, int answers) {
    if (write(commands, "?", 1) != 1) return "?";
    char buffer[256];
    const ssize_t n = read(answers, buffer, sizeof buffer - 1);
    if (n <= 0) return "?";
    buffer[n] = 0;
    std::string s(buffer);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Waits until the guest's copy shows what the wanted cell holds; false when
// the connection ends or nothing comes for a long while.
bool WaitForCell(Guest& guest, Picture& copy, size_t at, Cell want) {
    for (int idle = 0; !(copy.cells[at] == want);) {
        std::string why;
        if (guest.Ended(why)) return false;
        pollfd p{guest.WakeFd(), POLLIN, 0};
        if (poll(&p, 1, 100) == 0 && ++idle > 100) return false;
        guest.TakePicture(copy);
    }
    return true;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    int keys = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else
            keys = std::max(1, std::atoi(argv[i]));
    }
    int toHost[2], fromHost[2];
    if (pipe(toHost) != 0 || pipe(fromHost) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(toHost[1]);
        close(fromHost[0]);
        RunHost(toHost[0], fromHost[1]);
    }
    close(toHost[0]);
    close(fromHost[1]);
    uint16_t port = 0;
    if (read(fromHost[0], &port, sizeof port) != sizeof port) return 1;
    const std::string idle = AskCost(toHost[1], fromHost[0]);

    int status = 0;
    {
        std::string error;
        std::vector<std::unique_ptr<Guest>> guests;
        guests.push_back(Guest::Join("127.0.0.1", port, "bench", "", error));
        if (!guests.back()) {
            std::fprintf(stderr, "bench_net: %s\n", error.c_str());
            return 1;
        }
        Guest& guest = *guests.back();
        Picture copy;
        std::vector<double> micros;
        // Keys at a quick typist's pace, well inside the host's message rate.
        const auto first = std::chrono::steady_clock::now();
        for (int i = 0; i < keys; ++i) {
            std::this_thread::sleep_until(first + i * std::chrono::milliseconds(8));
            const auto start = std::chrono::steady_clock::now();
            guest.SendKey(KeyCell(i).ch, false);
            if (!WaitForCell(guest, copy, static_cast<size_t>(i % CellsPerPage), KeyCell(i))) {
                std::fprintf(stderr, "bench_net: key %d never reached the screen\n", i);
                return 1;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        while (guests.size() < DefaultMaxScreens) {
            guests.push_back(Guest::Join("127.0.0.1", port, "bench", "", error));
            if (!guests.back()) {
                std::fprintf(stderr, "bench_net: screen %zu: %s\n", guests.size(), error.c_str());
                return 1;
            }
        }
        // Every screen has its page before the host is weighed.
        for (auto& g : guests) {
            Picture p;
            if (g.get() != &guest && !WaitForCell(*g, p, static_cast<size_t>((keys - 1) % CellsPerPage), KeyCell(keys - 1)))
                status = 1;
        }
        const std::string joined = AskCost(toHost[1], fromHost[0]);
        const size_t screens = guests.size();
        guests.clear();
        // Screens coming and going, one after another, as often as keys.
        for (int i = 0; i < keys; ++i)
            if (!Guest::Join("127.0.0.1", port, "bench", "", error)) {
                std::fprintf(stderr, "bench_net: join %d: %s\n", i, error.c_str());
                return 1;
            }
        const std::string cycled = AskCost(toHost[1], fromHost[0]);
        if (!check) {
            std::printf("key to screen over 127.0.0.1, %d keys: median %.0f us, 99th percentile %.0f us\n", keys,
                        Percentile(micros, 0.5), Percentile(micros, 0.99));
            std::printf("host, no screens joined:  %s\n", idle.c_str());
            std::printf("host, %zu screens joined: %s\n", screens, joined.c_str());
            std::printf("host, after %d more joins and leaves: %s\n", keys, cycled.c_str());
        }
    }
    close(toHost[1]);
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
    if (check) std::printf("bench_net: %d keys reached the screen; %s\n", keys, status == 0 ? "ok" : "failed");
    return status;
}
