# The terminal backend in a real terminal: the picture's glyphs and colours,
# every key the game uses, a click, and the terminal given back on exit.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
PROBE="$BUILD/tools/terminal_probe"
[ -x "$PROBE" ] || fail "no $PROBE"

tmux_temp_file STTY_BEFORE
tmux_temp_file STTY_AFTER

# 90 x 27: the 80 x 25 area is centred at row 2, column 6.
tmux_start 90 27 "TERM=tmux-256color COLORTERM=truecolor LANG=C.UTF-8" \
    "stty -a > $STTY_BEFORE; $PROBE; echo EXIT=\$?; stty -a > $STTY_AFTER"
tmux_wait_for "KEY#0"

# Glyphs: every code page 437 code is on rows 3..6 of the picture, the full
# block as a blank in its colour.
screen=$(tmux_capture)
for glyphs in ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !"#$%' \
              '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' \
              'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' \
              '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌ ▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ░' \
              '╔══════' ' ◄┘-Done  F1-Help  Esc-Exit'; do
    grep -qF -- "$glyphs" <<<"$screen" || fail "glyphs missing: $glyphs"
done
# The picture starts in column 6 of row 2.
[ "$(sed -n 2p <<<"$screen" | cut -c1-20)" = "     Terminal probe:" ] || fail "picture not centred"

# Colours: the PC palette in 24-bit colour, as the pane shows them.
tmux_temp_file SHOWN
tmux_capture_shown > "$SHOWN"
looks() { python3 "$(dirname "$0")/check_cells.py" --text "$1" "$SHOWN" | sort -u; }
[ "$(looks brown)" = "fg=aa5500 bg=000000" ] || fail "brown is not #AA5500 on black"
[ "$(looks ' Red box' | sed 's/^fg=[^ ]* //' | sort -u)" = "bg=aa0000" ] || fail "red box is not on red"
[ "$(looks ' Green box')" = $'bg=00aa00\nfg=ffffff bg=00aa00' ] || fail "green box is not white on green"

# The terminal is taken over while the probe runs.
[ "$(tmux_format alternate_on)" = 1 ] || fail "not on the alternate screen"
[ "$(tmux_format mouse_any_flag)" = 1 ] || fail "mouse reporting is off"
[ "$(tmux_format pane_title)" = "Terminal probe" ] || fail "window title not set"

# Every key the game uses arrives as its PC code.
n=0
while read -r key code; do
    n=$((n + 1))
    tmux_keys "$key"
    tmux_wait_for "KEY#$n=$code"
done <<'KEYS'
Up 0:72
Down 0:80
Left 0:75
Right 0:77
Home 0:71
End 0:79
PPage 0:73
NPage 0:81
IC 0:82
DC 0:83
F1 0:59
F10 0:68
BTab 0:15
C-Left 0:115
C-Right 0:116
Tab 9
BSpace 8
Enter 13
C-j 13
Escape 27
a 97
KEYS

# Raw bytes as other terminals send them: rxvt Home, the Linux console's F1,
# Backspace as 8.
for bytes_code in "1b 5b 37 7e:0:71" "1b 5b 5b 41:0:59" "08:8" "1b 4f 64:0:115"; do
    n=$((n + 1))
    bytes=${bytes_code%%:*}
    code=${bytes_code#*:}
    tmux_bytes $bytes
    tmux_wait_for "KEY#$n=$code"
done

# A click: an SGR press and release in one write, at terminal cell (12, 15),
# which is cell (11, 10) of the centred area.
tmux_bytes 1b 5b 3c 30 3b 31 35 3b 31 32 4d 1b 5b 3c 30 3b 31 35 3b 31 32 6d
tmux_wait_for "MOUSE#1 b=1 r=11 c=10"
tmux_wait_for "MOUSE#2 b=0 r=11 c=10"
# A right press outside the 80 x 25 area is ignored; one inside is not.
tmux_bytes 1b 5b 3c 32 3b 32 3b 32 4d
tmux_bytes 1b 5b 3c 32 3b 38 35 3b 32 36 4d
tmux_wait_for "MOUSE#3 b=2 r=25 c=80"

tmux_keys q
tmux_wait_for_line "EXIT=0"
tmux_wait_for_prompt
diff "$STTY_BEFORE" "$STTY_AFTER" >&2 || fail "stty settings differ after the exit"
[ "$(tmux_format alternate_on)" = 0 ] || fail "still on the alternate screen"
[ "$(tmux_format mouse_any_flag)" = 0 ] || fail "mouse reporting left on"
[ "$(tmux_format cursor_flag)" = 1 ] || fail "cursor left hidden"
echo "PASS"
