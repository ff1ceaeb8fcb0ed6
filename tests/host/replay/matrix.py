"""The replay matrix: penstand-drive makes a script from a copy of a mailbox,
the sandbox user runs it with `csh quill.out` (and tcsh) on the host's
mail program, and the case checks what the recording sendmail was given,
what the spool, ~/mbox and the folder files hold afterwards, that no command
of a mail's text ran, and the script's exit status and account. One table of
cases (CASES); every case runs on every program under csh, and those marked
tcsh=True under tcsh too (tcsh runs the same script, started again in the C
locale). The script's helper program runs on mawk (Debian's awk) and, under
csh, on gawk and the one true awk of the BSDs (original-awk) too, each where
installed; the cases that test the mail program's locks and an interrupt
(one_awk=True) run on the first of them only. MATRIX_PROGRAM=PROGRAM runs
only that program's cases (a ctest for each, side by side); the two cases
of the script alone run with bsd-mailx. MATRIX_PART=first runs only the
first awk's runs (csh and tcsh) and the cases of the script alone,
MATRIX_PART=more the csh runs on the other awks, so that two ctests of a
program share its cases. MATRIX_ONLY=TEXT runs only the
cases whose "program shell awk name" holds TEXT.

Run by ../pycases.sh, which exports the HOSTENV_* variables of hostenv.sh.
"""

import email
import email.header
import email.policy
import os
import shlex
import shutil
import subprocess
import sys
import threading
import time

DRIVE = os.path.abspath(sys.argv[1])
USER = os.environ["HOSTENV_USER"]
HOME = os.environ["HOSTENV_HOME"]
SPOOL = os.environ["HOSTENV_MAIL"]
CAPTURE = os.environ["HOSTENV_CAPTURE"]
HOSTENV_SH = os.environ["HOSTENV_SH"]
WORK = os.path.join(HOME, "replay")
FOLDERS = os.path.join(HOME, "Mail")
PROGRAMS = ["bsd-mailx", "s-nail", "mailutils"]
if os.environ.get("MATRIX_PROGRAM"):
    PROGRAMS = [os.environ["MATRIX_PROGRAM"]]
SHELLS = ["csh", "tcsh"]
ALL_AWKS = ("mawk", "gawk", "original-awk")
AWKS = [a for a in ALL_AWKS if os.path.exists("/usr/bin/" + a)]


def skipped(what, why):
    """Says that the matrix leaves WHAT out, as tests/support/skip.sh does:
    printed, and added to the file PENSTAND_SKIP_LOG names. False where
    nothing may be left out (PENSTAND_SKIP_STRICT=1 under CI): the run fails."""
    line = "matrix.py %s: %s: %s" % ("/".join(PROGRAMS), what, why)
    if os.environ.get("PENSTAND_SKIP_STRICT") == "1" and os.environ.get("CI"):
        print("FAIL: nothing may be left out under CI: " + line, flush=True)
        return False
    print("skipped: " + line, flush=True)
    if os.environ.get("PENSTAND_SKIP_LOG"):
        with open(os.environ["PENSTAND_SKIP_LOG"], "a") as f:
            f.write(line + "\n")
    return True


def awk_dir(awk):
    """A folder whose awk is that awk, to put first on PATH."""
    d = os.path.join(os.environ["HOSTENV_ROOT"], "awk-" + awk)
    os.makedirs(d, exist_ok=True)
    os.chmod(d, 0o755)
    link = os.path.join(d, "awk")
    if not os.path.islink(link):
        os.symlink("/usr/bin/" + awk, link)
    return d


def message(n, sender, subject, to="me@example.org", cc=None, mid=True, from_line=None):
    head = from_line or "From %s Mon Jan  %d 10:00:00 2024" % (sender, n)
    lines = [head, "From: " + sender, "To: " + to]
    if cc:
        lines.append("Cc: " + cc)
    lines += ["Subject: " + subject, "Date: Mon, %d Jan 2024 10:00:00 +0000" % n]
    if mid:
        lines.append("Message-ID: <%s@example.org>" % (mid if isinstance(mid, str) else n))
    lines += ["", "text of %s" % subject, ""]
    return "\n".join(lines) + "\n"


M1 = message(1, "ann@example.org", "one")
# Message one with a Latin-1 subject, as old mail has.
L1M1 = message(1, "ann@example.org", "caf\u00e9 one").encode("latin-1")
M2 = message(2, "bob@example.org", "two", cc="carl@example.org")
M3 = message(3, "cy@example.org", "three")
M4 = message(4, "dan@example.org", "four")
M5 = message(5, "eve@example.org", "five")
M6 = message(6, "fay@example.org", "six")
# Two mails of one second: the same "From " line, told apart by Message-ID.
SAME = "From twin@example.org Mon Jan  8 10:00:00 2024"
T1 = message(6, "twin@example.org", "twin-a", mid="twin-a", from_line=SAME)
T2 = message(7, "twin@example.org", "twin-b", mid="twin-b", from_line=SAME)

LONG = "".join("~" if i % 13 == 0 else chr(97 + i % 26) for i in range(5000))
HOSTILE_BODY = [
    "~!touch $HOME/pwned-tilde", "~.", "d 1", "!touch $HOME/pwned-bang", "~|cat", "~~two", "~",
    ".", "$HOME", "`touch $HOME/pwned-backquote`", "$NOSUCHVAR", "@@@@", "'@@@@'",
    "'QUILL_AWK'", "'QUILL_GUARD'", "@GUARD@", "@HEREDOC@", "n 1", "f From x", "q", "x",
    "echo Done", "mail evil@example.org",
    # csh looks for a label from the top of the script, here-documents too.
    "qend:", "touch $HOME/pwned-qend", "qstop:", "touch $HOME/pwned-qstop", "qafter:",
    "touch $HOME/pwned-qafter", "qmain:", "touch $HOME/pwned-qmain", "endif", "endsw", "end", "exit",
]
TEXT_BODY = ["caf\u00e9 \u65e5\u672c", None, "tab\there", LONG]
LATIN1 = b"\xe9t\xe9 na\xefve"


def esc(data):
    """A penstand-drive TEXT word for bytes."""
    if isinstance(data, str):
        data = data.encode("utf-8")
    out = b'"'
    for b in data:
        c = bytes([b])
        out += {b"\n": b"\\n", b"\r": b"\\r", b"\t": b"\\t", b"\\": b"\\\\", b'"': b'\\"'}.get(c, c)
    return out + b'"'


def body_bytes(lines):
    return [LATIN1 if l is None else as_bytes(l) for l in lines]


def as_text(b):
    """What a text is to its reader: UTF-8 where it is valid UTF-8, else
    Latin-1 (8-bit text quoted from old mail)."""
    try:
        return b.decode("utf-8")
    except UnicodeDecodeError:
        return b.decode("latin-1")


def in_utf8(b):
    """The bytes of a text as the script sends them: in UTF-8."""
    return as_text(b).encode("utf-8")


class Mail:
    """A new mail the case composes, or a reply."""

    def __init__(self, to=(), cc=(), subject="", body=("hello",), reply=None, number=None):
        self.to, self.cc, self.subject, self.reply, self.number = list(to), list(cc), subject, reply, number
        self.body = body_bytes(body)

    def steps(self, count):
        s = []
        if self.reply:
            s.append(b"select %d" % (count - self.number))
            s.append(b"menu " + self.reply.encode())
        else:
            s.append(b"menu Compose")
            s.append(b"type IDC_COMPOSE_TO " + esc(" ".join(self.to)))
            s.append(b"type IDC_COMPOSE_CC " + esc("\n".join(self.cc)))
            s.append(b"type IDC_COMPOSE_SUBJECT " + esc(self.subject))
        s.append(b"type IDC_COMPOSE_BODY " + esc(b"\n".join(self.body)))
        s.append(b"click IDC_COMPOSE_SEND")
        return s

    def expected_body(self):
        return b"\n".join(b". " if l == b"." else in_utf8(l) for l in self.body)


def drive_file(count, mails, actions):
    """Steps: the mails, then the actions ("read N", "delete N", "save N"),
    then Done. The list shows the newest message on top."""
    s = [
        b"write quill.sup " + esc("MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: %s\r\nSORT: 0\r\n" % FOLDERS),
        b'write out/.keep ""',
        b'write folders.dat "projects\\r\\n"',
        b"start",
    ]
    for m in mails:
        s += m.steps(count)
    for what, n in actions:
        s.append(b"select %d" % (count - n))
        if what == "delete":
            s.append(b"menu Delete")
        elif what == "save":
            s += [b"menu Save", b'pick IDC_CHOOSE_COMBO "projects"', b"click IDC_CHOOSE_OK"]
    s += [b"menu Done", b"expect ended"]
    return b"\n".join(s) + b"\n"


