#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded
# time on a copy of its seed corpus, after replaying the kept regression
# inputs. Fails on any crash, hang or sanitizer report.
#
#   fuzz/run.sh BUILD-DIR [TARGET...]     TARGET: input_decoder, score_file, recording, net_message
#   TW_FUZZ_SECONDS   time for each target (default 60)
#   TW_FUZZ_CXX       the clang++ to use (default clang++, then clang++-14)
#
# Exits 77 (a skip for CTest) when clang++ or its fuzzer runtime is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD-DIR [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(input_decoder score_file recording net_message)
seconds=${TW_FUZZ_SECONDS:-60}
skip=77

cxx=${TW_FUZZ_CXX:-}
if [ -z "$cxx" ]; then
    for c in clang++ clang++-14; do
        if command -v "$c" >/dev/null 2>&1; then cxx=$(command -v "$c"); break; fi
    done
fi
if [ -z "$cxx" ]; then
    echo "fuzz: no clang++ found (scripts/setup installs it); skipped"
    exit $skip
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
    echo "fuzz: $cxx has no libFuzzer runtime (libclang-rt-14-dev); skipped"
    exit $skip
fi

mkdir -p "$build"
if ! cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    echo "fuzz: configuring failed"
    exit 1
fi
status=0
for t in "${targets[@]}"; do
    bin="$build/fuzz_$t"
    if ! cmake --build "$build" -j"${TW_FUZZ_JOBS:-8}" --target "fuzz_$t" >"$build/build-$t.log" 2>&1; then
        tail -50 "$build/build-$t.log"
        echo "fuzz.$t: building failed"
        status=1
        continue
    fi
    artifacts="$build/artifacts/$t"
    mkdir -p "$artifacts"
    # Inputs that once failed must pass.
    shopt -s nullglob
    kept=("$here/regressions/$t"/*)
    shopt -u nullglob
    if [ ${#kept[@]} -gt 0 ]; then
        if ! (cd "$probe" && "$bin" -runs=0 "${kept[@]}") >"$build/regressions-$t.log" 2>&1; then
            tail -40 "$build/regressions-$t.log"
            echo "fuzz.$t: a kept regression input fails again"
            status=1
            continue
        fi
        echo "fuzz.$t: ${#kept[@]} regression inputs pass"
    fi
    corpus=$(mktemp -d)
    cp "$here/corpus/$t"/* "$corpus"/
    (cd "$probe" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus") >"$build/run-$t.log" 2>&1
    rc=$?
    rm -rf "$corpus"
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/run-$t.log" | tail -1)
    grep -E '^#[0-9]+[[:space:]]+DONE' "$build/run-$t.log" | tail -1
    echo "fuzz.$t: ${units:-?} inputs tried in $seconds s"
    if [ $rc -ne 0 ]; then
        grep -E 'ERROR|fault|SUMMARY|Test unit written' "$build/run-$t.log" | head -20
        echo "fuzz.$t: failed (libFuzzer exit $rc); the input is in $artifacts, the log in $build/run-$t.log"
        status=1
    fi
done
exit $status
