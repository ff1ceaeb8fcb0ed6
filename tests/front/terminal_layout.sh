#!/bin/sh
# The real penstand in tmux at 80 x 24, 100 x 32, 120 x 40 and 60 x 15 with
# no saved layout, and across a live resize: the menu bar shows every entry
# whole (in two rows at 60 columns), the list shows all but six rows of
# lines, the reader leaves five list lines with the selection above it,
# shows ten lines of the message's body at 80 x 24 and keeps the status
# line in view below it, the compose window shows every field on its
# label's row and room to write in; shrunk to 30 x 8 and grown back, every
# window is there again at its size.
# Usage: terminal_layout.sh PENSTAND. Exits 77 (skipped) without tmux.
set -u
penstand=$1
. "$(dirname "$0")/../support/tmux.sh"
KEY_PAUSE=0.2
size=""

cd "$dir" || exit 1
mkdir out
printf 'MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > quill.sup
i=1
while [ $i -le 60 ]; do
    printf 'From u%d@example.org Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994 10:00:00\nSubject: note %d\n\n' $i $i >> inbox
    j=1
    while [ $j -le 30 ]; do
        printf 'body line %d of %d\n' $j $i >> inbox
        j=$((j + 1))
    done
    printf '\n' >> inbox
    i=$((i + 1))
done

# Rows showing a line of the list (a number, a mark, a sender), and rows
# showing a body line of the message in the reader.
list_rows() { screen | grep -cE '^[║│] +[0-9]+ [ RD] u[0-9]+@example\.org'; }
body_rows() { screen | grep -cE '^[║│]body line [0-9]+ of'; }
at_least() {
    [ "$2" -ge "$3" ] || fail "$1: $2, fewer than $3"
}

runs=0
start_at() {
    size="$1x$2"
    T kill-server 2>/dev/null
    # A server of its own for each run.
    runs=$((runs + 1))
    sock="penstand-layout-$$-$runs"
    T -f /dev/null new-session -d -x "$1" -y "$2" \
        "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color '$penstand'; sleep 60" ||
        fail "tmux did not start"
    wait_for "Select Mail"
    wait_for "  60   u60@example"
}

# Rows, least reader body lines with five list lines, least compose body rows.
for case in "80 24 10 10" "100 32 14 10" "120 40 20 14" "60 15 4 3"; do
    set -- $case
    start_at "$1" "$2"
    rows=$2
    for entry in File Delete/Undelete Reply Compose Configure Save Done Find Help; do
        screen | head -3 | tr -s '║ ' '\n\n' | grep -qx -- "$entry" ||
            fail "the menu bar does not show $entry whole"
    done
    at_least "list lines, no reader" "$(list_rows)" $((rows - 6))
    keys Down
    wait_for "Reading Mail"
    wait_for "  60 R u60@example"
    if [ "$rows" -ge 24 ]; then
        at_least "list lines above the reader" "$(list_rows)" 5
    fi
    at_least "body lines in the reader" "$(body_rows)" "$3"
    screen | tail -n 2 | grep -q "60 messages" || fail "the reader covers the status line"
    keys M-c
    wait_for "Sending Mail"
    for field in "To: [" "Subject: [" "CC: [" "[ Send" "[ Quit"; do
        screen | grep -qF -- "$field" || fail "the compose window shows no \"$field\" on one row"
    done
    # The body field: the rows between its top frame and the window's
    # bottom frame.
    body=$(screen | awk '/Sending Mail/ { c = 1 } c && /CC:/ { b = 1; next } b && /[╔┌]/ { n = 0; on = 1; next } on && /[╚└]/ { print n; exit } on { n++ }')
    at_least "compose body rows" "${body:-0}" "$4"
    keys Escape
done

# A live resize, down to 30 x 8 and back to 80 x 24: the windows follow and
# none is lost.
start_at 80 24
keys Down
wait_for "Reading Mail"
T resize-window -x 30 -y 8
sleep 0.8
T resize-window -x 80 -y 24
sleep 0.8
size="80x24 after 30x8"
wait_for "Penstand - inbox"
wait_for "Reading Mail"
at_least "list lines above the reader" "$(list_rows)" 5
at_least "body lines in the reader" "$(body_rows)" 10
T resize-window -x 120 -y 40
sleep 0.8
size="120x40 after 80x24"
wait_for "60 messages"
at_least "body lines in the reader" "$(body_rows)" 19
at_least "list lines above the reader" "$(list_rows)" 5

# A dialog and a box over the reader: what shows of the reader's lines
# beside them is the start of those lines, not shifted by the repaint.
size="80x24, a box over Choose Folder over the reader"
start_at 80 24
printf 'work\r\nhome\r\n' > folders.dat
keys Down
wait_for "Reading Mail"
keys M-s
wait_for "Choose Folder"
keys Enter
wait_for "Enter a folder name"
for start in "Date: Mon, 3 Jan 1994" "Subject: note 60"; do
    first=$(printf '%s' "$start" | cut -c1)
    screen | grep -E "^│$first" | while IFS= read -r row; do
        shown=$(printf '%s' "$row" | sed 's/^│//; s/[│┌└┐┘║╔╚].*//')
        case "$start" in
        "$shown"*) ;;
        *) echo "\"$shown\" is not the start of \"$start\"" ;;
        esac
    done | grep -q . && fail "the reader's text beside the dialog is not its own"
done
echo "terminal layout test passed"
