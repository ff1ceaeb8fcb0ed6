# The script's helper program, its functions called one by one on the cases
# of helper_cases.txt, and as a program for the filter cases. Run after the
# helper, in the C locale, as the script runs it:
#   awk -v cases=FILE -v awkbin=AWK -v helper=HELPER -v tmpdir=DIR \
#       -f HELPER -f helper_test.awk < /dev/null
# AWK is the command that runs this awk (it runs the helper again for the
# filter cases); DIR an empty folder of the test's own. Prints each case that
# fails and exits 1 where one does.

function unescape(s,   out, i, c, n, d) {
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (c != "\\") { out = out c; continue }
    c = substr(s, ++i, 1)
    if (c == "n") out = out "\n"
    else if (c == "r") out = out "\r"
    else if (c == "t") out = out "\t"
    else if (c == "x") {
      n = 16 * (index("0123456789abcdef", substr(s, i + 1, 1)) - 1) + index("0123456789abcdef", substr(s, i + 2, 1)) - 1
      out = out sprintf("%c", n); i += 2
    } else if (c == "[") {
      d = index(substr(s, i), "]"); n = substr(s, i + 1, d - 2) + 0
      c = substr(out, length(out)); i += d - 1
      while (--n > 0) out = out c
    } else out = out c
  }
  return out
}

function shown(s) {
  gsub(/\\/, "\\\\", s); gsub(/\n/, "\\n", s); gsub(/\r/, "\\r", s); gsub(/\t/, "\\t", s)
  return length(s) > 200 ? substr(s, 1, 200) "..." : s
}

function check(what, got, want) {
  ran++
  if (got == want) return
  failed++
  print "FAIL " caseline ": " what "\n  got:  " shown(got) "\n  want: " shown(want)
}

function writefile(path, text) {
  printf "%s", text > path; close(path)
}

# Message N of the copy, its "From " line and its Message-ID, as the data
# say and as the check finds it in a record of the mailbox.
function identitycase(input, want,   p, from, id, rec, e, fl, q, got) {
  split(input, p, /[|]/); from = p[2]; id = p[3]
  writefile(tmpdir "/ids", want "\n")
  split("", iddata); split("", headkey); split("", headplaces); ndata = 0; nheads = 0
  idscmd = "cat " shq(tmpdir "/ids"); wanted(); close(idscmd)
  check("the number read back", number(1), p[1] + 0)
  rec = from "\n" (id != "" ? "Message-ID: " id "\n" : "") "\nbody"
  e = index(rec, "\n"); fl = substr(rec, 1, e - 1)
  if (substr(fl, length(fl)) == "\r") fl = substr(fl, 1, length(fl) - 1)
  q = closeat(rec, e)
  got = key(q > e + 1 ? msgid(rec, e, q) : "") " " key(fl)
  check("the keys of the record", substr(iddata[1], index(iddata[1], " ") + 1), got)
  if (nheads) check("the header key", headkey[1], stablekey(substr(rec, e + 1, q - e - 1)))
  check("the From line named", named(p[1] + 0), length(fl) > 1000 ? "a From line of " length(fl) " bytes" : short(fl))
}

# The filter as the script runs it: the helper with the map file first and
# the here-document after it.
function filtercase(input, want,   p, cmd, l, got) {
  split(input, p, /[|]/)
  writefile(tmpdir "/map", p[2] == "" ? "" : p[2] "\n")
  writefile(tmpdir "/heredoc", p[3] "\n")
  cmd = awkbin " -v task=filter -v prog=" p[1] " -v tmpdir=" shq(tmpdir) " -f " shq(helper) " " shq(tmpdir "/map") " " shq(tmpdir "/heredoc")
  got = ""
  while ((cmd | getline l) > 0) got = got (got == "" ? "" : "\n") l
  close(cmd); close(tmpdir "/acct")
  check("the program's input", got, want)
}

# The mail that came since the check, looked for in the mailbox a program
# left: the helper run as the guard runs it; what it prints, "|", and the
# records it found missing, as it writes them for putting back.
function addedcase(input, want,   p, cmd, l, got, lost) {
  split(input, p, /[|]/)
  writefile(tmpdir "/added", p[1]); writefile(tmpdir "/now", p[2])
  lost = tmpdir "/lost.t"; writefile(lost, "")
  cmd = awkbin " -v task=added -v session=t -v whole=" p[3] " -v tmpdir=" shq(tmpdir) " -f " shq(helper) " " shq(tmpdir "/added") " " shq(tmpdir "/now")
  got = ""; cmd | getline got; close(cmd)
  l = ""; RS = "\001"; getline l < lost; close(lost); RS = "\n"
  check("the mail not found", got "|" l, want)
}

BEGIN {
  while ((getline l < cases) > 0) {
    caseline = l
    if (l ~ /^#/ || l == "") continue
    split(l, f, "\t"); input = unescape(f[2]); want = unescape(f[3])
    if (f[1] == "digest") check("digest", digest(input), want)
    else if (f[1] == "key") check("key", key(input), want)
    else if (f[1] == "headers") check("stablekey", stablekey(input), want)
    else if (f[1] == "identity") identitycase(input, want)
    else if (f[1] == "msgid") {
      rec = "From a@b Mon Jan  1 10:00:00 2024\n" input "\n\nbody"
      check("msgid", msgid(rec, index(rec, "\n"), closeat(rec, index(rec, "\n"))), want)
    } else if (f[1] == "bare") check("bare", bare(input), want)
    else if (f[1] == "plainfrom") check("plainfrom", plainfrom(input) ? "yes" : "no", want)
    else if (f[1] == "encwords") { split(input, p, /[|]/); check("encwords", encwords(p[2], p[1]), want) }
    else if (f[1] == "filter") filtercase(input, want)
    else if (f[1] == "added") addedcase(input, want)
    else check("a kind of case", f[1], "digest, key, headers, identity, msgid, bare, plainfrom, encwords, filter or added")
  }
  if (!ran) { print "FAIL: no case was read from " cases; failed++ }
  exit failed > 0
}
