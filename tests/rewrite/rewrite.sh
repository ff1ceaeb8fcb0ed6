#!/bin/sh
# The program's rewrites are whole at every moment. A run of penstand-drive
# rewrites quill.sup (Setup, ReverseSort, SaveConfig), folders.bak and
# folders.dat (Folder Files), keeps an earlier script and finishes the new
# one (Done). It is killed at each point where it changes a file, and made
# to find the disk full from each such point on (the fault hook fault.cpp);
# after each run every file must hold one of its whole versions. Then the
# rewrites run on full file systems (small tmpfs mounts, where mounting is
# allowed) and under a file-size limit: each says so in its box, the
# program keeps running, and the files are as they were.
#   rewrite.sh DRIVE FAULTLIB
set -u
drive=$1
fault=$2
. "$(dirname "$0")/../support/skip.sh"
top=$(mktemp -d "${TMPDIR:-/tmp}/penstand-rewrite.XXXXXX")
mounts=""
cleanup() {
  for m in $mounts; do umount "$m" 2>/dev/null; done
  rm -rf "$top"
}
trap cleanup EXIT
failed=0
# The hook comes before the sanitizer's runtime in the library order.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0:exitcode=99"

crlf() { printf '%s\n' "$1" | sed 's/$/\r/'; }
x12='^X
^X
^X
^X
^X
^X
^X
^X
^X
^X
^X
^X'
crlf "MAILFILE: inbox OUTPATH: out
FOLDER PATH: Mail
SORT: 0
$x12" > "$top/S0"
crlf "MAILFILE: inbox OUTPATH: out
FOLDER PATH: /u/ann/Mail
SORT: 0
$x12" > "$top/S1"
crlf "MAILFILE: inbox OUTPATH: out
FOLDER PATH: /u/ann/Mail
SORT: 1
$x12" > "$top/S2"
crlf "work
alpha" > "$top/F0"
printf '# !/bin/csh\necho an earlier run\necho Done\n' > "$top/E0"
printf 'From ann@example.org Mon Jan  3 10:00:00 1994\nDate: one\n\nfirst\n' > "$top/inbox"

# A fresh folder with the fixtures.
fixture() {
  mkdir -p "$1/out"
  cp "$top/S0" "$1/quill.sup"
  cp "$top/F0" "$1/folders.dat"
  cp "$top/inbox" "$1/inbox"
}

cat > "$top/work.drive" <<'EOF'
start
expect box "Alert" "The earlier output file was kept as out/quill.out.1; it is finished"
answer OK
menu Setup
type IDC_SETUP_FOLDERPATH "/u/ann/Mail"
click IDC_SETUP_OK
menu ReverseSort
menu SaveConfig
menu FolderFile
type IDC_FILES_COMBO "new"
click IDC_FILES_ADD
click IDC_FILES_DONE
menu Compose
type IDC_COMPOSE_TO "a@example.org"
click IDC_COMPOSE_SEND
select 0
menu Done
expect ended
EOF

# The run without faults gives the new versions.
clean=$top/clean
fixture "$clean"
cp "$top/E0" "$clean/out/quill.out"
if ! out=$(cd "$clean" && "$drive" "$top/work.drive" 2>&1); then
  echo "FAIL the run without faults:"; echo "$out"; exit 1
fi
cp "$clean/quill.sup" "$top/S3"
cp "$clean/folders.dat" "$top/F1"
cp "$clean/folders.bak" "$top/B1"
cp "$clean/out/quill.out" "$top/NEW"
# The script's name in the host's run record (its qid line) holds the time of
# Done, so scripts are compared without it.
sed '/^set qid = /d' "$top/NEW" > "$top/NEW.noid"
crlf "alpha
new
work" | cmp -s - "$top/F1" || { echo "FAIL folders.dat after the run"; cat "$top/F1"; exit 1; }
cmp -s "$top/F0" "$top/B1" || { echo "FAIL folders.bak after the run"; exit 1; }
cmp -s "$top/E0" "$clean/out/quill.out.1" || { echo "FAIL the earlier script was not kept"; exit 1; }
grep -q '^mail a@example.org$' "$top/NEW" || { echo "FAIL the finished script lacks the mail"; exit 1; }

one_of() {  # FILE VERSION...: the file is byte for byte one of the versions
  f=$1; shift
  for v in "$@"; do cmp -s "$f" "$v" && return 0; done
  return 1
}

# The files of folder $1 are each one whole version; says what is not.
check() {
  d=$1
  one_of "$d/quill.sup" "$top/S0" "$top/S1" "$top/S2" "$top/S3" || echo "quill.sup is no whole version"
  one_of "$d/folders.dat" "$top/F0" "$top/F1" || echo "folders.dat is no whole version"
  [ ! -e "$d/folders.bak" ] || one_of "$d/folders.bak" "$top/B1" || echo "folders.bak is no whole version"
  if [ -e "$d/out/quill.out.1" ]; then
    cmp -s "$d/out/quill.out.1" "$top/E0" || echo "the kept script is not the earlier one"
    s=$d/out/quill.out
    # A script with LF line ends is a finished one, and must be the whole.
    if [ -e "$s" ] && [ -s "$s" ] && ! head -n 1 "$s" | grep -q "$(printf '\r')\$"; then
      sed '/^set qid = /d' "$s" | cmp -s - "$top/NEW.noid" || echo "quill.out is finished only in part"
    fi
  else
    cmp -s "$d/out/quill.out" "$top/E0" || echo "the earlier script is gone"
  fi
}

