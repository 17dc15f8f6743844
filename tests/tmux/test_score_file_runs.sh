# The score file across real runs, in a real terminal and a fresh folder:
# a game whose scores enter the list writes QUORAX.SCR (240 bytes) there; a
# second run shows the entries with T and, changing nothing, leaves the file
# as it was; a third run ended by SIGTERM right after a new entry still
# saves it, and the shell sees status 143; a fourth run, with a folder in
# the file's place, cannot save: right after the game's top ten it ends
# with the system's code for that (EISDIR, 21), the report on the screen
# names the spare file in the state folder, and that file holds the run's
# list. A fifth run meets a lock another process holds, a sixth is killed
# after its first game. Fast mode throughout; the
# person ends every turn at its first roll.
set -u
source "$(dirname "$0")/lib.sh"
tmux_use_game "$1"
TMUX_TIMEOUT=40

tmux_temp_dir WORK
SCORES="$WORK/QUORAX.SCR"

tmux_start 80 25 "TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/state" \
    "cd $WORK; stty -a > stty.before; clear"

# Entry N of the score file as "score|name|date" (score low byte first,
# then a length-prefixed name and date of ten bytes each).
entry() {  # N [FILE]
    local base=$((($1 - 1) * 24)) bytes
    read -ra bytes <<<"$(od -An -tu1 -v -w24 -j $base -N 24 "${2:-$SCORES}")"
    local score=$((bytes[0] + 256 * bytes[1])) name="" date="" i
    for ((i = 0; i < bytes[2]; ++i)); do name+=$(printf "\\$(printf %03o "${bytes[3 + i]}")"); done
    for ((i = 0; i < bytes[13]; ++i)); do date+=$(printf "\\$(printf %03o "${bytes[14 + i]}")"); done
    echo "$score|$name|$date"
}

# The date of an entry made now: month blank-padded, day zero-padded.
today() { date '+%_m/%d/%Y'; }

start_game() {
    tmux_run "clear; $GAME F; echo EXIT=\$?"
    tmux_to_name_prompt
}

# Names: the people of the list, then the answer to the PC question.
enter_names() {  # PC-ANSWER NAME...
    local pc=$1
    shift
    tmux_to_pc_question "$@"
    tmux_keys "$pc"
    tmux_wait_gone "Play against the PC?"
}

# Sends SIGNAL to the running game; fails when no game runs.
signal_game() {  # SIGNAL
    local pid
    pid=$(tmux_program_pid)
    [ -n "$pid" ] || fail "the game is not running"
    kill -"$1" "$pid"
}

# Answers the game's prompts until TEXT shows; each person's turn ends at
# its first roll through "End your turn?".
play_until() {
    local deadline=$((SECONDS + 120))
    while ! tmux_showing "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "\"$1\" did not come"
        if tmux_showing "Press ◄┘ to roll!"; then
            tmux_keys Enter
            tmux_wait_gone "Press ◄┘ to roll!"
            tmux_wait_for "◄┘-Done ←→↑↓-Select"
            tmux_keys Enter
            tmux_wait_for "End your turn?"
            tmux_keys y
            tmux_wait_gone "End your turn?"
        elif tmux_showing "Top Ten Scores!"; then
            tmux_keys Enter
            tmux_wait_gone "Top Ten Scores!"
        elif tmux_showing "Press ◄┘ for "; then
            local prompt
            prompt=$(tmux_capture | grep -o "Press ◄┘ for [A-Za-z]*'s turn\.")
            tmux_keys Enter
            tmux_wait_gone "$prompt"
        else
            sleep 0.05
        fi
    done
}

# ---- First run: Zed and the PC play a game; the farewell writes the list. ----
date_before=$(today)
start_game
enter_names y Zed
play_until "End Of Game"
pc_score=$(tmux_capture | sed -n 's/.*║ PC *\([0-9][0-9]*\).*/\1/p' | head -n 1)
[ -n "$pc_score" ] || fail "no score for the PC in the \"End Of Game\" window"
tmux_keys Enter
tmux_wait_for "Stats after game  1"
tmux_keys Enter
tmux_wait_for "Play again?"
tmux_keys n
tmux_wait_for_line "EXIT=0"
tmux_expect_sane "$WORK/stty.before" "$WORK/stty.after" "the first run"

