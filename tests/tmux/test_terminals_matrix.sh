# The game's screens (title, the board with dice, a yes/no question, the
# top-ten window, the imitation DOS screen, the all-scores window) through
# the terminal backend under the terminals and locales people use: every
# cell read back from tmux must show the glyph (or its ASCII look-alike)
# and the colours and attributes that terminal must show for the cell the
# virtual machine holds.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
PROBE="$BUILD/tools/screens_probe"
CHECK="$(dirname "$0")/check_cells.py"
[ -x "$PROBE" ] || fail "no $PROBE"
command -v python3 >/dev/null || fail "python3 is needed to read the captures"

tmux_temp_dir WORK
SCREENS="1 2 3 4 5 6"

for n in $SCREENS; do
    "$PROBE" --dump "$n" > "$WORK/colour-$n" || fail "dump of screen $n"
    "$PROBE" --dump "$n" --mono > "$WORK/mono-$n" || fail "monochrome dump of screen $n"
done

tmux_start 80 25 "" ""

# name | environment of the program | what it must show | dump | glyphs
while IFS='|' read -r name env mode dump glyphs; do
    [ -z "$name" ] && continue
    for n in $SCREENS; do
        tmux_run "clear; env -u COLORTERM -u NO_COLOR -u LC_ALL -u LC_CTYPE -u LANG $env $PROBE $n; echo EXIT=\$?"
        # Poll until the picture is complete; on a time-out show what differs.
        check() {
            tmux_capture_shown > "$WORK/capture"
            python3 "$CHECK" "$mode" "$WORK/$dump-$n" "$WORK/capture" $glyphs > "$WORK/report"
        }
        deadline=$((SECONDS + TMUX_TIMEOUT))
        until check; do
            [ "$SECONDS" -ge "$deadline" ] && { cat "$WORK/report" >&2; fail "$name, screen $n"; }
            sleep 0.1
        done
        tmux_keys q
        tmux_wait_for_line "EXIT=0"
    done
    echo "ok: $name"
done <<'CASES'
xterm-256color, truecolor|TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8|truecolor|colour|
xterm-256color|TERM=xterm-256color LANG=C.UTF-8|256|colour|
screen-256color|TERM=screen-256color LANG=C.UTF-8|256|colour|
tmux-256color|TERM=tmux-256color LANG=C.UTF-8|256|colour|
xterm, 8 colours|TERM=xterm LANG=C.UTF-8|8|colour|
Linux console|TERM=linux LANG=C.UTF-8|16|colour|
C locale|TERM=xterm-256color LANG=C LC_ALL=C|256|colour|--ascii
NO_COLOR|TERM=xterm-256color COLORTERM=truecolor NO_COLOR=1 LANG=C.UTF-8|mono|mono|
CASES
echo "PASS"
