#!/bin/sh
# The web page in headless Chromium (see browser.test.mjs). BUILD is the
# native test build: its tools/ has the native score-file writer, and the
# page is built into BUILD/web. Ends with 77 (skipped) where Emscripten,
# Chromium, node or npm are missing.
set -eu
BUILD=$(cd "$1" && pwd)
SRC=${TW_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
for tool in emcmake node npm; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing (scripts/setup --tests)"; exit 77; }
done
if [ -z "${TW_CHROMIUM:-}" ] && ! command -v chromium >/dev/null 2>&1; then
    echo "skipped: chromium is missing (scripts/setup --tests)"
    exit 77
fi
"$SRC/scripts/build-web" "$BUILD/web" >"$BUILD/web-build.log" 2>&1 || { cat "$BUILD/web-build.log"; exit 1; }
# puppeteer-core, at the version the lock file names.
if [ ! -f "$SRC/node_modules/puppeteer-core/package.json" ] ||
    [ "$SRC/package-lock.json" -nt "$SRC/node_modules/.package-lock.json" ]; then
    (cd "$SRC" && npm ci --no-audit --no-fund --ignore-scripts)
fi
export TW_PAGE_DIR="$BUILD/web/page" TW_TOOLS_DIR="$BUILD/tools" TW_SOURCE_DIR="$SRC" TW_GAME="$BUILD/tumblewicket"
set -- "$SRC/tests/web/browser.test.mjs" "$SRC/tests/web/devices.test.mjs" "$SRC/tests/web/recordings.test.mjs"
# A page joining a game hosted in a tmux pane by the native program.
if command -v tmux >/dev/null 2>&1; then
    set -- "$@" "$SRC/tests/web/join.test.mjs"
else
    echo "join.test.mjs skipped: tmux is missing (scripts/setup --tests)"
fi
exec node --test --test-concurrency=1 "$@"