[ -f "$SCORES" ] || fail "no score file after a game whose scores entered the list"
[ "$(stat -c %s "$SCORES")" = 240 ] || fail "the score file is $(stat -c %s "$SCORES") bytes, not 240"
# Zed's 0 entered first; the PC's score, entered after it, stands above it.
first=$(entry 1) second=$(entry 2) third=$(entry 3)
case "$first" in
"$pc_score|PC|$date_before" | "$pc_score|PC|$(today)") ;;
*) fail "entry 1 is \"$first\", not the PC's $pc_score of today" ;;
esac
case "$second" in
"0|Zed|$date_before" | "0|Zed|$(today)") ;;
*) fail "entry 2 is \"$second\", not Zed's 0 of today" ;;
esac
[ "$third" = "0||" ] || fail "entry 3 is \"$third\", not empty"
cp "$SCORES" "$WORK/after-first-run"

# ---- Second run: T at the next-player prompt shows the saved list. ----------
start_game
enter_names y Zed
tmux_wait_for "Press ◄┘ for Zed's turn."
tmux_keys T
tmux_wait_for "Top Ten Scores!"
screen=$(tmux_capture)
grep -q " 1 *$pc_score *PC " <<<"$screen" || fail "the PC's entry is not line 1 of the top-ten window"
grep -q " 2 *0 *Zed " <<<"$screen" || fail "Zed's entry is not line 2 of the top-ten window"
grep -qF "${first##*|}" <<<"$screen" || fail "the entry's date is not in the top-ten window"
tmux_keys Enter
tmux_wait_gone "Top Ten Scores!"
tmux_showing "Press ◄┘ for Zed's turn." || fail "the next-player prompt did not come back after the top-ten window"
# Leaving through the exit question: nothing entered, the file stays as it was.
tmux_keys Escape
tmux_wait_for "Exit Tumblewicket?"
tmux_keys y
tmux_wait_for_line "EXIT=0"
tmux_expect_sane "$WORK/stty.before" "$WORK/stty.after" "the second run"
cmp -s "$SCORES" "$WORK/after-first-run" || fail "a run that entered nothing changed the score file"

# ---- Third run: Quin alone; SIGTERM while the new entry is shown. -----------
start_game
enter_names n Quin
play_until "Top Ten Scores!"
signal_game TERM
tmux_wait_for_line "EXIT=143"
tmux_expect_sane "$WORK/stty.before" "$WORK/stty.after" "SIGTERM"
[ "$(stat -c %s "$SCORES")" = 240 ] || fail "the score file is not 240 bytes after SIGTERM"
# 0 ties with Zed's 0 and, entering later, stands above it.
[ "$(entry 1)" = "$first" ] || fail "entry 1 changed to \"$(entry 1)\""
case "$(entry 2)" in
"0|Quin|"*/*/????) ;;
*) fail "Quin's new entry was not saved at SIGTERM (entry 2 is \"$(entry 2)\")" ;;
esac
[ "$(entry 3)" = "$second" ] || fail "Zed's entry did not move to line 3 (it is \"$(entry 3)\")"
ls "$WORK" | grep -v -e '^QUORAX\.SCR$' -e '^stty\.' -e '^state$' -e '^after-first-run$' &&
    fail "files left beside the score file"

# ---- Fourth run: a folder where the file was; the list goes to a spare file.
mv "$SCORES" "$WORK/after-third-run"
mkdir "$SCORES"
start_game
enter_names n Quin
# The save after the game cannot happen: the run goes on, and the failure is
# reported at its end.
play_until "End Of Game"
tmux_keys Enter
tmux_wait_for "Stats after game"
tmux_keys Enter
tmux_wait_for "Play again?"
tmux_showing "EXIT=" && fail "the run ended before its end"
tmux_keys n
tmux_wait_for_line "EXIT=21"
tmux_expect_sane "$WORK/stty.before" "$WORK/stty.after" "a failed save"
SPARE="$WORK/state/tumblewicket/QUORAX.SCR"
# The report is one line; the screen may wrap it.
tmux_cmd capture-pane -t "$TMUX_TARGET" -p -J | grep -F "QUORAX.SCR in the current directory" |
    grep -qF "this run's list is kept in $SPARE" || fail "the report does not name the spare file"
[ -f "$SPARE" ] || fail "no spare file at $SPARE"
[ "$(stat -c %s "$SPARE")" = 240 ] || fail "the spare file is not 240 bytes"
case "$(entry 1 "$SPARE")" in
"0|Quin|"*/*/????) ;;
*) fail "the spare file does not hold Quin's entry (entry 1 is \"$(entry 1 "$SPARE")\")" ;;
esac
[ -d "$SCORES" ] && [ -z "$(ls -A "$SCORES")" ] || fail "the folder in the file's place was touched"
rmdir "$SCORES"

