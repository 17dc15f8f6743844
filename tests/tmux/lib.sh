# Helpers for tests that run a program in a real terminal: a private tmux
# server, one window of a given size, waits that poll for text, keys and raw
# bytes, and screen captures. Source it, then:
#
#   tmux_start 100 30 "TERM=xterm-256color COLORTERM=truecolor" "$prog args"
#   tmux_wait_for "some text"       # fails the test after a generous time-out
#   tmux_wait_for_line "EXIT=0"     # a whole line
#   tmux_keys Up F1 Enter           # tmux key names
#   tmux_bytes 1b 5b 41             # raw bytes, hex
#   tmux_capture                    # plain text of the pane
#   tmux_capture_escapes            # with colours (capture-pane -e)
#   tmux_capture_shown              # what the pane displays, with colours
#
#   tmux_temp_dir WORK              # WORK=a temporary folder
#
# The server is killed and the temporary files removed on exit, whatever
# happens.

TMUX_TIMEOUT=${TMUX_TIMEOUT:-20}   # seconds for any one wait
TMUX_SOCKET="tw-test-$$-$RANDOM"
TMUX_TARGET="test:0.0"
unset TMUX                          # never talk to a tmux we may be running in

fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    tmux_capture >&2 || true
    exit 1
}

tmux_cmd() { tmux -L "$TMUX_SOCKET" -f /dev/null "$@"; }

tmux_kill() {
    tmux_cmd kill-server 2>/dev/null || true
    tmux_view_cmd kill-server 2>/dev/null || true
}

