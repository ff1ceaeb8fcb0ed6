# A text's key is "L" and the text, or its digest where the text is longer
# than 1,000 bytes; it is written out where it is made, once a message.
function ordinit(   i) { for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i; oinit = 1 }
function digest(s,   i, n, a, b, c) {
  if (!oinit) ordinit()
  n = length(s); a = 0; b = 0
  for (i = 1; i <= n; i++) {
    c = ord[substr(s, i, 1)]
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
# mailbox: the messages of the work that it is (cnt, how many messages
# each matches; at, the last; mc, how many match each message m). Two
# messages of the work that one message matches are alike in every key, and
# so match as many messages as each other.
function hostmsg(i, m,   k, w, j, n) {
  if (i in hopen && hopen[i] < next_at) return
  if (i in pos) { k = pos[i]; cnt[k] += alike[k]; at[k] = m; mc[m]++; return }
  if ((k = rec[i]) > 0) { cnt[k]++; at[k] = m; mc[m]++; return }
  if (!(i in recs)) return
  n = split(recs[i], w, " ")
  for (j = 1; j <= n; j++) { k = w[j] + 0; cnt[k]++; at[k] = m; mc[m]++ }
}
# a[1..n] (and maybe more) are 0. awk has no other way to make an array
# that it keeps as a plain vector (in mawk, an array that split makes, where
# any other is a hash table whose lookups each cost a walk through memory).
function zeros(a, n,   s) { s = "0"; while (length(s) < 2 * n) s = s " " s; split(s, a, " ") }
function short(s) { return length(s) > 100 ? substr(s, 1, 100) "..." : s }
# A message of the work as the user saw it: its "From " line, found in the
# data, which are in the order of the messages' numbers.
function named(k,   s, o, lo, hi) {
  lo = 1; hi = nd
  while (lo < hi) { o = int((lo + hi) / 2); if (number(o) < k) lo = o + 1; else hi = o }
  s = ok[lo]; s = substr(s, index(s, " ") + 1); s = substr(s, index(s, " ") + 1)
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
  if (!oinit) ordinit()
  n = length(s)
  for (i = 1; i <= n; i++) {
    if ((c = ord[substr(s, i, 1)]) < 128) continue
    if (c < 194 || c > 244) return 1
    for (k = c >= 240 ? 3 : c >= 224 ? 2 : 1; k > 0; k--) {
      c = ord[substr(s, ++i, 1)]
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
function pins() {
  if (prog == "bsd") { print "set autoprint crt"; print "unset autoprint crt" }
  else print "unset autoprint crt"
}
# A mail or reply is sent in a session of its own, in the program's send
# mode, where its text is only text: no line of it is ever read as a
# command or an escape, whatever the program's settings, and a send that
# fails stops nothing else. Each becomes a file of its text (send.K) and a
# shell command that sends it (send.K.sh), which the C shell runs in turn;
# sends lists their numbers and what each is (for the account). bsd-mailx
# takes the addresses, subject and Cc as arguments and the body as its
# input; s-nail and GNU mail read the header lines and the body from their
# input (-t). The charset is UTF-8 where all the text is UTF-8, else
# ISO-8859-1 (8-bit text from old mail), so that no byte is converted:
# s-nail is told so, GNU mail is given the MIME header lines; bsd-mailx
# labels a mail by the locale. GNU mail's $MAIL names an empty mailbox.
function send(   k, f, i, cs, hi, cmd, n, w, a) {
  k = ++nsend; f = tmp "/send." k
  cs = notutf8(subj) || notutf8(to) || notutf8(cc) ? "iso-8859-1" : "utf-8"
  for (i = 1; i <= nb && cs == "utf-8"; i++) if (notutf8(body[i])) cs = "iso-8859-1"
  hi = (subj to cc) ~ /[\200-\377]/
  for (i = 1; i <= nb && !hi; i++) hi = body[i] ~ /[\200-\377]/
  if (prog == "bsd") {
    cmd = "exec mail -s " shq(subj)
    if (cc != "") { n = split(bare(cc), w, " "); a = w[1]; for (i = 2; i <= n; i++) a = a ", " w[i]; cmd = cmd " -c " shq(a) }
    if (irt != "") cmd = cmd " -a " shq("In-Reply-To: " irt) " -a " shq("References: " irt)
    n = split(bare(to), w, " ")
    for (i = 1; i <= n; i++) cmd = cmd " " shq(w[i])
  } else {
    printf "To: %s\n", to > f
    if (cc != "") printf "Cc: %s\n", cc > f
    if (subj != "") printf "Subject: %s\n", subj > f
    if (irt != "") printf "In-Reply-To: %s\nReferences: %s\n", irt, irt > f
    if (prog == "gnu" && hi) printf "MIME-Version: 1.0\nContent-Type: text/plain; charset=%s\nContent-Transfer-Encoding: 8bit\n", cs > f
    printf "\n" > f
    if (prog == "snail") cmd = "exec mail -S " shq("ttycharset=" cs) " -S " shq("sendcharsets=" cs) " -S sendwait -t"
    else cmd = "MAIL=" shq(tmp "/empty") "; export MAIL; exec mail -t"
  }
  for (i = 1; i <= nb; i++) printf "%s\n", body[i] > f
  printf "" > f; close(f)
  print cmd " < " shq(f) > (f ".sh"); close(f ".sh")
  print k > (tmp "/sendk")
  print k, sdesc > (tmp "/sends")
  irt = ""
}
function note(s) { print s >> (tmp "/acct") }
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
  if ("QUILL_TMP" in ENVIRON) tmp = ENVIRON["QUILL_TMP"]
  st = 0; filt = task == "filter" || task == "run"
  if (task == "check" || task == "run") {
    gnu = prog == "gnu"; copybox(); lists(gnu ? 0 : -1)
    checkstart()
    if (bad == "") {
      if (gnu) lists(1)
      near = fast ? 1 : 8; if (!fast) nw = nd
      if (fast && (getline tl < (tmp "/tail")) > 0) { bypair(); byboth() }
      if (fast) { close(tmp "/tail"); readlists(); placeok() }
      scanbox(fast ? tmp "/tail" : tmp "/box")
      if (!fast) readlists()
      checkend()
    }
    checkresult()
    if (task == "check") { replies(1); exit }
    if (drop) { print "x"; exit }
  }
  if (task == "filter") replies(0)
  # What each send is, for the account.
  if (task == "account") {
    while ((getline l < (tmp "/sends")) > 0) { k = l; sub(/ .*/, "", k); sd[k] = substr(l, length(k) + 2) }
    close(tmp "/sends")
  }
  if (filt) pins()
  # Where the work saves a message, the session copies it (copy) and leaves
  # the mailbox as it was (x); the reads and deletes, and the delete of each
  # message saved into a folder that is seen to have grown, go to a second
  # session (rest; task grown). A save never loses its message.
  if (filt && !boxdone) {
    while ((getline l < ARGV[2]) > 0) if (l ~ /^s [0-9]+ /) split2 = 1
    close(ARGV[2])
  }
  if (task == "grown") {
    pins()
    while ((getline l < (tmp "/folders")) > 0) {
      k = l; sub(/ .*/, "", k); l = substr(l, length(k) + 2)
      n = l; sub(/ .*/, "", n); fpath[k] = substr(l, length(n) + 2)
      grew[k] = fsize(fpath[k]) > n + 0
    }
    close(tmp "/folders")
  }
}
# The data's reply lines (rd), kept by a check for the filter that runs
# after it (write) and read there.
function replies(write,   k, f, l, w) {
  f = tmp "/replies"
  if (write) { for (k in rd) { split(k, w, SUBSEP); print w[1], w[2], rd[k] > f }; close(f); return }
  while ((getline l < f) > 0) { k = substr(l, 1, 1); l = substr(l, 3); rd[k, l + 0] = substr(l, index(l, " ") + 1) }
  close(f)
}
task == "detect" {
  # GNU mail before 3.13 may read tilde escapes from an input that is not
  # a terminal, which the script was not measured on: it is "gnuold".
  if ($0 ~ /GNU Mailutils/) {
    p = "gnu"; v = $0; sub(/.*GNU Mailutils\)? */, "", v); split(v, gv, ".")
    if (gv[1] !~ /^[0-9]+$/ || gv[1] + 0 < 3 || (gv[1] + 0 == 3 && gv[2] + 0 < 13)) p = "gnuold"
  }
  else if ($0 ~ /^[sS]-nail /) p = "snail"
  else if (p == "" && $0 ~ /[Uu]sage: .*-[A-Za-z]*I/) p = "bsd"
  next
}
task == "would" { if ($1 == id && $2 ~ /^sent\./) sentat[substr($2, 6)] = $3; next }
task == "record" { if ($1 == id && $2 !~ /^(sent\.|box$)/) { last = $2; when[$2] = $3 }; next }
function sizeline(l) {
  if (l !~ /^[> ]*[0-9]+:? +[0-9]+\/[0-9]+ *$/) return
  sub(/^[> ]*/, "", l)
  if (l + 0 != ns + 1) bad = "the program's list of messages is out of order"
  sub(/^[0-9]+:? +/, "", l)
  len[++ns] = l + 0
}
# The check reads the mailbox while the program lists it, so it cannot know
# yet where the program's messages begin: it notes every "From " line, by
# its place among them (lno, its line; rec and recs, the messages of the
# work that the message it begins is; cr, a CR at its end; pe, an empty
# line before it;
# hopen, the next "From " line where one comes before the empty line that
# ends its header lines), and then walks the program's list of sizes.
# Where the host mailbox begins with exactly the bytes of the copy (its
# size and cksum are in the data's "F" line), the data give those notes for
# the copy's lines, and each message of the work is known by its place
# (pos): awk then reads only what follows the copy (the file tail), where
# messages are known by what identifies them. alike is how many messages of
# the copy each one cannot be told from.
# The cksum runs, where the mailbox is not smaller than the copy, while awk
# reads the identity data (ids); where the mailbox begins with the copy,
# what follows it is cut off for awk to read (the file tail), and only then
# are the place data read (self). tail skips the script's lines before each
# (the "F" line says how many lines the place data are), which costs awk
# more than anything it does with them.
function checkstart(   l, f, s, n, cmd, a, box, q) {
  gnu = prog == "gnu"; q = shq(ENVIRON["QUILL_SELF"]); self = "tail -n +" dataline " " q
  box = shq(tmp "/box")
  if ((self | getline l) <= 0 || (l != "W" && (split(l, f, " ") != 6 || f[1] != "F" ||
      f[2] !~ /^[0-9]+$/ || f[3] !~ /^[0-9]+$/ || f[6] !~ /^[0-9]+$/))) {
    bad = "the script's own data cannot be read (was the script changed?)"; return
  }
  if (l == "W") { numbers(tmp "/box"); ids = self; wanted(); return }
  s = f[2]; ids = "tail -n +" (dataline + f[6] + 2) " " q
  cmd = "wc -c < " box; n = ""; cmd | getline n; close(cmd)
  if (n + 0 < s + 0) { close(self); numbers(tmp "/box"); wanted(); return }
  cmd = "s=$(head -c " s " " box " | cksum); echo \"$s\" > " shq(tmp "/sum") "; if [ \"$s\" = '" f[3] " " s "' ]; then tail -c +$((" s " + 1)) " box " > " shq(tmp "/tail") "; fi"
  printf "" | cmd
  wanted()
  close(cmd)
  l = ""; getline l < (tmp "/sum")
  if (!(fast = l == f[3] " " s)) { close(self); numbers(tmp "/box"); return }
  while ((self | getline l) > 0 && l != "W") {
    if (substr(l, 1, 2) == "S ") sv[++nsv] = substr(l, 3)
    else if (substr(l, 1, 2) == "A ") { split(l, a, " "); amb[a[2] + 0] = a[3] + 0 }
    else if (substr(l, 1, 2) == "O ") opn[substr(l, 3) + 0] = 1
    else pl[++npl] = l
  }
  close(self); numbers(tmp "/tail")
  base = f[4] + 0; if (f[5] == 1) eb = base
}
function fastline(l,   f, i) {
  split(l, f, " "); i = ++nfl; lno[i] = f[1] + 0; rec[i] = 0
  if (f[3] == 1) pe[i] = 1
  if (f[4] > 0) hopen[i] = f[4] + 0; else if (f[4] < 0) pend = i
  if (f[2] > 0) { pos[i] = f[2] + 0; alike[f[2] + 0] = f[5] + 0; order[++nw] = f[2] + 0; if (f[2] > maxk) maxk = f[2] + 0 }
}
# The identity data, read once: for each message of the work an "m" line
# (its number, the key of its Message-ID, which holds no blank, and the key
# of its "From " line), and where needed an "h" line right after it (the
# key of its header lines; "g" where no other message of the copy has its
# "From " line). They are kept by their place o in the data, in the copy's
# order: ok[o] is the "m" line without its "m ", with "h" or "g" before it
# where such a line follows it, and owh[o] that line's key (hl, the places
# that have one). ok is made with one split of the lines joined, so that it
# is a plain vector: the lines are joined in pairs of pieces of equal size
# (lv, by the power of two of their size), which copies each line as often
# as there are powers of two up to their number; the pieces are joined from
# the smallest, so that no long text is made more than once.
function push(x,   z) {
  for (z = 0; lv[z] != ""; z++) { x = lv[z] "\n" x; lv[z] = "" }
  lv[z] = x; if (z > lvtop) lvtop = z
}
function wanted(   l, c, cur, z, all) {
  optr = 1
  while ((ids | getline l) > 0 && l != "echo Done") {
    c = substr(l, 1, 1)
    if (c == "t" || c == "u" || c == "j" || c == "k") { l = substr(l, 3); rd[c, l + 0] = substr(l, index(l, " ") + 1); continue }
    if (c == "h" || c == "g") { l = substr(l, 3); owh[nd] = substr(l, index(l, " ") + 1); hl[++nh] = nd; cur = c cur; continue }
    if (nd) push(cur)
    cur = substr(l, 3); nd++
  }
  if (nd) push(cur)
  for (z = 0; z <= lvtop; z++) if (lv[z] != "") all = all == "" ? lv[z] : lv[z] "\n" all
  split("", lv); split(all, ok, "\n")
  if (nd && number(nd) > maxk) maxk = number(nd)
}
# The number of the message at place o of the data: the number its line
# begins with, after an "h" or "g".
function number(o,   k) { k = ok[o] + 0; return k ? k : substr(ok[o], 2) + 0 }
# The work's messages by their keys (the key of the Message-ID, a blank and
# the key of the "From " line), made the first time they are needed: the
# places of those without an "h" line (byid, byboth), which no two of them
# share; and the places of those with one (byhead, bypair), which only
# messages with an "h" line share.
function byboth(   o, s, c) {
  byb = 1
  for (o = 1; o <= nd; o++) {
    s = ok[o]; c = substr(s, 1, 1)
    if (c != "h" && c != "g") byid[substr(s, index(s, " ") + 1)] = o
  }
}
function bypair(   j, o, p) {
  byh = 1
  for (j = 1; j <= nh; j++) {
    o = hl[j]; p = substr(ok[o], index(ok[o], " ") + 1)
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
  q = shq(tmp "/nums")
  numcmd = "grep -n -a '^From ' " shq(f) " | cut -d: -f1 | tr '\\n' ' ' > " q "; echo >> " q "; wc -l < " shq(f) " >> " q
  printf "" | numcmd
}
function scanbox(f,   T, held, n, l, t, pr) {
  close(numcmd)
  l = ""; getline l < (tmp "/nums")
  if (nfl) { nln = split(l, t, " "); for (n = 1; n <= nln; n++) lno[nfl + n] = t[n] + base }
  else { nln = split(l, lno, " "); zeros(rec, nln) }
  l = ""; getline l < (tmp "/nums"); close(tmp "/nums")
  pr = tmp "/rs"; printf "a\nb\nFrom c\n" > pr; close(pr)
  RS = "\nFrom "; T = ""; getline T < pr; close(pr)
  if (T != "a\nb") { RS = "\n"; bad = "this awk cannot read the mailbox a message at a time"; return }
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
  lines = l + base
  if (openend) hopen[openend] = lines + 1
  if (n - lead != nln) bad = "the mailbox's From lines could not be read"
  if (pend && !(lead && closeat("\n" lead1, 1))) hopen[pend] = nln ? lno[nfl + 1] : lines + 1
  nfl += nln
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
# of its "From " line (above), at place j among them. rec[j] is the message
# of the work that it is, or 0; recs[j], the messages where it is more than
# one. Where the mailbox keeps the copy's order, a message is the one the
# data name next (optr) or one a few after (near: eight places until a
# message is first looked up, then one), found by comparing its keys: a
# message without an "h" line has a "From " line and Message-ID that no
# other message of the copy has, and one with a "g" line a "From " line that
# no other has, where its header key is the same too. Any other is looked
# up by its "From " line and Message-ID.
function scanrec(T, i,   e, fl, k, q, j, before, o, id, g, c, n, d, got, last, nm, w, s, p) {
  if (gnu) { before = lastempty; lastempty = T == "" || substr(T, length(T)) == "\n" }
  if (i == 1 && substr(T, 1, 5) != "From ") { lead = 1; lead1 = T; return }
  j = i - lead
  if (j > nln) return
  j += nfl
  if (gnu && (i > 1 ? before : eb == lno[j] - 1)) pe[j] = 1
  e = index(T, "\n"); fl = e ? substr(T, 1, e - 1) : T
  if (substr(fl, length(fl)) == "\r") { cr[j] = 1; fl = substr(fl, 1, length(fl) - 1) }
  q = e ? closeat(T, e) : 0
  if (!q) {
    if (j < nfl + nln) hopen[j] = lno[j + 1]; else openend = j
    if (e) q = length(T) + 1
  }
  id = q > e + 1 ? msgid(T, e, q) : ""
  k = (length(id) > 1000 ? digest(id) : "L" id) " " (length(fl) > 1000 ? digest(fl) : "L" fl)
  for (o = optr; o <= nd && o < optr + near; o++) {
    s = ok[o]; p = index(s, " ")
    if (substr(s, p + 1) != k || (c = substr(s, 1, 1)) == "h") continue
    if (c != "g") { rec[j] = s + 0; optr = o + 1; return }
    if (g == "") g = stablekey(substr(T, e + 1, q - e - 1))
    if (owh[o] == g) { rec[j] = substr(s, 2) + 0; optr = o + 1; return }
  }
  near = 1
  if (!byh) bypair()
  if (!(k in byhead)) {
    if (!byb) byboth()
    if (k in byid) { o = byid[k]; rec[j] = number(o); optr = o + 1 }
    return
  }
  if (g == "") g = stablekey(substr(T, e + 1, q - e - 1))
  n = split(byhead[k], w, " ")
  for (d = 1; d <= n; d++) {
    o = w[d] + 0
    if (owh[o] == g) { got = got " " number(o); last = o; nm++ }
  }
  if (nm == 1) { rec[j] = number(last); optr = last + 1 } else if (nm > 1) recs[j] = got
}
# The program's list of sizes of the private copy, in pieces (list.1 ...):
# one "size *"; for GNU mail, whose list costs the most, first the number of
# the last message (step 0), then pieces of the list made side by side, as
# many as the process may use processors (nproc; getconf where there is
# none), up to 8 (step 1); step 2 waits for them.
function lists(step,   l, n, p, k, a, cmd) {
  if (step == 2) { for (k = 1; k <= nlist; k++) close(lcmd[k]); return }
  if (step == 1) {
    close(lcmd[1]); n = 0
    while ((getline l < (tmp "/list.0")) > 0) if (l ~ /^[> ]*[0-9]+:? +[0-9]+\/[0-9]+ *$/) { sub(/^[> ]*/, "", l); n = l + 0 }
    close(tmp "/list.0")
    p = 1; cmd = "nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null"; cmd | getline p; close(cmd)
    p += 0; if (p > 8) p = 8; if (p > int(n / 2000) + 1) p = int(n / 2000) + 1; if (p < 1) p = 1
  }
  if (step < 1 || n < 1) p = 1
  nlist = p
  for (k = 1; k <= p; k++) {
    a = step == 0 ? "$" : step < 0 || n < 1 ? "*" : (int((k - 1) * n / p) + 1) "-" int(k * n / p)
    # From the helper folder, by a name that no program expands (bsd-mailx
    # and s-nail expand the path of -f).
    lcmd[k] = "cd " shq(tmp) " && printf 'size " a "\\nx\\n' | mail -N -f ./box > ./list." (step ? k : 0) " 2>&1"
    printf "" | lcmd[k]
  }
}
# The private copy of the host mailbox ($MAIL) that the check reads, made by
# awk so that in a run it is made while the program opens the mailbox.
function copybox(   b) {
  b = shq(tmp "/box")
  if (system("cp " shq(ENVIRON["MAIL"]) " " b " && chmod 400 " b) != 0) bad = "the mailbox could not be copied"
}
# The list's sizes (len) are kept in a vector of about as many places as
# the mailbox has "From " lines.
function readlists(   l, k) {
  lists(2); zeros(len, (fast ? npl : nfl) + 64)
  for (k = 1; k <= nlist; k++) {
    while ((getline l < (tmp "/list." k)) > 0) sizeline(l)
    close(tmp "/list." k)
  }
}
# Where the host mailbox begins with the copy: where the program's list
# begins with the sizes of the copy's messages ("S"), the program numbers
# them as the copy does, and each message of the work but the copy's last
# is at its own number (placed: the number of that last message; amb, the
# messages the copy cannot tell apart). The walk then begins at that last
# message, of which the place lines are read; otherwise it reads them all.
function placeok(   j, n, v, m, k, ok, last, top) {
  ok = nsv > 0
  for (j = 1; j <= nsv && ok; j++) {
    n = split(sv[j], v, " ")
    for (k = 1; k <= n; k++) {
      m++; last = v[k] + 0
      if (j == nsv && k == n) break
      if (m > ns || len[m] + gnu != last) { ok = 0; break }
    }
  }
  top = 1
  if (ok && m <= ns) {
    placed = m; walkfrom = base + 1 - last
    for (top = npl; top > 1 && pl[top] + 0 > walkfrom; top--) ;
  }
  for (j = top; j <= npl; j++) fastline(pl[j])
  split("", pl)
}
function checkend(   l, m, k, i, L) {
  above = !fast && lines > 0 && !(nfl > 0 && lno[1] == 1)
  if (!above && !fast && (1 in cr)) crlf = 1
  next_at = placed ? walkfrom : 1; i = 1
  if (nw * 4 > maxk) { zeros(cnt, maxk); zeros(at, maxk) }
  if (nw * 4 > ns) zeros(mc, ns)
  for (m = placed ? placed : 1; m <= ns && bad == ""; m++) {
    while (i <= nfl && (L = lno[i] + 0) < next_at) i++
    if (gnu && i <= nfl && L == next_at + 1 && (i in pe)) next_at++
    if (i > nfl || L != next_at) { bad = "message " m " does not begin where the program says"; break }
    if (i in cr) crlf = 1
    next_at += len[m] + gnu
    hostmsg(i, m)
  }
  hm = m - 1
}
task == "filter" && FILENAME == ARGV[1] { if ($1 == "V") placed = $2 + 0; else if ($1 == "X") skipped[$2 + 0] = 1; else map[$1] = $2; next }
# The host's number of message n of the copy, or 0 where it is not acted on.
function hostnum(n) { return n < placed && !(n in skipped) ? n : map[n] + 0 }
filt && st == 0 {
  if ($0 ~ /^mail( |$)/) {
    st = 1; nb = 0; to = addrs(substr($0, 5)); cc = ""; subj = ""; irt = ""
    sdesc = "new mail " ++nmail " (to " short(to) ")"; next
  }
  # A reply goes, as any mail, to the addresses of the data's "t" line (to
  # the sender) or "u" line (to all), with their subject and references:
  # each program would choose other addresses by its settings (bsd-mailx
  # sends a reply to all to a Reply-To address alone).
  if ($0 ~ /^[rR] [0-9]+$/) {
    n = substr($0, 3) + 0
    if ((h = hostnum(n)) && (("u", n) in rd)) {
      st = 1; nb = 0; cc = ""; subj = rd["j", n]; irt = rd["k", n]
      to = rd[substr($0, 1, 1) == "R" ? "t" : "u", n]; gsub(/ /, ", ", to)
      sdesc = "the reply to message " n " of the copy (to " short(to) ")"; next
    }
    st = 3; kept = "quill-reply-" n ".txt"; note("kept " n " " kept (h ? " addresses" : ""))
    if (!(kept in keptname)) { keptname[kept] = 1; print kept > (tmp "/kept") }
    print "A reply to message " n " of the copy; it was not sent." > (tmp "/keep/" kept)
    next
  }
  # A run again after one that did the mailbox work does none of it.
  if ($0 == "q") { if (split2) { print "x"; print "q" > (tmp "/rest") } else print (boxdone ? "x" : "q"); next }
  w = $0; sub(/ .*/, "", w)
  if (w !~ /^([0-9]+|d|s)$/) { print; next }
  if (w ~ /^[0-9]+$/) { what = "read"; n = w + 0; rest = "" }
  else {
    what = w == "d" ? "delete" : "save"; n = substr($0, 3); sub(/ .*/, "", n); n += 0
    rest = substr($0, 4 + length(n ""))
  }
  if (boxdone) { note("before " what " " n); next }
  if (!(h = hostnum(n))) { note("skip " what " " n); next }
  if (split2) {
    if (what == "save") {
      if (!(rest in fidx)) {
        fidx[rest] = ++nfold; fsz = fsize(rest); if (fsz < 0) fsz = 0
        print nfold, fsz, rest >> (tmp "/folders"); close(tmp "/folders")
      }
      print "copy " h " " rest
      print "S", h, fidx[rest], n > (tmp "/rest")
      next
    }
    print (what == "read" ? (prog == "snail" ? "type " : "") h : "d " h) > (tmp "/rest")
  } else if (what == "read") print (prog == "snail" ? "type " : "") h
  else if (what == "delete") print "d " h
  else print "s " h " " rest
  note(what == "save" ? "save " rest : what)
  next
}
# The second session: a message copied into a folder that grew is deleted,
# one copied into a folder that did not is kept, and named.
task == "grown" && $1 == "S" {
  if (grew[$3]) { print "d " $2; note("save " fpath[$3]) } else note("unsaved " $4 " " fpath[$3])
  next
}
task == "grown" { print; next }
filt && $0 == "~." { if (st == 1) send(); st = 0; next }
filt && st == 3 {
  s = $0; if (substr(s, 1, 2) == "~~") s = substr(s, 2)
  print s > (tmp "/keep/" kept); next
}
filt && st == 1 && nb == 0 && irt == "" && substr($0, 1, 3) == "~s " { subj = substr($0, 4); next }
filt && st == 1 && nb == 0 && irt == "" && substr($0, 1, 3) == "~c " { cc = cc (cc == "" ? "" : ", ") addrs(substr($0, 4)); next }
filt && st == 1 {
  s = $0
  if (substr(s, 1, 2) == "~~") s = substr(s, 2)
  body[++nb] = s; next
}
filt { print }
task == "account" && FILENAME == ARGV[1] {
  if ($1 == "sent") { c[sd[$2] ~ /^new/ ? "mail" : "reply"]++; next }
  # A send that ended with a status other than 0, or said anything on its
  # error output (GNU mail drops a mail whose address it cannot parse, and
  # ends with status 0), is not done.
  if ($1 == "unsent") {
    c["unsent"]++; k = $2; l = ""; f = tmp "/serr." k
    while (l == "" && (getline l < f) > 0) ;
    close(f)
    us[++nus] = "  not done: " sd[k] ": " ($3 != 0 ? "the mail program ended with status " $3 (l != "" ? ", saying: " l : "") : "the mail program said: " l)
    next
  }
  if ($1 == "again") { c["again"]++; ag[++nag] = "  " sd[$2]; next }
  if ($1 == "before") { c["before"]++; bf[++nbf] = $2 " message " $3; next }
  if ($1 == "save") { sub(/^save /, ""); if (!($0 in saved)) sorder[++nsv] = $0; saved[$0]++; c["save"]++ }
  else if ($1 == "kept") { c["kept"]++; kp[++nkp] = "  the reply to message " $2 " was not sent" ($4 == "addresses" ? " (its addresses are not plain addresses that every program takes alike)" : "") "; its text is in " $3 }
  else if ($1 == "skip") { c["skip"]++; sk[++nsk] = "  not done: " $2 " message " $3 }
  else if ($1 == "unsaved") { c["skip"]++; k = $2; sub(/^[^ ]* [^ ]* /, ""); sk[++nsk] = "  not done: save message " k " into " $0 " (the folder did not grow: the message is kept in the mailbox)" }
  else c[$1]++
  next
}
task == "account" && FILENAME == ARGV[3] { fl[++nf] = "quill: " $0; next }
task == "account" && (/non-conforming From_ line/ || /^s-nail:   /) { wl[++nwl] = "  " $0; next }
task == "account" { if (length($0) > 0) { errs++; if (errs <= 20) errl = errl "\n  " $0 } ; next }
# What the check found: the map of the work's numbers to the host's
# (a file for the filter, or at once), the messages that are not found,
# and a line of four words: ok, above, crlf or unsure; how many messages the
# program lists; how many of the work's are not found; and whether they
# were looked for by place or by identity. In a run, a check that acts on
# no message leaves the program at once ("x").
# A message of the work that is not acted on, and why.
function skipmsg(k, why) {
  skips++; skipped[k] = 1
  if (placed && task != "run") print "X", k > mapf
  print "quill: message " k " of the copy (" named(k) "): " why "; what was to be done to it is not done" > (tmp "/skipped")
}
function checkresult(   j, k, why, s) {
  if (bad == "" && ns > 0 && hm == ns && !(next_at == lines + 1 || (prog == "gnu" && next_at == lines))) bad = "the last message does not end where the program says"
  if (bad == "" && ns == 0) bad = "the mail program lists no message in it"
  if (bad == "" && hm != ns) bad = "the program lists " ns " messages, " hm " were found"
  state = above ? "above" : crlf ? "crlf" : bad != "" ? "unsure" : "ok"
  skips = 0
  mapf = tmp "/map"
  if (state != "ok") placed = 0
  if (placed) {
    if (task != "run") print "V", placed > mapf
    for (k = 1; k < placed; k++) {
      if (k in opn) skipmsg(k, "it is no longer in the mailbox")
      else if ((k in amb) || cnt[k] > 0) { cnt[k] += (k in amb) ? amb[k] : 1; skipmsg(k, "it matches " cnt[k] " messages of the mailbox") }
    }
  }
  if (task == "run" && nw * 4 > maxk) zeros(map, maxk)
  for (j = 1; j <= nw; j++) {
    k = fast ? order[j] : number(j)
    if (state != "ok") continue
    if (cnt[k] == 1 && mc[at[k]] == 1) {
      if (task == "run") map[k] = at[k]; else print k, at[k] > mapf
      continue
    }
    if (cnt[k] == 1) why = "another message of the copy is the same message"
    else if (cnt[k] > 1) why = "it matches " cnt[k] " messages of the mailbox"
    else why = "it is no longer in the mailbox"
    skipmsg(k, why)
  }
  close(tmp "/skipped")
  if (bad != "") { print "quill: " bad > (tmp "/unsure"); close(tmp "/unsure") }
  s = state " " (ns + 0) " " (skips + 0) " " (fast ? "place" : "identity")
  if (task == "run") { print s > (tmp "/checked"); close(tmp "/checked") } else print s
  if (task == "run" && (state != "ok" || ns == 0)) drop = 1
}
END {
  if (task == "would") {
    while ((getline l < (tmp "/sends")) > 0) {
      k = l; sub(/ .*/, "", k)
      print "  " substr(l, length(k) + 2) (k in sentat ? " (sent on " sentat[k] ": not sent again)" : "")
    }
  }
  if (task == "detect") print (p == "" ? "unknown" : p)
  if (task == "record") print (last == "" ? "new -" : last " " when[last])
  if (task == "account") {
    printf "quill: sent: %d new mail(s), %d repl(y/ies); given to the mail program: %d message(s) to read, %d to delete, %d to save", c["mail"], c["reply"], c["read"], c["delete"], c["save"]
    for (j = 1; j <= nsv; j++) printf "%s %d into %s", (j == 1 ? ":" : ","), saved[sorder[j]], sorder[j]
    print ""
    if (nag > 0) {
      print "quill: sent by a run before, not sent again:"
      for (j = 1; j <= nag; j++) print ag[j]
    }
    if (nbf > 0) {
      printf "quill: the mailbox work was done by a run before and is not done again:"
      for (j = 1; j <= nbf; j++) printf "%s %s", (j == 1 ? "" : ","), bf[j]
      print ""
    }
    if (c["skip"] + c["kept"] + c["unsent"] > 0) {
      print "quill: not done:"
      for (j = 1; j <= nus; j++) print us[j]
      for (j = 1; j <= nsk; j++) print sk[j]
      for (j = 1; j <= nkp; j++) print kp[j]
    }
    if (status != 0) print "quill: the mail program ended with status " status
    if (nwl > 0) {
      print "quill: the mail program warned (the messages were found by what identifies them):"
      for (j = 1; j <= nwl; j++) print wl[j]
    }
    if (errs > 0) print "quill: the mail program reported:" errl
    if (c["delete"] > 0 && before != "" && before == after) fl[++nf] = "quill: the mailbox was not rewritten: the messages it was to delete are still there"
    for (j = 1; j <= nf; j++) print fl[j]
    if (c["skip"] + c["kept"] + c["unsent"] + errs + nf > 0 || status != 0 || held != "") print "quill: not everything was done"
    else print "quill: everything was done"
  }
}
