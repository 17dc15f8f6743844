# Every way out of the game gives the terminal back as it was: the end through
# the farewell, the exit question in a game, Ctrl-C, SIGTERM, SIGHUP,
# SIGQUIT, a crash, and the terminal closed under the game. Afterwards the
# stty settings are those from before, the cursor shows, the main screen is
# back and mouse reporting is off; the game's status says how it ended and
# its log holds no sanitizer report.
set -u
BUILD=$1
source "$(dirname "$0")/lib.sh"
GAME="$(cd "$BUILD" && pwd)/tumblewicket"
[ -x "$GAME" ] || fail "no $GAME"

tmux_temp_dir WORK
LOG="$WORK/state/tumblewicket/tumblewicket.log"

# Ways out: how the game is ended from where, and the status it must end with.
#   name | where | how | status
CASES=$(cat <<'CASES'
farewell|names|keys Escape y|0
exit question|roll|keys Escape y|0
Ctrl-C|roll|keys C-c|130
SIGTERM|title|signal TERM|143
SIGHUP|names|signal HUP|129
SIGQUIT|roll|signal QUIT|131
crash|names|signal SEGV|139
terminal closed|roll|close|129
CASES
)

while IFS='|' read -r name where how status; do
    rm -rf "$WORK/state" "$WORK/status" "$WORK/stty-after"
    mkdir -p "$WORK/state"
    # The wrapper records the game's status even where the shell goes away
    # with the terminal, and keeps an interactive shell from dropping the
    # rest of the line after Ctrl-C. ASan must leave the crash to the game.
    tmux_start 80 25 "TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=$WORK/state ASAN_OPTIONS=handle_segv=0:handle_abort=0" \
        "cd $WORK; ulimit -c 0; stty -a > $WORK/stty-before; clear"
    tmux_wait_for_prompt
    tmux_run "bash -c 'trap \"\" INT HUP; \"\$0\"; echo \$? > $WORK/status; echo EXIT=\$(cat $WORK/status)' $GAME"
    case $where in
    title) tmux_wait_for "Presents" ;;
    names) tmux_to_name_prompt ;;
    roll) tmux_to_anns_roll_prompt ;;
    esac
    pid=$(pgrep -f -n "^$GAME\$") || fail "$name: the game is not running"
    case $how in
    keys*)
        for key in ${how#keys }; do
            tmux_keys "$key"
            sleep 0.2
        done ;;
    signal*) kill -"${how#signal }" "$pid" ;;
    close) tmux_cmd kill-pane -t "$TMUX_TARGET" ;;
    esac
    tmux_poll "the game to end ($name)" '! kill -0 "$pid" 2>/dev/null'
    tmux_poll "the game's status ($name)" '[ -s "$WORK/status" ]'
    [ "$(cat "$WORK/status")" = "$status" ] || fail "$name: status $(cat "$WORK/status"), wanted $status"
    if [ -f "$LOG" ] && grep -qE "Sanitizer|runtime error" "$LOG"; then
        cat "$LOG" >&2
        fail "$name: sanitizer report in the log"
    fi
    if [ "$how" != close ]; then
        tmux_wait_for_line "EXIT=$status"
        tmux_expect_sane "$WORK/stty-before" "$WORK/stty-after" "$name"
        # A normal end leaves the farewell screen in place above the prompt.
        if [ "$status" = 0 ]; then
            tmux_cmd capture-pane -t "$TMUX_TARGET" -p -S - | grep -q "Thanks you for playing Tumblewicket!" || fail "$name: the farewell screen is not left in place"
        fi
    fi
    tmux_kill
    echo "ok: $name"
done <<<"$CASES"
echo "PASS"
