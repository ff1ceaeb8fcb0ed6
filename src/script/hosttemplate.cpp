// The part of the output script that prepares the host and starts its mail
// program, as the C shell reads it. It follows the script's "endif" line;
// the generator (hostblock.cpp) fills in the placeholders:
//   @AWK@   @GRD@   @MAIL@   closing words of the two helper files and of
//                            the mail here-document
//   a line @GUARD@          the guard's data lines
//   a line @HEREDOC@        the mail here-document's lines
// Nothing taken from a mailbox or from a mail is put into a C shell word:
// the guard's data go into a helper file, the mail lines into the
// here-document, and the shell sees only what awk prints, which is digits.
#include "script/hostblock.h"

// Writes one awk program to the host and runs it three times, each run steering the next step. The
// detect run names the mail program, which picks the heading rule for the guard, the rewriting in
// the filter and the mail command. The guard run prints the message count and then the number of
// each listed message that is absent or differs: with five messages and a changed third it prints
// "5 3". More than one number, or a count of 0, sets qdrop. The filter then passes only new mails
// and "q", skipping each reply through its "~." line, while mail opens the empty quill.box.
const char *const kHostTemplate =
    R"CSH(# The helper program: tells the host's mail program by its answer to -V,
# numbers the host mailbox as that program does and compares it with the
# copy (task=guard), and rewrites the here-document for the program
# (task=filter).
cat > quill.awk <<@AWK@
function snailhead(s) { return s ~ /:/ }
function gnudate(s) {
  return s ~ / [A-Z][a-z][a-z] [A-Z][a-z][a-z] ( [0-9]|[0-9][0-9]) [0-9][0-9]:[0-9][0-9](:[0-9][0-9])?( [A-Z]+| [+-][0-9][0-9][0-9][0-9])* [0-9][0-9][0-9][0-9]( remote from .*)?$/
}
function bsdhead(s) { return s ~ /^From +[^ ]+ +[^ ]/ }
function begin(s) { n++; from[n] = s; id[n] = ""; inhead = 1; inid = 0 }
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
function header(s) {
  if (s == "") { inhead = 0; inid = 0; return }
  if (inid && s ~ /^[ \t]/) { id[n] = id[n] " " s; return }
  inid = 0
  if (id[n] == "" && tolower(substr(s, 1, 11)) == "message-id:") {
    id[n] = substr(s, 12); inid = 1
  }
}
function addrs(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function bare(s,   i, c, q, d, a, w, cur, ang, got, out) {
  for (i = 1; i <= length(s) + 1; i++) {
    c = i <= length(s) ? substr(s, i, 1) : ","
    if (q || d) {
      if (c == "\\") i++
      else if (q && c == "\"") q = 0
      else if (d && c == "(") d++
      else if (d && c == ")") d--
    } else if (a) {
      if (c == ">") { a = 0; got = 1 } else ang = ang c
    } else if (c == "\"") q = 1
    else if (c == "(") d = 1
    else if (c == "<") { a = 1; ang = "" }
    else if (c == ",") {
      w = addrs(got ? ang : cur); if (w != "") out = out (out == "" ? "" : " ") w
      cur = ""; ang = ""; got = 0
    } else cur = cur c
  }
  return out
}
function oddslash(s) { return s ~ /(^|[^\\])(\\\\)*\\$/ }
function flush(   i) {
  print "set editheaders"; print "mail"; print "To: " to
  if (cc != "") print "Cc: " cc
  if (subj != "") print "Subject: " subj
  print ""
  for (i = 1; i <= nb; i++) print body[i]
  print "."; print "unset editheaders"
}
BEGIN { prev = 1; st = 0 }
task == "detect" {
  if ($0 ~ /GNU Mailutils/) p = "gnu"
  else if ($0 ~ /^[sS]-nail /) p = "snail"
  else if (p == "" && $0 ~ /[Uu]sage: .*-[A-Za-z]*I/) p = "bsd"
  next
}
task == "guard" && FILENAME == ARGV[1] {
  if (substr($0, 1, 2) == "n ") { k = substr($0, 3) + 0; want[k] = 1; order[++nw] = k }
  else if (substr($0, 1, 2) == "f ") wfrom[k] = substr($0, 3)
  else if (substr($0, 1, 2) == "i ") wid[k] = substr($0, 3)
  next
}
task == "guard" {
  s = $0
  if (pend) {
    pend = 0
    if (snailhead(s)) begin(cand)
  }
  if (prev && substr(s, 1, 5) == "From ") {
    if (prog == "snail") { pend = 1; cand = s; prev = 0; next }
    if ((prog == "gnu" && gnudate(s)) || (prog == "bsd" && bsdhead(s))) { begin(s); prev = 0; next }
  }
  if (inhead) header(s)
  prev = (s == "")
  next
}
task == "filter" && st == 0 {
  if ($0 ~ /^mail( |$)/) {
    st = 1; nb = 0; to = addrs(substr($0, 5)); cc = ""; subj = ""
    if (prog == "bsd") print "mail " bare(to)
    else if (prog != "gnu") print
    next
  }
  if ($0 ~ /^[rR] /) { st = drop ? 3 : 2; if (!drop) print; next }
  if (drop && $0 != "q") next
  if (prog == "snail" && $0 ~ /^[0-9]+$/) { print "type " $0; next }
  print; next
}
task == "filter" && $0 == "~." {
  if (st == 1 && prog == "gnu") flush()
  else if (st == 2) print (prog == "gnu" ? "." : $0)
  else if (st == 1) print
  st = 0; next
}
task == "filter" && st == 3 { next }
task == "filter" && prog == "bsd" && st == 1 && substr($0, 1, 3) == "~c " { print "~c " bare(substr($0, 4)); next }
task == "filter" && prog == "snail" && substr($0, 1, 3) == "~s " && st == 1 && oddslash($0) { print $0 " "; next }
task == "filter" && prog == "snail" && substr($0, 1, 3) != "~c " && oddslash($0) {
  s = $0
  if (substr(s, 1, 2) == "~~") s = substr(s, 2)
  print "~r - 'QUILL_LINE'"; print s; print "QUILL_LINE"; next
}
task == "filter" && prog != "gnu" { print; next }
task == "filter" && st == 1 && nb == 0 && substr($0, 1, 3) == "~s " { subj = substr($0, 4); next }
task == "filter" && st == 1 && nb == 0 && substr($0, 1, 3) == "~c " { cc = cc (cc == "" ? "" : ", ") addrs(substr($0, 4)); next }
task == "filter" {
  s = $0
  if (substr(s, 1, 2) == "~~") s = substr(s, 2)
  if (st == 1) body[++nb] = s; else print s
}
END {
  if (task == "detect") print (p == "" ? "unknown" : p)
  if (task == "guard") {
    for (i = 1; i <= n; i++) id[i] = trim(id[i])
    line = n + 0
    for (j = 1; j <= nw; j++) {
      k = order[j]
      if (k > n || from[k] != wfrom[k] || (wid[k] != "" && id[k] != wid[k])) line = line " " k
    }
    print line
  }
}
@AWK@
# The messages the work acts on or replies to, as they were in the copy:
# "n" and the number, "f" and its "From " line, "i" and its Message-ID.
cat > quill.grd <<@GRD@
@GUARD@
@GRD@
/usr/bin/rm -f quill.box quill.ver
# The script's own commands run in the C locale. tcsh decodes the script's
# bytes in the locale it started with and mangles those that are not valid
# there (Latin-1 text under UTF-8), so tcsh runs the script again, started
# in the C locale. The mail program gets the user's locale back.
if ($?tcsh && ! $?QUILL_C && -f "$0") then
setenv QUILL_C 1
if ($?LC_ALL) then
setenv QUILL_LC_ALL "$LC_ALL"
endif
exec env LC_ALL=C tcsh "$0"
endif
set qenv = (env -u LC_ALL -u QUILL_C)
if ($?QUILL_LC_ALL) then
set qenv = (env -u QUILL_C -u QUILL_LC_ALL "LC_ALL=$QUILL_LC_ALL")
else if ($?LC_ALL && ! $?QUILL_C) then
set qenv = (env "LC_ALL=$LC_ALL")
endif
setenv LC_ALL C
# The mail program: s-nail and GNU mail say their version, bsd-mailx and
# the BSD mails answer with a usage line that lists -I.
mail -V < /dev/null >& quill.ver
set qp = `awk -v task=detect -f quill.awk quill.ver`
if ("$qp" == unknown) then
echo "quill: this mail program is not one the script knows; nothing was done. It said:"
sed -n 1,2p quill.ver
/usr/bin/rm -f quill.awk quill.grd quill.ver
exit 1
endif
# The user's system mailbox, for the program and for the guard.
if ($?MAIL) then
set qbox = "$MAIL"
else if ($?USER) then
set qbox = "/var/mail/$USER"
else
set qbox = "/var/mail/`id -un`"
endif
setenv MAIL "$qbox"
if ($?MBOX) then
set qmbox = "$MBOX"
else
set qmbox = "$HOME/mbox"
endif
# The guard: the first number is how many messages the host mailbox holds,
# any further ones are messages that are not those of the copy.
set qin = "$qbox"
if (! -r "$qin") set qin = /dev/null
set qg = (`awk -v task=guard -v prog=$qp -f quill.awk quill.grd "$qin"`)
if ($#qg == 0) set qg = (0)
set qdrop = 0
if ($#qg > 1) then
echo "quill: messages $qg[2-] of $qbox are not the ones of the copy this script was made from"
echo "quill: only the new mail is sent; copy the mailbox again to redo the rest"
set qdrop = 1
endif
if ($qg[1] == 0) set qdrop = 1
# With nothing to act on, the program reads an empty mailbox of its own, so
# that it starts (bsd-mailx and GNU mail leave at once on an empty spool)
# and cannot touch the host mailbox.
if ($qdrop) cp /dev/null quill.box
switch ($qp)
case bsd:
set qm = (mail -I)
if ($qdrop) set qm = (mail -I -f quill.box)
breaksw
case snail:
set qm = (mail '-#' -S noquote -S ttycharset=iso-8859-1 -S sendcharsets=iso-8859-1 -S "MBOX=$qmbox" -f "%:$qbox")
if ($qdrop) set qm = (mail '-#' -S noquote -S ttycharset=iso-8859-1 -S sendcharsets=iso-8859-1 -f quill.box)
breaksw
case gnu:
set qm = (mail)
if ($qdrop) set qm = (mail -E 'set emptystart' -f quill.box)
breaksw
endsw
echo executing mail......
awk -v task=filter -v prog=$qp -v drop=$qdrop -f quill.awk <<@MAIL@ | $qenv:q $qm:q > mail_log
@HEREDOC@
@MAIL@
/usr/bin/rm -f quill.awk quill.grd quill.ver quill.box
)CSH";
