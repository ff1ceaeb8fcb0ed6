#!/bin/sh
# Works the real penstand in a terminal through tmux: selects a message
# with the arrow keys, deletes it from the menu with Alt and the mnemonic,
# composes a mail with the mouse and the keyboard, chooses Done from the
# menu bar with F10, and checks the screen and the output script.
# Usage: terminal_tmux.sh PENSTAND. Exits 77 (skipped) without tmux.
set -u
penstand=$1
. "$(dirname "$0")/../support/tmux.sh"
sock="penstand-test-$$"
fail_more() {
    echo "--- output script:"
    cat "$dir/out/quill.out" 2>/dev/null
}

cd "$dir" || exit 1
mkdir out
printf 'MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > quill.sup
i=0
while [ $i -lt 12 ]; do printf '^X\r\n' >> quill.sup; i=$((i + 1)); done
cat > inbox <<'MBOX'
From ann@example.org Mon Jan  3 10:00:00 1994
Date: Mon, 3 Jan 1994 10:00:00
Subject: one

first

From bob@example.org Tue Jan  4 11:00:00 1994
Date: Tue, 4 Jan 1994 11:00:00
Subject: two

second

From cy@example.org Wed Jan  5 12:00:00 1994
Date: Wed, 5 Jan 1994 12:00:00
Subject: three

third
MBOX

T -f /dev/null new-session -d -x 100 -y 32 \
    "env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color '$penstand'; echo \$? > '$dir/rc'; sleep 60" ||
    fail "tmux did not start"


wait_for "Select Mail"
wait_for "   1   ann@example.org"
# The first Down selects the top line, the second the message below it.
T send-keys Down
sleep 0.3
T send-keys Down
wait_for "Reading Mail"
wait_for "   2 R bob@example.org"
T send-keys M-d
wait_for "Undelete"
T send-keys d
wait_for "   2 D bob@example.org"

T send-keys M-c
wait_for "Sending Mail"
click_at "To: [" 6
T send-keys -l "eve@example.org"
# A press that comes in two parts, as over a slow link, is one press still.
CLICK_SPLIT=0.2 click_at "Subject: [" 11
T send-keys -l "Lunch"
wait_for "[Lunch"
# The body is the big field below the CC line.
row=$(T capture-pane -p | grep -nF "CC: [" | head -n 1 | cut -d: -f1)
T send-keys -l "$(printf '\033[<0;50;%dM' $((row + 4)))"
T send-keys -l "$(printf '\033[<0;50;%dm' $((row + 4)))"
sleep 0.3
T send-keys -l "Noon at the usual place?"
T send-keys Enter
T send-keys -l "Ann"
wait_for "Noon at the usual place?"
click_at "[ Send" 2
n=0
while T capture-pane -p | grep -qF "Sending Mail"; do
    n=$((n + 1))
    [ $n -lt 50 ] || fail "the compose window stays after Send"
    sleep 0.1
done

# The caption's boxes by mouse: the reader's ▲ maximises it and, again,
# restores it; its ▼ minimises it; the main window's ≡ opens its menu.
click_box() {
    line=$(T capture-pane -p | grep -nF -- "$1" | head -n 1)
    [ -n "$line" ] || fail "no caption \"$1\""
    row=${line%%:*}
    text=${line#*:}
    before=${text%%"$2"*}
    [ "$before" != "$text" ] || fail "the caption \"$1\" has no $2"
    col=$(($(printf '%s' "$before" | wc -m) + 1))
    T send-keys -l "$(printf '\033[<0;%d;%dM' "$col" "$row")"
    T send-keys -l "$(printf '\033[<0;%d;%dm' "$col" "$row")"
    sleep 0.3
}
top_row() { T capture-pane -p | head -n 1; }
click_box "Reading Mail" "▲"
top_row | grep -qF "Reading Mail" || fail "the reader's ▲ did not maximise it"
click_box "Reading Mail" "▲"
top_row | grep -qF "Penstand" || fail "the reader's ▲ did not restore it"
click_box "Reading Mail" "▼"
T capture-pane -p | grep -qF "Reading Mail" && fail "the reader's ▼ did not minimise it"
click_box "Penstand" "≡"
wait_for "Minimize"
T send-keys Escape
wait_gone "Minimize"

# F10 goes to the menu bar; Left from its first item wraps to Help, and
# two more to Done.
T send-keys F10
sleep 0.3
for k in 1 2 3; do
    T send-keys Left
    sleep 0.3
done
screen=$(T capture-pane -p)
T send-keys Enter
n=0
while [ ! -s "$dir/rc" ]; do
    n=$((n + 1))
    [ $n -lt 50 ] || fail "penstand did not end after Done"
    sleep 0.1
done
[ "$(cat "$dir/rc")" = 0 ] || fail "penstand exited with $(cat "$dir/rc")"
echo "$screen" | grep -qF "   2 D bob@example.org" || fail "the list line lost its D mark"

out=$(tr -d '\r' < "$dir/out/quill.out")
for want in "mail eve@example.org" "~s Lunch" "Noon at the usual place?" "Ann" "~." "d 2" "q" "echo Done"; do
    printf '%s\n' "$out" | grep -qxF -- "$want" || fail "the output script lacks the line \"$want\""
done
echo "terminal test passed"
