# A terminal smaller than 80 x 25 gets a notice with the size needed and the
# size now, and the program waits there; once it is large enough everything
# is drawn again, centred. Keys typed at the notice are not passed on.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
PROBE="$BUILD/tools/terminal_probe"
[ -x "$PROBE" ] || fail "no $PROBE"

tmux_start 70 20 "TERM=xterm-256color LANG=C.UTF-8" "$PROBE; echo EXIT=\$?"
tmux_wait_for "needs a terminal of at least 80 x 25"
tmux_wait_for "This one is 70 x 20"
tmux_keys x
tmux_resize 84 27
tmux_wait_for "KEY#0"
[ "$(tmux_capture | sed -n 2p | cut -c1-16)" = "  Terminal probe" ] || fail "picture not centred in 84 x 27"
tmux_capture | grep -q "needs a terminal" && fail "notice left on the screen"

# Smaller again, in one direction only.
tmux_resize 79 30
tmux_wait_for "This one is 79 x 30"
tmux_resize 80 25
tmux_wait_for "KEY#0"
[ "$(tmux_capture | sed -n 1p | cut -c1-14)" = "Terminal probe" ] || fail "picture not at the top left in 80 x 25"
tmux_capture | grep -qF "◄┘-Done  F1-Help  Esc-Exit" || fail "last row missing"

tmux_keys z
tmux_wait_for "KEY#1=122"
tmux_keys q
tmux_wait_for_line "EXIT=0"
echo "PASS"
