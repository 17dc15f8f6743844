# Input in a real terminal acts only at the moment it was given: a click made
# during the PC's turn does not answer Ann's prompt, a double click on the
# roll box does not end her turn, and a demonstration is stopped by D then N
# and quit by Esc then Y, at normal and at fast speed, each key sent while
# its question is on screen, and Esc reaches the exit question also while a
# window of the demonstration shows.
set -u
source "$(dirname "$0")/lib.sh"
tmux_use_game "$1"
TMUX_TIMEOUT=60

tmux_temp_dir WORK

# The game in a fresh 80 x 25 pane, with its own score folder.
start_game() {  # ARGS
    rm -rf "$WORK/state"
    mkdir -p "$WORK/state"
    tmux_start 80 25 "TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/state" "cd $WORK; clear"
    tmux_area_offsets
    tmux_run "$GAME $1; echo EXIT=\$?"
}

# A prompt that must stay: still there a while later, and what would follow
# it has not come.
expect_stays() {  # TEXT NOT-WANTED WHAT
    sleep 1.5
    tmux_showing "$1" || fail "$3: \"$1\" passed by itself"
    [ -n "$2" ] && tmux_showing "$2" && fail "$3: \"$2\" came without the player"
    return 0
}

# ---- A click during the PC's turn ---------------------------------------------------
start_game ""
tmux_to_anns_roll_prompt
tmux_keys Enter
tmux_wait_for "◄┘-Done ←→↑↓-Select"
tmux_keys Enter
tmux_wait_for "End your turn?"
tmux_keys y
tmux_wait_for "Press ◄┘ for PC's turn."
tmux_keys Enter
tmux_wait_gone "Press ◄┘ for PC's turn."
sleep 0.3
tmux_click 16 40
tmux_click 16 40
tmux_wait_for "Press ◄┘ for Ann's turn."
expect_stays "Press ◄┘ for Ann's turn." "to roll!" "clicks during the PC's turn"
tmux_kill
echo "ok: a click during the PC's turn"

# ---- A double click on the roll box ---------------------------------------------------
start_game ""
tmux_to_anns_roll_prompt
tmux_click 16 40
tmux_click 16 40
tmux_wait_for "◄┘-Done ←→↑↓-Select"
expect_stays "◄┘-Done ←→↑↓-Select" "End your turn?" "a double click on the roll box"
tmux_kill
echo "ok: a double click on the roll box"

# ---- Stopping and quitting a demonstration ---------------------------------------------
# The key is sent again until its question comes up: one that lands in the
# tumbling dice is taken at the next look.
ask() {  # KEY QUESTION
    local tries
    for ((tries = 0; tries < 20; ++tries)); do
        tmux_keys "$1"
        TMUX_TIMEOUT=3 tmux_poll_quietly "$2" && return 0
    done
    fail "\"$2\" never came up after $1"
}
tmux_poll_quietly() {  # TEXT: true when it shows within the time-out
    local deadline=$((SECONDS + TMUX_TIMEOUT))
    while [ "$SECONDS" -lt "$deadline" ]; do
        tmux_showing "$1" && return 0
        sleep 0.05
    done
    return 1
}

for args in d df; do
    speed=$([ "$args" = df ] && echo fast || echo "normal speed")

    # D then N: the demonstration stops, and the prompt or window it was
    # typed at waits for the player. A demonstration never stands still for
    # three seconds: its prompts answer themselves after one, or at once.
    start_game "$args"
    tmux_wait_for "Round:"
    ask D "Demo mode on?"
    tmux_keys N
    tmux_wait_gone "Demo mode on?"
    # Once what the question covered is drawn again, nothing moves.
    TMUX_TIMEOUT=20 tmux_wait_still 0.5
    before=$(tmux_capture_at_rest)
    sleep 3
    [ "$(tmux_capture_at_rest)" = "$before" ] || fail "D then N ($speed): the demonstration goes on"
    tmux_kill
    echo "ok: D then N stops a demonstration ($speed)"

    # Esc then Y: the program ends.
    start_game "$args"
    tmux_wait_for "Round:"
    ask Escape "Exit Tumblewicket?"
    tmux_keys y
    tmux_wait_for_line "EXIT=0"
    tmux_kill
    echo "ok: Esc then Y quits a demonstration ($speed)"
done

# ---- A command key at a demonstration's window ----------------------------------------
# Esc typed while "End Of Round" shows brings up the exit question over the
# window; N goes back to it, and it then closes by itself. A key that came
# only after the window had closed is tried again at the next round.
start_game d
for ((round = 1; ; ++round)); do
    [ "$round" -le 3 ] || fail "Esc never landed while \"End Of Round\" showed"
    TMUX_TIMEOUT=120 tmux_wait_for "End Of Round"
    tmux_keys Escape
    tmux_wait_for "Exit Tumblewicket?"
    window=$(tmux_showing "End Of Round" && echo yes || echo no)
    tmux_keys n
    tmux_wait_gone "Exit Tumblewicket?"
    [ "$window" = yes ] && break
done
tmux_wait_gone "End Of Round"
tmux_kill
echo "ok: Esc at a demonstration's window reaches the exit question"
echo "PASS"
