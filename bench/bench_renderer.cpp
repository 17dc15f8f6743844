// Replays recorded frames through our renderer and through ncurses, checks
// every frame of both against the page on a strict model of the terminal,
// and prints the bytes and the CPU each needed, per colour mode.
//
//   bench_renderer            the whole sequences; each replay is checked
//                             once and timed three times, the least CPU
//                             counting
//   bench_renderer --check N  only the first N frames of each (a quick
//                             correctness run)
// Exits 1 when a frame ends wrong on the model.
#define NCURSES_WIDECHAR 1
#include "Frames.h"
#include "PageLooks.h"
#include "StrictTerminal.h"

#include "platform/Cp437.h"
#include "platform/terminal/Colours.h"
#include "platform/terminal/Renderer.h"
#include "platform/terminal/TermCaps.h"

#include <ncursesw/curses.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <utility>

using namespace tw;

namespace {

// The terminals both renderers are measured on: xterm's entry, which has
// scroll regions, erase with the current background, and repeat; the same
// inside tmux ($TMUX set, as tmux sets it), where repeat follows only ASCII;
// and tmux's own entry, which claims none of the three but scroll regions.
struct Terminal {
    const char* summary;  // its words in the last line, "" for the first; null: not there
    const char* term;
    const char* tmux;
};
constexpr const char* InTmux = "/tmp/tmux-1000/default,1234,0";
constexpr Terminal Terminals[] = {
    {"", "xterm-256color", nullptr},
    {"inside tmux", "xterm-256color", InTmux},
    {nullptr, "tmux-256color", InTmux},
};

struct Result {
    long long bytes = 0;
    double cpuMs = 0;
    std::string error;  // the first wrong frame, when there is one
};

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Plays one frame's bytes and compares the whole screen with the page.
bool CheckFrame(StrictTerminal& t, const std::string& bytes, const Page& page, const PageLooks& expected,
                size_t frame, std::string& error) {
    if (!t.Play(bytes)) {
        error = "frame " + std::to_string(frame) + ": " + t.Error();
        return false;
    }
    // Whatever comes after a frame (the cursor, a notice, the shell) is text.
    if (t.InLineSet()) {
        error = "frame " + std::to_string(frame) + ": left in the line-drawing set";
        return false;
    }
    for (int r = 0; r < ScreenRowCount; ++r)
        for (int c = 0; c < ScreenColCount; ++c) {
            CellLook want = expected.Of(page[static_cast<size_t>(r * ScreenColCount + c)]);
            CellLook got = t.At(r, c);
            if (!(got == want)) {
                error = "frame " + std::to_string(frame) + ", row " + std::to_string(r + 1) + ", column " +
                        std::to_string(c + 1) + ": shows " + Describe(got) + ", wants " + Describe(want);
                return false;
            }
        }
    return true;
}

// Our renderer on the same terminal: its abilities read from the same
// database entry.
RenderSettings OurSettings(const Terminal& terminal, ColourMode mode) {
    RenderSettings s;
    UseAbilities(TermCapsOf(terminal.term, STDOUT_FILENO, terminal.tmux), s);
    s.mode = mode;
    s.utf8 = true;
    return s;
}

Result ReplayOurs(const Terminal& term, const FrameSequence& seq, ColourMode mode, const PageLooks* check) {
    Result result;
    Renderer renderer(OurSettings(term, mode));
    StrictTerminal terminal(ScreenRowCount, ScreenColCount);
    terminal.Play("\x1b[?7l");  // the backend turns autowrap off when it takes the terminal
    for (size_t f = 0; f < seq.frames.size(); ++f) {
        double start = CpuMs();
        std::string bytes = renderer.Render(seq.frames[f], true);
        result.cpuMs += CpuMs() - start;
        result.bytes += static_cast<long long>(bytes.size());
        if (check != nullptr && !CheckFrame(terminal, bytes, seq.frames[f], *check, f, result.error)) break;
    }
    return result;
}

// ncurses as a program would use it: one colour pair per look, the
// changed cells written, one refresh a frame, output to a file.
Result ReplayNcurses(const Terminal& term, const FrameSequence& seq, ColourMode mode, const PageLooks* check) {
    Result result;
    FILE* out = std::tmpfile();
    FILE* in = std::fopen("/dev/null", "r");
    if (out == nullptr || in == nullptr) {
        result.error = "cannot open ncurses' files";
        return result;
    }
    // Not a terminal, so ncurses takes its size from the environment.
    setenv("LINES", std::to_string(ScreenRowCount).c_str(), 1);
    setenv("COLUMNS", std::to_string(ScreenColCount).c_str(), 1);
    SCREEN* screen = newterm(term.term, out, in);
    if (screen == nullptr) {
        result.error = std::string("ncurses has no ") + term.term;
        return result;
    }
    set_term(screen);
    start_color();
    nonl();  // the backend's raw mode: a line feed is only a line feed
    leaveok(stdscr, TRUE);
    idlok(stdscr, TRUE);
    // Pairs 1..128 for the attributes, 129..256 for them exchanged: a full
    // block is a blank in the block's colour for ncurses too, given so
    // rather than in reverse video, which costs ncurses a fifth more.
    for (int swapped = 0; swapped < 2; ++swapped)
        for (int attr = 0; attr < 128; ++attr) {
            Style s = StyleOf(static_cast<uint8_t>(attr), mode);
            if (swapped != 0) std::swap(s.fg, s.bg);
            init_extended_pair(swapped * 128 + attr + 1, static_cast<int>(s.fg), static_cast<int>(s.bg));
        }
    StrictTerminal terminal(ScreenRowCount, ScreenColCount);
    off_t readTo = 0;
    Page previous{};
    for (size_t f = 0; f < seq.frames.size(); ++f) {
        const Page& page = seq.frames[f];
        double start = CpuMs();
        for (int r = 0; r < ScreenRowCount; ++r)
            for (int c = 0; c < ScreenColCount; ++c) {
                const Cell& cell = page[static_cast<size_t>(r * ScreenColCount + c)];
                if (f > 0 && cell == previous[static_cast<size_t>(r * ScreenColCount + c)]) continue;
                Glyph g = CellGlyph(cell, mode, true);
                wchar_t text[2] = {g.text == " " ? L' ' : static_cast<wchar_t>(Cp437Glyph[cell.ch]), 0};
                int pair = (g.swapped ? 128 : 0) + (cell.attr & 0x7F) + 1;
                cchar_t cc;
                setcchar(&cc, text, A_NORMAL, 0, &pair);
                mvadd_wchnstr(r, c, &cc, 1);
            }
        refresh();
        std::fflush(out);
        result.cpuMs += CpuMs() - start;
        previous = page;
        std::string bytes;
        char buffer[65536];
        ssize_t n;
        while ((n = pread(fileno(out), buffer, sizeof buffer, readTo)) > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
            readTo += n;
        }
        result.bytes += static_cast<long long>(bytes.size());
        if (check != nullptr && !CheckFrame(terminal, bytes, page, *check, f, result.error)) break;
    }
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
    return result;
}

struct Mode {
    const char* name;
    ColourMode mode;
};

}  // namespace

