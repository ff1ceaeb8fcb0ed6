#!/bin/sh
# Makes the terminal captures in docs/screens: the real penstand in tmux on
# the demo mailbox with no saved layout, as a new user sees it, at 80 x 24
# and after resizes to 60 x 15 and 120 x 40 (tmux capture-pane -p).
#   scripts/terminal-screens.sh [BUILD_DIR]   (default build; penstand is built there)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j 4 --target penstand >/dev/null
command -v tmux >/dev/null || {
    echo "tmux is not installed" >&2
    exit 1
}
export LC_ALL=C.UTF-8
dir=$(mktemp -d "${TMPDIR:-/tmp}/penstand-screens.XXXXXX")
runs=0
sock=""
T() { tmux -L "$sock" "$@"; }
trap 'T kill-server 2>/dev/null; rm -rf "$dir"' EXIT
cp "$top/demo/demo.mbox" "$top/demo/folders.dat" "$dir"
mkdir "$dir/out"
printf 'MAILFILE: demo.mbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > "$dir/quill.sup"

# Waits for TEXT on the screen, then keeps the screen as docs/screens/NAME.
wait_for() {
    n=0
    until T capture-pane -p | grep -qF -- "$1"; do
        n=$((n + 1))
        [ $n -lt 50 ] || {
            echo "the screen does not show \"$1\":" >&2
            T capture-pane -p >&2
            exit 1
        }
        sleep 0.1
    done
    sleep 0.3
}
keep() { T capture-pane -p > "$top/docs/screens/$1.txt"; }
keys() {
    for k in "$@"; do
        T send-keys "$k"
        sleep 0.2
    done
}
# Each run on a tmux server of its own.
start() {
    [ -z "$sock" ] || T kill-server 2>/dev/null || true
    runs=$((runs + 1))
    sock="penstand-screens-$$-$runs"
    T -f /dev/null new-session -d -x 80 -y 24 -c "$dir" \
        "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color '$build/src/programs/penstand'; sleep 60"
    wait_for "Select Mail"
}

start
keep terminal-80x24-first-screen
keys Down
wait_for "Reading Mail"
keep terminal-80x24-reader
keys End
wait_for "   1 R"
keep terminal-80x24-list-end
keys Home C-r
wait_for "Sending Mail"
keep terminal-80x24-reply
T resize-window -x 60 -y 15
sleep 1
keep terminal-60x15-after-resize
T resize-window -x 120 -y 40
sleep 1
keep terminal-120x40-after-resize

start
keys M-o s
wait_for "Setup"
keep terminal-80x24-setup
keys Escape
wait_for "Select Mail"
keys Down
wait_for "Reading Mail"
keys M-s
wait_for "Choose Folder"
keys Enter
wait_for "Enter a folder name"
keep terminal-80x24-choose-folder-alert
echo "wrote $top/docs/screens/terminal-*.txt"
