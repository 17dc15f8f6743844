#!/bin/bash
# The leak list of the sound tests lets the sound stack's own leaks go and
# nothing else. Usage: leak_suppressions.sh PROBE LSAN_OPTIONS own|stack
#   own:   a leak of ours, with the list in force, still fails the program
#   stack: the sound stack's leaks, which fail a run without the list, pass
#          with it (skipped, 77, where this machine's sound stack leaks nothing)
set -u
probe=$1 options=$2 half=$3
[ -x "$probe" ] || { echo "FAIL: no $probe"; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT

run() {  # run LSAN_OPTIONS [argument]: exit code in $rc, output in $out
    LSAN_OPTIONS=$1 "$probe" ${2:+"$2"} >"$out" 2>&1
    rc=$?
}

case $half in
own)
    run "$options" own
    grep -q "LeakSanitizer: detected memory leaks" "$out" && grep -qE "#[0-9]+ .* in .*LeakOnPurpose" "$out" ||
        { cat "$out"; echo "FAIL: our own leak went unreported (exit $rc)"; exit 1; }
    [ "$rc" -ne 0 ] || { cat "$out"; echo "FAIL: our own leak did not fail the program"; exit 1; }
    # 64 ints, and nothing of the sound stack's beside it
    grep -q "SUMMARY: AddressSanitizer: 256 byte(s) leaked in 1 allocation(s)" "$out" ||
        { cat "$out"; echo "FAIL: more reported than our own leak"; exit 1; }
    echo "our own leak fails the program (exit $rc) with the list in force"
    ;;
stack)
    run "fast_unwind_on_malloc=0"
    if ! grep -q "LeakSanitizer: detected memory leaks" "$out"; then
        echo "the sound stack here leaks nothing (exit $rc): no plugin leak to let go"
        exit 77
    fi
    grep "SUMMARY" "$out"
    run "$options"
    [ "$rc" -eq 0 ] || { cat "$out"; echo "FAIL: the sound stack's leak still fails with the list (exit $rc)"; exit 1; }
    echo "with the list in force the same run passes"
    ;;
*)
    echo "usage: $0 PROBE LSAN_OPTIONS own|stack" >&2
    exit 2
    ;;
esac
