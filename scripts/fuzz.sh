#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in ./build-fuzz and runs each for SECONDS (default 30), growing its corpus in
# build-fuzz/corpus/<name> from the seeds in fuzz/corpus/<name>. Fails when a harness finds a crash,
# a fault, a leak or an input that takes longer than its time limit; the input is kept in
# build-fuzz/artifacts/<name>/ to become a regression test.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSD_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for harness in build-fuzz/fuzz/fuzz_*; do
    [[ -x $harness && -f $harness ]] || continue
    name=${harness##*/fuzz_}
    corpus=build-fuzz/corpus/$name
    artifacts=build-fuzz/artifacts/$name
    mkdir -p "$corpus" "$artifacts"
    seeds=()
    [[ -d fuzz/corpus/$name ]] && seeds=("fuzz/corpus/$name")
    log=build-fuzz/fuzz-$name.log
    echo "fuzz_$name: ${seconds} s"
    if "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/    /'
    else
        echo "fuzz_$name FAILED; the input is in $artifacts/ (log: $log):"
        tail -n 60 "$log"
        status=1
    fi
done
exit $status
