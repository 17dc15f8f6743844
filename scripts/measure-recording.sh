#!/usr/bin/env bash
# Figures of recordings: the size of a recording per minute of play, and the
# game's pumps a replay runs through, on the test machine.
#  (a) a demonstration at its normal pace (animations, pauses, the computer
#      playing every seat) recorded for MINUTES of play (default 10), then
#      looked into and replayed;
#  (b) every FILE given after it, looked into (for example a recording made
#      in a terminal with --record).
# Usage: scripts/measure-recording.sh [build-dir [MINUTES [FILE...]]]
# (default build-test: the probe is built with the tests)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-test}" && pwd)
MINUTES=${2:-10}
shift $(($# > 2 ? 2 : $#))
PROBE="$BUILD/tools/recording_probe"
[ -x "$PROBE" ] || { echo "build the probe first: cmake --build $BUILD --target recording_probe" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
echo "== a demonstration of $MINUTES minutes"
"$PROBE" demo "$MINUTES" demo.twr
"$PROBE" info demo.twr
"$PROBE" replay demo.twr
if [ $# -gt 0 ]; then
    echo "== the files given"
    "$PROBE" info "$@"
fi