# ---- Fifth run: a lock this script holds stands in the game's way. ---------
# A lock on a file of the script's own (fd 9) is what another copy's would
# be. At the start the game waits, says so, and goes on once it is freed;
# at the save after the game it waits again, and SIGTERM then ends it with
# the report and the list in a spare file: the file's list with Quin's.
cp "$WORK/after-third-run" "$SCORES"
exec 9<"$SCORES"
flock -x 9 || fail "cannot lock the score file"
tmux_run "clear; $GAME F; echo EXIT=\$?"
tmux_wait_for "AnyKey-Continue"
tmux_keys Space
tmux_wait_for "This program is dedicated to my family"
tmux_keys Space
tmux_wait_for "Waiting for another copy of Tumblewicket to let go of QUORAX.SCR"
flock -u 9
tmux_wait_for " 1:"
tmux_showing "Waiting for another copy" && fail "the notice stayed after the lock was freed"
enter_names n Quin
play_until "Top Ten Scores!"
flock -x 9 || fail "cannot lock the score file again"
tmux_keys Enter
tmux_wait_for "Waiting for another copy of Tumblewicket to let go of QUORAX.SCR"
signal_game TERM
tmux_wait_for_line "EXIT=11"
exec 9<&-
tmux_expect_sane "$WORK/stty.before" "$WORK/stty.after" "SIGTERM while waiting for a lock"
SPARE2="$WORK/state/tumblewicket/QUORAX-2.SCR"
tmux_cmd capture-pane -t "$TMUX_TARGET" -p -J | grep -F "QUORAX.SCR in the current directory" |
    grep -F "kept it locked" | grep -qF "kept in $SPARE2" || fail "the report does not name the lock and the spare file"
cmp -s "$SCORES" "$WORK/after-third-run" || fail "the locked file was written"
case "$(entry 2 "$SPARE2")" in
"0|Quin|"*/*/????) ;;
*) fail "the spare file does not hold Quin's new entry (entry 2 is \"$(entry 2 "$SPARE2")\")" ;;
esac
[ "$(entry 1 "$SPARE2")" = "$(entry 1 "$WORK/after-third-run")" ] || fail "the spare file lost the file's entry 1"
[ "$(entry 4 "$SPARE2")" = "$(entry 3 "$WORK/after-third-run")" ] || fail "the spare file lost the file's entry 3"

# ---- Sixth run: SIGKILL after the first game keeps that game's entry. ------
# Nothing can save at SIGKILL: the game saved when its top ten was done.
# Last, as a killed game cannot give the terminal back.
start_game
enter_names n Quin
play_until "End Of Game"
signal_game KILL
tmux_wait_for "EXIT=137"
[ "$(stat -c %s "$SCORES")" = 240 ] || fail "the score file is not 240 bytes after SIGKILL"
case "$(entry 2)" in
"0|Quin|"*/*/????) ;;
*) fail "the first game's entry was lost at SIGKILL (entry 2 is \"$(entry 2)\")" ;;
esac
[ "$(entry 4)" = "$(entry 3 "$WORK/after-third-run")" ] || fail "the old entry 3 did not move to line 4 (it is \"$(entry 4)\")"
echo "PASS"
