#!/bin/bash
# The desktop front end ends when it is told to (SIGTERM): at once, with
# no question although a message was read, and the output script says it
# holds no work, since no mail was sent.
#
#   desktop_end.sh PENSTAND
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
penstand=$1
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xvfb.sh"

cd "$dir" || exit 1
printf 'MAILFILE: in.mbox OUTPATH: .\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' >quill.sup
printf '%s\n' 'From a@example.org Mon Jan  3 10:00:00 1994' 'Date: Mon, 3 Jan 1994' '' 'first' >in.mbox

start_penstand
xdotool mousemove --window "$win" 120 66 click 1
sleep 0.5

kill -TERM "$pen_pid"
for _ in $(seq 20); do
    kill -0 "$pen_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pen_pid" 2>/dev/null && fail "penstand still runs two seconds after SIGTERM"
wait "$pen_pid"
code=$?
pen_pid=
[ "$code" = 0 ] || fail "penstand exited with $code"
[ "$(head -n 1 quill.out | tr -d '\r')" = "# !/bin/csh" ] || fail "no output script"
grep -q "closed without Done and put no work into this script" quill.out ||
  { cat -A quill.out; fail "the script does not say it holds no work"; }
echo "PASS: SIGTERM ended penstand at once without a question"
