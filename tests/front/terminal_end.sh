#!/bin/sh
# The real penstand in a terminal ends when it is told to (SIGTERM) and
# when its terminal goes away (SIGHUP, the tmux session killed): at once,
# without a question, with the mail sent finished in the output script and
# no action line. Usage: terminal_end.sh PENSTAND. Exits 77 without tmux.
set -u
penstand=$1
. "$(dirname "$0")/../support/tmux.sh"
top=$scratch
sock="penstand-end-$$"
fail_more() {
    echo "--- output script:"
    cat "$dir/out/quill.out" 2>/dev/null
}

# One run: start penstand, read a message, send a mail, then END (a shell
# command) ends it; it must be gone within ten seconds (a sanitizer build
# on a loaded machine takes a while to finish the script).
run_case() {
    name=$1 end=$2
    dir=$top/$name
    mkdir -p "$dir/out"
    printf 'MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > "$dir/quill.sup"
    printf 'From ann@example.org Mon Jan  3 10:00:00 1994\nDate: one\n\nfirst\n' > "$dir/inbox"
    T -f /dev/null new-session -d -x 100 -y 32 -c "$dir" \
        "echo \$\$ > pid; exec env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color '$penstand'" ||
        fail "tmux did not start"
    wait_for "   1   ann@example.org"
    pid=$(cat "$dir/pid")
    T send-keys Down
    wait_for "   1 R ann@example.org"
    T send-keys M-c
    wait_for "Sending Mail"
    click_at "To: [" 6
    T send-keys -l "eve@example.org"
    wait_for "eve@example.org"
    click_at "[ Send" 2
    n=0
    while T capture-pane -p | grep -qF "Sending Mail"; do
        n=$((n + 1))
        [ $n -lt 50 ] || fail "the compose window stays after Send"
        sleep 0.1
    done
    eval "$end"
    n=0
    while kill -0 "$pid" 2>/dev/null; do
        n=$((n + 1))
        [ $n -lt 100 ] || fail "$name: penstand still runs ten seconds later"
        sleep 0.1
    done
    out=$(cat "$dir/out/quill.out")
    printf '%s\n' "$out" | grep -q "$(printf '\r')" && fail "$name: the script is not finished"
    printf '%s\n' "$out" | grep -qx "mail eve@example.org" || fail "$name: the mail is not in the script"
    printf '%s\n' "$out" | grep -qx "1" && fail "$name: the script acts on a message"
    printf '%s\n' "$out" | tail -n 1 | grep -qx "echo Done" || fail "$name: the script does not end"
    T kill-server 2>/dev/null
    echo "ok   $name"
}

run_case sigterm 'kill -TERM "$pid"'
run_case hangup 'T kill-server'
