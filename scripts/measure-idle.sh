#!/usr/bin/env bash
# Figures of the game on a terminal, in tmux at 80 x 25:
#  (a) CPU while the title screen's animation runs, 10 s;
#  (b) bytes per second sent to the terminal during the title screen and
#      during the dedication screen (the game runs under script(1), whose
#      typescript grows by exactly what the game sends);
#  (c) CPU while the game waits at the name prompt, 10 s.
# Usage: scripts/measure-idle.sh [build-dir]   (default: build; a release
# build gives the figures a player sees)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
GAME="$BUILD/tumblewicket"
[ -x "$GAME" ] || { echo "build the game first: cmake --build $BUILD --target tumblewicket" >&2; exit 1; }
command -v script >/dev/null || { echo "script(1) is needed (util-linux)" >&2; exit 1; }
source "$ROOT/tests/tmux/lib.sh"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"; tmux_kill' EXIT
TYPESCRIPT="$WORK/typescript"
WINDOW=10   # seconds measured each time

# CPU time used so far, in nanoseconds: the scheduler's count where the
# kernel has it, else user + system clock ticks.
cpu_ns() {
    if [ -r "/proc/$1/schedstat" ]; then
        awk '{ print $1 }' "/proc/$1/schedstat"
    else
        awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
    fi
}

now() { date +%s.%N; }
size() { stat -c %s "$TYPESCRIPT"; }

# measure LABEL SECONDS: the game's CPU and the typescript's growth over the
# window, as one line.
measure() {
    local label=$1 secs=$2 cpu0 cpu1 bytes0 bytes1 t0 t1
    cpu0=$(cpu_ns "$pid") bytes0=$(size) t0=$(now)
    sleep "$secs"
    cpu1=$(cpu_ns "$pid") bytes1=$(size) t1=$(now)
    awk -v label="$label" -v ns="$((cpu1 - cpu0))" -v bytes="$((bytes1 - bytes0))" -v t0="$t0" -v t1="$t1" 'BEGIN {
        secs = t1 - t0
        printf "    %-28s %6.1f ms of CPU in %.1f s = %6.3f%% of one core; %8.0f bytes/s to the terminal\n",
            label, ns / 1e6, secs, 100 * ns / 1e9 / secs, bytes / secs
    }'
}

# -f: the typescript is written as the output comes, not when a buffer fills.
tmux_start 80 25 "TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8 XDG_STATE_HOME=$WORK" \
    "cd $WORK; script -q -f -c $GAME $TYPESCRIPT"
tmux_wait_for "Presents"
pid=$(pgrep -n -f "^$GAME\$") || fail "the game is not running"

echo "Game: $GAME (truecolour, UTF-8, 80 x 25)"
# The title's opening dissolve is over within a few seconds; the animation
# then goes on until a key, for 50 s at most.
sleep 3
measure "title screen animation" "$WINDOW"
tmux_keys Space
tmux_wait_for "This program is dedicated"
sleep 1.5   # past the curtain drop that brings the screen in
measure "dedication screen" 5
tmux_keys Space
tmux_wait_for " Player Names "
sleep 1
measure "idle at the name prompt" "$WINDOW"
tmux_keys Escape
tmux_wait_for "Exit Tumblewicket?"
tmux_keys y
tmux_poll "the game to end" '! kill -0 "$pid" 2>/dev/null'
