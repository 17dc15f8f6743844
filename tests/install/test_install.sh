#!/usr/bin/env bash
# Installs a build into a staging folder (DESTDIR) and checks what a packager
# gets: the game, its manual page and its licence, and a game that runs.
# Usage: test_install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: test_install.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "test_install: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 || { cat "$stage.log" >&2; rm -f "$stage.log"; fail "cmake --install failed"; }
rm -f "$stage.log"

# The binary directory is whatever TW_INSTALL_BINDIR was set to at configure time.
bindir=$(sed -n 's/^TW_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
case "$bindir" in
    /*) game="$stage$bindir/tumblewicket" ;;
    *) game="$stage/usr/$bindir/tumblewicket" ;;
esac
page="$stage/usr/share/man/man6/tumblewicket.6"
licence="$stage/usr/share/doc/tumblewicket/LICENSE"

[ -x "$game" ] || fail "no executable at ${game#"$stage"}"
cmp -s "$page" "$source_dir/tumblewicket.6" || fail "manual page missing or different at ${page#"$stage"}"
cmp -s "$licence" "$source_dir/LICENSE" || fail "licence missing or different at ${licence#"$stage"}"

# Nothing else, and nothing outside the prefix.
unexpected=$(cd "$stage" && find . -type f | sort | grep -v -x -e "./${game#"$stage/"}" -e "./${page#"$stage/"}" -e "./${licence#"$stage/"}" || true)
[ -z "$unexpected" ] || fail "unexpected files installed: $unexpected"

# The installed game refuses to run without a terminal, with its message and 1.
status=0
message=$(TERM=xterm "$game" </dev/null 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "installed game exited with $status without a terminal, expected 1"
case "$message" in
    *"needs a terminal"*) ;;
    *) fail "installed game printed '$message' without a terminal" ;;
esac
echo "test_install: game, manual page and licence installed; the game runs"
