# One whole game played as a person would, in a real terminal: past the show
# screens, two names and the PC, every roll read off the screen and answered
# with doors pulled by digits, by cursor keys and by mouse clicks, one wrong
# sum, one "End your turn?" answered No, the computer's turns, the windows at
# the end, "Play again?" No, the farewell, exit code 0 and the terminal sane.
# The first turn runs at normal speed; the F command then turns fast mode on.
set -u
source "$(dirname "$0")/lib.sh"
tmux_use_game "$1"
TMUX_TIMEOUT=40

tmux_temp_dir WORK

# A pane larger than 80 x 25: the game sits in the middle, and the clicks
# and the reading of cells go through the offsets.
tmux_start 90 31 "TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/state" \
    "cd $WORK; stty -a > stty.before; clear"
tmux_area_offsets
tmux_cmd pipe-pane -t "$TMUX_TARGET" -o "cat >> $WORK/output"
tmux_run "$GAME; echo EXIT=\$?"

# ---- Reading the screen --------------------------------------------------------
# A die's face on rows 15..17: each pip is a half block, and so is the top of
# each numeral stroke, so only the pip faces are counted here.
read_die() {  # COL
    local cells="" row
    for row in 15 16 17; do cells+=$(tmux_area_cells $row "$1" 7); done
    local pips=${cells//[^▀]/}
    echo ${#pips}
}

# Door d's box has its top corner in row 2 while standing, in row 7 while down.
door_corner() { tmux_area_cells "$1" $((7 * $2 + 2)) 1; }
door_is_up() { tmux_area_capture; [[ $(door_corner 2 "$1") == [┌╔] ]]; }
door_is_down() { tmux_area_capture; [[ $(door_corner 7 "$1") == [┌╔] && $(door_corner 2 "$1") != [┌╔] ]]; }
cursor_at() { tmux_area_capture; [[ $(door_corner 2 "$1") == ╔ || $(door_corner 7 "$1") == ╔ ]]; }

wait_door_down() { tmux_poll "door $1 to come down" "door_is_down $1"; }
wait_door_up() { tmux_poll "door $1 to stand" "door_is_up $1"; }
SELECT_LEGEND="◄┘-Done ←→↑↓-Select"

# What the player did, for the log of a failed run.
note() { echo "$*"; }

# ---- One roll of a person's turn -------------------------------------------------
ROLLS=0 ERROR_SHOWN=0 ASKED_NO=0 ENDED_YES=0 HUMAN_TURNS=0
PULLED_BY_DIGIT=0 PULLED_BY_KEYS=0 PULLED_BY_CLICK=0

# The standing doors (as a bit set) and, after pulling, the turn's locks.
STANDING=0
read_standing() {
    local d
    STANDING=0
    tmux_area_capture
    for d in 1 2 3 4 5 6 7 8 9; do
        [[ $(door_corner 2 $d) == [┌╔] ]] && STANDING=$((STANDING | 1 << d))
    done
}

# A set of standing doors adding up to TOTAL, as a list of doors, or nothing.
find_doors() {
    local total=$1 set d sum doors
    for ((set = 2; set < 1024; set += 2)); do
        ((set & ~STANDING)) && continue
        sum=0 doors=""
        for d in 1 2 3 4 5 6 7 8 9; do
            ((set & 1 << d)) && sum=$((sum + d)) doors+="$d "
        done
        [ "$sum" = "$total" ] && { echo "$doors"; return; }
    done
}

# The unlocked doors strictly between the cursor and a door, plus the door.
steps_between() {  # FROM TO
    local from=$1 to=$2 d n=0 lo hi
    if ((to > from)); then lo=$((from + 1)) hi=$to; else lo=$to hi=$((from - 1)); fi
    for ((d = lo; d <= hi; ++d)); do ((STANDING & 1 << d)) && n=$((n + 1)); done
    echo $n
}

pull_by_digits() {
    local d
    for d in "$@"; do
        tmux_keys "$d"
        wait_door_down "$d"
        PULLED_BY_DIGIT=$((PULLED_BY_DIGIT + 1))
    done
}

# The cursor starts on the lowest standing door: Right to the highest door of
# the set, then Left to each of the others.
pull_by_keys() {
    local cursor=0 d n key order=()
    for d in 1 2 3 4 5 6 7 8 9; do ((STANDING & 1 << d)) && { cursor=$d; break; }; done
    tmux_poll "the door cursor on door $cursor" "cursor_at $cursor"
    for d in "$@"; do order=("$d" "${order[@]}"); done
    for d in "${order[@]}"; do
        n=$(steps_between "$cursor" "$d")
        key=Right
        ((d < cursor)) && key=Left
        for ((; n > 0; --n)); do tmux_keys $key; done
        tmux_poll "the door cursor on door $d" "cursor_at $d"
        tmux_keys Down
        wait_door_down "$d"
        cursor=$d
        PULLED_BY_KEYS=$((PULLED_BY_KEYS + 1))
    done
}

pull_by_clicks() {
    local d
    for d in "$@"; do
        tmux_click 4 $((7 * d + 5))
        wait_door_down "$d"
        PULLED_BY_CLICK=$((PULLED_BY_CLICK + 1))
    done
}

# Waits for what follows a finished roll: the next roll's prompt, the next
# player's prompt, or the top-ten window after a fifth turn.
wait_after_roll() {
    tmux_poll "the next prompt after a roll" \
        'tmux_capture | grep -qF -e "Press ◄┘ to roll!" -e "Press ◄┘ for " -e "Top Ten Scores!"'
}

play_roll() {
    tmux_wait_for "$SELECT_LEGEND"
    ROLLS=$((ROLLS + 1))
    tmux_area_capture
    local die1 die2 total doors method
    die1=$(read_die 32) die2=$(read_die 41)
    [[ $die1 == [1-6] && $die2 == [1-6] ]] || fail "cannot read the dice ($die1, $die2)"
    total=$((die1 + die2))
    read_standing
    doors=$(find_doors $total)
    note "turn $HUMAN_TURNS roll $ROLLS: dice $die1 $die2, standing $STANDING, doors ${doors:-none}"

    # Once a game, on the first roll of the second person's first turn:
    # Enter with nothing pulled, and No (the default) keeps the roll going.
    if [ "$ASKED_NO" = 0 ] && [ "$HUMAN_TURNS" = 2 ]; then
        tmux_keys Enter
        tmux_wait_for "End your turn?"
        tmux_keys Enter
        tmux_wait_gone "End your turn?"
        tmux_wait_for "$SELECT_LEGEND"
        tmux_area_capture
        [ "$(read_die 32) $(read_die 41)" = "$die1 $die2" ] || fail "the dice changed after \"End your turn?\" No"
        ASKED_NO=1
    fi

    if [ -z "$doors" ]; then
        # No set of standing doors fits: end the turn.
        tmux_keys Enter
        tmux_wait_for "End your turn?"
        tmux_keys y
        tmux_wait_gone "End your turn?"
        ENDED_YES=$((ENDED_YES + 1))
        return
    fi

    # Once a game: a single standing door of the wrong number, Enter, the
    # error box (the door stays down), Esc, and the door raised by a click on
    # its lower half.
    if [ "$ERROR_SHOWN" = 0 ]; then
        local d wrong=""
        for d in 1 2 3 4 5 6 7 8 9; do
            ((STANDING & 1 << d)) && [ "$d" != "$total" ] && { wrong=$d; break; }
        done
        if [ -n "$wrong" ]; then
            tmux_keys "$wrong"
            wait_door_down "$wrong"
            tmux_keys Enter
            tmux_wait_for "Shut tiles do not add up to dice!"
            tmux_wait_for "Error"
            door_is_down "$wrong" || fail "the pulled door rose with the error box"
            tmux_keys Escape
            tmux_wait_gone "Shut tiles do not add up to dice!"
            tmux_showing "Exit Tumblewicket?" && fail "the Esc that closed the error box asked to exit"
            tmux_click 9 $((7 * wrong + 5))
            wait_door_up "$wrong"
            ERROR_SHOWN=1
        fi
    fi

    # The doors: digits, cursor keys and clicks in turn; the clicked rolls
    # are confirmed by a click on the dice.
    method=$((ROLLS % 3))
    note "  pulling by $(echo digits keys clicks | cut -d' ' -f$((method + 1)))"
    # shellcheck disable=SC2086
    case $method in
    0) pull_by_digits $doors; tmux_keys Enter ;;
    1) pull_by_keys $doors; tmux_keys Enter ;;
    2) pull_by_clicks $doors; tmux_click 16 36 ;;
    esac
    wait_after_roll
    # The doors just pulled are shut now: they stay down through the roll prompt.
    if tmux_showing "Press ◄┘ to roll!"; then
        for d in $doors; do door_is_down "$d" || fail "door $d rose after the roll"; done
    fi
}

