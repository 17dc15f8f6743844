#!/usr/bin/env bash
# Figures of the terminal backend:
#  (a) the CPU the probe uses while it waits for a key for 10 s, in tmux
#      (its screen has a blinking cell, so the presenter wakes to draw it);
#  (b) the bytes the renderer sends for one changed 5 x 7 rectangle against
#      a full repaint of a game-like screen, in each colour mode.
# Usage: scripts/measure-terminal.sh [build-dir]   (default: build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
PROBE="$BUILD/tools/terminal_probe"
[ -x "$PROBE" ] || { echo "build the probe first: cmake --build $BUILD --target terminal_probe" >&2; exit 1; }
source "$ROOT/tests/tmux/lib.sh"

# CPU time used so far, in nanoseconds: the scheduler's count where the
# kernel has it, else user + system clock ticks.
cpu_ns() {
    if [ -r "/proc/$1/schedstat" ]; then
        awk '{ print $1 }' "/proc/$1/schedstat"
    else
        awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
    fi
}

echo "(a) CPU while waiting for a key"
tmux_start 80 25 "TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8" "$PROBE"
tmux_wait_for "KEY#0"
pid=$(tmux_program_pid)
[ -n "$pid" ] || fail "probe not running"
before=$(cpu_ns "$pid")
start=$(date +%s.%N)
sleep 10
after=$(cpu_ns "$pid")
end=$(date +%s.%N)
awk -v ns="$((after - before))" -v s="$start" -v e="$end" 'BEGIN {
    secs = e - s
    printf "    %.1f ms of CPU in %.1f s: %.3f%% of one core\n", ns / 1e6, secs, 100 * ns / 1e9 / secs
}'
tmux_keys q
tmux_kill

echo "(b) bytes sent for a 5 x 7 rectangle against a full repaint"
"$PROBE" --bytes | sed 's/^/    /'
