#!/bin/sh
# Every way the program ends without Done, as a table of runs of
# penstand-drive: with work not yet written the user is asked (Cancel keeps
# the program running); on OK, and on SIGTERM or SIGHUP without a question,
# the script is finished with the mail sent and no action lines; without
# work nothing is asked and the script says on the host that it holds no
# work.
#   close.sh DRIVE
set -u
drive=$1
top=$(mktemp -d "${TMPDIR:-/tmp}/penstand-close.XXXXXX")
trap 'rm -rf "$top"' EXIT
failed=0
n=0

setup='MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 1\r\n'
mbox='From ann@example.org Mon Jan  3 10:00:00 1994\nDate: one\nStatus: RO\n\nfirst\n\nFrom bob@example.org Tue Jan  4 11:00:00 1994\nDate: two\n\nsecond\n'
question='expect box "Alert" "Quit without Done? Your marks will be lost; the mail you sent stays in the output file"'
unused='# !/bin/csh\necho '"'"'quill: Penstand was closed without Done and put no work into this script; nothing was done'"'"'\nexit 0\n'
send='menu Compose
type IDC_COMPOSE_TO "a@example.org"
type IDC_COMPOSE_BODY "hi"
click IDC_COMPOSE_SEND'
sent='expect heredoc out/quill.out "mail a@example.org\n~s \nhi\n~.\nq\n"'
untouched="expect file out/quill.out \"$unused\""

# case NAME STEPS: STEPS run after start in a fresh folder with the setup
# file, the mail file (message 1 read in the copy, 2 unread) and "out".
case_run() {
  n=$((n + 1))
  dir=$top/$n
  mkdir -p "$dir/out"
  printf "$setup" > "$dir/quill.sup"
  printf "$mbox" > "$dir/inbox"
  printf 'start\n%s\n' "$2" > "$top/$n.drive"
  if out=$(cd "$dir" && "$drive" "$top/$n.drive" 2>&1); then
    echo "ok   $1"
  else
    echo "FAIL $1:"; echo "$out"; failed=1
  fi
}

case_run "Alt+F4 with mail sent and a mark, OK" "$send
select 1
key Alt+F4
$question
answer OK
expect ended
$sent"

case_run "the system menu's Close with a mark only, Cancel, then OK" "select 1
key Alt+Space
key c
$question
answer Cancel
expect window \"Penstand - inbox\"
key Alt+F4
$question
answer OK
expect ended
$untouched"

case_run "Alt+F4 after reading a message the copy had as read: nothing to ask" "select 0
key Alt+F4
expect ended
$untouched"

case_run "SIGTERM with mail sent and a mark: no question" "$send
select 1
signal TERM
expect ended
$sent"

case_run "SIGHUP with mail sent: no question" "$send
signal HUP
expect ended
$sent"

case_run "SIGTERM while the Setup dialog is open" "$send
menu Setup
expect window \"Setup\"
signal TERM
expect ended
$sent"

case_run "SIGTERM with the close question open" "$send
key Alt+F4
$question
signal TERM
expect ended
$sent"

case_run "SIGHUP with nothing done" "signal HUP
expect ended
$untouched"

exit $failed
