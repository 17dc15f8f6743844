#!/usr/bin/env bash
# Builds the Debian package from a copy of the tracked source tree, so that
# nothing is written next to the repository, then checks what the .deb holds
# and that the packaged game and manual page work.
# Usage: scripts/build-deb.sh [OUTPUT_DIR]   (default: build-deb/ in the tree)
# Needs dpkg-dev and debhelper (apt-get install dpkg-dev debhelper).
# Exits 77 when those tools are missing, so a test run can count it skipped.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$source_dir/build-deb"}

for tool in dpkg-buildpackage dpkg-deb dh; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "build-deb: $tool not found; install dpkg-dev and debhelper" >&2
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tumblewicket-1.1"
mkdir -p "$tree"

# The tracked files when this is a git checkout, else the tree without builds.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
        (cd "$source_dir" && tar --null -T - -cf -) | tar -C "$tree" -xf -
else
    (cd "$source_dir" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -C "$tree" -xf -
fi
[ -f "$tree/debian/control" ] || { echo "build-deb: debian/ is not in the copied tree (not committed yet?)" >&2; exit 1; }

echo "build-deb: building in $tree" >&2
start=$(date +%s)
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=${TW_DEB_JOBS:-8}" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log" >&2
    echo "build-deb: dpkg-buildpackage failed" >&2
    exit 1
}
echo "build-deb: dpkg-buildpackage took $(( $(date +%s) - start )) s" >&2

deb=$(ls "$work"/tumblewicket_*.deb)
fail() { echo "build-deb: $deb: $*" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for expected in ./usr/games/tumblewicket ./usr/share/man/man6/tumblewicket.6.gz \
                ./usr/share/doc/tumblewicket/copyright ./usr/share/doc/tumblewicket/changelog.Debian.gz; do
    grep -qxF "$expected" <<<"$contents" || fail "does not hold $expected"
done
! grep -q '^\./usr/bin/' <<<"$contents" || fail "puts files in /usr/bin; the game belongs in /usr/games"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"

# The packaged game without a terminal: its message and exit code 1.
dpkg-deb -x "$deb" "$work/root"
status=0
message=$(TERM=xterm "$work/root/usr/games/tumblewicket" </dev/null 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "the packaged game exited with $status without a terminal, expected 1"
[[ "$message" == *"needs a terminal"* ]] || fail "the packaged game printed '$message' without a terminal"

# The packaged manual page reads without complaints.
if command -v groff >/dev/null 2>&1; then
    warnings=$(zcat "$work/root/usr/share/man/man6/tumblewicket.6.gz" | groff -man -Tutf8 -ww 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page gives groff warnings: $warnings"
fi

mkdir -p "$out"
cp "$deb" "$out/"
echo "build-deb: $out/$(basename "$deb") is fine"