def list_lines():
    """The message list the program shows for WORK/inbox, top to bottom, in
    its envelope form: each message's "From " line without "From "."""
    steps = drive_file(0, [], [])[:-len(b"menu Done\nexpect ended\n")] + b"menu Envelopes\nshow list\n"
    with open(os.path.join(WORK, "list.drive"), "wb") as f:
        f.write(steps)
    d = subprocess.run([DRIVE, "list.drive"], cwd=WORK, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = []
    for l in d.stdout.decode("latin-1").split("\n"):
        l = l.strip()
        if len(l) > 2 and l[0] == '"' and l[-1] == '"':
            out.append(l[1:-1])
    return out


# The start-up files each program's package installs: a host with that
# program alone has none of the others'.
RC_FILES = {"bsd-mailx": "/etc/mail.rc", "s-nail": "/etc/s-nail.rc"}


def hostenv_cmd(program, *cmd, alone=False):
    """CMD run as the sandbox user with PROGRAM as its mail. `alone`: in a
    mount namespace where the other programs' start-up files are empty, as
    on a host that has only this program."""
    run = ["sh", "-c", '. "$0" && hostenv_run "$@"', HOSTENV_SH, program] + list(cmd)
    if alone:
        hide = [f for p, f in RC_FILES.items() if p != program and os.path.exists(f)]
        run = ["unshare", "-m", "sh", "-c", 'for f in %s; do mount --bind /dev/null "$f" || exit 1; done; exec "$@"'
               % " ".join(hide), "alone"] + run
    return run


def hostenv_run(program, *cmd, alone=False):
    # A session of its own: the interrupt case signals the script's process
    # group, which must not hold this program.
    return subprocess.run(hostenv_cmd(program, *cmd, alone=alone), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=240, start_new_session=True)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def sent_mails():
    """The mails the sendmail stand-in was given: (recipients, subject, body)."""
    out = []
    for call in read(CAPTURE).split(b"=== sendmail call\n")[1:]:
        msg_bytes = call.split(b"--- message\n", 1)[1].rsplit(b"--- end\n", 1)[0]
        msg = email.message_from_bytes(msg_bytes, policy=email.policy.compat32)
        rcpt = set()
        for h in ("To", "Cc"):
            for v in msg.get_all(h, []):
                for _, addr in email.utils.getaddresses([str(v)]):
                    if addr:
                        rcpt.add(addr)
        subj = b""
        head = msg_bytes.split(b"\n\n", 1)[0].replace(b"\n ", b" ")
        for line in head.split(b"\n"):
            if line.lower().startswith(b"subject:"):
                raw = line[8:].strip()
                if b"=?" not in raw:
                    subj = raw
                    continue
                for part, cs in email.header.decode_header(raw.decode("ascii")):
                    subj += part if isinstance(part, bytes) else part.encode("ascii")
        body = msg.get_payload(decode=True) or b""
        out.append((rcpt, subj.strip(), body.rstrip(b"\n")))
    return out


def read_marks(mbox):
    """The subjects of a mailbox file's messages that carry a Status with R."""
    marked, subject = set(), None
    for l in mbox.split(b"\n"):
        if l.startswith(b"From "):
            subject = None
        elif l.startswith(b"Subject: "):
            subject = l[9:].decode("utf-8", "replace")
        elif l.startswith(b"Status: ") and b"R" in l[8:] and subject:
            marked.add(subject)
    return marked


def subjects(mbox):
    """The Subject lines of a mailbox file's messages, in order."""
    return [l[9:].decode("utf-8", "replace") for l in mbox.split(b"\n") if l.startswith(b"Subject: ")]




def message_ids(mbox):
    """The Message-ID lines of a mailbox file, unfolded, in order."""
    ids, cur = [], None
    for l in mbox.split(b"\n"):
        if cur is not None and l[:1] in (b" ", b"\t"):
            cur += l.strip()
            continue
        if cur is not None:
            ids.append(cur)
            cur = None
        if l.lower().startswith(b"message-id:"):
            cur = l[11:].strip()
    if cur is not None:
        ids.append(cur)
    return ids


class Reply(Mail):
    """A reply to message `number` of the copy."""

    def __init__(self, kind, number, allowed, required, body):
        super().__init__(body=body, reply=kind, number=number)
        self.allowed, self.required = set(allowed), set(required)

    def reply_ok(self, rcpt):
        return self.required <= rcpt <= self.allowed


class Run:
    """One `csh quill.out` of a case. `sent`: the indices of the case's mails
    this run sends (None: all; "any": not checked). `name`: the script's
    file name in the output folder. `ok` (or `ok(program)`):
    the script must exit 0 and end with "Done"; else it must exit non-zero
    and must not end with "Done".
    None: not checked. `says`: texts its output holds. `kept`: the copy's
    numbers of replies kept as text. `before(program, state)`: sets up the
    host, returns a clean-up. `where`: run from the script's folder (None),
    from HOME by the script's path ("home"), or as a copy of the script in
    another folder ("copy"). `placed`: where the host mailbox begins with
    the copy, the script says that the messages are found at their place
    (False: the mailbox is changed during the check, and that is not said).
    `env`: variables set for the run (LC_ALL, say)."""

    def __init__(self, ok=True, sent=None, says=(), kept=(), args="", before=None, name="quill.out", where=None,
                 tmpdir=None, mail=None, placed=True, env=None):
        self.ok, self.sent, self.says, self.kept, self.placed = ok, sent, list(says), list(kept), placed
        self.args, self.before, self.name = args, before, name
        self.where, self.tmpdir, self.mail, self.env = where, tmpdir, mail, env or {}


class Case:
    def __init__(self, name, copy, host, mails=(), actions=(), runs=None, check=None,
                 tcsh=False, one_awk=False, root=False, programs=PROGRAMS, shells=None, alone=False):
        self.name, self.copy, self.host, self.alone = name, copy, host, alone
        self.mails, self.actions = list(mails), list(actions)
        # The runs, or for each program its runs ("*": every other program).
        self.runs = runs if isinstance(runs, dict) else {"*": runs or [Run()]}
        self.check, self.tcsh, self.one_awk, self.programs = check, tcsh, one_awk, programs
        # Set up by root only (files of another user's).
        self.root = root


def as_bytes(t):
    return t if isinstance(t, bytes) else t.encode("utf-8")


def expect_sent(fail, mails, sent):
    if len(sent) != len(mails):
        fail("%d mails sent, %d expected: %s" % (len(sent), len(mails), [s[:2] for s in sent]))
        return
    for m, (rcpt, subj, body) in zip(mails, sent):
        if m.reply is None:
            want = set(m.to) | set(m.cc)
            if rcpt != want:
                fail("recipients %s, expected %s" % (sorted(rcpt), sorted(want)))
            if subj != in_utf8(as_bytes(m.subject)):
                fail("subject %r, expected %r" % (subj, m.subject))
        elif not m.reply_ok(rcpt):
            fail("reply recipients %s" % sorted(rcpt))
        if body != m.expected_body():
            fail("body differs: got %r... (%d bytes), expected %d bytes"
                 % (body[:200], len(body), len(m.expected_body())))


def clean_home():
    for f in os.listdir(HOME):
        if f.startswith(("pwned", "sendmail-")) or f in ("mbox", "dead.letter", ".cshrc", "victim", ".quill.run"):
            os.remove(os.path.join(HOME, f))
    shutil.rmtree(os.path.join(HOME, "copy"), ignore_errors=True)


def run_case(case, program, shell, awk):
    errors = []
    fail = errors.append
    if os.path.exists(WORK):
        shutil.rmtree(WORK)
    shutil.rmtree(FOLDERS, ignore_errors=True)
    clean_home()
    os.makedirs(WORK)
    os.makedirs(FOLDERS)
    with open(os.path.join(WORK, "inbox"), "wb") as f:
        f.write(as_bytes(case.copy))
    listed = list_lines()
    with open(os.path.join(WORK, "case.drive"), "wb") as f:
        f.write(drive_file(len(listed), case.mails, case.actions))
    d = subprocess.run([DRIVE, "case.drive"], cwd=WORK, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if d.returncode != 0:
        return ["penstand-drive failed: " + d.stdout.decode("utf-8", "replace")[-2000:]]
    out_dir = os.path.join(WORK, "out")
    script = read(os.path.join(out_dir, "quill.out"))
    longest = max(len(l) for l in script.split(b"\n"))
    if longest > 8188:
        fail("a line of the script is %d bytes long" % longest)
    with open(SPOOL, "wb") as f:
        f.write(as_bytes(case.host))
    if os.path.exists(CAPTURE):
        os.remove(CAPTURE)
    subprocess.run(["chown", "-R", USER, WORK, FOLDERS])
    state = {"listed": listed, "out": out_dir, "outputs": []}
    runs = case.runs.get(program, case.runs["*"])
    for i, run in enumerate(runs):
        folder, path = out_dir, run.name
        if run.where == "home":
            folder, path = HOME, os.path.join(out_dir, run.name)
        elif run.where == "copy":
            folder = os.path.join(HOME, "copy")
            os.makedirs(folder, exist_ok=True)
            shutil.copy(os.path.join(out_dir, "quill.out"), folder)
            subprocess.run(["chown", "-R", USER, folder])
        tmpdir = "TMPDIR=%s; export TMPDIR; " % shlex.quote(run.tmpdir) if run.tmpdir else ""
        if run.mail:
            tmpdir += "MAIL=%s; export MAIL; " % shlex.quote(run.mail)
        for k, v in run.env.items():
            tmpdir += "%s=%s; export %s; " % (k, shlex.quote(v), k)
        state["cmd"] = hostenv_cmd(program, "sh", "-c", '%sPATH="$1:$PATH"; cd "$0" && %s %s %s' % (tmpdir, shell, path, run.args),
                                   folder, awk_dir(awk), alone=case.alone)
        cleanup = run.before(program, state) if run.before else None
        before_spool = read(SPOOL)
        before_capture = len(sent_mails())
        try:
            r = subprocess.run(state["cmd"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240,
                               start_new_session=True)
        finally:
            if cleanup:
                cleanup()
        out = r.stdout.decode("utf-8", "replace")
        state["outputs"].append((r.returncode, out))
        tag = "run %d: " % (i + 1) if len(runs) > 1 else ""
        lines = out.strip().split("\n")
        ok = run.ok(program) if callable(run.ok) else run.ok
        if ok is None:
            pass
        elif ok and (r.returncode != 0 or lines[-1] != "Done" or "everything was done" not in out):
            fail("%sthe script exited %d, its last line %r" % (tag, r.returncode, lines[-1]))
        elif not ok and (r.returncode == 0 or "Done" in lines[-1:]):
            fail("%sthe script exited %d, its last line %r: it claims success" % (tag, r.returncode, lines[-1]))
        for text in run.says:
            if text not in out:
                fail("%sthe script did not say %r" % (tag, text))
        # Messages are found by their place exactly where the host mailbox
        # begins with the copy's bytes and the work names a message.
        if i == 0 and run.before is not interrupt and run.placed and "executing mail" in out:
            named = case.actions or any(m.reply for m in case.mails)
            place = bool(named) and case.host != "" and \
                as_bytes(case.host).startswith(as_bytes(case.copy))
            if place != ("each message is found at its place" in out):
                fail("%sthe messages were %sfound by their place" % (tag, "not " if place else ""))
        if run.sent != "any":
            want = case.mails if run.sent is None else [case.mails[k] for k in run.sent]
            expect_sent(lambda e: fail(tag + e), want, sent_mails()[before_capture:])
        for n in run.kept:
            kept = read(os.path.join(out_dir, "quill-reply-%d.txt" % n))
            body = [m for m in case.mails if m.reply and m.number == n][0].expected_body()
            if body not in kept:
                fail("%sthe reply to %d is not kept as text: %r" % (tag, n, kept[:200]))
        if i > 0 and not ok and read(SPOOL) != before_spool:
            fail("%sthe run that was refused changed the mailbox" % tag)
        if errors:
            errors.append("script output, %s:\n%s" % (tag or "run", out[-3000:]))
            return errors
    pwned = [f for f in os.listdir(HOME) if f.startswith("pwned")]
    if pwned:
        fail("a command of a mail's text ran: %s" % pwned)
    spool = read(SPOOL)
    st = {
        "spool": subjects(spool),
        "mbox": subjects(read(os.path.join(HOME, "mbox"))),
        "folder": subjects(read(os.path.join(FOLDERS, "projects"))),
        "read in spool": read_marks(spool),
        "spool bytes": spool,
        "listed": listed,
        "outputs": state["outputs"],
    }
    if case.check:
        case.check(fail, program, st)
    return errors


# Where a message the script displayed ends up: Debian's s-nail.rc sets
# "hold", so it stays in the spool; bsd-mailx and GNU mail move it to ~/mbox.
def read_goes(program):
    return "spool" if program == "s-nail" else "mbox"


def everywhere(st):
    return st["spool"] + st["mbox"]


def check_work(fail, program, st):
    # 1 read, 2 read and replied to all, 3 replied to its sender and saved,
    # 4 deleted, 5 untouched.
    where = read_goes(program)
    if "four" in everywhere(st):
        fail("message four was not deleted: %s" % st)
    if st["folder"] != ["three"]:
        fail("the folder holds %s, expected three" % st["folder"])
    for s in ("one", "two"):
        if s not in st[where]:
            fail("read message %s is not in the %s" % (s, where))
        if where == "spool" and s not in st["read in spool"]:
            fail("message %s is not marked read in the spool" % s)
    if "five" not in everywhere(st):
        fail("message five is lost")


def check_holds(*expected):
    """Every message is where it was (spool or ~/mbox), the ones named once."""
    def check(fail, program, st):
        if sorted(everywhere(st)) != sorted(expected) or st["folder"]:
            fail("the mailboxes hold %s and the folder %s, expected %s" % (everywhere(st), st["folder"], sorted(expected)))
    return check


def check_settings(fail, program, st):
    # 1 read, 2 and 4 read and replied to, 3 saved, 5 deleted.
    if "five" in everywhere(st) or st["folder"] != ["three"] or "one" not in st[read_goes(program)]:
        fail("the mailboxes hold %s and the folder %s" % ({k: st[k] for k in ("spool", "mbox")}, st["folder"]))
    if not {"two", "four"} <= set(everywhere(st)):
        fail("a replied-to message is lost: %s" % everywhere(st))


def readable(fail, program, st):
    """Each mail the sendmail stand-in was given reads, to a mail reader, as
    the text that was written: its Subject decoded from its encoded words
    (bytes outside them taken as UTF-8, as a reader must) and its body from
    the charset it is labelled with (unlabelled: US-ASCII)."""
    for call in read(CAPTURE).split(b"=== sendmail call\n")[1:]:
        msg_bytes = call.split(b"--- message\n", 1)[1].rsplit(b"--- end\n", 1)[0]
        msg = email.message_from_bytes(msg_bytes, policy=email.policy.compat32)
        head = msg_bytes.split(b"\n\n", 1)[0].replace(b"\n ", b" ")
        raw = ([l[8:].strip() for l in head.split(b"\n") if l.lower().startswith(b"subject:")] or [b""])[0]
        try:
            subject = "".join(p.decode(cs or "utf-8") if isinstance(p, bytes) else p
                              for p, cs in email.header.decode_header(raw.decode("utf-8")))
            label = msg.get_param("charset") if msg.get("Content-Type") else None
            body = (msg.get_payload(decode=True) or b"").decode(label or "us-ascii")
        except (UnicodeDecodeError, LookupError) as e:
            fail("a mail does not read as text (%s): %r" % (e, msg_bytes[:300]))
            continue
        st.setdefault("read", []).append((subject.strip(), body.rstrip("\n")))


def reads_as(*mails):
    """The mails read as (subject, body) texts, in order; a line of the
    body that is not UTF-8 is Latin-1."""
    def check(fail, program, st):
        readable(fail, program, st)
        want = [(as_text(as_bytes(subj)), "\n".join(as_text(l) for l in body_bytes(body))) for subj, body in mails]
        if st.get("read") != want:
            fail("the mails read as %s, expected %s" % (st.get("read"), want))
    return check


def check_saved(*expected):
    """Every message is where it was, three in the folder alone."""
    def check(fail, program, st):
        if sorted(everywhere(st)) != sorted(expected) or st["folder"] != ["three"]:
            fail("the mailboxes hold %s and the folder %s, expected %s and three" % (everywhere(st), st["folder"], sorted(expected)))
    return check


def recorded(*subjects_sent):
    """The work done as check_saved("one", "two", "five") checks it, and the
    user's record folder ~/Mail/sent holds each mail sent, once."""
    def check(fail, program, st):
        check_saved("one", "two", "five")(fail, program, st)
        got = sorted(subjects(read(os.path.join(FOLDERS, "sent"))))
        if got != sorted(subjects_sent):
            fail("the record folder holds %s, expected %s" % (got, sorted(subjects_sent)))
    return check


def check_bytes(expected):
    def check(fail, program, st):
        if st["spool bytes"] != as_bytes(expected) or st["mbox"] or st["folder"]:
            fail("the spool changed, or mail went to ~/mbox or the folder: %s" % {k: st[k] for k in ("spool", "mbox", "folder")})
    return check


def new_mail(subject="Hello there", body=("first line", "", "last line")):
    return Mail(to=["alice@example.org", "bob@example.org"], cc=["carol@example.org"],
                subject=subject, body=body)


def reply_sender(n, sender, body=("x",)):
    return Reply("ReplySender", n, {sender}, {sender}, body)


def join(*msgs):
    return "\n".join(msgs)


COPY = join(M1, M2, M3, M4, M5)


def cksum(text):
    return int(subprocess.run(["cksum"], input=as_bytes(text), capture_output=True, check=True).stdout.split()[0])


# A copy whose cksum needs all 32 bits (COPY's needs fewer): the script
# compares it as the text that cksum prints, never as an awk number.
WIDE = next(s for s in ("five %d" % k for k in range(64))
            if cksum(join(M1, M2, M3, M4, message(5, "eve@example.org", s))) >= 2 ** 31)
WIDE_COPY = join(M1, M2, M3, M4, message(5, "eve@example.org", WIDE))
# An empty body: headers, one empty line, and the next "From " line at once.
EMPTY = "From em@example.org Mon Jan  1 11:00:00 2024\nFrom: em@example.org\nSubject: empty\nMessage-ID: <em@example.org>\n\n"
# Header lines that run straight into the next "From " line: no empty line.
NOBLANK = "From nb@example.org Mon Jan  1 12:00:00 2024\nFrom: nb@example.org\nSubject: noblank\nMessage-ID: <nb@example.org>\n"
# Two mails of one second without Message-ID, told apart by their headers:
# one with backslashes in them, the other with header lines too long to be
# carried as they are (their digest is).
NOID_A = message(6, "twin@example.org", "twin-a", mid=False, from_line=SAME).replace(
    "\n\n", "\nX-Path: C:\\new\\n\\\\x\n\n", 1)
NOID_B = message(7, "twin@example.org", "twin-b", mid=False, from_line=SAME).replace(
    "\n\n", "\nX-Long: " + "x" * 1100 + "\n\n", 1)
# A Message-ID folded to 9,600 characters.
LONG_ID = "<" + "".join("%08d" % i for i in range(1200)) + "@example.org>"
LONGMSG = ("From long@example.org Mon Jan  9 10:00:00 2024\nFrom: long@example.org\nSubject: long-id\n"
           "Message-ID:\n " + "\n ".join(LONG_ID[i:i + 70] for i in range(0, len(LONG_ID), 70)) +
           "\n\ntext of long-id\n")
# ../shared beside the project's folder, which holds tests/host/replay.
SHARED = os.environ.get("PENSTAND_SHARED_DIR", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "shared"))
TWISTED = os.path.join(SHARED, "corpus", "twisted", "twisted-python-2012.mbox")


def crlf(t):
    return t.replace("\n", "\r\n")


def stale_dotlock(program, state):
    lock = SPOOL + ".lock"
    with open(lock, "w") as f:
        f.write("99999\n")
    os.utime(lock, (time.time() - 86400, time.time() - 86400))
    subprocess.run(["chown", USER, lock])
    return lambda: os.path.exists(lock) and os.remove(lock)


def brief_dotlock(program, state):
    # Another program's dotlock on the spool, taken as the run starts and
    # gone a second later: the mail program waits for it (s-nail says so).
    lock = SPOOL + ".lock"
    with open(lock, "w") as f:
        f.write("%d\n" % os.getpid())
    subprocess.run(["chown", USER, lock])
    timer = threading.Timer(1.0, lambda: os.path.exists(lock) and os.remove(lock))
    timer.start()
    return lambda: (timer.join(), os.path.exists(lock) and os.remove(lock))


# The longest the lock holder holds the spool: longer than s-nail tries for
# it (about 3 s from its start), which then gives up. A program that waits
# for the lock (bsd-mailx) is let go as soon as /proc/locks shows it
# waiting.
LOCK_HOLD = 8
HOLDER = """
import fcntl, os, sys, time
f = open(sys.argv[1], "r+")
fcntl.lockf(f, fcntl.LOCK_EX)
inode = ":%d" % os.fstat(f.fileno()).st_ino
print("held", flush=True)
end = time.time() + float(sys.argv[2])
while time.time() < end:
    with open("/proc/locks") as locks:
        # A waiter's line: "N: -> POSIX ADVISORY WRITE PID MAJ:MIN:INODE ..."
        if any(w[1] == "->" and w[6].endswith(inode) for w in (l.split() for l in locks) if len(w) > 6):
            break
    time.sleep(0.05)
"""


def held_lock(program, state):
    # A process of the user's holds an fcntl lock on the spool for the run,
    # for LOCK_HOLD seconds, or until the mail program waits for it.
    p = subprocess.Popen(["/usr/bin/python3", "-c", HOLDER, SPOOL, str(LOCK_HOLD)], stdout=subprocess.PIPE, user=USER)
    p.stdout.readline()
    return lambda: (p.kill(), p.wait())


def home_file(name, text):
    def before(program, state):
        path = os.path.join(HOME, name)
        with open(path, "w") as f:
            f.write(text)
        subprocess.run(["chown", USER, path])
        return lambda: os.path.exists(path) and os.remove(path)
    return before


def mail_log_locked(program, state):
    # A mail_log the user cannot replace: a folder that takes no file.
    d = os.path.join(state["out"], "mail_log")
    os.mkdir(d, 0o555)
    subprocess.run(["chown", USER, d])
    return lambda: os.path.isdir(d) and os.rmdir(d)


def noclobber_stale(program, state):
    cleanup = home_file(".cshrc", "set noclobber\n")(program, state)
    # Helper files of an interrupted run of an older script, under the names
    # it used, and a run record of another script.
    for name, text in (("quill.grd", "n 9\nf From nobody\n"), ("quill.awk", "BEGIN { system(\"touch $HOME/pwned-awk\") }\n"),
                       ("quill.ver", "GNU Mailutils\n"), ("quill.box", ""), ("mail_log", "old\n"),
                       ("quill.run", "20000101-000000-1 done 2000-01-01T00:00:00\n")):
        with open(os.path.join(state["out"], name), "w") as f:
            f.write(text)
    subprocess.run(["chown", "-R", USER, state["out"]])
    return cleanup


def planted_symlinks(program, state):
    # The run folder is shared and sticky; another user (root) has planted
    # symbolic links under the names the script writes, aimed at a file of
    # the user's own.
    out = state["out"]
    victim = os.path.join(HOME, "victim")
    with open(victim, "w") as f:
        f.write("precious\n")
    subprocess.run(["chown", USER, victim])
    os.chmod(out, 0o1777)
    os.chown(out, 0, 0)
    for name in ("mail_log", "quill.awk", "quill.grd", "quill.ver", "quill.box", "quill-reply-2.txt"):
        os.symlink(victim, os.path.join(out, name))

    def check():
        if read(victim) != b"precious\n":
            raise SystemExit("FAIL: the planted link's target was written: %r" % read(victim)[:200])
    return check


def kept_copy(program, state):
    """The script as a later run keeps it, quill.out.1 beside quill.out."""
    kept = os.path.join(state["out"], "quill.out.1")
    shutil.copy(os.path.join(state["out"], "quill.out"), kept)
    subprocess.run(["chown", USER, kept])
    return None


def interrupt(program, state):
    return home_file("sendmail-interrupt", "")(program, state)


def alongside(wait):
    """Another run of the same script, started before this one: at once
    (wait False) or once it holds the lock. The sendmail of the run that
    holds the lock waits until the other run has ended, so that the two
    overlap for sure. Its exit status and output join the case's outputs."""
    def before(program, state):
        hold = os.path.join(HOME, "sendmail-hold")
        home_file("sendmail-hold", "")(program, state)

        def release():
            try:
                os.remove(hold)
            except FileNotFoundError:
                pass
        p = subprocess.Popen(state["cmd"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        # Where the other run is the one refused, its end lets this one go on.
        threading.Thread(target=lambda: (p.wait(), release()), daemon=True).start()
        lock = os.path.join(state["out"], "quill.lock")
        for _ in range(200 if wait else 0):
            if os.path.islink(lock):
                break
            time.sleep(0.05)

        def cleanup():
            release()
            out = p.communicate(timeout=120)[0]
            state["outputs"].append((p.returncode, out.decode("utf-8", "replace")))
        return cleanup
    return before


# The helper folders of the killed-run case: a TMPDIR of the sandbox's own,
# as the script names these folders after itself and a process number, and
# identical scripts made in one second in other sandboxes bear one name.
DEAD_TMP = os.path.join(os.environ["HOSTENV_ROOT"], "deadtmp")


def dead_lock(program, state):
    # The lock of a run that was killed (its process is gone) and the
    # helper folder it left, with its copy of the mailbox, which the lock
    # names; beside it a folder of the same script and process number that
    # the lock does not name (a run of a copy of the script elsewhere, whose
    # process had that number), which must stay.
    uid = int(subprocess.run(["id", "-u", USER], capture_output=True).stdout)
    shutil.rmtree(DEAD_TMP, ignore_errors=True)
    os.makedirs(DEAD_TMP)
    qid = [l for l in read(os.path.join(state["out"], "quill.out")).decode("latin-1").split("\n")
           if l.startswith("set qid = ")][0].split("'")[1]
    left, other = ("quill.%s.999999.%s" % (qid, k) for k in ("killed00", "another0"))
    for name in (left, other):
        os.makedirs(os.path.join(DEAD_TMP, name))
        with open(os.path.join(DEAD_TMP, name, "box"), "w") as f:
            f.write(COPY)
    subprocess.run(["chown", "-R", USER, DEAD_TMP])
    lock = os.path.join(state["out"], "quill.lock")
    os.symlink("999999 %s %s" % (os.uname().nodename, left), lock)
    os.lchown(lock, uid, -1)

    def check():
        gone = [n for n in (left, other) if not os.path.exists(os.path.join(DEAD_TMP, n))]
        shutil.rmtree(DEAD_TMP)
        if gone != [left]:
            raise SystemExit("FAIL: of the killed run's folder and another run's, %s went" % (gone or "none"))
    return check


def full_folders(program, state):
    # The folders on a file system with no room left.
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", FOLDERS], check=True)
    subprocess.run(["dd", "if=/dev/zero", "of=" + os.path.join(FOLDERS, "filler"), "bs=4k", "count=64"],
                   stderr=subprocess.DEVNULL)
    subprocess.run(["chown", "-R", USER, FOLDERS])
    return lambda: subprocess.run(["umount", FOLDERS])


def no_folders(program, state):
    shutil.rmtree(FOLDERS)
    return lambda: os.makedirs(FOLDERS, exist_ok=True)


LINK = os.path.join(HOME, "inbox-link")


def mail_link(program, state):
    # $MAIL a symbolic link to the spool.
    if os.path.lexists(LINK):
        os.remove(LINK)
    os.symlink(SPOOL, LINK)
    os.lchown(LINK, int(subprocess.run(["id", "-u", USER], capture_output=True).stdout), -1)

    def check():
        if not os.path.islink(LINK):
            raise SystemExit("FAIL: the link $MAIL names was replaced")
        os.remove(LINK)
    return check


ODD_TMP = os.path.join(os.environ["HOSTENV_ROOT"], "t'\" $ \\ {a,b} `x`")


def odd_tmpdir(program, state):
    os.makedirs(ODD_TMP, exist_ok=True)
    subprocess.run(["chown", USER, ODD_TMP])
    return lambda: shutil.rmtree(ODD_TMP)


HOOK_KINDS = ("during", "during-lock", "lock-held", "lock-brief", "after-check", "checked", "between", "scribbled")


def mail_hook(kind, spool=None, mail=None):
    """A wrapper of the mail program, first on PATH, that changes the spool
    at one moment of the run, as another program of the host would (once):
    during: MAIL comes while the mailbox session's program has the spool
    open, written to the file that program opened, once it is done with it
    (where the program replaced the file when it rewrote the spool, into the
    file it left out); during-lock: the same under the spool's dotlock;
    lock-held: the same, the dotlock left held for the rest of the run (a
    delivery still going). after-check: MAIL comes once the check is done
    (a wrapper of cp sets it going as the check copies the spool: the
    program may list nothing; it waits for the check's verdict, which
    bsd-mailx's and s-nail's check gives once their session's program has
    opened the spool). checked: the spool rewritten as SPOOL (by another
    client, in place) as soon as the check has copied it; between: the same
    once the first mailbox session ends (the one that copies the saved
    messages into their folders, where the helper folder's path makes the
    script use two sessions). scribbled: the file the session's program
    opened written over in place (ten bytes of message two) once the
    program is done with it. lock-brief: the spool's dotlock held for the
    first 0.3 s of the mailbox session (a delivery)."""
    assert kind in HOOK_KINDS

    def before(program, state):
        d = os.path.join(os.environ["HOSTENV_ROOT"], "hook-" + program)
        os.makedirs(d, exist_ok=True)
        os.chmod(d, 0o755)
        with open(os.path.join(d, "mail"), "w") as f:
            f.write("""#!/bin/sh
real=%s
role=session
for a in "$@"; do case $a in -V | -t | -s | -X | ./empty) role=pass ;; ./box) role=list ;; esac; done
if [ -e "$HOME/hook-done" ] || [ $role = pass ]; then exec "$real" "$@"; fi
case %s:$role in
during:session | during-lock:session | lock-held:session)
  exec 7>> "$MAIL"
  "$real" "$@"
  st=$?
  touch "$HOME/hook-done"
  # A delivery takes the lock as it comes free: s-nail's lock helper may
  # let go of the program's own a moment after the program ends.
  i=0
  until [ %s = during ] || (set -C; echo $$ > "$MAIL.lock") 2> /dev/null || [ $i -ge 300 ]; do
    sleep 0.01; i=$((i + 1))
  done
  cat "$HOME/hook-mail" >&7
  [ %s != during-lock ] || rm -f "$MAIL.lock"
  exit $st ;;
lock-brief:session)
  touch "$HOME/hook-done"
  (set -C; echo $$ > "$MAIL.lock")
  (sleep 0.3; rm -f "$MAIL.lock") &
  exec "$real" "$@" ;;
scribbled:session)
  exec 7<> "$MAIL"
  "$real" "$@"
  st=$?
  touch "$HOME/hook-done"
  python3 -c 'import os; os.pwrite(7, b"XXXXXXXXXX", 400)'
  exit $st ;;
between:session)
  "$real" "$@"
  st=$?
  touch "$HOME/hook-done"
  cat "$HOME/hook-spool" > "$MAIL"
  exit $st ;;
esac
exec "$real" "$@"
""" % (shlex.quote(os.path.join(os.environ["HOSTENV_ROOT"], "bin", program, "mail")), kind, kind, kind))
        os.chmod(os.path.join(d, "mail"), 0o755)
        with open(os.path.join(d, "cp"), "w") as f:
            f.write("""#!/bin/sh
for last in "$@"; do :; done
case $last in */box) ;; *) exec /bin/cp "$@" ;; esac
/bin/cp "$@"
st=$?
[ -e "$HOME/hook-done" ] && exit $st
t=${last%%/box}
case %s in
after-check)
  touch "$HOME/hook-done"
  (i=0
   until [ -e "$t/checked" ] || [ -s "$t/map" ] || [ $i -ge 500 ]; do sleep 0.02; i=$((i + 1)); done
   # Delivered as a delivery does, under the mailbox's dotlock.
   i=0
   until (set -C; echo $$ > "$MAIL.lock") 2> /dev/null || [ $i -ge 500 ]; do sleep 0.01; i=$((i + 1)); done
   cat "$HOME/hook-mail" >> "$MAIL"
   rm -f "$MAIL.lock") < /dev/null > /dev/null 2>&1 &
  ;;
checked) touch "$HOME/hook-done"; cat "$HOME/hook-spool" > "$MAIL" ;;
esac
exit $st
""" % kind)
        os.chmod(os.path.join(d, "cp"), 0o755)
        files = {"hook-mail": mail, "hook-spool": spool}
        for name, text in files.items():
            if text is not None:
                with open(os.path.join(HOME, name), "wb") as f:
                    f.write(as_bytes(text))
                subprocess.run(["chown", USER, os.path.join(HOME, name)])
        state["cmd"][-1] = d + ":" + state["cmd"][-1]

        def cleanup():
            for name in ("hook-done", "hook-mail", "hook-spool"):
                if os.path.exists(os.path.join(HOME, name)):
                    os.remove(os.path.join(HOME, name))
            if os.path.exists(SPOOL + ".lock"):
                os.remove(SPOOL + ".lock")
        return cleanup
    return before


def check_lost(*expected):
    """The spool and ~/mbox hold EXPECTED; where GNU mail left out the mail
    that came during its session and the dotlock was held, that mail is in
    quill-lost-mail.mbox instead (the others keep it in the spool)."""
    def check(fail, program, st):
        kept = subjects(read(os.path.join(WORK, "out", "quill-lost-mail.mbox")))
        want = [s for s in expected if program != "mailutils" or s != "six"]
        if sorted(everywhere(st)) != sorted(want) or st["folder"] or kept != ([] if program != "mailutils" else ["six"]):
            fail("the mailboxes hold %s, the folder %s and quill-lost-mail.mbox %s" % (everywhere(st), st["folder"], kept))
    return check


def small_tmpdir(program, state):
    # TMPDIR on a tmpfs of one megabyte: less than the script asks for.
    d = os.path.join(os.environ["HOSTENV_ROOT"], "smalltmp")
    os.makedirs(d, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", d], check=True)
    subprocess.run(["chown", USER, d])
    return lambda: subprocess.run(["umount", d])


def check_once(fail, program, st):
    """Of the runs, one did the work and said Done, every other said that a
    run was going and did nothing; the mail went once, message four was
    deleted once."""
    done = [o for rc, o in st["outputs"] if rc == 0 and o.rstrip().endswith("Done")]
    refused = [o for rc, o in st["outputs"] if rc != 0 and "this script is running now" in o]
    if len(done) != 1 or len(refused) != len(st["outputs"]) - 1:
        fail("not one run did the work and the others refused: %s" % [o[-300:] for _, o in st["outputs"]])
    if len(sent_mails()) != 1:
        fail("%d mails sent, expected one" % len(sent_mails()))
    check_holds("one", "two", "three", "five")(fail, program, st)


def check_twisted(fail, program, st):
    want = TWISTED_TARGET[0]
    ids = message_ids(st["spool bytes"] + read(os.path.join(HOME, "mbox")))
    before = message_ids(read(TWISTED))
    gone = list(before)
    for i in ids:
        if i in gone:
            gone.remove(i)
    if gone != [want]:
        fail("the messages gone are %s, expected only %r" % (gone[:5], want))


def twisted_case():
    """Message 600 of the copy deleted: bsd-mailx numbers it 600 + the unquoted
    "From " lines of bodies before it."""
    if not os.path.exists(TWISTED):
        return None
    data = read(TWISTED).decode("latin-1")
    return Case("the twisted mailbox, a delete past message 455", data, data,
                mails=[new_mail()], actions=[("delete", 600)], check=check_twisted)


# The Message-ID of the twisted case's target, found from the list.
TWISTED_TARGET = []


def twisted_target(listed):
    line = listed[len(listed) - 600]
    from_line = ("From " + line[7:]).encode("latin-1")
    data = read(TWISTED)
    at = data.find(b"\n" + from_line + b"\n")
    head = data[at + 1:data.find(b"\n\n", at)]
    return message_ids(head)[0]


# A message whose Reply-To names a list: a reply to its sender reaches dan
# alone, a reply to all dan and every recipient, never the list alone.
LIST4 = M4.replace("To: me@example.org\n", "To: me@example.org\nCc: carl@example.org\nReply-To: list@example.org\n")
SETTINGS_COPY = join(M1, M2, M3, LIST4, M5)


def mailrc(*lines):
    """Lines added to the user's start-up file of the program."""
    def before(program, state):
        path = os.path.join(HOME, ".mailrc." + program)
        kept = read(path)
        with open(path, "ab") as f:
            f.write("".join(l + "\n" for l in lines).encode())
        return lambda: open(path, "wb").write(kept)
    return before


def old_mbox(program, state):
    """~/mbox holds a message already, which stays there."""
    path = os.path.join(HOME, "mbox")
    with open(path, "w") as f:
        f.write(message(9, "old@example.org", "old"))
    subprocess.run(["chown", USER, path])


def both(*befores):
    """Several set-ups of a run, cleaned up in the reverse order."""
    def before(program, state):
        cleanups = [b(program, state) for b in befores]
        return lambda: [c() for c in reversed(cleanups) if c]
    return before


def settings_case(*lines):
    """The work on a program installed alone, whatever the user's start-up
    file says: the escape and dot lines of the first mail are its text, the
    second mail goes as written, the replies reach whom they should."""
    return Case("installed alone, ~/.mailrc: %s" % "; ".join(lines) if lines else "installed alone",
                SETTINGS_COPY, SETTINGS_COPY,
                mails=[new_mail("first", ["#c spy@example.org", "!c spy@example.org", "!!touch $HOME/pwned-bang2",
                                          "!| tr a-z A-Z", "#.", "d 1", "~~c spy@example.org", ".", "last line"]),
                       Reply("ReplyAll", 2, {"bob@example.org", "carl@example.org", "me@example.org"},
                             {"bob@example.org", "carl@example.org"}, ["to all"]),
                       reply_sender(4, "dan@example.org", ["to dan"]),
                       Reply("ReplyAll", 4, {"dan@example.org", "carl@example.org", "me@example.org"},
                             {"dan@example.org", "carl@example.org"}, ["to dan and all"]),
                       new_mail("second", ["after the others"])],
                actions=[("read", 1), ("save", 3), ("delete", 5)], runs=[Run(before=mailrc(*lines))],
                check=check_settings, tcsh=not lines, alone=True)


CASES = [
    Case("work: new mail, replies, read, delete, save, quit", COPY, COPY,
         mails=[new_mail(),
                Reply("ReplyAll", 2, {"bob@example.org", "carl@example.org", "me@example.org"},
                      {"bob@example.org", "carl@example.org"}, ["to all"]),
                reply_sender(3, "cy@example.org", ["to cy"])],
         actions=[("read", 1), ("save", 3), ("delete", 4)], check=check_work, tcsh=True),
    Case("hostile bodies and subjects", M1, M1,
         mails=[new_mail("$HOME `touch $HOME/pwned-subject` ~!x $NOSUCHVAR", HOSTILE_BODY),
                new_mail("'@@@@'", ["~s replaced", "~c evil@example.org", "~t evil@example.org"]),
                new_mail("~.", ["", " ", "."])],
         actions=[("read", 1)], check=check_holds("one"), tcsh=True),
    Case("8-bit and UTF-8 text, a 5,000-character line", M1, M1,
         mails=[new_mail("caf\u00e9 \u65e5\u672c", TEXT_BODY)], check=check_holds("one"), tcsh=True),
    # Every mail reads as it was written, whatever the locale says: UTF-8
    # text, Latin-1 text (subjects too), the two in one mail, a long subject;
    # a mail with an empty subject and body is a mail still.
    Case("charset labels, an empty subject and body", L1M1, L1M1,
         mails=[new_mail("\u00fcn\u00efc\u00f6d\u00e9 \u2713", ["Herv\u00e9 \u65e5\u672c"]),
                new_mail(LATIN1, [None]), new_mail("", [""]),
                new_mail(("caf\u00e9 " * 20).strip(), ["caf\u00e9", None]),
                reply_sender(1, "ann@example.org", ["Herv\u00e9"])],
         runs=[Run(env={"LC_ALL": "C"})],
         check=reads_as(("\u00fcn\u00efc\u00f6d\u00e9 \u2713", ["Herv\u00e9 \u65e5\u672c"]), (LATIN1, [None]), ("", [""]),
                        (("caf\u00e9 " * 20).strip(), ["caf\u00e9", None]), (b"Re: caf\xe9 one", ["Herv\u00e9"])),
         tcsh=True),
    settings_case(),
    settings_case("unset dot"),
    settings_case("set escape=#"),
    settings_case("set escape=!"),
    settings_case("set flipr"),
    settings_case("set Replyall"),
    settings_case("set reply-to-honour=yes", "set followup-to-honour=yes"),
    # The settings of sending that the script leaves as the user set them:
    # the user's record folder gets each mail; askcc, asksub, editheaders
    # and nosendwait change nothing in a send session; hold, keepsave and
    # noappend decide where read mail goes, nothing else.
    Case("~/.mailrc: a record folder, askcc, asksub, editheaders, nosendwait", COPY, COPY,
         mails=[new_mail(), reply_sender(2, "bob@example.org", ["to bob"])],
         actions=[("read", 1), ("save", 3), ("delete", 4)],
         runs=[Run(before=mailrc("set folder=Mail", "set record=+sent", "set outfolder", "set askcc", "set asksub",
                                 "set editheaders", "set nosendwait", "unset sendwait"))],
         check=recorded("Hello there", "Re: two"), tcsh=True),
    Case("~/.mailrc: hold, keepsave, noappend", COPY, COPY, mails=[new_mail()],
         actions=[("read", 1), ("read", 2), ("save", 3), ("delete", 4)],
         runs=[Run(before=both(mailrc("set hold", "set keepsave", "set noappend", "unset append"),
                               old_mbox))],
         check=check_saved("old", "one", "two", "five")),
    # bsd-mailx and GNU mail send a mail whose record they cannot write and
    # say so: the mail is sent and the account says what was said (GNU
    # mail's status 0 does not tell a sent mail from a dropped one, so
    # there it is not done); a run again does not send it twice. s-nail
    # sends no mail it cannot record.
    Case("a record folder that cannot be written", M1, M1, mails=[new_mail()],
         runs={"s-nail": [Run(ok=False, sent=[], says=["not done: new mail 1", "/nonexistent/sent"],
                              before=mailrc("set record=/nonexistent/sent"))],
               "bsd-mailx": [Run(says=["beside new mail 1 (to alice@example.org, bob@example.org): ",
                                       "/nonexistent/sent"], before=mailrc("set record=/nonexistent/sent")),
                             Run(ok=False, sent=[], says=["already ran"])],
               "*": [Run(ok=False, says=["new mail 1 (to alice@example.org, bob@example.org) may not have gone",
                                         "/nonexistent/sent", "it is not sent again"],
                         before=mailrc("set record=/nonexistent/sent")),
                     Run(args="again", sent=[], says=["not sent again:", "new mail 1"])]},
         check=check_holds("one")),
    Case("empty spool: the new mail goes, the reply is kept", M1, "",
         mails=[new_mail(), reply_sender(1, "ann@example.org", ["!touch $HOME/pwned-reply"])],
         runs=[Run(ok=False, sent=[0], kept=[1], says=["is empty or cannot be read"])], check=check_bytes("")),
    # GNU mail takes the empty-body message and message three as one: three
    # is gone for it, and message four is its number three.
    Case("an empty-body message before the acted-on ones", join(M1, EMPTY + M3, M4), join(M1, EMPTY + M3, M4),
         mails=[new_mail(), reply_sender(3, "cy@example.org", ["!touch $HOME/pwned-reply", "~!touch $HOME/pwned-tilde"])],
         actions=[("delete", 4)],
         runs={"*": [Run()], "mailutils": [Run(ok=False, sent=[0], kept=[3], says=["no longer in the mailbox"])]},
         check=check_holds("one", "empty", "three")),
    # Each program takes the header lines and message three as one message,
    # which must not be deleted for the first one: message two is not found.
    Case("header lines straight into the next From line", join(M1, NOBLANK + M3, M4), join(M1, NOBLANK + M3, M4),
         mails=[new_mail()], actions=[("delete", 2)],
         runs=[Run(ok=False, says=["message 2 of the copy", "no longer in the mailbox"])],
         check=check_holds("one", "noblank", "three", "four")),
    Case("a message deleted on the host since the copy", COPY, join(M1, M3, M4, M5),
         mails=[new_mail(), reply_sender(3, "cy@example.org", ["to cy"]),
                reply_sender(2, "bob@example.org", ["!touch $HOME/pwned-reply", "to bob"])],
         actions=[("read", 1), ("delete", 4)],
         runs=[Run(ok=False, sent=[0, 1], kept=[2], says=["message 2 of the copy", "no longer in the mailbox"])],
         check=check_holds("one", "three", "five"), tcsh=True),
    # The host mailbox is the copy and new mail: messages are found at their
    # place, and a second copy of message four among the new mail makes four
    # a message that two host messages match.
    Case("new mail since the copy, with a second copy of an acted-on message", COPY,
         join(COPY, M6, M4), mails=[new_mail()], actions=[("read", 1), ("delete", 4), ("delete", 5)],
         runs=[Run(ok=False, says=["message 4 of the copy", "matches 2 messages"])],
         check=check_holds("one", "two", "three", "four", "six", "four"), tcsh=True),
    # New mail whose "From " line GNU mail does not take as a message's
    # first line (an unpadded day) runs, in GNU's list, into the copy's last
    # message: a delete of that message must not take the new mail with it.
    Case("new mail GNU runs into the copy's last message, which is deleted", COPY,
         join(COPY, message(6, "fay@example.org", "six", from_line="From fay@example.org Mon Jan 8 10:00:00 2024")),
         mails=[new_mail()], actions=[("read", 1), ("delete", 5)],
         runs={"*": [Run()], "mailutils": [Run(ok=False, says=["message 5 of the copy"])]},
         check=lambda fail, program, st: check_holds(
             "one", "two", "three", "four", *(["five"] if program == "mailutils" else []), "six")(fail, program, st)),
    Case("new mail since a copy whose cksum needs 32 bits", WIDE_COPY, join(WIDE_COPY, M6),
         mails=[new_mail()], actions=[("read", 1), ("delete", 4)],
         check=check_holds("one", "two", "three", WIDE, "six")),
    Case("the host's messages in the reverse order", COPY, join(M5, M4, M3, M2, M1),
         mails=[reply_sender(2, "bob@example.org", ["to bob"])], actions=[("read", 1), ("delete", 4)],
         check=check_holds("one", "two", "three", "five")),
    # A second copy of message four above message one: the check takes the
    # mailbox in the copy's order, and must still count both copies.
    Case("a second copy of an acted-on message at the top", COPY, join(M4, COPY),
         mails=[reply_sender(3, "cy@example.org", ["to cy"])], actions=[("read", 1), ("delete", 4)],
         runs=[Run(ok=False, sent=[0], says=["message 4 of the copy", "matches 2 messages"])],
         check=check_holds("four", "one", "two", "three", "four", "five")),
    # The copy's last header lines run into the new mail's "From " line: the
    # programs take them as one message, which is not the copy's message two.
    Case("the copy's last header lines run into new mail", join(M1, NOBLANK), join(M1, NOBLANK + M3),
         mails=[new_mail()], actions=[("delete", 2)],
         runs=[Run(ok=False, says=["message 2 of the copy", "no longer in the mailbox"])],
         check=check_holds("one", "noblank", "three")),
    Case("a message inserted before the acted-on ones", join(M1, M3, M4), join(M1, M2, M3, M4),
         mails=[reply_sender(2, "cy@example.org", ["to cy"])], actions=[("delete", 3)],
         check=check_holds("one", "two", "three")),
    Case("two mails of one second without Message-ID, reordered", join(M1, NOID_A, NOID_B),
         join(M1, NOID_B, NOID_A), mails=[new_mail()], actions=[("delete", 2)],
         check=check_holds("one", "twin-b")),
    Case("two messages alike in everything: neither is acted on", join(M1, NOID_A, NOID_A),
         join(M1, NOID_A, NOID_A), mails=[new_mail()], actions=[("delete", 2)],
         runs=[Run(ok=False, says=["matches 2 messages"])], check=check_holds("one", "twin-a", "twin-a")),
    Case("a Message-ID folded to 9,600 characters", join(M1, LONGMSG, M2), join(M1, LONGMSG, M2),
         mails=[new_mail()], actions=[("delete", 2)], check=check_holds("one", "two"), tcsh=True),
    Case("a second run, then a run on purpose", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(), Run(ok=False, sent=[], says=["already ran on", "csh quill.out.1 again"],
                          name="quill.out.1", before=kept_copy),
               Run(args="again", sent=[], says=["not sent again:", "new mail 1", "done by a run before and is not done again:",
                                                "delete message 4"])],
         check=check_holds("one", "two", "three", "five"), tcsh=True),
    Case("two runs started together", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(ok=None, sent="any", before=alongside(False))], check=check_once, tcsh=True),
    Case("a run while another is running", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(ok=False, sent="any", says=["this script is running now"], before=alongside(True))],
         check=check_once),
    # A save that fails keeps its message in the mailbox and is named; the
    # rest of the work is done.
    Case("a save into a full file system", COPY, COPY, mails=[new_mail()],
         actions=[("read", 1), ("save", 3), ("delete", 4)],
         runs=[Run(ok=False, says=["not done: save message 3 into", "the folder did not grow"], before=full_folders)],
         check=lambda fail, program, st: check_holds("one", "two", "three", "five")(fail, program, st)),
    Case("a save into a folder that does not exist", COPY, COPY, mails=[new_mail()],
         actions=[("save", 3), ("delete", 4)],
         runs=[Run(ok=False, says=["not done: save message 3 into", "the folder did not grow"], before=no_folders)],
         check=check_holds("one", "two", "three", "five"), tcsh=True),
    Case("$MAIL a symbolic link", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(before=mail_link, mail=LINK)], check=check_holds("one", "two", "three", "five")),
    # Mail that comes while the mailbox session's program has the spool
    # open: GNU mail leaves it out of the file it writes, and the script puts
    # it back (under the dotlock), once, or keeps it and says so where the
    # dotlock stays held; bsd-mailx and s-nail keep it themselves.
    Case("mail that comes during the session", COPY, COPY, mails=[new_mail()],
         actions=[("read", 1), ("delete", 4)],
         runs={"*": [Run(before=mail_hook("during", mail=M6))],
               "mailutils": [Run(before=mail_hook("during", mail=M6), says=["they are put back at its end"])]},
         check=check_holds("one", "two", "three", "five", "six"), tcsh=True),
    # Mail that the session's program sees is kept by it: not put back twice.
    Case("mail that comes between the check and the session", COPY, COPY, mails=[new_mail()],
         actions=[("read", 1), ("delete", 4)], runs=[Run(before=mail_hook("after-check", mail=M6))],
         check=lambda fail, program, st: (
             check_holds("one", "two", "three", "five", "six")(fail, program, st),
             "put back" in st["outputs"][0][1] and fail("mail the program kept was put back"))),
    Case("mail that comes under the dotlock during the copy session of saves", COPY, COPY, mails=[new_mail()],
         actions=[("read", 1), ("save", 3), ("delete", 4)],
         runs=[Run(before=mail_hook("during-lock", mail=M6))], check=check_saved("one", "two", "five", "six")),
    Case("mail that comes during the session, the dotlock left held (noclobber)", COPY, COPY, mails=[new_mail()],
         actions=[("delete", 4)],
         runs={"*": [Run(before=mail_hook("lock-held", mail=M6))],
               "mailutils": [Run(ok=False, before=both(mail_hook("lock-held", mail=M6),
                                                       home_file(".cshrc", "set noclobber\n")),
                                 says=["could not be put back", "quill-lost-mail.mbox"])]},
         check=check_lost("one", "two", "three", "five", "six"), one_awk=True),
    # Another client expunges message 1 while the check reads the spool (for
    # GNU mail, after it and before the session): no message is acted on,
    # the reply is kept as text, the new mail goes; the run again it advises
    # does the work on the spool as it is then, and sends the reply.
    Case("the spool rewritten between the check and the session", COPY, COPY,
         mails=[new_mail(), reply_sender(4, "dan@example.org", ["to dan"])], actions=[("delete", 3)],
         runs=[Run(ok=False, sent=[0], kept=[4], placed=False, says=["changed while the check read it", "again"],
                   before=mail_hook("checked", spool=join(M2, M3, M4, M5))),
               Run(args="again", sent=[1], says=["not sent again:", "new mail 1"])],
         check=check_holds("two", "four", "five"), tcsh=True),
    # s-nail waits for a dotlock held a moment and says so: that is no fault.
    Case("the dotlock held as the session opens", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(before=mail_hook("lock-brief"))],
         check=lambda fail, program, st: (
             check_holds("one", "two", "three", "five")(fail, program, st),
             b"Creating file (dot) lock" in read(os.path.join(WORK, "out", "mail_log"))
             or fail("s-nail did not wait for the dotlock: the case shows nothing")),
         programs=["s-nail"]),
    # GNU mail writes the mailbox into a new file: where the file it read was
    # written over meanwhile, the script says so.
    Case("the file the session read written over in place", COPY, COPY, mails=[new_mail()],
         actions=[("delete", 4)],
         runs=[Run(ok=False, says=["the mailbox the mail program read was not the one the check had read"],
                   before=mail_hook("scribbled"))],
         check=check_holds("one", "two", "three", "five"), programs=["mailutils"]),
    # ... and between the session that copies the saved message and the one
    # that deletes it (two sessions where the helper folder's path is one the
    # programs would expand): the second does nothing and says so.
    Case("the spool rewritten between the two sessions of a save", COPY, COPY, mails=[new_mail()],
         actions=[("read", 1), ("save", 3), ("delete", 4)],
         runs=[Run(ok=False, says=["changed after the saved messages were copied"],
                   before=both(odd_tmpdir, mail_hook("between", spool=join(M2, M3, M4, M5))),
                   tmpdir=ODD_TMP)],
         check=lambda fail, program, st: (
             sorted(everywhere(st)) == ["five", "four", "three", "two"] and st["folder"] == ["three"]
             or fail("the mailboxes hold %s and the folder %s" % (everywhere(st), st["folder"])))),
    # check says what a run would do and does nothing: the run after it
    # still runs, once.
    Case("check, then the run", COPY, join(COPY, M6), mails=[new_mail(), reply_sender(2, "bob@example.org")],
         actions=[("save", 3), ("delete", 4)],
         runs=[Run(ok=None, args="check", sent=[], says=["a run now would send:", "new mail 1 (to alice@example.org",
                                                         "the reply to message 2 of the copy (to bob@example.org)",
                                                         "copy 3 ", "d 4", "nothing was sent, recorded or changed"]),
               Run()],
         check=check_saved("one", "two", "five", "six"), tcsh=True),
    Case("a TMPDIR path with quotes, $, a backslash, braces and backquotes", COPY, COPY,
         mails=[new_mail(), reply_sender(2, "bob@example.org")], actions=[("save", 3), ("delete", 4)],
         runs=[Run(before=odd_tmpdir, tmpdir=ODD_TMP)], check=check_saved("one", "two", "five"), tcsh=True),
    Case("TMPDIR with too little room, then with room", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(ok=False, sent=[], says=["KB free and the script needs about", "nothing was done"],
                   before=small_tmpdir, tmpdir=os.path.join(os.environ["HOSTENV_ROOT"], "smalltmp")),
               Run()],
         check=check_holds("one", "two", "three", "five")),
    Case("the lock of a killed run", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(says=["left its lock; it is taken over"], before=dead_lock, tmpdir=DEAD_TMP)],
         check=check_holds("one", "two", "three", "five")),
    Case("a second run from another folder and from a copy", COPY, COPY, mails=[new_mail()],
         actions=[("delete", 4)],
         runs=[Run(), Run(ok=False, sent=[], says=["already ran"], where="home"),
               Run(ok=False, sent=[], says=["already ran"], where="copy")],
         check=check_holds("one", "two", "three", "five")),
    Case("an interrupted run, then a second run", COPY, COPY, mails=[new_mail(), new_mail("second")],
         actions=[("delete", 4)],
         runs=[Run(ok=False, sent="any", says=["interrupted"], before=interrupt),
               Run(ok=False, sent=[], says=["was stopped on", "while the mail program ran"])],
         one_awk=True),
    # bsd-mailx takes a day-old lock as stale and breaks it; s-nail and GNU
    # mail give up, and the script must say so.
    # The second mail is refused: it alone is not done, and a run again
    # sends it and nothing else; the mailbox work is not done twice.
    Case("again after a partial run", COPY, COPY, mails=[new_mail("first"), new_mail("refused")],
         actions=[("read", 1), ("delete", 4)],
         runs=[Run(ok=False, sent=[0], says=["not done: new mail 2"],
                   before=home_file("sendmail-refuse", "Subject: refused")),
               Run(args="again", sent=[1], says=["not sent again:", "new mail 1",
                                                 "done by a run before and is not done again:", "delete message 4"])],
         check=check_holds("one", "two", "three", "five"), tcsh=True),
    # s-nail takes an MTA killed by a signal for one that succeeded (status
    # 0, nothing said, no dead.letter) unless the script's wrapper tells it.
    Case("an MTA killed by a signal", M1, M1, mails=[new_mail(), new_mail("second")],
         runs=[Run(ok=False, sent=[], says=["not done: new mail 1", "not done: new mail 2"],
                   before=home_file("sendmail-kill", ""))]),
    # Harmless noise: warnings of obsolete variables, verbose, a missing
    # file sourced, and echo in the shell's start-up file; aliases of the
    # commands the script runs.
    Case("harmless noise and aliases", COPY, COPY, mails=[new_mail(body=("a", "", "", "b"))],
         actions=[("read", 1), ("delete", 4)],
         runs=[Run(before=both(
             mailrc("set encoding=8bit", "set replyto=x@example.org", "set verbose", "source /nonexistent/rc"),
             home_file(".cshrc", "set echo\nalias cat 'cat -s'\nalias awk false\nalias mail echo\n"
                       "alias grep false\nalias sh false\nalias env false\n")))],
         check=check_holds("one", "two", "three", "five"), tcsh=True),
    Case("a stale dotlock", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(ok=lambda program: program == "bsd-mailx", sent="any", before=stale_dotlock)],
         check=lambda fail, program, st: check_holds(
             "one", "two", "three", *(["five"] if program == "bsd-mailx" else ["four", "five"]))(fail, program, st),
         one_awk=True),
    # s-nail says that it waited for the lock and took it: no complaint.
    # (bsd-mailx waits 5 s between its tries.)
    Case("a dotlock that goes a moment after the run starts", COPY, COPY, mails=[new_mail()],
         actions=[("read", 1), ("save", 3), ("delete", 4)], runs=[Run(before=brief_dotlock)],
         check=check_saved("one", "two", "five"), one_awk=True, programs=["s-nail", "mailutils"]),
    Case("a lock held by another process", COPY, COPY, mails=[new_mail()], actions=[("delete", 4)],
         runs=[Run(ok=lambda program: program != "s-nail", sent="any", before=held_lock)], one_awk=True),
    Case("a sendmail that exits 75", M1, M1, mails=[new_mail()],
         runs=[Run(ok=False, sent=[], before=home_file("sendmail-exit", "75"))]),
    Case("a mail_log that cannot be replaced", M1, M1, mails=[new_mail()],
         runs=[Run(ok=False, says=["mail_log could not be written here"], before=mail_log_locked)]),
    Case("noclobber, stale helper files and another script's run record", COPY, COPY,
         mails=[new_mail()], actions=[("delete", 4)], runs=[Run(before=noclobber_stale)],
         check=check_holds("one", "two", "three", "five")),
    Case("planted symlinks in a sticky shared folder", COPY, join(M1, M3), mails=[new_mail(), reply_sender(2, "bob@example.org")],
         actions=[("delete", 3)], runs=[Run(ok=False, sent=[0], before=planted_symlinks)], check=check_holds("one"),
         root=True),
    Case("a CR LF spool", COPY, crlf(COPY), mails=[new_mail(), reply_sender(2, "bob@example.org")],
         actions=[("delete", 4)], runs=[Run(ok=False, sent=[0], kept=[2], says=["CR LF line ends"])],
         check=check_bytes(crlf(COPY)), tcsh=True),
    Case("text above the first From line", COPY, "an archive's note\n\n" + COPY,
         mails=[new_mail(), reply_sender(2, "bob@example.org")], actions=[("delete", 4)],
         runs=[Run(ok=False, sent=[0], kept=[2], says=["text above its first From line"])],
         check=check_bytes("an archive's note\n\n" + COPY)),
]


