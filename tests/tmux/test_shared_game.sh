# A shared game in real terminals: a host and two joined terminals on this
# machine. Ann types her name on joiner 1, Bob on joiner 2, the host adds the
# PC; a whole fast game follows in which each seat is played from its own
# screen, keys from the other screens during a turn change nothing, and all
# three screens show the same at every prompt. Joiner 2 is killed during
# Bob's turn: the computer finishes it, and joiner 2, started again, gets
# Bob's seat back with its token and plays his next turn. The host's score
# file holds the game's entries.
set -u
source "$(dirname "$0")/lib.sh"
tmux_use_game "$1"
TMUX_TIMEOUT=30

tmux_temp_dir WORK
mkdir -p "$WORK/host" "$WORK/joiner1" "$WORK/joiner2"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

HOST="test:0.0" J1="test:1.0" J2="test:2.0"
on() { TMUX_TARGET=$1; }  # the screen the next helpers talk to

# The host: its own state folder and score file.
tmux_start 80 25 "TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/host" "cd $WORK/host; clear"
on $HOST
tmux_run "$GAME --host=127.0.0.1:$PORT f; echo EXIT=\$?"
tmux_wait_for "Join from a terminal: tumblewicket --join 127.0.0.1:$PORT "
tmux_wait_for "Join from a browser: http://127.0.0.1:$PORT/#join="
JOIN=$(tmux_capture | grep -o "tumblewicket --join 127.0.0.1:$PORT [^ ]*" | head -n 1)
CODE=${JOIN##* }
[ -n "$CODE" ] || fail "no join code shown"
tmux_wait_for "Press Enter to start the game."
tmux_keys Enter

# A joiner in a window of its own, each with its own state folder (its token).
join() {  # WINDOW
    on "test:$1.0"
    tmux_run "$GAME --join 127.0.0.1:$PORT $CODE; echo EXIT=\$?"
}
for w in 1 2; do
    tmux_cmd new-window -d -t "test:$w" "env PS1='tw\$ ' TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/joiner$w bash --norc --noprofile"
    tmux_cmd resize-window -t "test:$w" -x 80 -y 25 >/dev/null 2>&1 || true
    on "test:$w.0"
    tmux_wait_for_prompt
    tmux_run "cd $WORK/joiner$w; clear"
    join $w
done

# Every screen shows the same: the joiners' panes against the host's.
same_everywhere() {  # WHAT
    local host j
    on $HOST
    tmux_wait_still 0.5
    host=$(tmux_capture_at_rest)
    for j in $J1 $J2; do
        on $j
        tmux_poll "$1 on $j as on the host" '[ "$(tmux_capture_at_rest)" = "$host" ]'
    done
}

# The keys of the wrong screens at a prompt change nothing: it is still there
# once the pane has come to rest, and what would follow has not come.
wrong_screens_ignored() {  # PROMPT OWNER
    local s
    for s in $HOST $J1 $J2; do
        [ "$s" = "$2" ] && continue
        on $s
        tmux_keys Enter
    done
    on $HOST
    tmux_wait_still 0.5
    tmux_showing "$1" || fail "\"$1\" passed on a key from another screen"
}

# The host's window title says who is there.
title_is() {  # TEXT
    on $HOST
    TMUX_TITLE=$1
    tmux_poll "the host's title \"$1\"" '[ "$(tmux_format pane_title)" = "$TMUX_TITLE" ]'
}

title_is "Tumblewicket: screens 1, 2 joined"
on $HOST
tmux_to_name_prompt
on $J1
tmux_wait_for " 1:"
tmux_keys -l "Ann"
tmux_keys Enter
on $J2
tmux_wait_for " 2:"
tmux_keys -l "Bob"
tmux_keys Enter
on $HOST
tmux_wait_for " 3:"
tmux_keys Enter
tmux_wait_for "Play against the PC?"
tmux_keys Enter
same_everywhere "the board"

# A person's turn from the owner's screen: the next-player prompt, the roll,
# Enter with nothing pulled down, and Yes to end the turn.
play_turn() {  # NAME OWNER
    on $HOST
    tmux_wait_for "Press ◄┘ for $1's turn."
    same_everywhere "$1's prompt"
    wrong_screens_ignored "Press ◄┘ for $1's turn." "$2"
    on $2
    tmux_keys Enter
    tmux_wait_for "to roll!"
    tmux_keys Enter
    tmux_wait_for "◄┘-Done ←→↑↓-Select"
    tmux_keys Enter
    tmux_wait_for "End your turn?"
    tmux_keys y
    tmux_wait_gone "End your turn?"
}

# In the last round each seat's entry shows in the top ten, which any
# screen closes.
close_top_ten() {  # ROUND SCREEN
    [ "$1" = 5 ] || return 0
    on $HOST
    tmux_wait_for "Top Ten Scores!"
    on $2
    tmux_keys Enter
    on $HOST
    tmux_wait_gone "Top Ten Scores!"
}

for round in 1 2 3 4 5; do
    play_turn Ann $J1
    close_top_ten $round $J2
    if [ "$round" = 2 ]; then
        # Joiner 2 is killed in Bob's turn: the computer finishes it.
        on $HOST
        tmux_wait_for "Press ◄┘ for Bob's turn."
        on $J2
        tmux_keys Enter
        tmux_wait_for "to roll!"
        kill -KILL "$(tmux_program_pid)"
        tmux_wait_for_line "EXIT=137"
        title_is "Tumblewicket: screen 1 joined"
        on $HOST
        tmux_wait_for "Press ◄┘ for PC's turn."
        # Back with its token before Bob's next turn.
        join 2
        title_is "Tumblewicket: screens 1, 2 joined"
    else
        play_turn Bob $J2
        close_top_ten $round $J1
    fi
    on $HOST
    tmux_wait_for "Press ◄┘ for PC's turn."
    tmux_keys Enter
    tmux_wait_gone "Press ◄┘ for PC's turn."
    close_top_ten $round $HOST
done

# The end of the game: its windows, from any screen.
on $J1
tmux_wait_for "End Of Game"
tmux_keys Enter
on $HOST
for prompt in "Play again?"; do
    TMUX_TIMEOUT=20 tmux_poll "the end of the game" 'tmux_showing "$prompt" || { tmux_keys Enter; sleep 0.5; false; }'
done
same_everywhere "Play again?"
tmux_keys n
tmux_wait_for_line "EXIT=0"
for j in $J1 $J2; do
    on $j
    tmux_wait_for "the game has ended"
    tmux_wait_for_line "EXIT=0"
done

# The host's score file holds the seats' entries.
SCORES="$WORK/host/QUORAX.SCR"
[ -s "$SCORES" ] || fail "the host kept no score file"
for name in Ann Bob PC; do
    grep -qa "$name" "$SCORES" || fail "$name's entry is not in the host's score file"
done
[ ! -e "$WORK/joiner1/QUORAX.SCR" ] && [ ! -e "$WORK/joiner2/QUORAX.SCR" ] || fail "a joiner wrote a score file"
echo "PASS"
