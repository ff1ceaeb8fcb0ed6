#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test: the layer's and the program's unit tests, the
# penstand-drive scenarios, the front ends under Xvfb and tmux, and the
# output script carried out by the host's C shells and mail programs; and
# beside them a short run of each fuzz target (scripts/fuzz.sh --smoke).
#
# Gates before the build: every C++ file is as clang-format makes it, and
# the build stops at any warning. At the end it lists what the tests left
# out on this machine and why (a missing program, the corpus). Under CI (the
# CI variable set) nothing of the host tests or the corpus may be left out:
# a missing ../shared/corpus fails the run at once, a skipped host case
# fails its test.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
build="$top/build-test"
# The build uses every processor (15 jobs built in 62 s where 8 took 70 s,
# with memory to spare); the tests at most 8 at a time.
jobs=$(nproc 2>/dev/null || echo 2)
test_jobs=$jobs
[ "$test_jobs" -gt 8 ] && test_jobs=8

corpus=${PENSTAND_SHARED_DIR:-$top/../shared}/corpus
if [ -n "${CI:-}" ] && [ ! -d "$corpus" ]; then
    echo "test.sh: no corpus at $corpus: under CI the tests must read it" >&2
    exit 1
fi

if [ -d "$top/.git" ] || [ -f "$top/.git" ]; then
    sources=$(git -C "$top" ls-files -- '*.cpp' '*.h')
else
    sources=$(cd "$top" && find src tests tools bench -name '*.cpp' -o -name '*.h')
fi
if ! (cd "$top" && echo "$sources" | xargs clang-format --dry-run -Werror); then
    echo "test.sh: the files above are not as clang-format makes them (clang-format -i FILE)" >&2
    exit 1
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENSTAND_SANITIZE=ON \
    -DPENSTAND_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

# What the tests leave out, one line each (tests/support/skip.sh and
# skiplog.cpp write it).
export PENSTAND_SKIP_LOG="$build/skipped.txt"
: >"$PENSTAND_SKIP_LOG"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# The fuzz smoke (a clang build of its own, then short runs under nice) goes
# beside the tests, many of which wait on the host's programs rather than
# use the processors; its account follows theirs.
nice -n 10 "$top/scripts/fuzz.sh" --smoke >"$build/fuzz-smoke.log" 2>&1 &
fuzz=$!
ctest --test-dir "$build" --output-on-failure -j "$test_jobs" -O "$build/ctest.log" || status=1
wait "$fuzz" || status=1
cat "$build/fuzz-smoke.log"

# ctest's own list names the tests that were skipped whole, also any that
# did not say why through the log.
whole=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$build/ctest.log")
if [ -s "$PENSTAND_SKIP_LOG" ] || [ -n "$whole" ]; then
    echo "Left out on this machine:"
    sort "$PENSTAND_SKIP_LOG" | sed 's/^/  /'
    [ -z "$whole" ] || echo "$whole" | sed 's/^/  skipped test: /'
else
    echo "Nothing was left out."
fi
exit $status