# ---- The show screens and the names ------------------------------------------------
tmux_to_name_prompt
tmux_to_pc_question Alice Bob
tmux_keys y
tmux_wait_gone "Play against the PC?"

# ---- The game ------------------------------------------------------------------------
PROMPTS=0 PC_TURNS=0 TOP_TEN_SHOWN=0 FAST_ASKED=0
deadline=$((SECONDS + 240))
while :; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the game did not end in time"
    screen=$(tmux_capture)
    if grep -qF "End Of Game" <<<"$screen"; then
        break
    elif grep -qF "Top Ten Scores!" <<<"$screen"; then
        TOP_TEN_SHOWN=$((TOP_TEN_SHOWN + 1))
        tmux_keys Enter
        tmux_wait_gone "Top Ten Scores!"
    elif name=$(grep -o "Press ◄┘ for [A-Za-z]*'s turn\." <<<"$screen"); then
        name=${name#Press ◄┘ for }
        name=${name%"'s turn."}
        PROMPTS=$((PROMPTS + 1))
        if [ "$PROMPTS" = 2 ] && [ "$FAST_ASKED" = 0 ]; then
            # After a turn at normal speed, the rest in fast mode.
            tmux_keys F
            tmux_wait_for "Fast mode on?"
            tmux_keys y
            tmux_wait_gone "Fast mode on?"
            FAST_ASKED=1
        fi
        note "next: $name"
        tmux_keys Enter
        tmux_wait_gone "Press ◄┘ for $name's turn."
        case $name in
        PC) PC_TURNS=$((PC_TURNS + 1)) ;;
        Alice | Bob) HUMAN_TURNS=$((HUMAN_TURNS + 1)) ;;
        *) fail "a turn for an unknown seat: $name" ;;
        esac
    elif grep -qF "Press ◄┘ to roll!" <<<"$screen"; then
        tmux_keys Enter
        tmux_wait_gone "Press ◄┘ to roll!"
        play_roll
    else
        sleep 0.05  # the computer's turn, or the count of a turn's score
    fi
