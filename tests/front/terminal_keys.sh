#!/bin/sh
# The real penstand in tmux at 80 x 24, worked with the keys a user of a
# terminal mail reader types: j and k, d, U, the number of a message and
# Enter, / with a text and n, F1 and Escape, and q, whose question it
# answers. The status line says what each did.
# Usage: terminal_keys.sh PENSTAND. Exits 77 (skipped) without tmux.
set -u
penstand=$1
. "$(dirname "$0")/../support/tmux.sh"
sock="penstand-keys-$$"

cd "$dir" || exit 1
mkdir out
printf 'MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 1\r\n' > quill.sup
i=1
while [ $i -le 9 ]; do
    printf 'From u%d@example.org Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994 10:00:00\nSubject: note %d\n\nline one of %d\n\n' $i $i $i >> inbox
    i=$((i + 1))
done

T -f /dev/null new-session -d -x 80 -y 24 \
    "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color '$penstand'; echo \$? > '$dir/rc'; sleep 60" ||
    fail "tmux did not start"
wait_for "9 messages  9 unread"
# The reader opens on the first message; F6 goes into it, Escape closes it,
# and the keys act on the list again.
keys j j k
wait_for "Reading Mail"
keys F6 Escape
wait_for "9 messages  7 unread"
keys d
wait_for "Message 1 marked deleted"
# A number and Enter goes to the message without reading it.
keys 7 Enter F6 Escape
wait_for "7 unread  1 deleted  | Message 7"
keys / n o t e Space 5 Enter F6 Escape
wait_for "| Found: note 5"
keys n F6 Escape
wait_for "| Found: note 5 (from the top)"
# The message read last (2) becomes unread again.
keys F6 Escape 2 Enter F6 Escape R U
wait_for "| Message 2 marked unread"
keys F1
wait_for "Penstand Help"
keys Escape
n=0
while screen | grep -qF "Penstand Help"; do
    [ $n -gt 50 ] && fail "Escape does not close the Help window"
    sleep 0.1
    n=$((n + 1))
done
# q asks: Enter keeps it running (Cancel is the default button); Tab goes
# to OK, and Enter then ends the program.
keys q
wait_for "Quit without Done?"
keys Enter
n=0
while screen | grep -qF "Quit without Done?"; do
    [ $n -gt 50 ] && fail "Enter does not answer the question"
    sleep 0.1
    n=$((n + 1))
done
[ -s rc ] && fail "Enter on the question ended the program"
keys q
wait_for "Quit without Done?"
keys Tab Enter
n=0
while [ ! -s rc ] && [ $n -lt 50 ]; do
    sleep 0.1
    n=$((n + 1))
done
[ "$(cat rc 2>/dev/null)" = 0 ] || fail "penstand ended with status $(cat rc 2>/dev/null)"
echo "PASS: the keys at 80 x 24"
