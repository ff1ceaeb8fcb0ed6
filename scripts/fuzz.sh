#!/bin/sh
# Builds the fuzz targets (tests/fuzz, clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in build-fuzz and runs them.
#   scripts/fuzz.sh --smoke        each target a fixed number of runs from its
#                                  seeds: the check scripts/test.sh makes
#   scripts/fuzz.sh SECONDS [NAME...]
#                                  each target (or the named ones) for SECONDS,
#                                  at most 6 at a time under nice, growing a
#                                  corpus in build-fuzz/corpus/NAME
# A finding is kept as build-fuzz/findings/NAME-crash-* (or leak-, timeout-)
# and makes the script fail; each target's log is build-fuzz/logs/NAME.log.
# The smoke keeps its own in smoke-findings and smoke-logs.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seeds="$top/tests/fuzz/seeds"

mode=long
seconds=0
if [ "${1:-}" = --smoke ]; then
    mode=smoke
    shift
elif [ $# -ge 1 ]; then
    seconds=$1
    shift
else
    echo "usage: $0 --smoke | SECONDS [NAME...]" >&2
    exit 2
fi

targets=""
for src in "$top"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    name=${name#fuzz_}
    if [ $# -eq 0 ]; then
        targets="$targets $name"
    else
        for want in "$@"; do [ "$want" = "$name" ] && targets="$targets $name"; done
    fi
done

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPENSTAND_FUZZ=ON -DPENSTAND_TESTS=OFF -DPENSTAND_DESKTOP=OFF -DPENSTAND_WERROR=ON >/dev/null
build_targets=""
for t in $targets; do build_targets="$build_targets --target fuzz_$t"; done
cmake --build "$build" -j 6 $build_targets >/dev/null

# The smoke keeps its logs apart, so that it can run beside a long run.
logs=$build/logs
findings=$build/findings
if [ $mode = smoke ]; then
    logs=$build/smoke-logs
    findings=$build/smoke-findings
fi
mkdir -p "$findings" "$logs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target; its log ends with libFuzzer's "Done N runs in S second(s)".
run_one() {
    t=$1
    exe="$build/tests/fuzz/fuzz_$t"
    log="$logs/$t.log"
    if [ $mode = smoke ]; then
        # Every seed, then mutations of them; the same runs each time. What
        # the run adds goes to a corpus of its own, not among the seeds.
        rm -rf "$build/smoke-corpus/$t"
        mkdir -p "$build/smoke-corpus/$t"
        nice -n 10 "$exe" -runs=3000 -seed=1 -max_len=4096 -rss_limit_mb=4096 \
            -artifact_prefix="$findings/$t-" "$build/smoke-corpus/$t" "$seeds/$t" >"$log" 2>&1
    else
        mkdir -p "$build/corpus/$t"
        nice -n 10 "$exe" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=4096 \
            -timeout=20 -print_final_stats=1 -artifact_prefix="$findings/$t-" \
            "$build/corpus/$t" "$seeds/$t" >"$log" 2>&1
    fi
}

for t in $targets; do rm -f "$findings/$t-"*; done
running=0
for t in $targets; do
    run_one "$t" || true &
    running=$((running + 1))
    if [ $running -ge 6 ]; then
        wait
        running=0
    fi
done
wait

status=0
for t in $targets; do
    log="$logs/$t.log"
    done_line=$(grep -a -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 || true)
    execs=$(grep -a -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
    if [ -n "$done_line" ] && ! ls "$findings/$t-"* >/dev/null 2>&1; then
        echo "fuzz $t: ok: $done_line${execs:+ (executed units $execs)}"
    else
        echo "fuzz $t: FAILED, see $log"
        grep -a -E 'did not hold|ERROR|SUMMARY' "$log" | head -5 || true
        status=1
    fi
done
exit $status