# Temporary folders and files of the test, removed with the server on exit.
TMUX_TEMPS=()
tmux_clean_up() {
    tmux_kill
    [ ${#TMUX_TEMPS[@]} -eq 0 ] || rm -rf "${TMUX_TEMPS[@]}"
}
trap tmux_clean_up EXIT

# tmux_temp_dir NAME / tmux_temp_file NAME: sets the variable NAME to a new
# temporary folder or file.
tmux_temp_dir() {
    local made
    made=$(mktemp -d) || fail "cannot make a temporary folder"
    TMUX_TEMPS+=("$made")
    printf -v "$1" '%s' "$made"
}
tmux_temp_file() {
    local made
    made=$(mktemp) || fail "cannot make a temporary file"
    TMUX_TEMPS+=("$made")
    printf -v "$1" '%s' "$made"
}

# tmux_start COLS ROWS "VAR=value ..." "command": the command runs in a shell
# in the only pane; the pane stays after the command ends so that its screen
# and the shell's state can still be read.
tmux_start() {
    local cols=$1 rows=$2 env=$3 command=$4
    tmux_cmd new-session -d -s test -x "$cols" -y "$rows" "env PS1='tw\$ ' $env bash --norc --noprofile" ||
        fail "cannot start tmux"
    tmux_cmd set-option -g remain-on-exit on >/dev/null
    tmux_cmd set-option -g status off >/dev/null
    tmux_cmd resize-window -t test -x "$cols" -y "$rows" >/dev/null 2>&1 || true
    tmux_wait_for_prompt
    [ -n "$command" ] && tmux_run "$command"
    return 0
}

# Waits for the shell's prompt ("tw$ ") on the pane's last non-empty line.
tmux_wait_for_prompt() {
    tmux_poll "shell prompt" 'tmux_capture | grep -v "^ *$" | tail -n 1 | grep -q "^tw\$ *$"'
}

# Types a command line into the pane's shell.
tmux_run() { tmux_cmd send-keys -t "$TMUX_TARGET" -l "$1" && tmux_cmd send-keys -t "$TMUX_TARGET" Enter; }

# tmux_poll WHAT CONDITION: evaluates CONDITION every 50 ms until it holds.
tmux_poll() {
    local what=$1 condition=$2 deadline=$((SECONDS + TMUX_TIMEOUT))
    while ! eval "$condition"; do
        [ "$SECONDS" -ge "$deadline" ] && fail "timed out waiting for $what"
        sleep 0.05
    done
}

tmux_wait_for() {
    local wanted=$1
    tmux_poll "\"$wanted\"" 'tmux_capture | grep -qF -- "$wanted"'
}

# Waits for a whole line of the pane (trailing blanks aside) to be exactly TEXT.
tmux_wait_for_line() {
    local wanted=$1
    tmux_poll "the line \"$wanted\"" 'tmux_capture | sed "s/ *$//" | grep -qxF -- "$wanted"'
}

tmux_keys() { tmux_cmd send-keys -t "$TMUX_TARGET" "$@"; }
tmux_bytes() { tmux_cmd send-keys -t "$TMUX_TARGET" -H "$@"; }

# What the pane shows, as text and with colours. tmux keeps a cell written
# in the line-drawing set as its letter, marked (SO before, SI after in
# capture-pane -e): here it is the line glyph the pane shows for it. One
# perl for the whole capture, with whatever else the caller wants done.
tmux_shown_lines() {  # [PERL]
    perl -0777 -CSD -Mutf8 -pe 's{\x0e([^\x0f]*)\x0f?}{join "", map { /^\e/ ? $_ : tr/aqxlkmjtuvwn/▒─│┌┐└┘├┤┴┬┼/r } split /(\e\[[0-9;:]*m)/, $1}ge;'"${1:-}"
}
tmux_capture() {
    tmux_cmd capture-pane -t "$TMUX_TARGET" -p -e | tmux_shown_lines 's/\e\[[0-9;:]*m//g; s/ +$//mg'
}
tmux_capture_escapes() { tmux_cmd capture-pane -t "$TMUX_TARGET" -p -e | tmux_shown_lines; }

# What the pane displays, as capture-pane -p -e -N would give it if tmux
# kept every cell it shows. capture-pane gives the cells as tmux keeps them:
# none after the last one written on a line, so cells erased there (or rows
# scrolled in) show their colour on the screen but not in the capture. A
# viewer, a second server whose pane runs a client of the test's pane as a
# player's terminal would, draws every cell it shows; its pane is captured.
TMUX_VIEW_SOCKET="$TMUX_SOCKET-view"
tmux_view_cmd() { tmux -L "$TMUX_VIEW_SOCKET" -f /dev/null "$@"; }
tmux_capture_shown() {
    if ! tmux_view_cmd has-session -t view 2>/dev/null; then
        local w h
        w=$(tmux_format pane_width) h=$(tmux_format pane_height)
        # The client's terminal: 256 colours and 24-bit, no erase in the
        # current colour (so it writes every coloured cell), UTF-8.
        tmux_cmd set-option -as terminal-features ",tmux-256color:RGB" >/dev/null
        tmux_view_cmd new-session -d -s view -x "$w" -y "$h" \
            "env -u TMUX TERM=tmux-256color tmux -u -L $TMUX_SOCKET -f /dev/null attach-session -r -t test" ||
            fail "cannot start the viewer"
        tmux_view_cmd set-option -g status off >/dev/null
    fi
    # The viewer draws a moment after the pane changes: its text first.
    tmux_poll "the viewer to show the pane" '[ "$(tmux_view_cmd capture-pane -t view:0.0 -p)" = "$(tmux_capture)" ]'
    tmux_view_cmd capture-pane -t view:0.0 -p -e -N
}

# A tmux format variable of the pane, e.g. tmux_format alternate_on.
tmux_format() { tmux_cmd display-message -t "$TMUX_TARGET" -p "#{$1}"; }

tmux_resize() { tmux_cmd resize-window -t test -x "$1" -y "$2"; }

# The process id of the program running in the pane (the shell's child).
tmux_program_pid() {
    local shell
    shell=$(tmux_format pane_pid)
    pgrep -P "$shell" | head -n 1
}

# ---- The game's 80 x 25 area, centred in a larger pane ------------------------
# Rows and columns below are the area's own, 1-based. Reading cells needs a
# UTF-8 locale in the calling shell (LC_ALL=C.UTF-8), so that a substring
# counts characters, not bytes.

# Sets AREA_TOP and AREA_LEFT: the pane rows and columns before the area.
tmux_area_offsets() {
    local w h
    w=$(tmux_format pane_width) h=$(tmux_format pane_height)
    AREA_LEFT=$((w > 80 ? (w - 80) / 2 : 0))
    AREA_TOP=$((h > 25 ? (h - 25) / 2 : 0))
}

# Fills the array AREA (index 1..25) with the area's rows, each 80 characters.
tmux_area_capture() {
    local lines row
    mapfile -t lines < <(tmux_capture)
    AREA=()
    for ((row = 1; row <= 25; ++row)); do
        local line="${lines[AREA_TOP + row - 1]:-}"
        line="${line:AREA_LEFT:80}"
        AREA[row]=$(printf '%-80s' "$line")
    done
}

# tmux_area_cells ROW COL COUNT: characters of the last tmux_area_capture.
tmux_area_cells() { printf '%s' "${AREA[$1]:$(($2 - 1)):$3}"; }

# tmux_click ROW COL: a left click (press, then release) at a cell of the
# area, as SGR mouse reports.
tmux_click() {
    local x=$((AREA_LEFT + $2)) y=$((AREA_TOP + $1)) report hex=()
    for report in "\033[<0;$x;${y}M" "\033[<0;$x;${y}m"; do
        mapfile -t hex < <(printf "$report" | od -An -tx1 -v | tr -s ' ' '\n' | grep .)
        tmux_bytes "${hex[@]}"
    done
}

# tmux_expect_sane BEFORE AFTER WHAT: the shell is back and the terminal is
# as it was: stty settings as saved in the file BEFORE (AFTER is scratch),
# the main screen, no mouse reports, the cursor shown.
tmux_expect_sane() {
    local before=$1 after=$2 what=$3
    tmux_wait_for_prompt
    # The mark is waited for as a line of its own, numbered: the typed
    # command shows it too, and so do the earlier checks still on the screen.
    TMUX_SANE_CHECKS=$((${TMUX_SANE_CHECKS:-0} + 1))
    tmux_run "stty -a > $after; echo STTY-SAVED-$TMUX_SANE_CHECKS"
    tmux_wait_for_line "STTY-SAVED-$TMUX_SANE_CHECKS"
    diff "$before" "$after" >&2 || fail "stty settings differ after $what"
    [ "$(tmux_format alternate_on)" = 0 ] || fail "still on the alternate screen after $what"
    [ "$(tmux_format mouse_any_flag)" = 0 ] || fail "mouse reporting left on after $what"
    [ "$(tmux_format cursor_flag)" = 1 ] || fail "cursor left hidden after $what"
}

# The game of a build folder, for the tests that play it: sets BUILD and
# GAME, and the UTF-8 locale that reading cells needs.
tmux_use_game() {  # BUILD-DIR
    BUILD=$(cd "$1" && pwd) || fail "no build folder $1"
    GAME="$BUILD/tumblewicket"
    [ -x "$GAME" ] || fail "no $GAME"
    export LC_ALL=C.UTF-8
}

# Whether TEXT is on the screen now.
tmux_showing() { tmux_capture | grep -qF -- "$1"; }

# The pane as it stands when nothing moves: the leader's arrow on the score
# lines blinks, so it counts as a blank whichever half of its blink shows.
tmux_capture_at_rest() { tmux_capture | sed 's/←/ /g'; }

# Waits until the pane has shown the same thing for SECONDS: the program has
# come to rest, however slowly a loaded machine lets it draw.
tmux_wait_still() {  # SECONDS
    local still=$1 deadline=$((SECONDS + TMUX_TIMEOUT)) before now
    before=$(tmux_capture_at_rest)
    while :; do
        sleep "$still"
        now=$(tmux_capture_at_rest)
        [ "$now" = "$before" ] && return 0
        [ "$SECONDS" -ge "$deadline" ] && fail "the screen never came to rest"
        before=$now
    done
}

# Waits until TEXT is no longer on the screen.
tmux_wait_gone() {
    TMUX_GONE_TEXT=$1
    tmux_poll "\"$1\" to go" '! tmux_capture | grep -qF -- "$TMUX_GONE_TEXT"'
}

# The usual way into a game. One key ends each show screen (once it has run
# its shortest time); keys typed before the game takes the terminal would be
# echoed by it, and more keys would wait in the keyboard buffer.
tmux_to_name_prompt() {
    tmux_wait_for "Presents"
    tmux_keys Space
    tmux_wait_for "This program is dedicated"
    tmux_keys Space
    tmux_wait_for " Player Names "
}

# From the name prompt: the names given (Ann alone when none), then a blank
# line, up to the question about the PC.
tmux_to_pc_question() {
    local seat=1 name
    [ $# -gt 0 ] || set -- Ann
    for name in "$@"; do
        tmux_keys -l "$name"
        tmux_keys Enter
        seat=$((seat + 1))
        tmux_wait_for " $seat:"
    done
    tmux_keys Enter
    tmux_wait_for "Play against the PC?"
}

# From the start: Ann against the PC, at her first roll prompt.
tmux_to_anns_roll_prompt() {
    tmux_to_name_prompt
    tmux_to_pc_question
    tmux_keys Enter
    tmux_wait_for "Ann's turn."
    tmux_keys Enter
    tmux_wait_for "to roll!"
}