done

[ "$HUMAN_TURNS" = 10 ] || fail "$HUMAN_TURNS turns for the two people, not 10"
[ "$PC_TURNS" = 5 ] || fail "$PC_TURNS turns for the PC, not 5"
[ "$TOP_TEN_SHOWN" = 3 ] || fail "the top-ten window came $TOP_TEN_SHOWN times, not once for each of the 3 seats"
[ "$ERROR_SHOWN" = 1 ] || fail "no roll allowed a wrong sum"
[ "$ASKED_NO" = 1 ] || fail "\"End your turn?\" was never answered No"
[ "$ENDED_YES" -ge 1 ] || fail "no turn ended by \"End your turn?\" Yes"
[ "$PULLED_BY_DIGIT" -ge 1 ] && [ "$PULLED_BY_KEYS" -ge 1 ] && [ "$PULLED_BY_CLICK" -ge 1 ] ||
    fail "not every way of pulling doors was used (digits $PULLED_BY_DIGIT, keys $PULLED_BY_KEYS, clicks $PULLED_BY_CLICK)"

# ---- The end -------------------------------------------------------------------------
tmux_wait_for "End Of Game  1"
for name in Alice Bob PC; do
    tmux_capture | grep -q "$name" || fail "$name missing from the \"End Of Game\" window"
done
tmux_keys Enter
tmux_wait_for "Stats after game  1"
tmux_keys Enter
tmux_wait_for "Play again?"
tmux_keys n
tmux_wait_for_line "EXIT=0"
# The farewell lasts a moment before the terminal's main screen comes back:
# look for it in what the game sent.
grep -aqF "Thanks you for playing Tumblewicket!" "$WORK/output" || fail "no farewell screen"
tmux_expect_sane "$WORK/stty.before" "$WORK/stty.after" "a whole game"
[ "$(stat -c %s "$WORK/QUORAX.SCR" 2>/dev/null)" = 240 ] || fail "the scores of the game were not saved"
echo "PASS ($ROLLS rolls; doors pulled: $PULLED_BY_DIGIT by digits, $PULLED_BY_KEYS by keys, $PULLED_BY_CLICK by clicks)"
