#!/usr/bin/env bash
# Figures of the whole game on a pseudo-terminal (tmux, 80 x 25), from the
# counts the terminal backend writes to the file named by TW_TERMINAL_STATS:
#  (a) pacing: a demonstration at normal speed, from the start through the
#      show screens, the names and round 1 with its "End Of Round" window,
#      ended through the exit question at the next prompt; the wall time
#      against the sum of the delays the game asked for;
#  (b) bytes: a demonstration in fast mode through one pass (the show
#      screens and five games), ended by SIGTERM at the next title screen;
#      the run's totals from the counts, and the split of the pass read off
#      the recorded output: from the title's subtitle to the name box (the
#      show screens), and from there to the next pass's subtitle (the five
#      games, the names included);
#  (c) memory: the peak resident size of run (b), by /usr/bin/time -v.
# Use a build without sanitizers:
#   cmake -S . -B build-rel -DBUILD_TESTING=OFF && cmake --build build-rel -j8
# Usage: scripts/measure-game.sh [build-dir]   (default: build-rel)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-rel}" && pwd)
GAME="$BUILD/tumblewicket"
[ -x "$GAME" ] || { echo "build the game first: cmake --build $BUILD --target tumblewicket" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 1; }
source "$ROOT/tests/tmux/lib.sh"
TMUX_TIMEOUT=120

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"; tmux_kill' EXIT
ENVIRONMENT="TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/state TW_TERMINAL_STATS=$WORK/stats"

stat_of() { awk -v k="$1" '$1 == k { print $2 }' "$WORK/stats"; }

# Byte offset of the Nth occurrence of TEXT in the recorded output. The
# renderer sends only what changed, so the texts are ones that are drawn
# afresh each time.
offset_of() { grep -abo -F -- "$2" "$WORK/output" | sed -n "$1p" | cut -d: -f1; }
SUBTITLE="A Users' Group for Microcomputer Enthusiasts"

echo "(a) pacing of a demonstration at normal speed"
tmux_start 80 25 "$ENVIRONMENT" "cd $WORK"
tmux_run "$GAME D; echo EXIT=\$?"
tmux_wait_for "End Of Round  1"
# The window answers itself after a second; Esc and Y wait in the key
# buffer for the next prompt, where Esc asks the exit question and Y
# answers it. A pause between them keeps the Esc from pairing with the Y.
tmux_keys Escape
sleep 0.2
tmux_keys y
tmux_wait_for_line "EXIT=0"
awk -v wall="$(stat_of wall_ms)" -v delay="$(stat_of delay_ms)" 'BEGIN {
    printf "    wall time %.3f s, delays asked %.3f s: %.2f%% longer\n", wall / 1000, delay / 1000,
        100 * (wall - delay) / delay
}'
tmux_kill

echo "(b) bytes of a demonstration game in fast mode, (c) peak resident size"
rm -f "$WORK/stats"
tmux_start 80 25 "$ENVIRONMENT" "cd $WORK"
tmux_cmd pipe-pane -t "$TMUX_TARGET" -o "cat > $WORK/output"
tmux_run "/usr/bin/time -v -o $WORK/time $GAME D F; echo EXIT=\$?"
tmux_poll "the next pass" '[ -n "$(offset_of 2 "$SUBTITLE")" ]'
timer=$(tmux_program_pid)
kill -TERM "$(pgrep -P "$timer")"
tmux_wait_for_line "EXIT=143"
tmux_cmd pipe-pane -t "$TMUX_TARGET"
title=$(offset_of 1 "$SUBTITLE") names=$(offset_of 1 "Player Names") next=$(offset_of 2 "$SUBTITLE")
echo "    whole run (one pass and the start of the next title):"
echo "      $(stat_of bytes) bytes in $(stat_of presents) presents, the largest present $(stat_of largest_present) bytes"
echo "      recorded output $(stat -c %s "$WORK/output") bytes (the same, the final restore and the shell's lines)"
echo "    the pass: show screens $((names - title)) bytes, five games $((next - names)) bytes," \
    "$(((next - names) / 5)) bytes a game"
rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time")
awk -v kb="$rss" 'BEGIN { printf "    peak resident size %d kB (%.2f MB)\n", kb, kb / 1024 }'
