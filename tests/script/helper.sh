#!/bin/sh
# The script's helper program checked on its own.
#   helper.sh cases SOURCE_DIR   its functions on the table of cases under
#                                each awk the script may meet, and its
#                                globals against the list it keeps of them
#   helper.sh lint SOURCE_DIR    gawk --lint finds nothing to say
# Exit 0: all held; 1: something failed; 77: no awk to run it (said why).
set -u
mode=$1 src=$2
helper=$src/src/script/host/helper.awk
here=$src/tests/script
export LC_ALL=C
command -v gawk >/dev/null || { echo "skipped: gawk is not installed (scripts/host-deps.sh)"; exit 77; }

if [ "$mode" = lint ]; then
  out=$(gawk --lint -v task=none -f "$helper" < /dev/null 2>&1)
  [ -z "$out" ] && { echo "ok gawk --lint"; exit 0; }
  echo "$out"
  exit 1
fi

failed=0 missing=""
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

# Every global of the helper is in the list at its top: one that is not is a
# function's local missing from its parameter list.
gawk --dump-variables="$tmp/vars" -v task=none -f "$helper" < /dev/null
sed 's/:.*//' "$tmp/vars" | grep -v '^[A-Z]' | sort > "$tmp/found"
sed -n '/^# Its globals/,/^#$/p' "$helper" | grep '^#   ' | sed 's/^#  *//; s/^[a-z -]*: //' |
  tr ' ' '\n' | grep . | sort > "$tmp/listed"
if ! cmp -s "$tmp/found" "$tmp/listed"; then
  echo "FAIL the helper's globals are not those it lists (< not listed, > listed but not a global):"
  diff "$tmp/found" "$tmp/listed" | grep '^[<>]'
  failed=1
fi

for awk in mawk gawk original-awk "busybox awk"; do
  command -v ${awk% awk} >/dev/null || { missing="$missing ${awk% awk}"; continue; }
  mkdir -p "$tmp/run/keep"
  if $awk -v cases="$here/helper_cases.txt" -v awkbin="$awk" -v helper="$helper" \
      -v tmpdir="$tmp/run" -f "$helper" -f "$here/helper_test.awk" < /dev/null > "$tmp/out" 2>&1; then
    echo "ok $awk"
  else
    echo "--- $awk:"; cat "$tmp/out"; failed=1
  fi
  rm -rf "$tmp/run"
done
[ $failed = 0 ] || exit 1
[ -z "$missing" ] || { echo "skipped: not installed:$missing (scripts/host-deps.sh)"; exit 77; }
exit 0
