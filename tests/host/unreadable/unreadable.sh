#!/bin/sh
# Runs penstand-drive as an unprivileged user on files it may not read or
# write, and checks the message boxes and that the files are left alone.
# Root reads and writes everything, so the cases need a user without those
# rights: the test skips (77) when it cannot switch to one.
#   unreadable.sh DRIVE     DRIVE: the built penstand-drive
set -u
drive=$1
user=nobody
. "$(dirname "$0")/../../support/skip.sh"
[ "$(id -u)" = 0 ] || skip_test "not root: cannot run as an unprivileged user"
uid=$(id -u $user 2>/dev/null) || skip_test "no user $user"
gid=$(id -g $user)
as_user() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups "$@"
}

top=$(mktemp -d "${TMPDIR:-/tmp}/penstand-unreadable.XXXXXX")
chmod 755 "$top"
trap 'rm -rf "$top"' EXIT
failed=0
n=0

setup='MAILFILE: in OUTPATH: out\nFOLDER PATH: Mail\nSORT: 0 ENVELOPE\n'
mbox='From a@example.org Mon Jan  3 10:00:00 1994\nDate: Mon, 3 Jan 1994\nSubject: one\n\nfirst\n'

# case NAME PREPARE STEPS: a fresh folder owned by the user holding a setup
# file, the mail file "in" and the output folder "out"; PREPARE runs there
# as root (to take rights away), then STEPS run as the user.
case_run() {
  name=$1 prepare=$2 steps=$3
  n=$((n + 1))
  dir=$top/$n
  mkdir -p "$dir/out"
  printf "$setup" > "$dir/quill.sup"
  printf "$mbox" > "$dir/in"
  chown -R "$uid:$gid" "$dir"
  (cd "$dir" && eval "$prepare")
  before=$(cd "$dir" && ls -l --time-style=+ quill.sup in folders.dat 2>/dev/null; cat quill.sup in folders.dat 2>/dev/null | cksum)
  printf '%s\n' "$steps" > "$top/$n.drive"
  out=$(cd "$dir" && as_user "$drive" "$top/$n.drive" 2>&1)
  rc=$?
  after=$(cd "$dir" && ls -l --time-style=+ quill.sup in folders.dat 2>/dev/null; cat quill.sup in folders.dat 2>/dev/null | cksum)
  if [ $rc != 0 ]; then
    echo "FAIL $name (exit $rc):"; echo "$out"; failed=1
  elif [ "$before" != "$after" ]; then
    echo "FAIL $name: a file changed"; echo "$before"; echo "$after"; failed=1
  else
    echo "ok   $name"
  fi
}

case_run "the setup file cannot be read" "chmod 000 quill.sup" \
'start
expect box "No File" "Can not open the quill.sup file"
answer OK
expect box "No File" "Can not open the quill.sup file"
answer OK
expect box "No File" "Can not open the output file. Use the setup menu to redefine the file path"
answer OK
expect window "Setup"
expect text IDC_SETUP_MAILFILE ""
type IDC_SETUP_MAILFILE "in"
type IDC_SETUP_OUTPATH "out"
type IDC_SETUP_FOLDERPATH "Mail"
click IDC_SETUP_OK
expect box "No File" "Can not open  quill.sup file"
answer OK
expect box "No File" "Can not open the quill.sup file"
answer OK
expect box "No File" "Can not open the output file"
answer OK
expect nowindow "Setup"
expect list
menu ReverseSort
expect box "No File" "Can not open the quill.sup file"
answer OK
menu SaveConfig
expect box "No File" "Can not open the setup file"
answer OK
menu Done
expect ended
expect nofile out/quill.out'

case_run "the mail file cannot be read" "chmod 000 in" \
'start
expect box "No File" "Can not open your mail file, execute the setup"
answer OK
expect list
menu ReadMailFile
answer OK
expect box "No File" "Can not open your mail file, execute the setup in the config menu"
answer OK
menu Done
expect ended'

case_run "the output folder cannot be written" "chmod 555 out" \
'start
expect box "No File" "Can not open the output file. Use the setup menu to redefine the file path"
answer OK
expect list "   1   a@example.org Mon Jan  3 10:00:00 1994"
select 0
menu Delete
menu Done
expect ended
expect nofile out/quill.out'

case_run "folders.dat cannot be read" "printf 'inbox\n' > folders.dat; chmod 000 folders.dat" \
'start
menu FolderFile
expect box "No File" "Can not open folders.dat"
answer OK
expect nowindow "Folder Files"
select 0
menu Save
expect box "NoFile" "Can not open the folders.dat file. Did you create one?"
answer OK
expect window "Choose Folder"
click IDC_CHOOSE_CANCEL
expect box "Canceling" "You are canceling, no file folder accepted?"
answer OK
expect list "   1 R a@example.org Mon Jan  3 10:00:00 1994"
menu Done
expect ended'

case_run "folders.bak cannot be written" "printf 'inbox\n' > folders.dat; : > folders.bak; chmod 444 folders.bak" \
'start
menu FolderFile
expect box "No File" "Can not open a backup file for folders.dat"
answer OK
expect nowindow "Folder Files"
menu Done
expect ended'

case_run "folders.dat cannot be written" "printf 'inbox\n' > folders.dat; chmod 444 folders.dat" \
'start
menu FolderFile
expect window "Folder Files"
click IDC_FILES_DONE
expect box "No File" "Can not open folders.dat file"
answer OK
expect nowindow "Folder Files"
menu Done
expect ended'

case_run "the current folder is read-only, the output folder is not" "chmod 555 ." \
'start
menu Done
expect ended
expect heredoc out/quill.out <<END
q
END'

case_run "the temp file cannot be written" ": > quill.tmp; chmod 444 quill.tmp" \
'start
menu SaveConfig
expect box "No File" "Can not open the temp file"
answer OK
menu Setup
type IDC_SETUP_MAILFILE "in"
type IDC_SETUP_OUTPATH "out"
click IDC_SETUP_OK
expect box "No File" "Can not open  quill.sup file"
answer OK
menu Done
expect ended'

exit $failed
