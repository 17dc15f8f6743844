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

tmux_kill() { tmux_cmd kill-server 2>/dev/null || true; }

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

tmux_capture() { tmux_cmd capture-pane -t "$TMUX_TARGET" -p; }
tmux_capture_escapes() { tmux_cmd capture-pane -t "$TMUX_TARGET" -p -e; }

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

# From the name prompt: Ann alone, up to the question about the PC.
tmux_to_pc_question() {
    tmux_keys -l Ann
    tmux_keys Enter
    tmux_wait_for "2:"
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
