# The script's helper program: one program for the tasks of the script,
# chosen with -v task=.
#
# Its globals, by what sets them. A name that is not here is a function's
# local missing from its parameter list (the helper's test checks this):
#   given with -v: task prog tmpdir dataline scriptid mailstatus heldwhy
#     sizebefore sizeafter boxdone session whole
#   the keys: ordof ordmade
#   detect and record: detected lastrun runat version versionparts sentwhen
#   sends and saves: nsends nmails inreplyto sendwhat replydata senddesc
#     folderno folderpath foldersize foldergrew nfolders splitsaves itemno
#     firstcopy
#     textline
#   check: alikecount ambiguous badwhy boxlines byhead byheadmade byid
#     byidmade byplace copyemptyline copylines crlf dropall emptybefore
#     foundat fromcr fromline gluedat headkey headplaces iddata idscmd isgnu
#     fromcopy joinlevel jointop lastempty leadrecord leadtext listcmd listsize
#     mapfile matchcount matchedby maxnum ndata nearby nextdata nextline
#     nfrom nheads nlists nplace nscanned nsizelines nsizes nskipped numcmd
#     nwork openend openlast openuntil placed placelines runinto selfcmd
#     sizelines skipped tailline textabove verdict walked walkfrom workat
#     workof workorder worksof
#   added: seenmail nlostmail lostmail
#   filter: filtering hostof mailstate mailto mailcc subject mailbody nbody
#     copyno hostno verb action savepath keptfile keptnames text
#   account: counts savecount saveorder nsaves keptlines nkept skiplines
#     nskiplines faillines nfail warnlines nwarn nerrors errtext entry
#     againlines nagain beforelines nbefore unsentlines nunsent errfile
#     saidlines nsaid guardsaid lostwhy
#
# A text's key is "L" and the text, or its digest where the text is longer
# than 1,000 bytes; it is written out where it is made, once a message.
function key(s) { return length(s) > 1000 ? digest(s) : "L" s }
function ordinit(   i) { for (i = 1; i < 256; i++) ordof[sprintf("%c", i)] = i; ordmade = 1 }
function digest(s,   i, n, a, b, c) {
  if (!ordmade) ordinit()
  n = length(s); a = 0; b = 0
  for (i = 1; i <= n; i++) {
    c = ordof[substr(s, i, 1)]
    a = (a * 257 + c) % 2147483647; b = (b * 263 + c) % 2147483629
  }
  return sprintf("H%d:%.0f:%.0f", n, a, b)
}
function volatile(s) {
  s = tolower(s)
  return s ~ /^(status|x-status|x-uid|x-imap|x-imapbase|x-keywords|content-length|lines):/
}
# The key of the header lines that identify a message (h, its header
# text): those lines without the ones mail programs rewrite and their
# continuation lines, each without a trailing CR and ending in a line
# break, written with each backslash doubled and each line break as a
# backslash and "n"; or the digest of the lines where that is longer than
# 1,000 bytes.
function stablekey(h,   n, a, j, s, out, raw, skip, b, m, i) {
  n = split(h, a, "\n")
  for (j = 1; j <= n; j++) {
    s = a[j]
    if (substr(s, length(s)) == "\r") s = substr(s, 1, length(s) - 1)
    if (s !~ /^[ \t]/) skip = volatile(s)
    if (skip) continue
    raw = raw s "\n"
    if (index(s, "\\")) { m = split(s, b, "\\"); s = b[1]; for (i = 2; i <= m; i++) s = s "\\\\" b[i] }
    out = out s "\\n"
  }
  return length(out) > 1000 ? digest(raw) : "L" out
}
# The Message-ID of a record T whose header lines are T[e+1..q-1], e the
# line break that ends its "From " line: the value of its first Message-ID
# line with its continuation lines, blanks, tabs, CRs and line breaks taken
# out.
function msgid(T, e, q,   h, p, n, c) {
  p = index(tolower(substr(T, e, q - e)), "\nmessage-id:")
  if (!p) return ""
  h = substr(T, e + p + 11, q - e - p - 11)
  if ((q = index(h, "\n")) > 0 && ((c = substr(h, q + 1, 1)) == " " || c == "\t")) {
    n = q
    while ((q = index(substr(h, n + 1), "\n")) > 0 && ((c = substr(h, n + q + 1, 1)) == " " || c == "\t")) n += q
    q = q > 0 ? n + q : 0
  }
  if (q > 0) h = substr(h, 1, q - 1)
  if (h ~ /[ \t\r\n]/) gsub(/[ \t\r\n]/, "", h)
  return h
}
# One message of the program's list, at the i-th "From " line of the
# mailbox: the messages of the work that it is (matchcount, how many
# messages each matches; foundat, the last; matchedby, how many match each
# message m). Two
# messages of the work that one message matches are alike in every key, and
# so match as many messages as each other.
function hostmsg(i, m,   k, w, j, n) {
  if (i in openuntil && openuntil[i] < nextline) return
  if (i in workat) { k = workat[i]; matchcount[k] += alikecount[k]; foundat[k] = m; matchedby[m]++; return }
  if ((k = workof[i]) > 0) { matchcount[k]++; foundat[k] = m; matchedby[m]++; return }
  if (!(i in worksof)) return
  n = split(worksof[i], w, " ")
  for (j = 1; j <= n; j++) { k = w[j] + 0; matchcount[k]++; foundat[k] = m; matchedby[m]++ }
}
# a[1..n] (and maybe more) are 0. awk has no other way to make an array
# that it keeps as a plain vector (in mawk, an array that split makes, where
# any other is a hash table whose lookups each cost a walk through memory).
function zeros(a, n,   s) { s = "0"; while (length(s) < 2 * n) s = s " " s; split(s, a, " ") }
function short(s) { return length(s) > 100 ? substr(s, 1, 100) "..." : s }
# A message of the work as the user saw it: its "From " line, found in the
# data, which are in the order of the messages' numbers.
function named(k,   s, o, lo, hi) {
  lo = 1; hi = ndata
  while (lo < hi) { o = int((lo + hi) / 2); if (number(o) < k) lo = o + 1; else hi = o }
  s = iddata[lo]; s = substr(s, index(s, " ") + 1); s = substr(s, index(s, " ") + 1)
  if (substr(s, 1, 1) == "L") return short(substr(s, 2))
  return "a From line of " substr(s, 2, index(s, ":") - 2) " bytes"
}
# A word the POSIX shell takes as it stands.
function shq(s,   n, p, i, out) {
  n = split(s, p, "'"); out = p[1]
  for (i = 2; i <= n; i++) out = out "'\"'\"'" p[i]
  return "'" out "'"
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
# 1 where a text is not UTF-8 (it holds a byte above 127 that does not
# begin or continue a UTF-8 sequence as it should), else 0.
function notutf8(s,   i, n, c, k) {
  if (s !~ /[\200-\377]/) return 0
  if (!ordmade) ordinit()
  n = length(s)
  for (i = 1; i <= n; i++) {
    if ((c = ordof[substr(s, i, 1)]) < 128) continue
    if (c < 194 || c > 244) return 1
    for (k = c >= 240 ? 3 : c >= 224 ? 2 : 1; k > 0; k--) {
      c = ordof[substr(s, ++i, 1)]
      if (c < 128 || c > 191) return 1
    }
  }
  return 0
}
# The settings of the mailbox session that change what its commands do,
# whatever the system's and the user's start-up files set: no message
# shown after a delete (autoprint, which would mark it read) and no pager.
# bsd-mailx reports a variable it unsets that is not set, so each is set
# first.
# The size in bytes of a folder a save line names (a leading "~/" or "~"
# is the home folder, "~name/" that user's), or -1 where it cannot be read.
function fsize(p,   cmd, n, u, h) {
  if (p == "~" || substr(p, 1, 2) == "~/") p = ENVIRON["HOME"] substr(p, 2)
  else if (p ~ /^~[A-Za-z0-9._-]+(\/|$)/) {
    u = substr(p, 2); sub(/\/.*/, "", u)
    cmd = "printf '%s' ~" u; h = ""; cmd | getline h; close(cmd)
    p = h substr(p, length(u) + 2)
  }
  n = -1; cmd = "wc -c 2>/dev/null < " shq(p); cmd | getline n; close(cmd)
  return n == "" ? -1 : n + 0
}
# A header text with 8-bit bytes as RFC 2047 encoded words of charset cs
# ("Q" encoding, at most 75 characters a word, a UTF-8 character never cut),
# which every mail reader decodes; bsd-mailx and GNU mail write the Subject
# as they are given it.
function encwords(s, cs,   i, n, c, b, w, out, head) {
  if (!ordmade) ordinit()
  head = "=?" cs "?Q?"; n = length(s); w = ""
  for (i = 1; i <= n; i++) {
    b = ordof[c = substr(s, i, 1)]
    c = c == " " ? "_" : c ~ /[A-Za-z0-9!*+\/-]/ ? c : sprintf("=%02X", b)
    while (cs == "utf-8" && i < n) {
      b = ordof[substr(s, i + 1, 1)]
      if (b < 128 || b > 191) break
      c = c sprintf("=%02X", b); i++
    }
    if (w != "" && length(head w c "?=") > 75) { out = out (out == "" ? "" : " ") head w "?="; w = "" }
    w = w c
  }
  return out (out == "" ? "" : " ") head w "?="
}
function pins() {
  if (prog == "bsd") { print "set autoprint crt"; print "unset autoprint crt" }
  else print "unset autoprint crt"
}
# A text with 8-bit bytes that is not UTF-8 (Latin-1 text quoted from old
# mail) as the same text in UTF-8.
function toutf8(s,   i, n, c, out) {
  if (!notutf8(s)) return s
  n = length(s)
  for (i = 1; i <= n; i++) {
    c = ordof[substr(s, i, 1)]
    out = out (c < 128 ? substr(s, i, 1) : c < 192 ? "\302" substr(s, i, 1) : "\303" sprintf("%c", c - 64))
  }
  return out
}
# A mail or reply is sent in a session of its own, in the program's send
# mode, where its text is only text: no line of it is ever read as a
# command or an escape, whatever the program's settings, and a send that
# fails stops nothing else. Each becomes a file of its text (send.K) and a
# shell command that sends it (send.K.sh), which the C shell runs in turn;
# sends lists their numbers and what each is (for the account). bsd-mailx
# takes the addresses, subject and Cc as arguments and the body as its
# input; s-nail and GNU mail read the header lines and the body from their
# input (-t).
# Every mail goes out as UTF-8, labelled so: a line or a header that is not
# UTF-8 is Latin-1 and becomes the same text in UTF-8, so that a mail that
# quotes old Latin-1 mail beside text typed in UTF-8 reads right as a whole.
# s-nail is told the charset, GNU mail is given the MIME header lines and
# bsd-mailx its Content-Type line (otherwise it labels every mail with the
# charset of the locale it runs in, whatever the bytes); bsd-mailx and GNU
# mail, which write the Subject as they are given it, are given an 8-bit
# subject as encoded words. GNU mail's $MAIL names an empty mailbox.
# s-nail and GNU mail send with verbose unset, which only adds a trace of
# the MTA's dialogue to what they say.
# s-nail takes an MTA killed by a signal for one that succeeded, so where
# its mta is a program (a path), it is run through the helper folder's
# mta, which records its exit status in mta.K (see mtawrap).
function send(   k, f, i, hi, cmd, n, w, a, cs, opts) {
  k = ++nsends; f = tmpdir "/send." k; cs = "utf-8"
  subject = toutf8(subject); mailto = toutf8(mailto); mailcc = toutf8(mailcc)
  for (i = 1; i <= nbody; i++) mailbody[i] = toutf8(mailbody[i])
  hi = (subject mailto mailcc) ~ /[\200-\377]/
  for (i = 1; i <= nbody && !hi; i++) hi = mailbody[i] ~ /[\200-\377]/
  if (prog != "snail" && subject ~ /[\200-\377]/) subject = encwords(subject, cs)
  if (prog == "bsd") {
    cmd = "exec mail -s " shq(subject)
    if (hi) cmd = cmd " -a " shq("Content-Type: text/plain; charset=" cs)
    if (mailcc != "") { n = split(bare(mailcc), w, " "); a = w[1]; for (i = 2; i <= n; i++) a = a ", " w[i]; cmd = cmd " -c " shq(a) }
    if (inreplyto != "") cmd = cmd " -a " shq("In-Reply-To: " inreplyto) " -a " shq("References: " inreplyto)
    n = split(bare(mailto), w, " ")
    for (i = 1; i <= n; i++) cmd = cmd " " shq(w[i])
  } else {
    printf "To: %s\n", mailto > f
    if (mailcc != "") printf "Cc: %s\n", mailcc > f
    if (subject != "") printf "Subject: %s\n", subject > f
    if (inreplyto != "") printf "In-Reply-To: %s\nReferences: %s\n", inreplyto, inreplyto > f
    if (prog == "gnu" && hi) printf "MIME-Version: 1.0\nContent-Type: text/plain; charset=%s\nContent-Transfer-Encoding: 8bit\n", cs > f
    printf "\n" > f
    if (prog == "snail") {
      if (k == 1) mtawrap()
      opts = "-S " shq("ttycharset=" cs) " -S " shq("sendcharsets=" cs) " -S sendwait -S noverbose"
      cmd = "rm -f \"$QUILL_TMP/mta." k "\"\nif [ -s \"$QUILL_TMP/mtapath\" ]; then\n" \
        "QUILL_MTA=$(cat \"$QUILL_TMP/mtapath\"); QUILL_MTAST=$QUILL_TMP/mta." k "; export QUILL_MTA QUILL_MTAST\n" \
        "exec mail " opts " -S \"mta=$QUILL_TMP/mta\" -t < " shq(f) "\nfi\nexec mail " opts " -t"
    } else cmd = "MAIL=" shq(tmpdir "/empty") "; export MAIL; exec mail -E 'unset verbose' -t"
  }
  for (i = 1; i <= nbody; i++) printf "%s\n", mailbody[i] > f
  printf "" > f; close(f)
  print cmd " < " shq(f) > (f ".sh"); close(f ".sh")
  print k > (tmpdir "/sendk")
  print k, sendwhat > (tmpdir "/sends")
  inreplyto = ""
}
# s-nail's MTA as the user's and the system's start-up files set it, asked
# of s-nail once (mta.sh writes it to mtapath) where it is a program: an
# absolute path, or one with file://. Any other value (an SMTP URL, which
# s-nail speaks itself and whose failures it reports) is left as it is, and
# mtapath is empty; so it is where the helper folder's path holds more than
# letters, digits and "/._+-", since s-nail expands a path it is given as
# mta (measured: "$" and backquotes), and no escaping held for every path.
# The wrapper (mta) runs that program with the arguments
# s-nail gives and records its exit status (128 and the signal's number for
# one killed), which it returns: s-nail then sees a failure as one.
function mtawrap(   f) {
  f = tmpdir "/mta.sh"
  print "v=$(mail -# -X 'echo \"quill-mta $mta\"' -X x < /dev/null 2> /dev/null | sed -n 's/^quill-mta //p' | tail -n 1)" > f
  print "case $v in file:///*) v=${v#file://} ;; /*) ;; *) v= ;; esac" > f
  print "case $QUILL_TMP in *[!A-Za-z0-9/._+-]*) v= ;; esac" > f
  print "printf '%s' \"$v\" > \"$QUILL_TMP/mtapath\"" > f
  close(f); f = tmpdir "/mta"
  print "#!/bin/sh\n\"$QUILL_MTA\" \"$@\"\nquill_st=$?\necho \"$quill_st\" > \"$QUILL_MTAST\"\nexit \"$quill_st\"" > f
  close(f)
}
function note(s) { print s >> (tmpdir "/acct") }
# The check (task check or run) is done before awk reads its input, while
# the program lists the sizes of the messages (where the host mailbox
# begins with the copy and more follows it, awk makes its tables of the
# work's messages meanwhile); where the copy or the script's own data
# cannot be read, it goes no further, and that is the reason it gives;
# where the check acts on no message in a run, the program is told to leave
# ("x") at once.
BEGIN {
  # The helper folder's path as it stands (awk -v would take its
  # backslashes as escapes).
  if ("QUILL_TMP" in ENVIRON) tmpdir = ENVIRON["QUILL_TMP"]
  mailstate = 0; filtering = task == "filter" || task == "run"
  if (task == "check" || task == "run") {
    isgnu = prog == "gnu"; copybox()
    checkstart()
    if (badwhy == "") {
      if (byplace && (getline tailline < (tmpdir "/tail")) > 0) {
        bypair(); byboth()
        if (fromcopy && !plainfrom(tailline)) { fromcopy = 0; lists(isgnu ? 0 : -1) }
      }
      if (isgnu && !fromcopy) lists(1)
      nearby = byplace ? 1 : 8; if (!byplace) nwork = ndata
      if (byplace) { close(tmpdir "/tail"); if (!fromcopy) readlists(); placeok() }
      scanbox(byplace ? tmpdir "/tail" : tmpdir "/box")
      if (!byplace) readlists()
      checkend()
    }
    checkresult()
    if (task == "check") { replies(1); exit }
    if (dropall) { print "x"; exit }
  }
  if (task == "filter") replies(0)
  # What each send is, for the account.
  if (task == "account") {
    while ((getline textline < (tmpdir "/sends")) > 0) { itemno = textline; sub(/ .*/, "", itemno); senddesc[itemno] = substr(textline, length(itemno) + 2) }
    close(tmpdir "/sends")
  }
  if (filtering) pins()
  # Where the work saves a message, the session copies it (copy) and leaves
  # the mailbox as it was (x); the reads and deletes, and the delete of each
  # message saved into a folder that is seen to have grown, go to a second
  # session (rest; task grown). A save never loses its message.
  if (filtering && !boxdone) {
    while ((getline textline < ARGV[2]) > 0) if (textline ~ /^s [0-9]+ /) splitsaves = 1
    close(ARGV[2])
  }
  if (task == "added") { addedmail(); exit }
  if (task == "grown") { pins(); grown() }
}
# Whether each folder the session copied messages into has grown.
function grown(   l, k, n) {
  while ((getline l < (tmpdir "/folders")) > 0) {
    k = l; sub(/ .*/, "", k); l = substr(l, length(k) + 2)
    n = l; sub(/ .*/, "", n); folderpath[k] = substr(l, length(n) + 2)
    foldergrew[k] = fsize(folderpath[k]) > n + 0
  }
  close(tmpdir "/folders")
}
# In the first mailbox session, where the helper feeds the program
# (session first) and the helper folder's path is one that no program
# expands: the rest follows the copies in the same session once the
# program has done them (it copies a message into the file "mark" there
# after them). The helper waits for that file until the session's guard
# says that the program has ended or is not started (end.first), or its
# process (pid.first) is gone; ten minutes at most.
function settle(   f, l, cmd, a) {
  f = tmpdir "/rest"; close(f)
  print "copy " firstcopy " " tmpdir "/mark"; fflush()
  cmd = "cd " shq(tmpdir) " && n=0; while [ ! -s mark ] && [ ! -e end." session " ] && { [ ! -s pid." session " ] || kill -0 \"$(cat pid." session ")\" 2>/dev/null; } && [ $n -lt 6000 ]; do n=$((n + 1)); case $n in 1) d=0.005 ;; 2) d=0.01 ;; 3) d=0.02 ;; 4) d=0.05 ;; *) d=0.1 ;; esac; sleep $d; done"
  system(cmd)
  grown()
  while ((getline l < f) > 0) {
    if (l !~ /^S /) { print l; continue }
    split(l, a, " ")
    if (foldergrew[a[3]]) { print "d " a[2]; note("save " folderpath[a[3]]) } else note("unsaved " a[4] " " folderpath[a[3]])
  }
  close(f); system("rm -f " shq(f))
}
# The data's reply lines (rd), kept by a check for the filter that runs
# after it (write) and read there.
function replies(write,   k, f, l, w) {
  f = tmpdir "/replies"
  if (write) { for (k in replydata) { split(k, w, SUBSEP); print w[1], w[2], replydata[k] > f }; close(f); return }
  while ((getline l < f) > 0) { k = substr(l, 1, 1); l = substr(l, 3); replydata[k, l + 0] = substr(l, index(l, " ") + 1) }
  close(f)
}
task == "detect" {
  # GNU mail before 3.13 may read tilde escapes from an input that is not
  # a terminal, which the script was not measured on: it is "gnuold".
  if ($0 ~ /GNU Mailutils/) {
    detected = "gnu"; version = $0; sub(/.*GNU Mailutils\)? */, "", version); split(version, versionparts, ".")
    if (versionparts[1] !~ /^[0-9]+$/ || versionparts[1] + 0 < 3 || (versionparts[1] + 0 == 3 && versionparts[2] + 0 < 13)) detected = "gnuold"
  }
  else if ($0 ~ /^[sS]-nail /) detected = "snail"
  else if (detected == "" && $0 ~ /[Uu]sage: .*-[A-Za-z]*I/) detected = "bsd"
  next
}
task == "would" { if ($1 == scriptid && $2 ~ /^sent\./) sentwhen[substr($2, 6)] = $3; next }
task == "record" { if ($1 == scriptid && $2 !~ /^(sent\.|box$)/) { lastrun = $2; runat[$2] = $3 }; next }
function sizeline(l) {
  if (l !~ /^[> ]*[0-9]+:? +[0-9]+\/[0-9]+ *$/) return
  sub(/^[> ]*/, "", l)
  if (l + 0 != nsizes + 1) badwhy = "the program's list of messages is out of order"
  sub(/^[0-9]+:? +/, "", l)
  listsize[++nsizes] = l + 0
}
# The check reads the mailbox while the program lists it, so it cannot know
# yet where the program's messages begin: it notes every "From " line, by
# its place among them (fromline, its line; workof and worksof, the
# messages of the work that the message it begins is; fromcr, a CR at its
# end; emptybefore, an empty line before it; openuntil, the next "From "
# line where one comes before the empty line that ends its header lines),
# and then walks the program's list of sizes.
# Where the host mailbox begins with exactly the bytes of the copy (its
# size and cksum are in the data's "F" line), the data give those notes for
# the copy's lines, and each message of the work is known by its place
# (workat): awk then reads only what follows the copy (the file tail),
# where messages are known by what identifies them. alikecount is how many
# messages of the copy each one cannot be told from.
# The cksum runs, where the mailbox is not smaller than the copy, while awk
# reads the identity data (idscmd); where the mailbox begins with the
# copy, what follows it is cut off for awk to read (the file tail), and only
# then are the place data read (selfcmd). tail skips the script's lines before each
# (the "F" line says how many lines the place data are), which costs awk
# more than anything it does with them. awk stops reading each where it
# has what it needs; tail's complaint about that (the C shell has its
# children ignore a broken pipe) is no news.
# Where the "F" line says that every program numbers the copy's messages
# as the scan did (fromcopy, their count), the program lists nothing (its
# list costs GNU mail some ten times its opening of the mailbox) where the
# mailbox begins with the copy and what follows it, if anything, begins
# with a "From " line of the form every program takes: the messages are
# then the copy's and one for each "From " line after it. Otherwise the
# program's list is made after all.
function checkstart(   l, f, s, n, cmd, a, box, q) {
  isgnu = prog == "gnu"; q = shq(ENVIRON["QUILL_SELF"]); selfcmd = "tail -n +" dataline " " q " 2> /dev/null"
  box = shq(tmpdir "/box")
  if ((selfcmd | getline l) <= 0 || (l != "W" && (split(l, f, " ") != 7 || f[1] != "F" ||
      f[2] !~ /^[0-9]+$/ || f[3] !~ /^[0-9]+$/ || f[6] !~ /^[0-9]+$/ || f[7] !~ /^[0-9]+$/))) {
    badwhy = "the script's own data cannot be read (was the script changed?)"; return
  }
  if (l == "W") { lists(isgnu ? 0 : -1); numbers(tmpdir "/box"); idscmd = selfcmd; wanted(); return }
  s = f[2]; idscmd = "tail -n +" (dataline + f[6] + 2) " " q " 2> /dev/null"
  cmd = "wc -c < " box; n = ""; cmd | getline n; close(cmd)
  if (n + 0 < s + 0) { lists(isgnu ? 0 : -1); close(selfcmd); numbers(tmpdir "/box"); wanted(); return }
  fromcopy = f[7] + 0; if (!fromcopy) lists(isgnu ? 0 : -1)
  cmd = "s=$(head -c " s " " box " | cksum); echo \"$s\" > " shq(tmpdir "/sum") "; if [ \"$s\" = '" f[3] " " s "' ]; then tail -c +$((" s " + 1)) " box " > " shq(tmpdir "/tail") "; fi"
  printf "" | cmd
  wanted()
  close(cmd)
  l = ""; getline l < (tmpdir "/sum")
  if (!(byplace = l == f[3] " " s)) {
    if (fromcopy) { lists(2); fromcopy = 0; lists(isgnu ? 0 : -1) }
    close(selfcmd); numbers(tmpdir "/box"); return
  }
  while ((selfcmd | getline l) > 0 && l != "W") {
    if (substr(l, 1, 2) == "S ") sizelines[++nsizelines] = substr(l, 3)
    else if (substr(l, 1, 2) == "A ") { split(l, a, " "); ambiguous[a[2] + 0] = a[3] + 0 }
    else if (substr(l, 1, 2) == "O ") runinto[substr(l, 3) + 0] = 1
    else placelines[++nplace] = l
  }
  close(selfcmd); numbers(tmpdir "/tail")
  copylines = f[4] + 0; if (f[5] == 1) copyemptyline = copylines
}
function fastline(l,   f, i) {
  split(l, f, " "); i = ++nfrom; fromline[i] = f[1] + 0; workof[i] = 0
  if (f[3] == 1) emptybefore[i] = 1
  if (f[4] > 0) openuntil[i] = f[4] + 0; else if (f[4] < 0) openlast = i
  if (f[2] > 0) { workat[i] = f[2] + 0; alikecount[f[2] + 0] = f[5] + 0; workorder[++nwork] = f[2] + 0; if (f[2] > maxnum) maxnum = f[2] + 0 }
}
# The identity data, read once: for each message of the work an "m" line
# (its number, the key of its Message-ID, which holds no blank, and the key
# of its "From " line), and where needed an "h" line right after it (the
# key of its header lines; "g" where no other message of the copy has its
# "From " line). They are kept by their place o in the data, in the copy's
# order: iddata[o] is the "m" line without its "m ", with "h" or "g" before
# it where such a line follows it, and headkey[o] that line's key
# (headplaces, the places that have one). iddata is made with one split of
# the lines joined, so that it is a plain vector: the lines are joined in
# pairs of pieces of equal size (joinlevel, by the power of two of their
# size), which copies each line as often
# as there are powers of two up to their number; the pieces are joined from
# the smallest, so that no long text is made more than once.
function push(x,   z) {
  for (z = 0; joinlevel[z] != ""; z++) { x = joinlevel[z] "\n" x; joinlevel[z] = "" }
  joinlevel[z] = x; if (z > jointop) jointop = z
}
function wanted(   l, c, cur, z, all) {
  nextdata = 1
  while ((idscmd | getline l) > 0 && l != "echo Done") {
    c = substr(l, 1, 1)
    if (c == "t" || c == "u" || c == "j" || c == "k") { l = substr(l, 3); replydata[c, l + 0] = substr(l, index(l, " ") + 1); continue }
    if (c == "h" || c == "g") { l = substr(l, 3); headkey[ndata] = substr(l, index(l, " ") + 1); headplaces[++nheads] = ndata; cur = c cur; continue }
    if (ndata) push(cur)
    cur = substr(l, 3); ndata++
  }
  if (ndata) push(cur)
  for (z = 0; z <= jointop; z++) if (joinlevel[z] != "") all = all == "" ? joinlevel[z] : joinlevel[z] "\n" all
  split("", joinlevel); split(all, iddata, "\n")
  if (ndata && number(ndata) > maxnum) maxnum = number(ndata)
}
# The number of the message at place o of the data: the number its line
# begins with, after an "h" or "g".
function number(o,   k) { k = iddata[o] + 0; return k ? k : substr(iddata[o], 2) + 0 }
# The work's messages by their keys (the key of the Message-ID, a blank and
# the key of the "From " line), made the first time they are needed: the
# places of those without an "h" line (byid, byboth), which no two of them
# share; and the places of those with one (byhead, bypair), which only
# messages with an "h" line share.
function byboth(   o, s, c) {
  byidmade = 1
  for (o = 1; o <= ndata; o++) {
    s = iddata[o]; c = substr(s, 1, 1)
    if (c != "h" && c != "g") byid[substr(s, index(s, " ") + 1)] = o
  }
}
function bypair(   j, o, p) {
  byheadmade = 1
  for (j = 1; j <= nheads; j++) {
    o = headplaces[j]; p = substr(iddata[o], index(iddata[o], " ") + 1)
    byhead[p] = (p in byhead) ? byhead[p] " " o : o
  }
}
# The mailbox (or what follows the copy) a message at a time: a record is
# a "From " line and the lines up to the next one, read with the record
# separator a line break and "From " (the first record may be text before
# any "From " line). Counting the lines of a record costs more than reading
# it, so grep numbers the "From " lines and wc counts the lines, started
# (numbers) while awk reads the data. An awk that takes only one character
# as the record separator cannot do this.
function numbers(f,   q) {
  q = shq(tmpdir "/nums")
  numcmd = "grep -n -a '^From ' " shq(f) " | cut -d: -f1 | tr '\\n' ' ' > " q "; echo >> " q "; wc -l < " shq(f) " >> " q
  printf "" | numcmd
}
function scanbox(f,   T, held, n, l, t, pr) {
  close(numcmd)
  l = ""; getline l < (tmpdir "/nums")
  if (nfrom) { nscanned = split(l, t, " "); for (n = 1; n <= nscanned; n++) fromline[nfrom + n] = t[n] + copylines }
  else { nscanned = split(l, fromline, " "); zeros(workof, nscanned) }
  l = ""; getline l < (tmpdir "/nums"); close(tmpdir "/nums")
  pr = tmpdir "/rs"; printf "a\nb\nFrom c\n" > pr; close(pr)
  RS = "\nFrom "; T = ""; getline T < pr; close(pr)
  if (T != "a\nb") { RS = "\n"; badwhy = "this awk cannot read the mailbox a message at a time"; return }
  n = 0
  while ((getline T < f) > 0) {
    if (n) { scanrec(held, n); T = "From " T }
    held = T; n++
  }
  close(f)
  if (n) {
    if (substr(held, length(held)) == "\n") held = substr(held, 1, length(held) - 1); else l++
    scanrec(held, n)
  }
  RS = "\n"
  boxlines = l + copylines
  if (openend) openuntil[openend] = boxlines + 1
  if (n - leadtext != nscanned) badwhy = "the mailbox's From lines could not be read"
  if (openlast && !(leadtext && closeat("\n" leadrecord, 1))) openuntil[openlast] = nscanned ? fromline[nfrom + 1] : boxlines + 1
  nfrom += nscanned
}
# Where the header lines of a record T end, its "From " line ending at e:
# the line break before the first line that is empty or a lone CR, or 0
# where no such line comes.
function closeat(T, e,   p, L) {
  p = match(T, /\n\r?\n/)
  if (p || e == 0) return p
  L = length(T)
  if (substr(T, L) == "\n") return L
  if (substr(T, L - 1) == "\n\r") return L - 1
  return 0
}
# Record i of the mailbox, T without the line break that ends it: the notes
# of its "From " line (above), at place j among them. workof[j] is the
# message of the work that it is, or 0; worksof[j], the messages where it is
# more than one. Where the mailbox keeps the copy's order, a message is the
# one the data name next (nextdata) or one a few after (nearby: eight places
# until a message is first looked up, then one), found by comparing its
# keys: a
# message without an "h" line has a "From " line and Message-ID that no
# other message of the copy has, and one with a "g" line a "From " line that
# no other has, where its header key is the same too. Any other is looked
# up by its "From " line and Message-ID.
function scanrec(T, i,   e, fl, k, q, j, before, o, id, g, c, n, d, got, last, nm, w, s, p) {
  if (isgnu) { before = lastempty; lastempty = T == "" || substr(T, length(T)) == "\n" }
  if (i == 1 && substr(T, 1, 5) != "From ") { leadtext = 1; leadrecord = T; return }
  j = i - leadtext
  if (j > nscanned) return
  j += nfrom
  if (isgnu && (i > 1 ? before : copyemptyline == fromline[j] - 1)) emptybefore[j] = 1
  e = index(T, "\n"); fl = e ? substr(T, 1, e - 1) : T
  if (substr(fl, length(fl)) == "\r") { fromcr[j] = 1; fl = substr(fl, 1, length(fl) - 1) }
  q = e ? closeat(T, e) : 0
  if (!q) {
    if (j < nfrom + nscanned) openuntil[j] = fromline[j + 1]; else openend = j
    if (e) q = length(T) + 1
  }
  id = q > e + 1 ? msgid(T, e, q) : ""
  k = key(id) " " key(fl)
  for (o = nextdata; o <= ndata && o < nextdata + nearby; o++) {
    s = iddata[o]; p = index(s, " ")
    if (substr(s, p + 1) != k || (c = substr(s, 1, 1)) == "h") continue
    if (c != "g") { workof[j] = s + 0; nextdata = o + 1; return }
    if (g == "") g = stablekey(substr(T, e + 1, q - e - 1))
    if (headkey[o] == g) { workof[j] = substr(s, 2) + 0; nextdata = o + 1; return }
  }
  nearby = 1
  if (!byheadmade) bypair()
  if (!(k in byhead)) {
    if (!byidmade) byboth()
    if (k in byid) { o = byid[k]; workof[j] = number(o); nextdata = o + 1 }
    return
  }
  if (g == "") g = stablekey(substr(T, e + 1, q - e - 1))
  n = split(byhead[k], w, " ")
  for (d = 1; d <= n; d++) {
    o = w[d] + 0
    if (headkey[o] == g) { got = got " " number(o); last = o; nm++ }
  }
  if (nm == 1) { workof[j] = number(last); nextdata = last + 1 } else if (nm > 1) worksof[j] = got
}
# The program's list of sizes of the private copy, in pieces (list.1 ...):
# one "size *"; for GNU mail, whose list costs the most, first the number of
# the last message (step 0), then pieces of the list made side by side, as
# many as the process may use processors (nproc; getconf where there is
# none), up to 8 (step 1); step 2 waits for them.
function lists(step,   l, n, p, k, a, cmd) {
  if (step == 2) { for (k = 1; k <= nlists; k++) close(listcmd[k]); return }
  if (step == 1) {
    close(listcmd[1]); n = 0
    while ((getline l < (tmpdir "/list.0")) > 0) if (l ~ /^[> ]*[0-9]+:? +[0-9]+\/[0-9]+ *$/) { sub(/^[> ]*/, "", l); n = l + 0 }
    close(tmpdir "/list.0")
    p = 1; cmd = "nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null"; cmd | getline p; close(cmd)
    p += 0; if (p > 8) p = 8; if (p > int(n / 2000) + 1) p = int(n / 2000) + 1; if (p < 1) p = 1
  }
  if (step < 1 || n < 1) p = 1
  nlists = p
  for (k = 1; k <= p; k++) {
    a = step == 0 ? "$" : step < 0 || n < 1 ? "*" : (int((k - 1) * n / p) + 1) "-" int(k * n / p)
    # From the helper folder, by a name that no program expands (bsd-mailx
    # and s-nail expand the path of -f).
    listcmd[k] = "cd " shq(tmpdir) " && printf 'size " a "\\nx\\n' | mail -N -f ./box > ./list." (step ? k : 0) " 2>&1"
    printf "" | listcmd[k]
  }
}
# The private copy of the host mailbox ($MAIL) that the check reads, made by
# awk so that in a run it is made while the program opens the mailbox.
function copybox(   b) {
  b = shq(tmpdir "/box")
  if (system("cp " shq(ENVIRON["MAIL"]) " " b " && chmod 400 " b) != 0) badwhy = "the mailbox could not be copied"
}
# The list's sizes (listsize) are kept in a vector of about as many places as
# the mailbox has "From " lines.
function readlists(   l, k) {
  lists(2); zeros(listsize, (byplace ? nplace : nfrom) + 64)
  for (k = 1; k <= nlists; k++) {
    while ((getline l < (tmpdir "/list." k)) > 0) sizeline(l)
    close(tmpdir "/list." k)
  }
}
# Where the host mailbox begins with the copy: where the program's list
# begins with the sizes of the copy's messages ("S"), the program numbers
# them as the copy does, and each message of the work but the copy's last
# is at its own number (placed: the number of that last message;
# ambiguous, the messages the copy cannot tell apart). The walk then begins at that last
# message, of which the place lines are read; otherwise it reads them all.
# Where the program lists nothing (fromcopy), its numbering of the copy is
# the scan's.
function placeok(   j, n, v, m, k, ok, last, top) {
  ok = nsizelines > 0
  for (j = 1; j <= nsizelines && ok; j++) {
    n = split(sizelines[j], v, " ")
    for (k = 1; k <= n; k++) {
      m++; last = v[k] + 0
      if (j == nsizelines && k == n) break
      if (!fromcopy && (m > nsizes || listsize[m] + isgnu != last)) { ok = 0; break }
    }
  }
  if (fromcopy && !(ok && m == fromcopy)) badwhy = "the script's own data cannot be read (was the script changed?)"
  top = 1
  if (ok && (fromcopy || m <= nsizes)) {
    placed = m; walkfrom = copylines + 1 - last
    for (top = nplace; top > 1 && placelines[top] + 0 > walkfrom; top--) ;
  }
  for (j = top; j <= nplace; j++) fastline(placelines[j])
  split("", placelines)
}
# A "From " line of the form that every program takes as a message's
# first line (as the data's "F" line counts them).
function plainfrom(l) {
  return l ~ /^From [!-~]+ +[A-Za-z][A-Za-z][A-Za-z] [A-Za-z][A-Za-z][A-Za-z] [ 0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9][0-9][0-9][0-9]$/
}
# The walk of the program's list: each message where the list says it
# begins; where the program lists nothing (fromcopy), each "From " line
# from the copy's last message on begins one.
function checkend(   l, m, k, i, L) {
  textabove = !byplace && boxlines > 0 && !(nfrom > 0 && fromline[1] == 1)
  if (!textabove && !byplace && (1 in fromcr)) crlf = 1
  nextline = placed ? walkfrom : 1; i = 1
  if (fromcopy) {
    while (i <= nfrom && fromline[i] + 0 < walkfrom) i++
    nsizes = placed + nfrom - i
    if (nwork * 4 > maxnum) { zeros(matchcount, maxnum); zeros(foundat, maxnum) }
    if (nwork * 4 > nsizes) zeros(matchedby, nsizes)
    for (m = placed; i <= nfrom; i++) { if (i in fromcr) crlf = 1; hostmsg(i, m++) }
    walked = nsizes; nextline = boxlines + 1
    return
  }
  if (nwork * 4 > maxnum) { zeros(matchcount, maxnum); zeros(foundat, maxnum) }
  if (nwork * 4 > nsizes) zeros(matchedby, nsizes)
  for (m = placed ? placed : 1; m <= nsizes && badwhy == ""; m++) {
    while (i <= nfrom && (L = fromline[i] + 0) < nextline) i++
    if (isgnu && i <= nfrom && L == nextline + 1 && (i in emptybefore)) nextline++
    if (i > nfrom || L != nextline) { badwhy = "message " m " does not begin where the program says"; break }
    if (i in fromcr) crlf = 1
    nextline += listsize[m] + isgnu
    # Where the host mailbox begins with the copy, the copy's last message
    # ends at the copy's end (an empty line aside); where the program's list
    # runs a message on across it into the mail that came since (GNU mail
    # takes some "From " line forms as text), acting on it would act on that
    # mail too (gluedat, its number).
    if (byplace && nextline - listsize[m] - isgnu <= copylines && nextline > copylines + 2) gluedat = m
    hostmsg(i, m)
  }
  walked = m - 1
}
task == "filter" && FILENAME == ARGV[1] { if ($1 == "V") placed = $2 + 0; else if ($1 == "X") skipped[$2 + 0] = 1; else hostof[$1] = $2; next }
# The host's number of message n of the copy, or 0 where it is not acted on.
function hostnum(n) { return n < placed && !(n in skipped) ? n : hostof[n] + 0 }
filtering && mailstate == 0 {
  if ($0 ~ /^mail( |$)/) {
    mailstate = 1; nbody = 0; mailto = addrs(substr($0, 5)); mailcc = ""; subject = ""; inreplyto = ""
    sendwhat = "new mail " ++nmails " (to " short(mailto) ")"; next
  }
  # A reply goes, as any mail, to the addresses of the data's "t" line (to
  # the sender) or "u" line (to all), with their subject and references:
  # each program would choose other addresses by its settings (bsd-mailx
  # sends a reply to all to a Reply-To address alone).
  if ($0 ~ /^[rR] [0-9]+$/) {
    copyno = substr($0, 3) + 0
    if ((hostno = hostnum(copyno)) && (("u", copyno) in replydata)) {
      mailstate = 1; nbody = 0; mailcc = ""; subject = replydata["j", copyno]; inreplyto = replydata["k", copyno]
      mailto = replydata[substr($0, 1, 1) == "R" ? "t" : "u", copyno]; gsub(/ /, ", ", mailto)
      sendwhat = "the reply to message " copyno " of the copy (to " short(mailto) ")"; next
    }
    mailstate = 3; keptfile = "quill-reply-" copyno ".txt"; note("kept " copyno " " keptfile (hostno ? " addresses" : ""))
    if (!(keptfile in keptnames)) { keptnames[keptfile] = 1; print keptfile > (tmpdir "/kept") }
    print "A reply to message " copyno " of the copy; it was not sent." > (tmpdir "/keep/" keptfile)
    next
  }
  # A run again after one that did the mailbox work does none of it.
  if ($0 == "q" && splitsaves && session && tmpdir ~ /^\/[A-Za-z0-9._\/-]*$/ && firstcopy) { settle(); print "q"; next }
  if ($0 == "q") { if (splitsaves) { print "x"; print "q" > (tmpdir "/rest") } else print (boxdone ? "x" : "q"); next }
  verb = $0; sub(/ .*/, "", verb)
  if (verb !~ /^([0-9]+|d|s)$/) { print; next }
  if (verb ~ /^[0-9]+$/) { action = "read"; copyno = verb + 0; savepath = "" }
  else {
    action = verb == "d" ? "delete" : "save"; copyno = substr($0, 3); sub(/ .*/, "", copyno); copyno += 0
    savepath = substr($0, 4 + length(copyno ""))
  }
  if (boxdone) { note("before " action " " copyno); next }
  if (!(hostno = hostnum(copyno))) { note("skip " action " " copyno); next }
  if (splitsaves) {
    if (action == "save") {
      if (!(savepath in folderno)) {
        folderno[savepath] = ++nfolders; foldersize = fsize(savepath); if (foldersize < 0) foldersize = 0
        print nfolders, foldersize, savepath >> (tmpdir "/folders"); close(tmpdir "/folders")
      }
      print "copy " hostno " " savepath; if (!firstcopy) firstcopy = hostno
      print "S", hostno, folderno[savepath], copyno > (tmpdir "/rest")
      next
    }
    print (action == "read" ? (prog == "snail" ? "type " : "") hostno : "d " hostno) > (tmpdir "/rest")
  } else if (action == "read") print (prog == "snail" ? "type " : "") hostno
  else if (action == "delete") print "d " hostno
  else print "s " hostno " " savepath
  note(action == "save" ? "save " savepath : action)
  next
}
# The second session: a message copied into a folder that grew is deleted,
# one copied into a folder that did not is kept, and named.
task == "grown" && $1 == "S" {
  if (foldergrew[$3]) { print "d " $2; note("save " folderpath[$3]) } else note("unsaved " $4 " " folderpath[$3])
  next
}
task == "grown" { print; next }
# The mail added to the mailbox since the check, where the program replaced
# the mailbox's file when it rewrote it: ARGV[1] holds what the old file
# held past the checked bytes (mail that came while the program had it
# open is there alone), ARGV[2] the mailbox the program left, or only its
# end (whole 0). Each record (a "From " line and what follows up to the
# next) is looked for by its "From " line and the header lines that
# identify it (stablekey), once for each time it is there. Those not found
# are written to lost.SESSION as they were; it prints how many, or "more"
# where some are not found in the end it was given, so that the whole
# mailbox is to be given.
function addedmail(   f, T, R, n, held, lostfile) {
  RS = "\nFrom "; lostfile = tmpdir "/lost." session
  f = ARGV[2]; n = 0
  while ((getline T < f) > 0) {
    if (n++ == 0) { if (!whole || substr(T, 1, 5) != "From ") continue; R = T } else R = "From " T
    seenmail[mailkey(R)]++
  }
  close(f)
  f = ARGV[1]; n = 0
  while ((getline T < f) > 0) {
    if (n) addedrec(held, n, 0)
    held = T; n++
  }
  close(f)
  if (n) addedrec(held, n, 1)
  RS = "\n"
  if (nlostmail && !whole) { print "more"; return }
  if (nlostmail) { printf "%s", lostmail > lostfile; close(lostfile) }
  print nlostmail + 0
}
# Record n of the added mail (the first with its "From " itself), T as awk
# read it, last where no record follows it.
function addedrec(T, n, last,   R) {
  R = n == 1 ? T : "From " T
  if (substr(R, 1, 5) != "From ") return
  if (seenmail[mailkey(R)]-- > 0) return
  nlostmail++; lostmail = lostmail R (last ? "" : "\n")
}
# The key a record R is looked for by: its "From " line (without a CR)
# and the key of the header lines that identify it, which leaves out those
# a program adds or rewrites (GNU mail adds X-UID and Status).
function mailkey(R,   e, q, fl) {
  e = index(R, "\n"); fl = e ? substr(R, 1, e - 1) : R
  if (substr(fl, length(fl)) == "\r") fl = substr(fl, 1, length(fl) - 1)
  q = e ? closeat(R, e) : 0
  if (!q) q = length(R) + 1
  return fl "\n" (q > e + 1 ? stablekey(substr(R, e + 1, q - e - 1)) : "")
}
filtering && $0 == "~." { if (mailstate == 1) send(); mailstate = 0; next }
filtering && mailstate == 3 {
  text = $0; if (substr(text, 1, 2) == "~~") text = substr(text, 2)
  print text > (tmpdir "/keep/" keptfile); next
}
filtering && mailstate == 1 && nbody == 0 && inreplyto == "" && substr($0, 1, 3) == "~s " { subject = substr($0, 4); next }
filtering && mailstate == 1 && nbody == 0 && inreplyto == "" && substr($0, 1, 3) == "~c " { mailcc = mailcc (mailcc == "" ? "" : ", ") addrs(substr($0, 4)); next }
filtering && mailstate == 1 {
  text = $0
  if (substr(text, 1, 2) == "~~") text = substr(text, 2)
  mailbody[++nbody] = text; next
}
filtering { print }
task == "account" && FILENAME == ARGV[1] {
  if ($1 == "sent") { counts[senddesc[$2] ~ /^new/ ? "mail" : "reply"]++; next }
  # A send that ended with a status other than 0, or said anything on its
  # error output (GNU mail drops a mail whose address it cannot parse, and
  # ends with status 0), is not done.
  if ($1 == "unsent") {
    counts["unsent"]++; itemno = $2; textline = ""; errfile = tmpdir "/serr." itemno
    while (textline == "" && (getline textline < errfile) > 0) ;
    close(errfile)
    unsentlines[++nunsent] = "  not done: " senddesc[itemno] ": " ($3 != 0 ? "the mail program ended with status " $3 (textline != "" ? ", saying: " textline : "") : "the mail program said: " textline)
    next
  }
  # A send that went, beside which the program said something (a record
  # folder it could not write): shown. One that may not have gone (the
  # program ended with status 0 and said something, and nothing tells more)
  # is not done, but is not sent again.
  if ($1 == "said" || $1 == "doubt") {
    if ($1 == "said") counts[senddesc[$2] ~ /^new/ ? "mail" : "reply"]++
    textline = ""; errfile = tmpdir "/serr." $2
    while (textline == "" && (getline textline < errfile) > 0) ;
    close(errfile)
    if ($1 == "said") saidlines[++nsaid] = "  beside " senddesc[$2] ": " textline
    else { counts["unsent"]++; unsentlines[++nunsent] = "  not done: " senddesc[$2] " may not have gone (the mail program ended with status 0, but said: " textline "); it is not sent again" }
    next
  }
  if ($1 == "again") { counts["again"]++; againlines[++nagain] = "  " senddesc[$2]; next }
  # What the guard of a mailbox session found (moved: the mailbox no longer
  # began with the checked bytes as the session was to open, so the program
  # was not started; changed: the file the program read was not the one
  # checked; back and lost: mail that came while the program had the
  # mailbox open, which it left out when it rewrote it, put back or not).
  if ($1 == "moved") { guardsaid[$2] = "moved"; next }
  if ($1 == "changed") { guardsaid[$2 "changed"] = 1; next }
  if ($1 == "back") { counts["back"] += $3; next }
  if ($1 == "lost") { counts["lost"] += $3; lostwhy = substr($0, length($1 $2 $3) + 4); next }
  if ($1 == "before") { counts["before"]++; beforelines[++nbefore] = $2 " message " $3; next }
  if ($1 == "save") { sub(/^save /, ""); if (!($0 in savecount)) saveorder[++nsaves] = $0; savecount[$0]++; counts["save"]++ }
  else if ($1 == "kept") { counts["kept"]++; keptlines[++nkept] = "  the reply to message " $2 " was not sent" ($4 == "addresses" ? " (its addresses are not plain addresses that every program takes alike)" : "") "; its text is in " $3 }
  else if ($1 == "skip") { counts["skip"]++; skiplines[++nskiplines] = "  not done: " $2 " message " $3 }
  else if ($1 == "unsaved") { counts["skip"]++; itemno = $2; sub(/^[^ ]* [^ ]* /, ""); skiplines[++nskiplines] = "  not done: save message " itemno " into " $0 " (the folder did not grow: the message is kept in the mailbox)" }
  else counts[$1]++
  next
}
task == "account" && FILENAME == ARGV[3] { faillines[++nfail] = "quill: " $0; next }
task == "account" && (/non-conforming From_ line/ || /^s-nail:   /) { warnlines[++nwarn] = "  " $0; next }
# s-nail's note that it waited for the mailbox's dotlock and took it is no
# complaint (mail_log keeps it).
task == "account" && /^s-nail: Creating file [(]dot[)] lock for .* [.]+ ok$/ { next }
task == "account" { if (length($0) > 0) { nerrors++; if (nerrors <= 20) errtext = errtext "\n  " $0 } ; next }
# What the check found: the map of the work's numbers to the host's
# (a file for the filter, or at once), the messages that are not found,
# and a line of four words: ok, above, crlf or unsure; how many messages the
# program lists; how many of the work's are not found; and whether they
# were looked for by place or by identity. In a run, a check that acts on
# no message leaves the program at once ("x").
# A message of the work that is not acted on, and why.
function skipmsg(k, why) {
  nskipped++; skipped[k] = 1
  if (placed && task != "run") print "X", k > mapfile
  print "quill: message " k " of the copy (" named(k) "): " why "; what was to be done to it is not done" > (tmpdir "/skipped")
}
# The mailbox as the check read it, pinned: the cksum of the check's copy
# ("CRC SIZE"), with which the mailbox must still begin now, and when each
# mailbox session opens (want.first, want.rest: the guard compares). In a
# run, where the program opened the mailbox while the check copied it, the
# mailbox as it was just before the program opened it (open.first, from the
# guard) must begin the copy too, so that the program read what the check
# did. 1 where that holds, else 0 (another program rewrote the mailbox).
function pinbox(   cmd, w, o, f, n, i, l) {
  cmd = "cksum < " shq(tmpdir "/box"); w = ""; cmd | getline w; close(cmd)
  if (split(w, f, " ") != 2) return 0
  if (task == "run") {
    for (i = 0; (getline o < (tmpdir "/open.first")) <= 0 && i < 400; i++) { close(tmpdir "/open.first"); system("sleep 0.05") }
    close(tmpdir "/open.first")
    if (split(o, n, " ") != 2 || n[2] + 0 > f[2] + 0) return 0
    cmd = "head -c " n[2] " " shq(tmpdir "/box") " | cksum"; l = w
    if (n[2] + 0 < f[2] + 0) { l = ""; cmd | getline l; close(cmd) }
    if (l != o) return 0
  }
  cmd = "wc -c < " shq(ENVIRON["MAIL"]); l = ""; cmd | getline l; close(cmd)
  cmd = (l + 0 == f[2] + 0 ? "cksum < " : "head -c " f[2] " ") shq(ENVIRON["MAIL"]) (l + 0 == f[2] + 0 ? "" : " | cksum")
  l = ""; cmd | getline l; close(cmd)
  if (l != w) return 0
  print w > (tmpdir "/want.first"); close(tmpdir "/want.first")
  print w > (tmpdir "/want.rest"); close(tmpdir "/want.rest")
  return 1
}
function checkresult(   j, k, why, s) {
  if (badwhy == "" && nsizes > 0 && walked == nsizes && !(nextline == boxlines + 1 || (prog == "gnu" && nextline == boxlines))) badwhy = "the last message does not end where the program says"
  if (badwhy == "" && nsizes == 0) badwhy = "the mail program lists no message in it"
  if (badwhy == "" && walked != nsizes) badwhy = "the program lists " nsizes " messages, " walked " were found"
  verdict = textabove ? "above" : crlf ? "crlf" : badwhy != "" ? "unsure" : "ok"
  if (verdict == "ok" && nsizes > 0 && !pinbox()) verdict = "moved"
  nskipped = 0
  mapfile = tmpdir "/map"
  if (verdict != "ok") placed = 0
  if (placed) {
    if (task != "run") print "V", placed > mapfile
    for (k = 1; k < placed; k++) {
      if (k in runinto) skipmsg(k, "it is no longer in the mailbox")
      else if ((k in ambiguous) || matchcount[k] > 0) { matchcount[k] += (k in ambiguous) ? ambiguous[k] : 1; skipmsg(k, "it matches " matchcount[k] " messages of the mailbox") }
    }
  }
  if (task == "run" && nwork * 4 > maxnum) zeros(hostof, maxnum)
  for (j = 1; j <= nwork; j++) {
    k = byplace ? workorder[j] : number(j)
    if (verdict != "ok") continue
    if (gluedat && matchcount[k] == 1 && foundat[k] == gluedat) {
      skipmsg(k, "the program takes the mail that came since the copy as part of it")
      continue
    }
    if (matchcount[k] == 1 && matchedby[foundat[k]] == 1) {
      if (task == "run") hostof[k] = foundat[k]; else print k, foundat[k] > mapfile
      continue
    }
    if (matchcount[k] == 1) why = "another message of the copy is the same message"
    else if (matchcount[k] > 1) why = "it matches " matchcount[k] " messages of the mailbox"
    else why = "it is no longer in the mailbox"
    skipmsg(k, why)
  }
  close(tmpdir "/skipped")
  if (badwhy != "") { print "quill: " badwhy > (tmpdir "/unsure"); close(tmpdir "/unsure") }
  s = verdict " " (nsizes + 0) " " (nskipped + 0) " " (byplace ? "place" : "identity")
  if (task == "run") { print s > (tmpdir "/checked"); close(tmpdir "/checked") } else print s
  if (task == "run" && (verdict != "ok" || nsizes == 0)) dropall = 1
}
END {
  if (task == "would") {
    while ((getline textline < (tmpdir "/sends")) > 0) {
      itemno = textline; sub(/ .*/, "", itemno)
      print "  " substr(textline, length(itemno) + 2) (itemno in sentwhen ? " (sent on " sentwhen[itemno] ": not sent again)" : "")
    }
  }
  if (task == "detect") print (detected == "" ? "unknown" : detected)
  if (task == "record") print (lastrun == "" ? "new -" : lastrun " " runat[lastrun])
  if (task == "account") {
    # A session whose program was not started did nothing that its notes
    # say: the first, nothing; the second, the reads, the deletes and the
    # deletes of the saved messages, which its folders hold all the same.
    if (guardsaid["first"] == "moved") { counts["read"] = counts["delete"] = counts["save"] = 0; nsaves = 0; faillines[++nfail] = "quill: the mailbox changed between the check and its session (another program rewrote it): the mail program was not started on it, and no message was read, deleted or saved; to do that work on the mailbox as it is then: csh " ENVIRON["QUILL_SELF"] " again" }
    if (guardsaid["rest"] == "moved") { counts["read"] = counts["delete"] = 0; faillines[++nfail] = "quill: the mailbox changed after the saved messages were copied into their folders (another program rewrote it): no message was read or deleted, and the saved messages are still in the mailbox as well as in their folders; csh " ENVIRON["QUILL_SELF"] " again does that work on the mailbox as it is then, and copies them once more" }
    if (guardsaid["firstchanged"] || guardsaid["restchanged"]) faillines[++nfail] = "quill: the mailbox the mail program read was not the one the check had read (another program rewrote it as the session opened): look at what was done to it"
    printf "quill: sent: %d new mail(s), %d repl(y/ies); given to the mail program: %d message(s) to read, %d to delete, %d to save", counts["mail"], counts["reply"], counts["read"], counts["delete"], counts["save"]
    for (entry = 1; entry <= nsaves; entry++) printf "%s %d into %s", (entry == 1 ? ":" : ","), savecount[saveorder[entry]], saveorder[entry]
    print ""
    if (counts["back"]) print "quill: " counts["back"] " message(s) came into the mailbox while the mail program had it open, and it left them out when it rewrote the mailbox; they are put back at its end"
    if (counts["lost"]) faillines[++nfail] = "quill: " counts["lost"] " message(s) came into the mailbox while the mail program had it open, and it left them out when it rewrote the mailbox; they could not be put back (" lostwhy ") and are in quill-lost-mail.mbox here: add them to the mailbox by hand"
    if (nagain > 0) {
      print "quill: sent by a run before, not sent again:"
      for (entry = 1; entry <= nagain; entry++) print againlines[entry]
    }
    if (nbefore > 0) {
      printf "quill: the mailbox work was done by a run before and is not done again:"
      for (entry = 1; entry <= nbefore; entry++) printf "%s %s", (entry == 1 ? "" : ","), beforelines[entry]
      print ""
    }
    if (counts["skip"] + counts["kept"] + counts["unsent"] > 0) {
      print "quill: not done:"
      for (entry = 1; entry <= nunsent; entry++) print unsentlines[entry]
      for (entry = 1; entry <= nskiplines; entry++) print skiplines[entry]
      for (entry = 1; entry <= nkept; entry++) print keptlines[entry]
    }
    if (nsaid > 0) {
      print "quill: the mail program said, beside mails it sent:"
      for (entry = 1; entry <= nsaid; entry++) print saidlines[entry]
    }
    if (mailstatus != 0) print "quill: the mail program ended with status " mailstatus
    if (nwarn > 0) {
      print "quill: the mail program warned (the messages were found by what identifies them):"
      for (entry = 1; entry <= nwarn; entry++) print warnlines[entry]
    }
    if (nerrors > 0) print "quill: the mail program reported:" errtext
    if (counts["delete"] > 0 && sizebefore != "" && sizebefore == sizeafter) faillines[++nfail] = "quill: the mailbox was not rewritten: the messages it was to delete are still there"
    for (entry = 1; entry <= nfail; entry++) print faillines[entry]
    if (counts["skip"] + counts["kept"] + counts["unsent"] + nerrors + nfail > 0 || mailstatus != 0 || heldwhy != "") print "quill: not everything was done"
    else print "quill: everything was done"
  }
}
