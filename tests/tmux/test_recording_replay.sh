# A game recorded in a real terminal and replayed in one: the replay shows
# the recorded screens (a sample of them compared cell by cell, glyphs and
# colours, at the moments the player stopped to look), matches every
# checkpoint and never writes the score file. Space pauses it: row 25 says
# so and the rest of the screen stays; Space again gives the game's row back
# and the replay goes on to match. Then the recording cut short,
# as a killed run leaves it, replays up to its cut; and a file that is no
# recording is refused with one line.
set -u
source "$(dirname "$0")/lib.sh"
tmux_use_game "$1"
TMUX_TIMEOUT=40

tmux_temp_dir WORK
tmux_start 80 25 "TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/state" "cd $WORK; clear"

SAMPLES=()
# Waits for TEXT and takes the screen a second later; the player goes on
# looking at it for three seconds more, so that the replay, at the recorded
# pace, holds it as long and is surely taken at the same screen.
look_at() {  # NAME TEXT
    tmux_wait_for "$2"
    sleep 1
    tmux_capture_escapes > "$WORK/$1.$PHASE"
    [ "$PHASE" = recorded ] && sleep 3
}

# ---- Recording -------------------------------------------------------------------
PHASE=recorded
tmux_run "$GAME --record game.twr f; echo EXIT=\$?"
tmux_to_name_prompt
tmux_to_pc_question
look_at pc-question "Play against the PC?"
sleep 5  # long enough for the replay to be paused and resumed here
tmux_keys Enter
tmux_wait_for "Ann's turn."
tmux_keys Enter
look_at roll-prompt "to roll!"
tmux_keys t
look_at top-ten "Top Ten"
tmux_keys Enter
tmux_wait_gone "Top Ten"
tmux_keys Escape
look_at exit-question "Exit Tumblewicket?"
tmux_keys y
tmux_wait_for_line "EXIT=0"
[ -s "$WORK/game.twr" ] || fail "no recording was written"
[ -e "$WORK/QUORAX.SCR" ] && fail "the run wrote a score file it had no reason to write"

# ---- Replaying at the recorded pace ------------------------------------------------
PHASE=replayed
tmux_run "clear; $GAME --replay game.twr 2>replay.err; echo EXIT=\$?"
look_at pc-question "Play against the PC?"
# Paused and resumed while the question shows, compared as the pane shows it:
# each cell's glyph and the colours that show.
NOTICE="Paused: Space resumes, Esc leaves"
CHECK="$(dirname "$0")/check_cells.py"
shown() {  # NAME: the pane now, and a line of looks a row
    tmux_capture_shown > "$WORK/$1.shown"
    python3 "$CHECK" --looks "$WORK/$1.shown" > "$WORK/$1.looks"
}
same_looks() {  # TEXT1 CAPTURE1 TEXT2 CAPTURE2: both shown, the first place of each looking the same
    local one two
    one=$(python3 "$CHECK" --text "$1" "$WORK/$2.shown") && two=$(python3 "$CHECK" --text "$3" "$WORK/$4.shown") &&
        [ "$(sort -u <<<"$one")" = "$(sort -u <<<"$two")" ]
}
shown unpaused
tmux_keys Space
tmux_wait_for "$NOTICE"
shown paused
[ "$(tmux_capture | sed -n 25p | sed 's/^ *//; s/ *$//')" = "$NOTICE" ] ||
    fail "row 25 while paused: $(tmux_capture | sed -n 25p)"
tmux_keys Space
tmux_wait_gone "$NOTICE"
shown resumed
cmp -s <(head -n 24 "$WORK/paused.looks") <(head -n 24 "$WORK/unpaused.looks") ||
    fail "the game's rows changed while paused: $(diff "$WORK/unpaused.looks" "$WORK/paused.looks" | head -5)"
cmp -s "$WORK/resumed.looks" "$WORK/unpaused.looks" ||
    fail "the screen after the pause is not the one before it: $(diff "$WORK/unpaused.looks" "$WORK/resumed.looks" | head -5)"
# The notice in the legend's colours: its keys as the legend's F1, its words
# as the legend's labels.
same_looks "Space" paused "F1" unpaused && same_looks "Esc" paused "F1" unpaused ||
    fail "the notice's keys do not look like the legend's"
same_looks "resumes," paused "-Help" unpaused && same_looks "leaves" paused "-Point" unpaused ||
    fail "the notice's words do not look like the legend's labels"
for sample in roll-prompt:"to roll!" top-ten:"Top Ten" exit-question:"Exit Tumblewicket?"; do
    look_at "${sample%%:*}" "${sample#*:}"
done
tmux_wait_for_line "EXIT=0"
grep -q "checkpoints matched" "$WORK/replay.err" || fail "the replay did not match: $(cat "$WORK/replay.err")"
for sample in pc-question roll-prompt top-ten exit-question; do
    cmp -s "$WORK/$sample.recorded" "$WORK/$sample.replayed" ||
        fail "the replay's $sample screen differs from the recorded one: $(diff "$WORK/$sample.recorded" "$WORK/$sample.replayed" | head -5)"
done
[ -e "$WORK/QUORAX.SCR" ] && fail "the replay wrote a score file"

# ---- A recording cut short ---------------------------------------------------------
size=$(stat -c %s "$WORK/game.twr")
head -c $((size * 2 / 3)) "$WORK/game.twr" > "$WORK/cut.twr"
tmux_run "clear; $GAME --replay cut.twr f 2>cut.err; echo EXIT=\$?"
tmux_wait_for_line "EXIT=106"
grep -q "cut here" "$WORK/cut.err" || fail "the cut was not reported: $(cat "$WORK/cut.err")"

# ---- Files that are not recordings -------------------------------------------------
printf 'hello\n' > "$WORK/text.twr"
"$GAME" --replay "$WORK/text.twr" 2>"$WORK/text.err" </dev/null
[ $? -eq 103 ] || fail "a text file did not give exit code 103"
[ "$(wc -l < "$WORK/text.err")" -eq 1 ] || fail "not one line: $(cat "$WORK/text.err")"
"$GAME" --replay "$WORK/missing.twr" 2>/dev/null </dev/null
[ $? -eq 102 ] || fail "a missing file did not give exit code 102"
"$GAME" --record 2>/dev/null </dev/null
[ $? -eq 2 ] || fail "--record without a FILE did not give exit code 2"
echo "recorded and replayed: $(cat "$WORK/replay.err")"
[ -x "$BUILD/tools/recording_probe" ] && "$BUILD/tools/recording_probe" info "$WORK/game.twr"
exit 0
