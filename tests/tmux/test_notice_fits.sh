# The notice for a small terminal wraps to the terminal's width: at 40 x 10
# and down to 20 x 5 the size needed and the size now are whole on the
# screen, and below that the size needed comes first.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
PROBE="$BUILD/tools/terminal_probe"
[ -x "$PROBE" ] || fail "no $PROBE"

tmux_start 40 10 "TERM=xterm-256color LANG=C.UTF-8" "$PROBE; echo EXIT=\$?"
tmux_wait_for "80 x 25"
tmux_wait_for "This one is 40 x 10"
tmux_capture | grep -q "please make it" || fail "the notice is cut at 40 x 10"
tmux_resize 20 5
tmux_wait_for "20 x 5"
tmux_capture | grep -qF "80 x 25" || fail "size needed not whole at 20 x 5"
tmux_resize 12 2
tmux_wait_for "80 x 25"
tmux_resize 80 25
tmux_wait_for "KEY#0"
tmux_keys q
tmux_wait_for_line "EXIT=0"
echo "PASS"
