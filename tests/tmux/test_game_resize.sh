# The terminal made smaller than 80 x 25 at a yes/no question, at the
# imitation DOS screen, during the board's opening slide and during a dice
# roll: the notice shows and stays while the game waits, keys typed at it
# are not passed on, and once the terminal is large again the screen is what
# it would have been: the same as before for a still screen; for an
# animation, finished and equal to a fresh full repaint of the same cells.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
GAME="$(cd "$BUILD" && pwd)/tumblewicket"
[ -x "$GAME" ] || fail "no $GAME"

tmux_temp_dir WORK

tmux_start 80 25 "TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8 XDG_STATE_HOME=$WORK" "cd $WORK; $GAME; echo EXIT=\$?"

# What the pane displays, cell by cell as it looks.
snapshot() {
    tmux_capture_shown > "$WORK/shown"
    python3 "$(dirname "$0")/check_cells.py" --looks "$WORK/shown" > "$WORK/$1"
}

# Small, the notice, a key that must not reach the game, a wait; then large.
small_then_large() {
    tmux_wait_for "needs a terminal of at least 80 x 25"
    tmux_wait_for "This one is 70 x 20"
    tmux_keys n
    sleep 1
    tmux_capture | grep -q "needs a terminal" || fail "the notice went away while the terminal is small ($1)"
    tmux_resize 80 25
    tmux_poll "the notice to go ($1)" '! tmux_capture | grep -q "needs a terminal"'
}

# The screen equals a fresh full repaint: another size change redraws it all.
expect_full_repaint_equal() {
    snapshot after
    tmux_resize 80 26
    tmux_poll "the 80 x 26 redraw" '[ "$(tmux_capture | wc -l)" = 26 ]'
    tmux_resize 80 25
    tmux_poll "a full repaint equal to the screen after the resize ($1)" \
        'snapshot repaint; cmp -s "$WORK/after" "$WORK/repaint"'
}

# Still screens: what was there comes back exactly.
still_screen() {
    local what=$1
    sleep 0.5
    snapshot before
    tmux_resize 70 20
    small_then_large "$what"
    tmux_poll "the screen from before the resize ($what)" 'snapshot after; cmp -s "$WORK/before" "$WORK/after"'
}

tmux_to_name_prompt
tmux_to_pc_question
still_screen "the yes/no question"
echo "ok: the yes/no question"

# The opening slide starts with the answer; the terminal shrinks at once.
tmux_cmd send-keys -t "$TMUX_TARGET" Enter \; resize-window -t test -x 70 -y 20
small_then_large "the opening slide"
tmux_wait_for "Ann's turn."
tmux_capture | grep -qF "Tumblewicket v1.1, a Fenwarden dice game for 1 to 7" || fail "the slide did not end on its last row"
expect_full_repaint_equal "the opening slide"
echo "ok: the opening slide"

tmux_keys Enter
tmux_wait_for "to roll!"
tmux_keys B
tmux_wait_for ">"
still_screen "the imitation DOS screen"
echo "ok: the imitation DOS screen"
tmux_keys -l go
tmux_keys Enter
tmux_wait_for "to roll!"

# The roll: the dice tumble after Enter, the terminal shrinks at once.
tmux_cmd send-keys -t "$TMUX_TARGET" Enter \; resize-window -t test -x 70 -y 20
small_then_large "the dice roll"
tmux_wait_for "-Done"
tmux_capture | grep -q "to roll!" && fail "the roll prompt is still on the screen after the roll"
expect_full_repaint_equal "the dice roll"
echo "ok: the dice roll"

# The game goes on: Esc, and the exit question's Yes.
tmux_keys Escape
tmux_wait_for "Exit Tumblewicket?"
tmux_keys y
tmux_wait_for_line "EXIT=0"
echo "PASS"
