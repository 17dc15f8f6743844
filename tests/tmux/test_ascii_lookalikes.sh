# Where the locale is not UTF-8 the picture must stay readable: the doors'
# digits and the dice drawn by the game, shown through the terminal backend
# under LANG=C with 256, 16 and 8 colours and in monochrome, must show every
# cell as the look-alike and colours that terminal must show, the nine door
# faces pairwise different, the six pip faces and the six numeral faces of
# a die too, and every pip a visible mark on its face.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
PROBE="$BUILD/tools/faces_probe"
HERE="$(dirname "$0")"
[ -x "$PROBE" ] || fail "no $PROBE"
command -v python3 >/dev/null || fail "python3 is needed to read the captures"

tmux_temp_dir WORK
"$PROBE" --faces > "$WORK/faces" || fail "faces_probe --faces"
"$PROBE" --dump > "$WORK/colour" || fail "dump"
"$PROBE" --dump --mono > "$WORK/mono" || fail "monochrome dump"

tmux_start 80 25 "" ""

# name | environment of the program | what it must show | dump
while IFS='|' read -r name env mode dump; do
    [ -z "$name" ] && continue
    tmux_run "clear; env -u COLORTERM -u NO_COLOR -u LC_ALL -u LC_CTYPE -u LANG $env $PROBE; echo EXIT=\$?"
    check() {
        tmux_capture_shown > "$WORK/capture"
        python3 "$HERE/check_cells.py" "$mode" "$WORK/$dump" "$WORK/capture" --ascii > "$WORK/report"
    }
    deadline=$((SECONDS + TMUX_TIMEOUT))
    until check; do
        [ "$SECONDS" -ge "$deadline" ] && { cat "$WORK/report" >&2; fail "$name: cells"; }
        sleep 0.1
    done
    python3 "$HERE/check_faces.py" "$WORK/faces" "$WORK/capture" >&2 || fail "$name: faces"
    tmux_keys q
    tmux_wait_for_line "EXIT=0"
    echo "ok: $name"
done <<'CASES'
256 colours|TERM=xterm-256color LANG=C|256|colour
16 colours|TERM=xterm-16color LANG=C|16|colour
8 colours|TERM=xterm LANG=C|8|colour
Linux console|TERM=linux LANG=C|8|colour
VT100, monochrome|TERM=vt100 LANG=C|mono|mono
CASES
echo "PASS"
