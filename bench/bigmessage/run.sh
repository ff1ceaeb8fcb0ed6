#!/bin/sh
# Selecting and replying to a message of 2.1 GB: how long it takes and how
# much memory the process holds at its peak.
#
#   bench/bigmessage/run.sh [PENSTAND-DRIVE]
#
# Makes a mailbox of a small message and one of 2.1 GB in a temporary folder
# (removed at the end) and runs penstand-drive on it under /usr/bin/time:
# once to start and list the messages; once to start, then five times to
# select the big message (the reader shows its first 32 MB), reply to it
# (the reply quotes as much) and quit the compose window; once more the same
# with Forward. What selecting and replying take is the difference to the
# first run, divided by five. Aims: at most 1 s each, and under 200 MB at
# the peak. Uses build/src/programs/penstand-drive unless told otherwise.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
drive=${1:-$top/build/src/programs/penstand-drive}
[ -x "$drive" ] || { echo "no $drive: build the program first (cmake --build build)" >&2; exit 2; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/penstand-bigmessage.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

size=2100000000
{
    printf 'From small@example.org Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994\nSubject: small\n\nx\n\n'
    printf 'From big@example.org Tue Jan  4 10:00:00 1994\nDate: Tue, 4 Jan 1994\nSubject: big\n\n'
    yes 'a line of text in the body of a very large message, 63 chars.' | head -c $size
} >inbox
# Written back before timing: pages being written out are slow to map.
sync inbox

cat >list.drive <<'STEPS'
write quill.sup "MAILFILE: inbox OUTPATH: .\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n"
start
expect list "   2   big@example.org      1994-01-04 big" "   1   small@example.org    1994-01-03 small"
STEPS
# Each is done five times over, the compose window quit in between, so that
# the difference to the first run is more than the scan's own spread.
for command in ReplySender Forward; do
    cp list.drive "$command.drive"
    for round in 1 2 3 4 5; do
        cat >>"$command.drive" <<STEPS
select 0
expect window "Reading Mail"
menu $command
expect window "Sending Mail"
click IDC_COMPOSE_QUIT
answer OK
expect nowindow "Sending Mail"
STEPS
    done
done

# Reads the mailbox once so that both runs find it in the page cache.
cat inbox >/dev/null

measure() {
    /usr/bin/time -f '%e %M' -o "$1.time" "$drive" "$1.drive" >"$1.out" 2>&1 ||
        { cat "$1.out"; exit 1; }
    read -r secs kb <"$1.time"
    echo "$1: $secs s, peak $((kb / 1024)) MB"
}
measure list
list_secs=$secs
for command in ReplySender Forward; do
    measure $command
    awk -v a="$secs" -v b="$list_secs" -v m="$((kb / 1024))" -v c="$command" \
        'BEGIN { printf "selecting, then %s: %.2f s each; peak of the process %d MB\n", c, (a - b) / 5, m }'
done
