# Sourced by the shell tests, which say through it what they leave out on
# this machine and why:
#   skip_part WHAT WHY   a part of the test is left out; the test goes on
#   skip_test WHY        the whole test is left out (exit 77, a skip for ctest)
# Each prints "skipped: TEST: [WHAT: ]WHY", TEST being the script's name, and
# adds that line to the file PENSTAND_SKIP_LOG names, where it is set
# (scripts/test.sh lists the file at its end). A test run with
# PENSTAND_SKIP_STRICT=1 (the host tests) may leave nothing out under CI
# (the CI variable set): there each of these fails the test (exit 1).

skip_say() {
  _skip="${0##*/}: $1"
  if [ "${PENSTAND_SKIP_STRICT:-}" = 1 ] && [ -n "${CI:-}" ]; then
    echo "FAIL: nothing may be left out under CI: $_skip"
    exit 1
  fi
  echo "skipped: $_skip"
  [ -z "${PENSTAND_SKIP_LOG:-}" ] || echo "$_skip" >> "$PENSTAND_SKIP_LOG"
}

skip_part() { skip_say "$1: $2"; }

skip_test() {
  skip_say "$1"
  exit 77
}
