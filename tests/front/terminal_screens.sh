#!/bin/sh
# The real penstand in tmux at 80 x 24, 100 x 32 and 60 x 15 and across
# resizes: the list's last line and selection after End and PageDown, every
# text of the dialogs and message boxes whole, nothing of the windows behind
# inside a dialog, buttons on one row, and every window on the screen after
# the terminal shrinks.
# Usage: terminal_screens.sh PENSTAND. Exits 77 (skipped) without tmux or
# python3.
set -u
penstand=$1
. "$(dirname "$0")/../support/tmux.sh"
command -v python3 >/dev/null 2>&1 || skip_test "python3 is not installed"
size=""

cd "$dir" || exit 1
mkdir out
printf 'MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > quill.sup
i=0
while [ $i -lt 12 ]; do printf '^X\r\n' >> quill.sup; i=$((i + 1)); done
printf 'work\r\nhome\r\n' > folders.dat
i=1
while [ $i -le 14 ]; do
    printf 'From u%d@example.org Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994 10:00:00\nSubject: note %d\n\nline one of %d\nline two\n\n' $i $i $i >> inbox
    i=$((i + 1))
done

# Checks the frontmost window framed with double lines whose title row
# holds the caption: inside it stands nothing of the windows behind (every
# line of the list and every header of the reader holds an "@"), and each
# given text shows whole within it on one row.
check_window() {
    caption=$1
    shift
    screen | python3 -c '
import sys
caption, wants = sys.argv[1], sys.argv[2:]
rows = sys.stdin.read().split("\n")
top = next((i for i, r in enumerate(rows) if caption in r and "\u2554" in r), None)
if top is None:
    sys.exit("no window \"%s\" in front" % caption)
left = rows[top].index("\u2554")
right = rows[top].index("\u2557", left)
bottom = next((i for i in range(top + 1, len(rows)) if len(rows[i]) > left and rows[i][left] == "\u255a"), len(rows))
inside = [r[left + 1:right] for r in rows[top + 1:bottom]]
for r in inside:
    if "@" in r:
        sys.exit("the window behind shows through \"%s\": %r" % (caption, r))
for w in wants:
    if not any(w in r for r in inside):
        sys.exit("\"%s\" shows no whole \"%s\"" % (caption, w))
' "$caption" "$@" || fail "the window \"$caption\" is not drawn right"
}
# Every button shows on one row: no row holds an empty pair of brackets of
# a button's second row.
one_row_buttons() {
    screen | grep -qE '\[ {6,10}\]|« {6,10}»' && fail "a button is drawn over two rows"
}

start_at() {
    size="$1x$2"
    T kill-server 2>/dev/null
    # A server of its own for each run, so that the old one's going does
    # not take the new one with it.
    sock="penstand-screens-$$-$size"
    rm -f "$dir/rc"
    T -f /dev/null new-session -d -x "$1" -y "$2" \
        "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color '$penstand'; echo \$? > '$dir/rc'; sleep 60" ||
        fail "tmux did not start"
    wait_for "Select Mail"
    wait_for "  14   u14@example"
}

for geometry in 80x24 100x32; do
    start_at "${geometry%x*}" "${geometry#*x}"
    # End selects the last line, message 1; it and the selection show.
    keys End
    wait_for "   1 R u1@example.org"
    wait_for "Reading Mail"
    one_row_buttons
    keys PageUp
    sleep 0.3
    keys PageDown
    wait_for "   1 R u1@example.org"
    # F10, then the arrows to Configure and Enter opens its menu; Enter
    # chooses Setup.
    keys M-o
    wait_for "ReverseSort"
    keys Enter
    wait_for "Enter your mail file name:"
    check_window "Setup" "Enter your mail file name:" "Path for your output file:" \
        "Path for your mail folders:" "[inbox" "[out" "[Mail" "OK"
    one_row_buttons
    # Tab to OK and press it.
    keys Tab Enter
    wait_gone "Path for your output file:"
    keys Down
    wait_for "Reading Mail"
    keys M-s
    wait_for "Choose Folder"
    check_window "Choose Folder" "home" "work" "OK" "Cancel"
    one_row_buttons
    # OK with no name: the box's text shows whole.
    keys Enter
    wait_for "Enter a folder name"
    check_window "Alert" "Enter a folder name"
    keys Enter
    wait_gone "Enter a folder name"
    # The focus is back in the name field: Tab goes to OK, then Cancel.
    keys Tab Tab Enter
    wait_for "You are canceling, no file folder accepted?"
    check_window "Canceling" "You are canceling, no file folder accepted?"
    keys Enter
    wait_gone "Choose Folder"
    keys M-o
    wait_for "FolderFile"
    keys f
    wait_for "Folder Files"
    check_window "Folder Files" "Add" "Remove" "Done" "home" "work"
    one_row_buttons
    # From the name field, the first stop, Tab goes to Add, Remove, Done.
    keys Tab Tab Tab Enter
    wait_gone "Folder Files"
done

# Shrinking the terminal to 60 x 15 moves the reader onto the screen; its
# text, its frame's bottom corners and the list's lines still show.
size="100x32 to 60x15"
keys Down
wait_for "Reading Mail"
T resize-window -x 60 -y 15
sleep 0.8
screen | grep -q "Reading Mail" || fail "the reader is off the screen"
screen | grep -qE "Date: Mon, 3 Jan 1994|Subject: note" || fail "the reader shows no text"
screen | grep -qE '^└─+┘' || fail "the reader's bottom edge is off the screen"
T resize-window -x 100 -y 32
sleep 0.5
wait_for "Reading Mail"

# Started at 60 x 15: the list shows lines, the reader a line of text (the
# first of the decoded message, its Date:, and then the next ones as Down
# scrolls), and Setup's and Choose Folder's buttons can be reached.
start_at 60 15
keys Down Down
wait_for "Reading Mail"
screen | grep -qF "  13 R u13@example" || fail "the list shows no line"
keys F6 Down
wait_for "Subject: note"
keys F6
keys M-o
wait_for "ReverseSort"
keys Enter
wait_for "Setup"
wait_for "[OK]"
keys Tab Enter
wait_gone "[OK]"
keys Down
keys M-s
wait_for "Choose Folder"
wait_for "Cancel"
wait_for "OK"
keys Escape
wait_for "Choose Folder"
echo "terminal screens test passed"