def unquote(text):
    """The bytes of a penstand-drive quoted word."""
    out, i = b"", 1
    while text[i:i + 1] != b'"':
        c = text[i:i + 1]
        if c == b"\\":
            e = text[i + 1:i + 2]
            if e == b"x":
                out += bytes([int(text[i + 2:i + 4], 16)])
                i += 4
                continue
            out += {b"n": b"\n", b"r": b"\r", b"t": b"\t"}.get(e, e)
            i += 2
            continue
        out += c
        i += 1
    return out


def unknown_program(shell, said="Some Mail 1.0", says="nothing was done"):
    """A mail program the script does not know, or a GNU mail older than
    any it was tried on: nothing is done."""
    errors = []
    stub = os.path.join(HOME, "stub")
    os.makedirs(stub, exist_ok=True)
    with open(os.path.join(stub, "mail"), "w") as f:
        f.write("#!/bin/sh\necho '%s'\necho sent >> \"$HOME/stub-ran\"\n" % said)
    os.chmod(os.path.join(stub, "mail"), 0o755)
    with open(SPOOL, "w") as f:
        f.write(M1)
    ran = os.path.join(HOME, "stub-ran")
    for f in (ran, CAPTURE, os.path.join(WORK, "out", "quill.run"), os.path.join(HOME, ".quill.run")):
        if os.path.exists(f):
            os.remove(f)
    r = hostenv_run("bsd-mailx", "sh", "-c", 'PATH="$1:$PATH"; cd "$0" && %s quill.out' % shell,
                    os.path.join(WORK, "out"), stub)
    out = r.stdout.decode("utf-8", "replace")
    if r.returncode == 0 or says not in out or said not in out:
        errors.append("exit %d, output:\n%s" % (r.returncode, out))
    if read(ran) != b"sent\n":
        errors.append("the program was started %r times beyond -V" % read(ran))
    if read(SPOOL) != M1.encode() or os.path.exists(CAPTURE):
        errors.append("the mailbox changed or mail was sent")
    return errors


