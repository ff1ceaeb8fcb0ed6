#!/bin/sh
# The real penstand in tmux at 80 x 24, worked with the keyboard alone as a
# user without a mouse works it: a mail written field by field with Tab
# (blanks in the subject press no button), Quit's question answered with a
# blank (Cancel, the default: the mail stays), Send; a message saved into a
# folder chosen with the arrows and Enter; Done.
# Usage: terminal_keyboard.sh PENSTAND. Exits 77 (skipped) without tmux.
set -u
penstand=$1
. "$(dirname "$0")/../support/tmux.sh"
sock="penstand-keyboard-$$"

cd "$dir" || exit 1
mkdir out
printf 'MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > quill.sup
printf 'work\r\nhome\r\n' > folders.dat
printf 'From ann@example.org Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994 10:00:00\nSubject: note\n\nline one\n' > inbox

T -f /dev/null new-session -d -x 80 -y 24 \
    "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color '$penstand'; echo \$? > '$dir/rc'; sleep 60" ||
    fail "tmux did not start"
wait_for "Select Mail"

# Compose is the fourth entry of the menu bar.
keys F10 Right Right Right Enter
wait_for "Sending Mail"
typed "bob@example.org"
keys Tab
typed "a b c"
wait_for "Subject: [a b c"
screen | grep -qF "Are you sure" && fail "a blank in the subject pressed Quit"
# Tab goes on through CC and the body to Send, then Quit; a blank there
# asks, and a second blank answers on Cancel.
keys Tab Tab Tab Tab
keys Space
wait_for "lose your work?"
keys Space
wait_gone "lose your work?"
wait_for "Subject: [a b c"
# Back to Send, and send.
keys BTab Space
wait_gone "Sending Mail"

# Save is the sixth entry; Down picks the first folder, home, Enter takes it.
keys Down
wait_for "Reading Mail"
keys F10 Right Right Right Right Right Enter
wait_for "Choose Folder"
keys Down
wait_for "[home"
keys Enter
wait_gone "Choose Folder"
keys F10 Right Right Right Right Right Right Enter
n=0
while [ ! -f "$dir/rc" ] && [ $n -lt 50 ]; do
    sleep 0.1
    n=$((n + 1))
done
[ -f "$dir/rc" ] || fail "Done did not end the program"
grep -qx 'mail bob@example.org' out/quill.out || fail "the mail was not sent: $(cat out/quill.out)"
grep -qx '~s a b c' out/quill.out || fail "the subject is not in the script"
grep -qx 's 1 Mail/home' out/quill.out || fail "the save line is not in the script"
echo "the compose window and Choose Folder worked by keyboard"
