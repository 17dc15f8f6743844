# The terminal is given back on a run-time error (the report printed after
# it, on the real stderr), on an uncaught exception and on a crash; while
# the program runs, stderr goes to the log file, not over the screen.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
PROBE="$BUILD/tools/terminal_probe"
[ -x "$PROBE" ] || fail "no $PROBE"

tmux_temp_dir STATE
tmux_temp_file STTY_BEFORE
tmux_temp_file STTY_AFTER

expect_sane() { tmux_expect_sane "$STTY_BEFORE" "$STTY_AFTER" "$1"; }

# No core files from the crashes below; ASan must leave our SIGSEGV alone.
tmux_start 80 25 "TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$STATE ASAN_OPTIONS=handle_segv=0:handle_abort=0" \
    "ulimit -c 0; stty -a > $STTY_BEFORE; clear"
tmux_wait_for_prompt

tmux_run "$PROBE; echo EXIT=\$?"
tmux_wait_for "KEY#0"
tmux_keys L
tmux_wait_for "KEY#1=76"
tmux_capture | grep -q "noise" && fail "stderr written over the screen"
grep -q "noise on stderr" "$STATE/terminalprobe/terminalprobe.log" || fail "stderr not in the log file"
tmux_keys F
tmux_wait_for_line "EXIT=3"
tmux_capture | grep -q "^probe failed$" || fail "report missing"
tmux_capture | grep -q "^second line of the report$" || fail "report's second line missing"
expect_sane Fail
tmux_run clear

tmux_run "$PROBE; echo EXIT=\$?"
tmux_wait_for "KEY#0"
tmux_keys X
tmux_wait_for_line "EXIT=134"
tmux_capture | grep -q "nobody catches this" || fail "exception's message missing"
expect_sane "an uncaught exception"
tmux_run clear

tmux_run "$PROBE; echo EXIT=\$?"
tmux_wait_for "KEY#0"
tmux_keys S
tmux_wait_for_line "EXIT=139"
expect_sane SIGSEGV

# Not a terminal: one line on stderr, code 1.
tmux_run clear
tmux_run "$PROBE < /dev/null 2> $STATE/err; echo REDIRECTED-EXIT=\$?"
tmux_wait_for_line "REDIRECTED-EXIT=1"
[ "$(tail -n 1 "$STATE/err" | wc -l)" = 1 ] && [ "$(wc -l < "$STATE/err")" = 1 ] || fail "not one line on stderr"
tmux_run "TERM=dumb $PROBE; echo DUMB-EXIT=\$?"
tmux_wait_for_line "DUMB-EXIT=1"
tmux_capture | grep -q "needs a terminal" || fail "no message for TERM=dumb"
echo "PASS"