def unfinished(shell):
    """The script as written before Done: it says it is not finished and
    does nothing."""
    errors = []
    with open(SPOOL, "w") as f:
        f.write(COPY)
    if os.path.exists(CAPTURE):
        os.remove(CAPTURE)
    work = os.path.join(WORK, "unfinished")
    os.makedirs(work, exist_ok=True)
    steps = drive_file(0, [new_mail()], [])[:-len(b"menu Done\nexpect ended\n")] + b"show file out/quill.out\n"
    with open(os.path.join(work, "unfinished.drive"), "wb") as f:
        f.write(steps)
    shutil.copy(os.path.join(WORK, "inbox"), os.path.join(work, "inbox"))
    d = subprocess.run([DRIVE, "unfinished.drive"], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    shown = [l for l in d.stdout.split(b"\n") if l.startswith(b"file out/quill.out: \"")]
    if not shown:
        return ["penstand-drive did not show the script: " + d.stdout.decode("utf-8", "replace")[-2000:]]
    script = unquote(shown[0][len(b"file out/quill.out: "):])
    shutil.rmtree(work)
    os.makedirs(work)
    with open(os.path.join(work, "quill.out"), "wb") as f:
        f.write(script)
    subprocess.run(["chown", "-R", USER, work])
    r = hostenv_run("bsd-mailx", "sh", "-c", 'cd "$0" && %s quill.out' % shell, work)
    out = r.stdout.decode("utf-8", "replace")
    if r.returncode == 0 or "not finished: Penstand must finish it" not in out:
        errors.append("exit %d, output:\n%s" % (r.returncode, out))
    if read(SPOOL) != COPY.encode() or os.path.exists(CAPTURE) or os.listdir(work) != ["quill.out"]:
        errors.append("mail was sent, or the mailbox or the folder changed: %s" % os.listdir(work))
    return errors


def main():
    only = os.environ.get("MATRIX_ONLY", "")
    part = os.environ.get("MATRIX_PART", "")
    # The awks whose runs this process makes; what is left out is said once,
    # by the first part.
    run_awks = AWKS[:1] if part == "first" else AWKS[1:] if part == "more" else AWKS
    say = part != "more"
    failed = 0
    started = time.time()
    cases = [c for c in CASES if not c.root or os.getuid() == 0]
    for case in CASES:
        if case not in cases and say:
            failed += not skipped("the case " + repr(case.name), "not root: it needs files of another user's")
    tw = twisted_case()
    if tw is None:
        if say:
            failed += not skipped("the twisted mailbox case", "%s is absent" % TWISTED)
    else:
        cases.append(tw)
    for awk in ALL_AWKS:
        if awk not in AWKS and say:
            failed += not skipped("the cases on " + awk, "/usr/bin/%s is not installed" % awk)

    # Each verdict with the seconds its case took, to show where the time goes.
    def report(verdict_errors, program, shell, name, since):
        nonlocal failed
        print("%s %-9s %-9s %5.1f s  %s" % ("ok  " if not verdict_errors else "FAIL", program, shell,
                                           time.time() - since, name), flush=True)
        for e in verdict_errors:
            print("     " + e.replace("\n", "\n     "))
        failed += bool(verdict_errors)

    # Every case on every program under csh; under tcsh, the cases marked
    # for it (tcsh runs the same script, started again in the C locale).
    for shell in SHELLS:
        for awk in AWKS if shell == "csh" else AWKS[:1]:
            if awk not in run_awks:
                continue
            for program in PROGRAMS:
                for case in cases:
                    if (shell == "tcsh" and not case.tcsh or case.one_awk and awk != AWKS[0]
                            or program not in case.programs):
                        continue
                    if only and only not in "%s %s %s %s" % (program, shell, awk, case.name):
                        continue
                    if case is tw:
                        TWISTED_TARGET[:] = []
                    since = time.time()
                    errors = run_case_with_target(case, program, shell, awk)
                    report(errors, program, shell + " " + awk, case.name, since)
    if not only and "bsd-mailx" in PROGRAMS and say:
        for shell in SHELLS:
            since = time.time()
            report(unknown_program(shell), "unknown", shell, "an unknown mail program: nothing done", since)
            since = time.time()
            report(unknown_program(shell, "mail (GNU Mailutils) 3.10", "older than 3.13"), "GNU 3.10", shell,
                   "a GNU mail older than 3.13: nothing done", since)
            since = time.time()
            report(unfinished(shell), "bsd-mailx", shell, "an unfinished script does nothing", since)
    print("%d failed, %.0f s" % (failed, time.time() - started))
    return 1 if failed else 0


def run_case_with_target(case, program, shell, awk):
    if case.check is check_twisted:
        first = case.runs["*"][0]
        orig = first.before

        def find_target(program, state):
            TWISTED_TARGET[:] = [twisted_target(state["listed"])]
            return orig(program, state) if orig else None
        first.before = find_target
        try:
            return run_case(case, program, shell, awk)
        finally:
            first.before = orig
    return run_case(case, program, shell, awk)


sys.exit(main())
