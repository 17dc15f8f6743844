# The terminal is given back, and the program ends by the signal, after
# SIGTERM, Ctrl-C and SIGHUP; Ctrl-Z suspends with the terminal given back
# and the picture comes back on resume.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
PROBE="$BUILD/tools/terminal_probe"
[ -x "$PROBE" ] || fail "no $PROBE"

tmux_temp_file STTY_BEFORE
tmux_temp_file STTY_AFTER

expect_sane() { tmux_expect_sane "$STTY_BEFORE" "$STTY_AFTER" "$1"; }

tmux_start 80 25 "TERM=xterm-256color LANG=C.UTF-8" "stty -a > $STTY_BEFORE; clear"
tmux_wait_for_prompt

# SIGTERM from outside: exit status 143.
tmux_run "$PROBE; echo EXIT=\$?"
tmux_wait_for "KEY#0"
kill -TERM "$(tmux_program_pid)"
tmux_wait_for_line "EXIT=143"
expect_sane SIGTERM
tmux_run clear

# Ctrl-C at the keyboard: 130. An interactive shell drops the rest of a
# command line whose program died by SIGINT, so a wrapper that ignores it
# reports the status.
tmux_run "bash -c 'trap \"\" INT; \"\$0\"; echo EXIT=\$?' $PROBE"
tmux_wait_for "KEY#0"
tmux_keys C-c
tmux_wait_for_line "EXIT=130"
expect_sane Ctrl-C
tmux_run clear

# SIGHUP: 129.
tmux_run "$PROBE; echo EXIT=\$?"
tmux_wait_for "KEY#0"
kill -HUP "$(tmux_program_pid)"
tmux_wait_for_line "EXIT=129"
expect_sane SIGHUP
tmux_run clear

# Ctrl-Z: stopped with the terminal given back; fg redraws the picture and
# keys work again.
tmux_run "$PROBE"
tmux_wait_for "KEY#0"
tmux_keys x
tmux_wait_for "KEY#1=120"
tmux_keys C-z
tmux_wait_for "Stopped"
expect_sane Ctrl-Z
tmux_run "fg"
tmux_wait_for "KEY#1=120"
[ "$(tmux_format alternate_on)" = 1 ] || fail "not back on the alternate screen after fg"
tmux_keys y
tmux_wait_for "KEY#2=121"
tmux_keys q
tmux_wait_for_prompt
tmux_run 'echo EXIT=$?'
tmux_wait_for_line "EXIT=0"
expect_sane "the exit after Ctrl-Z"
tmux_run clear

# The terminal closed under the program: it ends, without spinning.
tmux_run "$PROBE"
tmux_wait_for "KEY#0"
pid=$(tmux_program_pid)
tmux_cmd kill-pane -t "$TMUX_TARGET"
tmux_poll "the probe to end after its terminal closed" '! kill -0 "$pid" 2>/dev/null'
echo "PASS"
