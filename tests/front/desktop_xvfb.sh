#!/bin/bash
# The desktop front end as a person uses it: the real penstand runs under
# Xvfb and xdotool works it with the mouse and the keyboard. A click selects
# the newest of two messages, the keyboard chooses Delete from the menu and
# then Done, and the output script must hold the actions of that session.
#
#   desktop_xvfb.sh PENSTAND
#
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
penstand=$1

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (Debian's xvfb and xdotool packages)"
        exit 77
    fi
done

dir=$(mktemp -d)
xvfb_pid=
pen_pid=
cleanup() {
    [ -n "$pen_pid" ] && kill -KILL "$pen_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$dir/penstand.log" ] && { echo "penstand said:"; cat "$dir/penstand.log"; }
    exit 1
}

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
done
[ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
export DISPLAY=:$(head -n1 "$dir/display")

cd "$dir" || exit 1
printf 'MAILFILE: in.mbox OUTPATH: .\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' >quill.sup
printf '%s\n' \
    'From a@example.org Mon Jan  3 10:00:00 1994' 'Date: Mon, 3 Jan 1994' 'Subject: one' '' \
    'first' '' \
    'From b@example.org Tue Jan  4 10:00:00 1994' 'Date: Tue, 4 Jan 1994' 'Subject: two' '' \
    'second' >in.mbox

# In a sanitizer build the leak check would report what the display's own
# libraries (D-Bus, the GL driver SDL loads and unloads) keep at exit; the
# unit tests keep checking our code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
PENSTAND_SCALE=1 "$penstand" >penstand.log 2>&1 &
pen_pid=$!

win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pen_pid" 2>/dev/null | head -n1)
[ -n "$win" ] || fail "no penstand window appeared"
sleep 0.5

# The message list fills the top left of the main window: a frame of 3 and
# a caption of 18 over a menu bar, then the list's own caption of 18 inside
# its frame. The first line lies about 66 pixels down the screen.
xdotool mousemove --window "$win" 120 66 click 1
sleep 0.5
# The menu from the keyboard: Alt+D opens Delete/Undelete and D chooses
# Delete; Done shares its mnemonic with Configure, so F10 opens the menu
# bar, Left goes round to Done, the last item, and Enter chooses it.
xdotool windowfocus --sync "$win" key alt+d
sleep 0.3
for key in d F10 Left Return; do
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
# The action lines stand between the start of the here-document and "q":
# the deleted message 2, and message 1, which was shown (so read) when the
# selection moved on to it after the delete.
actions=$(sed -n '/>& "$qtmp\/err"$/,/^q$/p' quill.out | sed '1d;$d')
if [ "$actions" != "$(printf '1\nd 2')" ] || [ "$(tail -n1 quill.out)" != "echo Done" ]; then
    echo "quill.out holds:"
    cat -A quill.out
    fail "the output script does not hold the actions of the session"
fi
echo "PASS: a click, then Delete and Done from the keyboard, gave the actions in quill.out"