int main(int argc, char** argv) {
    size_t limit = static_cast<size_t>(-1);
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        limit = static_cast<size_t>(std::atol(argv[2]));
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bench_renderer [--check FRAMES]\n");
        return 2;
    }
    // ncurses writes the cells' UTF-8 only under a UTF-8 locale.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
        std::fprintf(stderr, "bench_renderer: no C.UTF-8 locale\n");
        return 2;
    }
    const FrameSequence sequences[] = {FastDemonstrationPass(limit), NormalSpeedGame(limit)};
    for (const FrameSequence& seq : sequences) std::printf("%s: %zu frames\n", seq.name.c_str(), seq.frames.size());

    const Mode modes[] = {{"256 colours", ColourMode::Cube256}, {"16 colours", ColourMode::Ansi16}};
    bool allRight = true;
    std::string summary = "bytes ours/ncurses:";
    std::string other;  // figures of a terminal left out of the last line
    for (const Terminal& term : Terminals) {
        std::string& line = term.summary == nullptr ? other : summary;
        if (term.summary == nullptr) line = std::string("bytes ours/ncurses, ") + term.term + " inside tmux:";
        else if (*term.summary != '\0') line += std::string("; ") + term.summary + ":";
        for (const Mode& mode : modes) {
            long long ours = 0, theirs = 0;
            for (const FrameSequence& seq : sequences) {
                // Checked once, then timed twice more: the least CPU of the
                // three runs is the figure, the others had a busier machine.
                PageLooks expected(mode.mode, true);
                Result a = ReplayOurs(term, seq, mode.mode, &expected);
                Result b = ReplayNcurses(term, seq, mode.mode, &expected);
                for (int run = 0; run < 2; ++run) {
                    a.cpuMs = std::min(a.cpuMs, ReplayOurs(term, seq, mode.mode, nullptr).cpuMs);
                    b.cpuMs = std::min(b.cpuMs, ReplayNcurses(term, seq, mode.mode, nullptr).cpuMs);
                }
                const std::string where = std::string(term.term) + (term.tmux != nullptr ? " in tmux" : "");
                std::printf("%-22s %-11s %-24s ours %9lld bytes %8.1f ms CPU | ncurses %9lld bytes %8.1f ms CPU | bytes %.3f, CPU %.3f\n",
                            where.c_str(), mode.name, seq.name.c_str(), a.bytes, a.cpuMs, b.bytes, b.cpuMs,
                            static_cast<double>(a.bytes) / static_cast<double>(b.bytes), a.cpuMs / b.cpuMs);
                for (const auto& [who, r] : {std::pair{"ours", &a}, std::pair{"ncurses", &b}}) {
                    if (r->error.empty()) continue;
                    std::printf("WRONG FRAME (%s, %s, %s, %s): %s\n", who, where.c_str(), mode.name, seq.name.c_str(),
                                r->error.c_str());
                    allRight = false;
                }
                ours += a.bytes;
                theirs += b.bytes;
            }
            char ratio[64];
            std::snprintf(ratio, sizeof ratio, "%s %s %.3f", mode.mode == ColourMode::Cube256 ? "" : ",", mode.name,
                          static_cast<double>(ours) / static_cast<double>(theirs));
            line += ratio;
        }
    }
    if (!other.empty()) std::printf("%s\n", other.c_str());
    std::printf("%s\n", summary.c_str());
    return allRight ? 0 : 1;
}