# mode N: a run killed at, or finding the disk full from, counted call N.
# Prints what is wrong; returns 2 when the run went through untouched.
faulted() {
  mode=$1 at=$2
  d=$top/$mode$at
  fixture "$d"
  cp "$top/E0" "$d/out/quill.out"
  # A shell of its own runs the drive, so that its word on the kill goes
  # nowhere; the drive's own output is kept.
  out=$(sh -c 'cd "$1" && shift && "$@" 2>&1' sh "$d" \
    env LD_PRELOAD="$fault" "PENSTAND_${mode}_AT=$at" "$drive" "$top/work.drive" 2>/dev/null)
  rc=$?
  check "$d"
  case $rc in
    0) rm -rf "$d"; return 2 ;;
    1) ;;
    137) [ "$mode" = KILL ] || echo "killed (exit 137)" ;;
    *) echo "exit $rc"; echo "$out" | tail -n 5 ;;
  esac
  rm -rf "$d"
  return 0
}

for mode in KILL FULL; do
  at=1
  while [ $at -lt 2000 ]; do
    problems=$(faulted $mode $at)
    went=$?
    if [ -n "$problems" ]; then
      echo "FAIL $mode at call $at:"; echo "$problems"; failed=1
    fi
    [ $went = 2 ] && break
    at=$((at + 1))
  done
  # The run changes files at dozens of points; far fewer means the hook
  # did not take hold.
  if [ $at -lt 20 ]; then
    echo "FAIL $mode: only $((at - 1)) points were counted"; failed=1
  else
    echo "ok   $mode at each of $((at - 1)) points"
  fi
done

# A file system of SIZE mounted at DIR; false where mounting is not allowed.
mount_small() {
  mkdir -p "$2"
  mount -t tmpfs -o "size=$1" tmpfs "$2" 2>/dev/null || return 1
  mounts="$2 $mounts"
}

nofile='"No File"'
sup_box="expect box $nofile \"Can not write the quill.sup file, it is left as it was\""
out_box="expect box $nofile \"Can not write the output file, it is not complete (out/quill.out)\""
unfinished=$(crlf "# !/bin/csh
echo 'quill: this script is not finished: Penstand must finish it (Done); nothing was done' #
exit 1 #
echo 'the mail_log file will contain the log of this mail session'
if (-f mail_log) then
echo removing old mail_log file
/usr/bin/rm mail_log
endif
echo executing mail......
mail > mail_log <<'@@@@'
mail a@example.org
~s 

~.")
printf '%s\n' "$unfinished" > "$top/U"

# run NAME DIR STEPS [LIMIT]: penstand-drive in DIR (under a file-size
# limit of LIMIT blocks when given); the steps must hold.
run() {
  printf '%s\n' "$3" > "$top/$1.drive"
  if [ $# -ge 4 ]; then
    out=$(cd "$2" && ulimit -f "$4" && "$drive" "$top/$1.drive" 2>&1)
  else
    out=$(cd "$2" && "$drive" "$top/$1.drive" 2>&1)
  fi || { echo "FAIL $1:"; echo "$out"; failed=1; return 1; }
  return 0
}

if mount_small 64k "$top/full"; then
  fixture "$top/full"
  dd if=/dev/zero of="$top/full/fill" bs=4096 2>/dev/null
  run "a full disk" "$top/full" "start
expect box $nofile \"Can not open the output file. Use the setup menu to redefine the file path\"
answer OK
menu Setup
type IDC_SETUP_FOLDERPATH \"/u/ann/Mail\"
click IDC_SETUP_OK
$sup_box
answer OK
expect box $nofile \"Can not open the output file\"
answer OK
menu ReverseSort
$sup_box
answer OK
menu SaveConfig
$sup_box
answer OK
menu FolderFile
expect box $nofile \"Can not write a backup file for folders.dat\"
answer OK
menu Done
expect ended" &&
  cmp -s "$top/full/quill.sup" "$top/S0" && cmp -s "$top/full/folders.dat" "$top/F0" &&
    [ ! -e "$top/full/folders.bak" ] && echo "ok   a full disk" ||
    { [ $failed = 1 ] || { echo "FAIL a full disk: a file changed"; failed=1; }; }

  mkdir -p "$top/fullout"
  fixture "$top/fullout"
  if mount_small 4k "$top/fullout/out"; then
    run "an output folder that fills up at Done" "$top/fullout" "start
menu Compose
type IDC_COMPOSE_TO \"a@example.org\"
click IDC_COMPOSE_SEND
menu Done
$out_box
answer OK
expect window \"Penstand - inbox\"
key Alt+F4
expect box \"Alert\" \"Quit without Done? Your marks will be lost; the mail you sent stays in the output file\"
answer OK
$out_box
answer OK
expect window \"Penstand - inbox\"" && cmp -s "$top/fullout/out/quill.out" "$top/U" &&
      [ ! -e "$top/fullout/out/quill.out.tmp" ] && echo "ok   an output folder that fills up at Done" ||
      { [ $failed = 1 ] || { echo "FAIL an output folder that fills up: the script changed"; failed=1; }; }
  fi
else
  skip_part "the full file systems" "tmpfs cannot be mounted here"
fi

fixture "$top/limit"
run "a file-size limit at Done" "$top/limit" "start
menu Compose
type IDC_COMPOSE_TO \"a@example.org\"
click IDC_COMPOSE_SEND
menu Done
$out_box
answer OK
expect window \"Penstand - inbox\"
expect file out/quill.out \"$(printf '%s' "$unfinished" | sed 's/\r$/\\r\\n/' | tr -d '\n')\"" 8 &&
  echo "ok   a file-size limit at Done"

exit $failed
