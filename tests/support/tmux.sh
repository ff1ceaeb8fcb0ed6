# Sourced by the terminal tests, which work the real program in tmux. On
# sourcing it skips the test (exit 77) where tmux is missing, sets LC_ALL
# to C.UTF-8 and makes dir, a scratch folder (also in scratch) that goes at
# the end with the tmux server. The sourcing script sets sock, its tmux
# server's socket name, before it starts the server.
#   fail MESSAGE     prints FAILED (at $size, where the script sets size),
#                    the screen and what the script's fail_more prints,
#                    where it defines one, and exits 1
#   T ARGS...        tmux on the test's own server
#   screen           the text of the pane
#   wait_for TEXT    waits up to five seconds for the screen to show TEXT
#   wait_gone TEXT   waits up to five seconds for TEXT to leave the screen
#   keys KEY...      sends each key (tmux's key names), KEY_PAUSE seconds
#                    (0.15 unless set) apart
#   typed TEXT       types TEXT a character at a time, as a user does
#   click_at TEXT N  clicks the left button N columns right of where the
#                    screen first shows TEXT; with CLICK_SPLIT set, the
#                    press comes in two parts, its Escape and "[" first
#                    and the rest CLICK_SPLIT seconds later, as over a slow
#                    link

. "$(dirname "$0")/../support/skip.sh"
command -v tmux >/dev/null 2>&1 || skip_test "tmux is not installed"
export LC_ALL=C.UTF-8
scratch=$(mktemp -d)
dir=$scratch
sock=""
T() { tmux -L "$sock" "$@"; }
cleanup() {
    [ -n "$sock" ] && T kill-server 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED${size:+ at $size}: $1"
    echo "--- screen:"
    T capture-pane -p 2>/dev/null
    command -v fail_more >/dev/null 2>&1 && fail_more
    exit 1
}
screen() { T capture-pane -p; }
wait_for() {
    n=0
    while [ $n -lt 50 ]; do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
        n=$((n + 1))
    done
    fail "the screen does not show \"$1\""
}
wait_gone() {
    n=0
    while [ $n -lt 50 ]; do
        screen | grep -qF -- "$1" || return 0
        sleep 0.1
        n=$((n + 1))
    done
    fail "the screen still shows \"$1\""
}
keys() {
    for k in "$@"; do
        T send-keys "$k"
        sleep "${KEY_PAUSE:-0.15}"
    done
}
typed() {
    printf '%s\n' "$1" | fold -w1 | while IFS= read -r c; do
        if [ -z "$c" ]; then T send-keys Space; else T send-keys -l "$c"; fi
        sleep 0.05
    done
}
click_at() {
    line=$(screen | grep -nF -- "$1" | head -n 1)
    [ -n "$line" ] || fail "nothing to click: \"$1\""
    row=${line%%:*}
    text=${line#*:}
    before=${text%%"$1"*}
    col=$(($(printf '%s' "$before" | wc -m) + 1 + $2))
    if [ -n "${CLICK_SPLIT:-}" ]; then
        T send-keys -l "$(printf '\033[')"
        sleep "$CLICK_SPLIT"
        T send-keys -l "$(printf '<0;%d;%dM' "$col" "$row")"
    else
        T send-keys -l "$(printf '\033[<0;%d;%dM' "$col" "$row")"
    fi
    T send-keys -l "$(printf '\033[<0;%d;%dm' "$col" "$row")"
    sleep 0.3
}
