#!/bin/sh
# A mailbox of 100,000 messages, made here: penstand-drive lists it whole,
# goes to its oldest message and back to the newest, deletes that, saves
# the one after it into a folder and chooses Done; the script then runs with csh on each host mail
# program, whose mailbox is that mailbox, and must find both messages past
# 32,767 and 65,535 by their numbers and carry the two actions out.
#   large.sh DRIVE     DRIVE: the built penstand-drive
set -u
drive=$1
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/../support/skip.sh"
. "$here/hostenv.sh" || exit 1
command -v csh >/dev/null || skip_test "csh is not installed"
n=100000
work=$HOSTENV_HOME/large
rm -rf "$work"
mkdir -p "$work/out" "$work/Mail"
awk -v n=$n 'BEGIN {
  for (i = 1; i <= n; i++)
    printf "From user%d@example.org Mon Jan  1 10:00:00 2024\nFrom: user%d@example.org\nSubject: message %d\nDate: Mon, 1 Jan 2024 10:00:00 +0000\nMessage-ID: <%d.large@example.org>\n\nbody of message %d\n\n", i % 977, i % 977, i, i, i
}' > "$work/inbox"
cat > "$work/large.drive" <<END
write quill.sup <<SUP crlf
MAILFILE: inbox OUTPATH: out
FOLDER PATH: $work/Mail
SORT: 0
SUP
write folders.dat <<FOLDERS crlf
kept
FOLDERS
start
expect nobox
expect shows "100000   user346@example.org"
key End
expect shows "   1 R user1@example.org"
key Home
menu Delete
expect shows "99999 R user345@example.org"
menu Save
pick IDC_CHOOSE_COMBO "kept"
click IDC_CHOOSE_OK
expect shows "99999 S user345@example.org"
menu Done
expect ended
expect heredoc out/quill.out <<HEREDOC
1
s 99999 $work/Mail/kept
d 100000
q
HEREDOC
END
out=$(cd "$work" && "$drive" large.drive 2>&1) || { echo "FAIL penstand-drive:"; echo "$out"; exit 1; }
chown -R "$HOSTENV_USER" "$work"

failed=0
ran=0
# The host mailbox: the copy itself (each message found at its place), and
# the copy without its first message (each found by what identifies it, one
# number lower).
tail -n +9 "$work/inbox" > "$work/moved"
for p in bsd-mailx s-nail mailutils; do
  hostenv_have "$p" || { skip_part "$p" "it is not installed"; continue; }
  ran=$((ran + 1))
  for host in inbox moved; do
  hostenv_reset
  cp "$work/$host" "$HOSTENV_MAIL"
  rm -f "$work/out/mail_log" "$work/out/quill.run" "$HOSTENV_HOME/.quill.run" "$work/Mail/kept"
  start=$(date +%s.%N)
  out=$(hostenv_run "$p" sh -c "cd '$work/out' && csh quill.out" 2>&1)
  rc=$?
  took=$(echo "$(date +%s.%N) - $start" | bc)
  echo "--- $p, host mailbox $host (exit $rc, $took s):"
  echo "$out" | tail -n 4
  ok=1
  if [ $host = inbox ]; then
    [ $rc = 0 ] || { echo "FAIL $p: the script exited $rc"; ok=0; }
    [ "$(echo "$out" | tail -n 1)" = "Done" ] || { echo "FAIL $p: the script did not end with Done"; ok=0; }
  else
    # Message 1 is not there to be read; only that is left undone.
    [ $rc = 1 ] || { echo "FAIL $p: the script exited $rc, not 1"; ok=0; }
    [ "$(echo "$out" | grep -c '^  not done: ')" = 1 ] && echo "$out" | grep -q '^  not done: read message 1$' ||
      { echo "FAIL $p: more or other than reading message 1 was not done"; ok=0; }
  fi
  ! grep -q '^Message-ID: <100000\.large@' "$HOSTENV_MAIL" || { echo "FAIL $p: message 100000 is still there"; ok=0; }
  for keep in 2 32767 32768 65535 65536 99998; do
    grep -q "^Message-ID: <$keep\\.large@" "$HOSTENV_MAIL" || { echo "FAIL $p: message $keep was lost"; ok=0; }
  done
  [ "$(grep -c '^Message-ID: ' "$work/Mail/kept" 2>/dev/null)" = 1 ] &&
    grep -q '^Message-ID: <99999\.large@' "$work/Mail/kept" ||
    { echo "FAIL $p: the folder does not hold message 99999 alone"; ok=0; }
  [ $ok = 1 ] && echo "ok $p $host" || failed=1
  done
done
[ $ran -gt 0 ] || skip_test "no host mail program is installed"
exit $failed
