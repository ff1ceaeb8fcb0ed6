# !/bin/csh
# Run it with "csh quill.out" in the folder where mail_log should go. It runs
# once: "csh quill.out again" runs it once more, on purpose.
# The script's own commands run in the C locale. tcsh decodes the script's
# bytes in the locale it started with and mangles those that are not valid
# there (Latin-1 text under UTF-8), so tcsh runs the script again, started
# in the C locale. The mail program gets the user's locale back.
unset echo verbose
if ($?tcsh && ! $?QUILL_C && -f "$0") then
setenv QUILL_C 1
if ($?LC_ALL) then
setenv QUILL_LC_ALL "$LC_ALL"
endif
exec env LC_ALL=C tcsh "$0" $argv:q
endif
set qenv = (env -u LC_ALL -u QUILL_C)
if ($?QUILL_LC_ALL) then
set qenv = (env -u QUILL_C -u QUILL_LC_ALL "LC_ALL=$QUILL_LC_ALL")
else if ($?LC_ALL && ! $?QUILL_C) then
set qenv = (env "LC_ALL=$LC_ALL")
endif
setenv LC_ALL C
set qid = '@ID@'
set qagain = 0
set qcheck = 0
if ($#argv > 0) then
if (("$1" != again && "$1" != check) || $#argv > 1) then
echo "quill: the one argument this script takes is again or check; nothing was done"
exit 2
endif
if ("$1" == again) set qagain = 1
if ("$1" == check) set qcheck = 1
endif
if (! -f "$0" || ! -r "$0") then
echo "quill: run this script from its file, as csh quill.out; nothing was done"
exit 2
endif
setenv QUILL_SELF "$0"
# The run record and the lock live beside the script file, wherever it is
# run from; the record is kept in ~/.quill.run too, so that a copy of the
# script elsewhere knows that it ran.
set qdir = .
if ("$0" =~ */*) set qdir = "$0:h"
set qrunf = "$qdir/quill.run"
set qlock = "$qdir/quill.lock"
set qhrun = /dev/null
if ($?HOME) then
set qhrun = "$HOME/.quill.run"
endif
if (-l "$qrunf" || (-e "$qrunf" && ! -f "$qrunf")) then
echo "quill: quill.run beside the script is not a plain file; nothing was done"
exit 2
endif
# The helper files live in a folder of their own, made before the lock is
# taken: its name is in the lock, so that the folder a killed run left
# (with its copy of the mailbox) is removed by the run that takes its lock
# over, and never a folder of another run, also where process numbers and
# script names coincide (a copy of this script run elsewhere).
set qtd = /tmp
if ($?TMPDIR) then
set qtd = "$TMPDIR"
endif
setenv TMPDIR "$qtd"
set qtmp = "`\mktemp -d -t quill.$qid.$$.XXXXXXXX`"
if ("$qtmp" == "" || ! -d "$qtmp" || -l "$qtmp") then
echo "quill: mktemp could not make a folder for the helper files in $qtd; nothing was done"
exit 2
endif
\chmod 700 "$qtmp"
# One run at a time: the lock is a symbolic link, made in one step, that
# names the process and the host of the run that holds it, and its helper
# folder. A lock whose process is gone on this host is taken over.
set qhost = "`\uname -n`"
set qlocked = 0
set qkilled = 0
foreach qtry (1 2)
\ln -s "$$ $qhost $qtmp:t" "$qlock" >& /dev/null
if ($status == 0) then
set qlocked = 1
break
endif
set qown = (`\readlink "$qlock"`)
if ($#qown != 2 && $#qown != 3) break
if ("$qown[2]" != "$qhost") break
\env kill -0 "$qown[1]" >& /dev/null
if ($status == 0) break
echo "quill: a run of this script that was stopped (process $qown[1]) left its lock; it is taken over"
\rm -f "$qlock"
set qkilled = 1
end
if (! $qlocked) then
\rm -rf "$qtmp"
if ($#qown >= 2) then
echo "quill: this script is running now (process $qown[1] on $qown[2]); nothing was done. If no run is going, remove $qlock"
else
echo "quill: this script is running now ($qlock); nothing was done. If no run is going, remove $qlock"
endif
exit 1
endif
# The killed run's folder: the one its lock names, of this script and that
# process, in the same folder as this run's.
# (csh evaluates every operand of an expression: qown is set only where
# a lock was read.)
if ($qkilled) then
if ($#qown == 3) then
set qold = "$qown[3]"
if ("$qold" =~ quill.$qid.$qown[1].* && "$qold" !~ */* && -d "$qtd/$qold" && -o "$qtd/$qold") \rm -rf "$qtd/$qold"
endif
endif
setenv QUILL_TMP "$qtmp"
onintr qstop
set qlog = "$qtmp/log"
set qrec = 0
set qleave = 0
set qstep = new
set qheld = ""
set qbefore = ""
set qbox = ""
set qwho = ""
# The helper program. Its tasks: tell the host's mail program by its answer
# to -V (detect); read the run record (record); find every message the work
# names in the host mailbox as the host's program numbers it (check); feed
# the here-document to the program with the host's numbers (filter); and
# tell what was done (account).
\cat > "$qtmp/awk" <<@AWK@
@HELPER@
@AWK@
# The guard of each mailbox session (sh guard SESSION PROGRAM ARGS...):
# it keeps the mailbox's file open while the program has it, notes what
# the file held just before the program opened it (open.SESSION, its cksum),
# starts the program only where the mailbox still begins with the bytes the
# check read (want.SESSION, where known by then), and afterwards, where the
# program replaced the file when it rewrote the mailbox, looks for each
# message that came into the old file past those bytes in the new one. One
# that is not there is put back at the end of the mailbox under a dotlock
# (the lock file the programs use); where it cannot be, it is kept for
# the user. What it finds goes to the account's notes (acct). Its process
# is in pid.SESSION, and end.SESSION is there once the program has ended
# or is not started.
\cat > "$qtmp/guard" <<'QUILL_GUARD'
t=$QUILL_TMP
s=$1
shift
echo $$ > "$t/pid.$s"
if ! command exec 3< "$MAIL" 4< "$MAIL" 5< "$MAIL" 7< "$MAIL"; then
  echo none > "$t/open.$s.new" && mv -f "$t/open.$s.new" "$t/open.$s"
  echo "moved $s" >> "$t/acct"
  : > "$t/end.$s"
  cat > /dev/null
  exit 0
fi
cksum <&3 > "$t/open.$s.new" && mv -f "$t/open.$s.new" "$t/open.$s"
exec 3<&-
# The cksum of the first $1 bytes of its input, of $2 bytes.
part() {
  if [ "$1" = "$2" ]; then
    cksum
  else
    head -c "$1" | cksum
  fi
}
if [ -f "$t/want.$s" ]; then
  read w < "$t/want.$s"
  n=${w#* }
  z=$(($(wc -c < "$MAIL")))
  if [ "$(part "$n" "$z" < "$MAIL")" != "$w" ]; then
    echo "moved $s" >> "$t/acct"
    : > "$t/end.$s"
    cat > /dev/null
    exit 0
  fi
fi
"$@" 4<&- 5<&- 7<&-
st=$?
: > "$t/end.$s"
if [ -f "$t/want.$s" ] && ! [ "$MAIL" -ef /dev/fd/4 ]; then
  read w < "$t/want.$s"
  n=${w#* }
  # What the old file holds past the checked bytes is read under the
  # dotlock, so that no delivery is still writing it.
  locked=0
  why=
  if [ "$(tail -c +$((n + 1)) <&7 | head -c 1 | wc -c)" -gt 0 ]; then
    if [ ! -w "${MAIL%/*}" ] && command -v dotlockfile > /dev/null; then
      dotlockfile -l -r 1 "$MAIL.lock" && locked=2
    else
      i=0
      until (set -C; echo $$ > "$MAIL.lock") 2> /dev/null; do
        i=$((i + 1))
        [ $i -lt 50 ] && [ -w "${MAIL%/*}" ] || break
        sleep 0.1
      done
      [ $i -ge 50 ] || [ ! -w "${MAIL%/*}" ] || locked=1
    fi
    [ $locked != 0 ] || why="the lock $MAIL.lock could not be taken"
  fi
  # The old file must still begin with the check's copy (box, there for
  # the first session), but for GNU mail's count of new mail in the
  # X-IMAPbase line of the first message, which it writes over in place:
  # cmp lists the bytes that differ, and none may come after that
  # message's header lines.
  k=0
  [ ! -f "$t/box" ] || k=$(grep -abm 1 '^$' "$t/box" | cut -d: -f1)
  if [ -f "$t/box" ] && (cd "$t" && cmp -l ./box /dev/fd/4 2>&1) |
    LC_ALL=C awk -v k="${k:-0}" '$1 ~ /^[0-9]+$/ { if ($1 > k) { bad = 1; exit } next } /EOF on \.\/box/ { next } { bad = 1; exit } END { exit !bad }'; then
    echo "changed $s" >> "$t/acct"
  else
    tail -c +$((n + 1)) <&5 > "$t/added.$s"
    if [ -s "$t/added.$s" ]; then
      a=$(wc -c < "$t/added.$s")
      tail -c $((a * 2 + 1048576)) "$MAIL" > "$t/now.$s"
      k=$(LC_ALL=C awk -v task=added -v session="$s" -v whole=0 -f "$t/awk" "$t/added.$s" "$t/now.$s")
      if [ "$k" = more ]; then
        k=$(LC_ALL=C awk -v task=added -v session="$s" -v whole=1 -f "$t/awk" "$t/added.$s" "$MAIL")
      fi
      rm -f "$t/now.$s"
      if [ "$k" -gt 0 ] 2> /dev/null; then
        if [ -z "$why" ]; then
          b=$(wc -c < "$MAIL")
          case $(tail -c 2 "$MAIL" | od -An -tx1 | tr -d ' \n') in
          0a0a | "") nl=0 ;;
          *0a) nl=1 ;;
          *) nl=2 ;;
          esac
          {
            [ $nl -lt 1 ] || echo
            [ $nl -lt 2 ] || echo
            cat "$t/lost.$s"
          } >> "$MAIL"
          if [ "$(wc -c < "$MAIL")" -ne $((b + nl + $(wc -c < "$t/lost.$s"))) ]; then
            why="the mailbox could not be written"
          fi
        fi
        if [ -z "$why" ]; then
          echo "back $s $k" >> "$t/acct"
        else
          cat "$t/lost.$s" >> "$t/lostmail"
          echo "lost $s $k $why" >> "$t/acct"
        fi
      fi
    fi
    rm -f "$t/added.$s"
  fi
  if [ $locked = 1 ]; then
    rm -f "$MAIL.lock"
  elif [ $locked = 2 ]; then
    dotlockfile -u "$MAIL.lock"
  fi
  # The second session must find the mailbox as this one left it, or it
  # does nothing: GNU mail rewrites it also when it leaves with x, the same
  # messages with header lines of its own, so the new file must hold the
  # checked messages' "From " lines first, in their order.
  if [ "$s" = first ] && [ -f "$t/rest" ] && [ -f "$t/want.rest" ] && [ -f "$t/box" ]; then
    grep -a '^From ' "$t/box" > "$t/froms"
    if grep -qs "^changed $s" "$t/acct" ||
      ! grep -a '^From ' "$MAIL" 2> /dev/null | head -n "$(wc -l < "$t/froms")" 2> /dev/null | cmp -s - "$t/froms"; then
      echo none > "$t/want.rest"
    else
      cksum < "$MAIL" > "$t/want.rest"
    fi
    rm -f "$t/froms"
  fi
fi
exit $st
'QUILL_GUARD'
# The run record: this script ran (done), began and was stopped (started,
# mail, stopped), or never ran here (new).
set qrun = (new -)
set qrecs = ()
foreach qf ("$qrunf" "$qhrun")
if (-f "$qf") set qrecs = ($qrecs:q "$qf")
end
if ($#qrecs > 0) set qrun = (`\awk -v task=record -v scriptid="$qid" -f "$qtmp/awk" $qrecs:q`)
if ($qrun[1] != new && $qcheck) then
echo "quill: this script ran before here ($qrun[1] on $qrun[2]); what follows is what a run again would do"
set qagain = 1
else if ($qrun[1] != new && ! $qagain) then
if ($qrun[1] == done) then
echo "quill: this script already ran on $qrun[2] (quill.run beside it, ~/.quill.run); nothing was done now"
else if ($qrun[1] == started) then
echo "quill: this script began on $qrun[2] and was stopped before the mail program started: nothing was sent or changed then"
else
if (-f mail_log) then
echo "quill: this script was stopped on $qrun[2] while the mail program ran; what it did then is in mail_log:"
\sed -n 1,40p mail_log
else
echo "quill: this script was stopped on $qrun[2] while the mail program ran, and left no mail_log: what it did then is not known"
endif
endif
echo "quill: to run it once more, on purpose: csh $0 again"
\rm -rf "$qtmp"
\rm -f "$qlock"
exit 1
endif
# A run again after one whose mailbox session ended well does no mailbox
# work.
set qboxdone = 0
if ($qagain && $#qrecs > 0) then
\grep -q "^$qid box " $qrecs:q >& /dev/null
if ($status == 0) set qboxdone = 1
endif
# The mail program: s-nail and GNU mail say their version, bsd-mailx and
# the BSD mails answer with a usage line that lists -I.
\mail -V < /dev/null >& "$qtmp/ver"
set qp = `\awk -v task=detect -f "$qtmp/awk" "$qtmp/ver"`
if ("$qp" == gnuold) then
echo "quill: this GNU mail is older than 3.13, which may read tilde escapes in the text of a mail, and the script was not tried on it; nothing was done. It said:"
\sed -n 1,2p "$qtmp/ver"
\rm -rf "$qtmp"
\rm -f "$qlock"
exit 1
endif
if ("$qp" == unknown) then
echo "quill: this mail program is not one the script knows; nothing was done. It said:"
\sed -n 1,2p "$qtmp/ver"
\rm -rf "$qtmp"
\rm -f "$qlock"
exit 1
endif
# The user's system mailbox.
if ($?MAIL) then
set qbox = "$MAIL"
else if ($?USER) then
set qbox = "/var/mail/$USER"
else
set qbox = "/var/mail/`\id -un`"
endif
# GNU mail replaces a mailbox that is a symbolic link with a plain file
# when it rewrites it: it is given the file the link names.
if ($qp == gnu && -l "$qbox") then
set qreal = (`\readlink -f $qbox:q`)
if ($#qreal > 0) set qbox = "$qreal"
endif
setenv MAIL "$qbox"
set qwho = "`\id -un`"
# Room for the helper files: the check's copy of the mailbox, and what the
# programs keep there (s-nail about three times the mailbox): four times
# the mailbox and a megabyte, checked before anything runs.
set qroom = (ok)
set qsize = 0
if (-r "$qbox") set qsize = `\wc -c < "$qbox"`
set qroom = (`\df -Pk "$qtmp" |& \awk -v text=$qsize 'NR == 2 && $4 ~ /^[0-9]+$/ { n = int(s * 4 / 1024) + 1024; print ($4 < n ? "short " $4 " " n : "ok") }'`)
if ($#qroom == 3) then
echo "quill: the folder for the helper files, $qtd, has $qroom[2] KB free and the script needs about $qroom[3] KB (four times the mailbox); nothing was done. Set TMPDIR to a folder with room."
\rm -rf "$qtmp"
\rm -f "$qlock"
exit 1
endif
set qstep = started
if (! $qcheck) then
if (-f "$qrunf") \cp "$qrunf" "$qtmp/run"
set qwhen = "`\date +%Y-%m-%dT%H:%M:%S`"
echo "$qid $qstep $qwhen" >>! "$qtmp/run"
\mv -f "$qtmp/run" "$qrunf"
set qst = $status
if ("$qhrun" != /dev/null) echo "$qid $qstep $qwhen" >>! "$qhrun"
if ($qst != 0) then
echo "quill: quill.run cannot be written beside the script, so a second run could not be told; nothing was done"
\rm -rf "$qtmp"
\rm -f "$qlock"
exit 2
endif
endif
set qrec = 1
if (! $qcheck) then
echo 'the mail_log file will contain the log of this mail session'
if (-f mail_log || -l mail_log) then
echo removing old mail_log file
\rm -f mail_log
endif
endif
if ($?MBOX) then
set qmbox = "$MBOX"
else
set qmbox = "$HOME/mbox"
endif
\cp /dev/null "$qtmp/empty"
\cp /dev/null "$qtmp/noise"
\mkdir "$qtmp/keep"
goto qmain
# Every label comes before the mail here-document: csh looks for a label
# from the top of the script, here-documents included, so that a line of a
# mail would otherwise be taken for one.
qstop:
if ($qstep == mail) then
set qstep = stopped
else
set qstep = started
endif
set qst = 1
echo "quill: interrupted"
qend:
onintr -
set qafter = ""
if ("$qbefore" != "" && -r "$qbox") set qafter = `\wc -c < "$qbox"`
foreach qf (acct err fail)
if (! -f "$qtmp/$qf") \cp /dev/null "$qtmp/$qf"
end
# bsd-mailx writes its complaints to its output, not to its error output.
if (-f "$qlog" && "$qp" == bsd) \grep -E '^(& )*([0-9]+: Invalid message number|Unknown command: "|May not execute ")' "$qlog" >! "$qtmp/logerr"
if (! -f "$qtmp/logerr") \cp /dev/null "$qtmp/logerr"
if (-f "$qlog") then
\cat "$qtmp/err" >>! "$qlog"
\mv -f "$qlog" mail_log
if ($status != 0) echo "mail_log could not be written here; the mail program's log is lost" >>! "$qtmp/fail"
endif
if (-f "$qtmp/noise") then
\grep -v -x -F -f "$qtmp/noise" "$qtmp/err" >! "$qtmp/err.1"
\mv -f "$qtmp/err.1" "$qtmp/err"
endif
if (-f "$qtmp/lostmail") then
\cat "$qtmp/lostmail" >>! quill-lost-mail.mbox
if ($status != 0) then
echo "quill-lost-mail.mbox could not be written here; the mail it was to hold is in $qtmp/lostmail, which is left" >>! "$qtmp/fail"
set qleave = 1
endif
endif
if (-f "$qtmp/kept") then
foreach qk (`\cat "$qtmp/kept"`)
\mv -f "$qtmp/keep/$qk" "$qk"
if ($status != 0) echo "$qk could not be written here; the text of that reply is lost" >>! "$qtmp/fail"
end
endif
\awk -v task=account -v tmpdir="$qtmp" -v mailstatus=$qst -v heldwhy="$qheld" -v sizebefore="$qbefore" -v sizeafter="$qafter" -f "$qtmp/awk" "$qtmp/acct" "$qtmp/err" "$qtmp/fail" "$qtmp/logerr" > "$qtmp/said"
if ($qrec) then
if (-f "$qrunf") \cp "$qrunf" "$qtmp/run"
set qwhen = "`\date +%Y-%m-%dT%H:%M:%S`"
echo "$qid $qstep $qwhen" >>! "$qtmp/run"
\mv -f "$qtmp/run" "$qrunf"
if ("$qhrun" != /dev/null) echo "$qid $qstep $qwhen" >>! "$qhrun"
endif
echo "quill: the work of $qwho on the mailbox $qbox"
\cat "$qtmp/said"
set qok = (`\tail -n 1 "$qtmp/said"`)
if ($qleave) then
\rm -f "$qtmp/box" "$qtmp/tail"
else
\rm -rf "$qtmp"
endif
\rm -f "$qlock"
if ("$qok" != "quill: everything was done") exit 1
echo Done
exit
# After the program: what the check found; where the check ran beside the
# program and acts on no message, the program has left at once ("x") and
# the new mail goes from an empty mailbox of the script's own.
qafter:
\rm -f "$qtmp/box"
if ($qtask == run) then
set qc = (stopped 0 0 identity)
if (-f "$qtmp/checked") set qc = (`\cat "$qtmp/checked"`)
if ($#qc != 4) set qc = (stopped 0 0 identity)
\rm -f "$qtmp/tail" "$qtmp/list.1"
endif
switch ($qc[1])
case above:
set qheld = "$qbox has text above its first From line"
breaksw
case crlf:
set qheld = "$qbox has CR LF line ends"
breaksw
case moved:
set qheld = "$qbox changed while the check read it (another program rewrote it)"
breaksw
case unsure:
set qheld = "the mail program's numbering of $qbox could not be read"
if (-f "$qtmp/unsure") \cat "$qtmp/unsure"
breaksw
case stopped:
set qheld = "the mail program ended before the check had found the messages"
breaksw
endsw
if ("$qheld" == "" && $qc[4] == place) echo "quill: $qbox begins with the copy's mail; each message is found at its place"
if ("$qheld" != "") echo "quill: $qheld; no message is acted on and the mailbox is left as it is, only the new mail is sent"
if ($qc[1] == moved) echo "quill: to do the mailbox work on the mailbox as it is then: csh $0 again"
if (-f "$qtmp/skipped" && ! $qboxdone) \cat "$qtmp/skipped"
if ($qc[2] == 0 && "$qheld" == "" && @NAMED@ > 0) echo "quill: $qbox is empty or cannot be read; no message is acted on, only the new mail is sent"
# csh quill.out check: what a run now would do, and nothing else.
if ($qcheck) then
set qin = "$qtmp/map"
if ($qdrop) set qin = "$qtmp/empty"
\awk -v task=filter -v boxdone=$qboxdone -v prog=$qp -v tmpdir="$qtmp" -f "$qtmp/awk" "$qin" "$qtmp/heredoc" > "$qtmp/would"
echo "quill: check only, on ${qbox}: a run now would send:"
\cp /dev/null "$qtmp/none"
if (-f "$qtmp/sends") \awk -v task=would -v scriptid="$qid" -v tmpdir="$qtmp" -f "$qtmp/awk" "$qtmp/none" $qrecs:q
if (-f "$qtmp/kept") \sed 's/^quill-reply-\([0-9]*\)\.txt$/  not the reply to message \1 of the copy: its text would be kept in &/' "$qtmp/kept"
echo "quill: and give the mail program these commands (host numbers):"
\sed 's/^/  /' "$qtmp/would"
if (-f "$qtmp/rest") \sed 's/^S \([0-9]*\) .*/d \1 (once its folder is seen to have grown)/; s/^/  /' "$qtmp/rest"
echo "quill: check only: nothing was sent, recorded or changed"
\rm -rf "$qtmp"
\rm -f "$qlock"
exit 0
endif
if ($qtask == run && ($qc[1] != ok || $qc[2] == 0)) then
set qbefore = ""
set qsess = 0
\awk -v task=filter -v boxdone=$qboxdone -v prog=$qp -v tmpdir="$qtmp" -f "$qtmp/awk" "$qtmp/empty" "$qtmp/heredoc" > /dev/null
endif
# Where the session copied the messages to save, the second session does the
# rest: the reads, the deletes, and the delete of each message copied into a
# folder that grew.
if ($qsess && -f "$qtmp/rest") then
\awk -v task=grown -v prog=$qp -v tmpdir="$qtmp" -f "$qtmp/awk" "$qtmp/rest" | ( $qenv:q sh "$qtmp/guard" rest $qm:q >> "$qlog" ) >& "$qtmp/errb"
set qstb = $status
\cat "$qtmp/errb" >>! "$qtmp/err"
if ($qst == 0) set qst = $qstb
endif
# The mailbox work is recorded as done once its session ended with status 0,
# and its guard started the program each time.
if ($qsess) then
\grep -q "^moved " "$qtmp/acct" >& /dev/null
if ($status == 0) set qsess = 0
endif
if ($qsess && $qst == 0) then
set qwhen = "`\date +%Y-%m-%dT%H:%M:%S`"
echo "$qid box $qwhen" >>! "$qrunf"
if ("$qhrun" != /dev/null) echo "$qid box $qwhen" >>! "$qhrun"
endif
# Each mail and reply in a session of its own, in the program's send mode
# (the helper program wrote its text and command), recorded as sent where
# the program ended with status 0 and said nothing; a run again sends only
# what no run sent before.
set qsends = ()
if (-f "$qtmp/sendk") set qsends = (`\cat "$qtmp/sendk"`)
# s-nail's MTA, where it is a program, runs through a wrapper that records
# its exit status: a mail counts as sent only where the MTA ran and ended
# with status 0 (s-nail reports an MTA killed by a signal as a success).
if (-f "$qtmp/mta.sh" && $#qsends > 0) then
\chmod 700 "$qtmp/mta"
( $qenv:q sh "$qtmp/mta.sh" ) >& /dev/null
endif
foreach qk ($qsends)
\grep -q "^$qid sent.$qk " "$qrunf" "$qhrun" >& /dev/null
if ($status == 0) then
echo "again $qk" >> "$qtmp/acct"
continue
endif
( $qenv:q sh "$qtmp/send.$qk.sh" >> "$qlog" ) >& "$qtmp/sout.$qk"
set qs = $status
# The programs' remark on a mail with an empty body or subject is no
# complaint.
\grep -v "; hope that's ok" "$qtmp/sout.$qk" | \grep -v -x -F -f "$qtmp/noise" >! "$qtmp/serr.$qk"
# A mail is sent where the program ended with status 0: bsd-mailx waits
# for the MTA and ends with status 1 where it failed or was killed
# (measured), and s-nail's MTA, where wrapped, recorded status 0. What
# the program said beside it (a record folder it could not write) is shown.
# GNU mail also ends with status 0 where it drops a mail it cannot parse,
# and an s-nail whose MTA is not wrapped where the MTA was killed: a mail
# they said anything beside (noise taken out) may not have gone, and is
# not done, but it is not sent again.
set qsent = 0
set qquiet = 0
if (-z "$qtmp/serr.$qk") set qquiet = 1
# (csh has no -s: a file that is there and not empty.)
set qwrap = 0
if ($qp == snail && -f "$qtmp/mtapath") then
if (! -z "$qtmp/mtapath") set qwrap = 1
endif
if ($qs == 0) then
set qsent = 1
if ($qp != bsd && ! $qquiet && ! $qwrap) set qsent = 2
if ($qwrap) then
set qms = ()
if (-f "$qtmp/mta.$qk") set qms = (`\cat "$qtmp/mta.$qk"`)
if ($#qms != 1) then
echo "the MTA was not run" >> "$qtmp/serr.$qk"
set qsent = 0
else if ("$qms" != 0) then
echo "the MTA ended with status $qms" >> "$qtmp/serr.$qk"
set qsent = 0
endif
endif
endif
if ($qsent) then
set qwhen = "`\date +%Y-%m-%dT%H:%M:%S`"
echo "$qid sent.$qk $qwhen" >>! "$qrunf"
if ("$qhrun" != /dev/null) echo "$qid sent.$qk $qwhen" >>! "$qhrun"
if ($qquiet) then
echo "sent $qk" >> "$qtmp/acct"
else if ($qsent == 1) then
echo "said $qk" >> "$qtmp/acct"
else
echo "doubt $qk" >> "$qtmp/acct"
endif
else
echo "unsent $qk $qs" >> "$qtmp/acct"
endif
end
set qstep = done
goto qend
# The check: the host's program lists every message's size (GNU mail in
# pieces side by side), on a private read-only copy of the mailbox that
# awk makes (GNU mail rewrites a mailbox it may write, also when it leaves
# with "x"), while awk reads the same copy, or only what
# follows the copy's bytes where the mailbox begins with them; the lines
# are then cut where the list says, and each message the work names is
# looked for by its place or by what identifies it. For bsd-mailx and
# s-nail, the helper program runs the check itself while the program that
# does the work opens the mailbox, and then feeds it.
qmain:
set qsess = 1
set qc = (ok 0 0 identity)
set qtask = filter
set qin = "$qtmp/map"
\cp /dev/null "$qtmp/map"
if (-r "$qbox" && ! -z "$qbox") then
if ($qp != gnu && @NAMED@ > 0 && ! $qcheck) then
set qtask = run
set qin = "$qtmp/empty"
else
set qc = (`\awk -v task=check -v prog=$qp -v tmpdir="$qtmp" -v dataline=@DATALINE@ -f "$qtmp/awk" < /dev/null`)
\rm -f "$qtmp/tail"
if ($#qc != 4) set qc = (unsure 0 0 identity)
endif
endif
set qdrop = 0
if ($qtask == filter && ($qc[1] != ok || $qc[2] == 0)) set qdrop = 1
# The mailbox session; with nothing to act on there is none (the mails are
# sent in sessions of their own).
switch ($qp)
case bsd:
set qm = (mail -I)
breaksw
case snail:
set qm = (mail '-#' -S ttycharset=iso-8859-1 -S noverbose -S "MBOX=$qmbox" -f "%:$qbox")
breaksw
case gnu:
set qm = (mail)
breaksw
endsw
# What the program says at its start whatever it is given (the warnings of
# your or the system's start-up files: an obsolete variable, a file sourced
# that is not there) is no complaint about the work: a session that does
# nothing is asked once, and those lines are taken out of what the
# sessions said.
set qnull = (mail -N -f ./empty)
if ($qp == snail) set qnull = (mail '-#' -X x)
if ($qp == gnu) set qnull = (mail -E 'unset verbose' -N -f ./empty)
( cd "$qtmp" && $qenv:q $qnull:q < /dev/null > /dev/null ) >& "$qtmp/noise"
\cat > "$qtmp/heredoc" <<@MAIL@
@HEREDOC@
@MAIL@
if ($qcheck) goto qafter
set qstep = mail
if (-f "$qrunf") \cp "$qrunf" "$qtmp/run"
set qwhen = "`\date +%Y-%m-%dT%H:%M:%S`"
echo "$qid $qstep $qwhen" >>! "$qtmp/run"
\mv -f "$qtmp/run" "$qrunf"
if ("$qhrun" != /dev/null) echo "$qid $qstep $qwhen" >>! "$qhrun"
set qbefore = ""
if (! $qdrop) set qbefore = `\wc -c < "$qbox"`
echo executing mail......
if ($qdrop) then
\awk -v task=filter -v boxdone=$qboxdone -v prog=$qp -v tmpdir="$qtmp" -f "$qtmp/awk" "$qtmp/empty" "$qtmp/heredoc" > /dev/null
set qsess = 0
else
\awk -v task=$qtask -v boxdone=$qboxdone -v prog=$qp -v tmpdir="$qtmp" -v dataline=@DATALINE@ -v session=first -f "$qtmp/awk" "$qin" "$qtmp/heredoc" | ( $qenv:q sh "$qtmp/guard" first $qm:q > "$qlog" ) >& "$qtmp/err"
set qst = $status
endif
goto qafter
@DATA@
echo Done
