#!/bin/bash
# The desktop front end as a person uses it: the real penstand runs under
# Xvfb and xdotool works it with the mouse and the keyboard. A click selects
# the newest of two messages, the keyboard chooses Delete from the menu and
# then Done by its letter, and the output script must hold the actions of that session.
# A second session opens every dialog and message box by keyboard; the
# program then names no label text it drew cut. With PENSTAND_SHOTS=DIR
# set, the screen of each is saved there as a PNG for a person to look at.
# The script is read with penstand-drive, as the program's own reader reads
# it.
#
#   desktop_xvfb.sh PENSTAND DRIVE      DRIVE: the built penstand-drive
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
penstand=$1 drive=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xvfb.sh"

cd "$dir" || exit 1
printf 'MAILFILE: in.mbox OUTPATH: .\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' >quill.sup
printf '%s\n' \
    'From a@example.org Mon Jan  3 10:00:00 1994' 'Date: Mon, 3 Jan 1994' 'Subject: one' '' \
    'first' '' \
    'From b@example.org Tue Jan  4 10:00:00 1994' 'Date: Tue, 4 Jan 1994' 'Subject: two' '' \
    'second' >in.mbox

start_penstand

# The message list fills the top left of the main window: a frame of 3 and
# a caption of 18 over a menu bar, then the list's own caption of 18 inside
# its frame. The first line lies about 66 pixels down the screen.
xdotool mousemove --window "$win" 120 66 click 1
sleep 0.5
# The menu from the keyboard: Alt+D opens Delete/Undelete and D chooses
# Delete; Alt+N is Done.
xdotool windowfocus --sync "$win" key alt+d
sleep 0.3
for key in d alt+n; do
    xdotool key "$key"
    sleep 0.3
done

for _ in $(seq 100); do
    kill -0 "$pen_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pen_pid" 2>/dev/null && fail "penstand did not end after Done"
wait "$pen_pid"
code=$?
pen_pid=
[ "$code" = 0 ] || fail "penstand exited with $code"

[ -f quill.out ] || fail "no output script quill.out"
# The mail here-document holds the actions of the session: the deleted
# message 2, and message 1, which was shown (so read) when the selection
# moved on to it after the delete.
printf '%s\n' 'expect heredoc quill.out "1\nd 2\nq\n"' >check.drive
if ! "$drive" check.drive; then
    echo "quill.out holds:"
    cat -A quill.out
    fail "the output script does not hold the actions of the session"
fi
echo "PASS: a click, then Delete and Done from the keyboard, gave the actions in quill.out"

# --- every dialog and box, by keyboard
second=$dir/second
mkdir -p "$second/out"
cd "$second" || exit 1
printf 'MAILFILE: in.mbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' >quill.sup
printf 'work\r\nhome\r\n' >folders.dat
cp "$dir/in.mbox" in.mbox
shots=${PENSTAND_SHOTS:-}
shot() {
    [ -n "$shots" ] || return 0
    sleep 0.4
    xwd -root -silent >"$second/screen.xwd" && python3 "$here/../../tools/xwd_png.py" "$second/screen.xwd" "$shots/$1.png"
}
press() {
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.3
    done
}
start_penstand PENSTAND_CUT_LABELS="$second/cut.txt"
xdotool mousemove --window "$win" 120 66 click 1
sleep 0.5
xdotool windowfocus --sync "$win"
shot desktop-main
# Configure > Setup; Tab to OK and press it.
press alt+o s
shot desktop-setup
press Tab Return
xdotool mousemove --window "$win" 120 66 click 1
sleep 0.3
# Save: Choose Folder; OK with no name gives a box; Cancel, two Tabs on
# from the name field, another.
press alt+s
shot desktop-choose-folder
press Return
shot desktop-alert
press Return Tab Tab Return
shot desktop-canceling
press Return
# Configure > FolderFile; from the name field, Tab three times to Done.
press alt+o f
shot desktop-folder-files
press Tab Tab Tab Return
press alt+c
shot desktop-compose
# Back to the main window, then Done from the menu bar.
press F6 F10 Left Left Left Return
for _ in $(seq 100); do
    kill -0 "$pen_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pen_pid" 2>/dev/null && fail "penstand did not end after Done the second time"
wait "$pen_pid"
code=$?
pen_pid=
[ "$code" = 0 ] || fail "penstand exited with $code the second time"
[ -f cut.txt ] || fail "penstand wrote no list of cut labels"
if [ -s cut.txt ]; then
    echo "cut labels:"
    cat cut.txt
    fail "label texts were drawn cut"
fi
echo "PASS: every dialog and box by keyboard, no label text cut"
