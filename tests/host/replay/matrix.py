"""The replay matrix: penstand-drive makes a script from a copy of a mailbox,
the sandbox user runs it with `csh quill.out` (and tcsh) on the host's
mail program, and the case checks what the recording sendmail was given and
what the spool, ~/mbox and the folder files hold afterwards.

Run by replay.sh, which exports the HOSTENV_* variables of hostenv.sh.
"""

import email
import email.header
import email.policy
import os
import shutil
import subprocess
import sys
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
SHELLS = ["csh", "tcsh"]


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
M2 = message(2, "bob@example.org", "two", cc="carl@example.org")
M3 = message(3, "cy@example.org", "three")
M4 = message(4, "dan@example.org", "four")
M5 = message(5, "eve@example.org", "five")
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
    return [LATIN1 if l is None else l.encode("utf-8") for l in lines]


class Mail:
    """A new mail the case composes, or a reply."""

    def __init__(self, to=(), cc=(), subject="", body=("hello",), reply=None, line=None):
        self.to, self.cc, self.subject, self.reply, self.line = list(to), list(cc), subject, reply, line
        self.body = body_bytes(body)

    def steps(self):
        s = []
        if self.reply:
            s.append(b"select %d" % self.line)
            s.append(b"menu " + self.reply.encode())
        else:
            s.append(b"menu Compose")
            s.append(b"type 1003 " + esc(" ".join(self.to)))
            s.append(b"type 1004 " + esc("\n".join(self.cc)))
            s.append(b"type 1006 " + esc(self.subject))
        s.append(b"type 1002 " + esc(b"\n".join(self.body)))
        s.append(b"click 1001")
        return s

    def expected_body(self):
        return b"\n".join(b". " if l == b"." else l for l in self.body)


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
        s += m.steps()
    for what, n in actions:
        s.append(b"select %d" % (count - n))
        if what == "delete":
            s.append(b"menu Delete")
        elif what == "save":
            s += [b"menu Save", b'pick 201 "projects"', b"click 203"]
    s += [b"menu Done", b"expect ended"]
    return b"\n".join(s) + b"\n"


def reply_line(count, n):
    return count - n


def hostenv_run(program, *cmd):
    return subprocess.run(
        ["sh", "-c", '. "$0" && hostenv_run "$@"', HOSTENV_SH, program] + list(cmd),
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)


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


class Case:
    def __init__(self, name, copy, host, mails=(), actions=(), guard=None, check=None):
        self.name, self.copy, self.host = name, copy, host
        self.mails, self.actions, self.guard, self.check = list(mails), list(actions), guard, check


def expect_sent(fail, mails, sent):
    if len(sent) != len(mails):
        fail("%d mails sent, %d expected: %s" % (len(sent), len(mails), [s[:2] for s in sent]))
        return
    for m, (rcpt, subj, body) in zip(mails, sent):
        if m.reply is None:
            want = set(m.to) | set(m.cc)
            if rcpt != want:
                fail("recipients %s, expected %s" % (sorted(rcpt), sorted(want)))
            if subj != m.subject.encode("utf-8"):
                fail("subject %r, expected %r" % (subj, m.subject))
        elif not m.reply_ok(rcpt):
            fail("reply recipients %s" % sorted(rcpt))
        if body != m.expected_body():
            fail("body differs: got %r... (%d bytes), expected %d bytes"
                 % (body[:200], len(body), len(m.expected_body())))


def run_case(case, program, shell):
    errors = []
    fail = errors.append
    if os.path.exists(WORK):
        shutil.rmtree(WORK)
    shutil.rmtree(FOLDERS, ignore_errors=True)
    for f in os.listdir(HOME):
        if f.startswith("pwned") or f in ("mbox", "dead.letter"):
            os.remove(os.path.join(HOME, f))
    os.makedirs(WORK)
    os.makedirs(FOLDERS)
    with open(os.path.join(WORK, "inbox"), "w") as f:
        f.write(case.copy)
    with open(os.path.join(WORK, "case.drive"), "wb") as f:
        count = case.copy.count("\nFrom ") + case.copy.startswith("From ")
        f.write(drive_file(count, case.mails, case.actions))
    d = subprocess.run([DRIVE, "case.drive"], cwd=WORK, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if d.returncode != 0:
        return ["penstand-drive failed: " + d.stdout.decode("utf-8", "replace")[-2000:]]
    with open(SPOOL, "w") as f:
        f.write(case.host)
    if os.path.exists(CAPTURE):
        os.remove(CAPTURE)
    subprocess.run(["chown", "-R", USER, WORK, FOLDERS])
    r = hostenv_run(program, "sh", "-c", 'cd "$0" && %s quill.out' % shell, os.path.join(WORK, "out"))
    out = r.stdout.decode("utf-8", "replace")
    lines = out.strip().split("\n")
    if r.returncode != 0 or lines[-1] != "Done":
        fail("the script exited %d, its last line %r" % (r.returncode, lines[-1]))
    pwned = [f for f in os.listdir(HOME) if f.startswith("pwned")]
    if pwned:
        fail("a command of a mail's text ran: %s" % pwned)
    if case.guard is None and "quill:" in out:
        fail("the guard held the work back")
    if case.guard is not None and case.guard not in out:
        fail("the guard did not say %r" % case.guard)
    expect_sent(fail, [m for m in case.mails if m.reply is None or case.guard is None], sent_mails())
    state = {
        "spool": subjects(read(SPOOL)),
        "mbox": subjects(read(os.path.join(HOME, "mbox"))),
        "folder": subjects(read(os.path.join(FOLDERS, "projects"))),
        "read in spool": read_marks(read(SPOOL)),
    }
    if case.check:
        case.check(fail, program, state)
    if errors:
        errors.append("script output:\n" + out[-3000:])
    return errors


# Where a message the script displayed ends up: Debian's s-nail.rc sets
# "hold", so it stays in the spool; bsd-mailx and GNU mail move it to ~/mbox.
def read_goes(program):
    return "spool" if program == "s-nail" else "mbox"


class Reply(Mail):
    def __init__(self, kind, line, allowed, required, body):
        super().__init__(body=body, reply=kind, line=line)
        self.allowed, self.required = set(allowed), set(required)

    def reply_ok(self, rcpt):
        return self.required <= rcpt <= self.allowed


def check_work(fail, program, st):
    # 1 read, 2 read and replied to all, 3 replied to its sender and saved,
    # 4 deleted, 5 untouched.
    where = read_goes(program)
    if "four" in st["spool"] + st["mbox"]:
        fail("message four was not deleted: %s" % st)
    if st["folder"] != ["three"]:
        fail("the folder holds %s, expected three" % st["folder"])
    for s in ("one", "two"):
        if s not in st[where]:
            fail("read message %s is not in the %s: %s" % (s, where, st))
        if where == "spool" and s not in st["read in spool"]:
            fail("message %s is not marked read in the spool: %s" % (s, st))
    if "five" not in st["spool"] + st["mbox"]:
        fail("message five is lost: %s" % st)


def check_unchanged(subjects_expected):
    def check(fail, program, st):
        if st["spool"] != subjects_expected or st["mbox"] or st["folder"]:
            fail("the mailbox changed: %s" % st)
    return check


def check_appended(fail, program, st):
    if "two" in st["spool"] + st["mbox"]:
        fail("message two was not deleted: %s" % st)
    # The message shown after the delete counts as read and may go to ~/mbox.
    for s in ("one", "three", "four", "five"):
        if (st["spool"] + st["mbox"]).count(s) != 1:
            fail("message %s is lost or doubled: %s" % (s, st))
    if "five" not in st["spool"]:
        fail("the appended message five left the spool: %s" % st)


def new_mail(subject="Hello there", body=("first line", "", "last line")):
    return Mail(to=["alice@example.org", "bob@example.org"], cc=["carol@example.org"],
                subject=subject, body=body)


COPY = M1 + "\n" + M2 + "\n" + M3 + "\n" + M4 + "\n" + M5
CASES = [
    Case("work: new mail, replies, read, delete, save, quit", COPY, COPY,
         mails=[new_mail(),
                Reply("ReplyAll", 3, {"bob@example.org", "carl@example.org", "me@example.org"},
                      {"bob@example.org", "carl@example.org"}, ["to all"]),
                Reply("ReplySender", 2, {"cy@example.org"}, {"cy@example.org"}, ["to cy"])],
         actions=[("read", 1), ("save", 3), ("delete", 4)], check=check_work),
    Case("hostile bodies and subjects", M1, M1,
         mails=[new_mail("$HOME `touch $HOME/pwned-subject` ~!x $NOSUCHVAR", HOSTILE_BODY),
                new_mail("'@@@@'", ["~s replaced", "~c evil@example.org", "~t evil@example.org"]),
                new_mail("~.", ["", " ", "."])],
         check=check_unchanged(["one"])),
    Case("8-bit and UTF-8 text, a 5,000-character line", M1, M1,
         mails=[new_mail("caf\u00e9 \u65e5\u672c", TEXT_BODY)], check=check_unchanged(["one"])),
    Case("empty spool", "", "", mails=[new_mail()], check=check_unchanged([])),
    Case("a message deleted on the host since the copy", COPY, M1 + "\n" + M3 + "\n" + M4 + "\n" + M5,
         mails=[new_mail(), Reply("ReplySender", 2, {"cy@example.org"}, {"cy@example.org"}, ["x"])],
         actions=[("read", 1), ("delete", 4)], guard="messages 3 4 of",
         check=check_unchanged(["one", "three", "four", "five"])),
    Case("two mails of one second reordered on the host", M1 + "\n" + T1 + "\n" + T2,
         M1 + "\n" + T2 + "\n" + T1, mails=[new_mail()], actions=[("delete", 2)],
         guard="messages 2 of", check=check_unchanged(["one", "twin-b", "twin-a"])),
    Case("new mail appended since the copy", M1 + "\n" + M2 + "\n" + M3 + "\n" + M4,
         COPY, mails=[new_mail()], actions=[("delete", 2)], check=check_appended),
]


def unknown_program(shell):
    """A mail program the script does not know: nothing is done."""
    errors = []
    stub = os.path.join(HOME, "stub")
    os.makedirs(stub, exist_ok=True)
    with open(os.path.join(stub, "mail"), "w") as f:
        f.write("#!/bin/sh\necho 'Some Mail 1.0'\necho sent >> \"$HOME/stub-ran\"\n")
    os.chmod(os.path.join(stub, "mail"), 0o755)
    with open(SPOOL, "w") as f:
        f.write(M1)
    ran = os.path.join(HOME, "stub-ran")
    for f in (ran, CAPTURE):
        if os.path.exists(f):
            os.remove(f)
    r = hostenv_run("bsd-mailx", "sh", "-c", 'PATH="$1:$PATH"; cd "$0" && %s quill.out' % shell,
                    os.path.join(WORK, "out"), stub)
    out = r.stdout.decode("utf-8", "replace")
    if r.returncode == 0 or "nothing was done" not in out or "Some Mail 1.0" not in out:
        errors.append("exit %d, output:\n%s" % (r.returncode, out))
    if read(ran) != b"sent\n":
        errors.append("the program was started %r times beyond -V" % read(ran))
    if read(SPOOL) != M1.encode() or os.path.exists(CAPTURE):
        errors.append("the mailbox changed or mail was sent")
    return errors


def main():
    failed = 0
    started = time.time()
    only = os.environ.get("MATRIX_ONLY", "")
    for program in PROGRAMS:
        for shell in SHELLS:
            for case in CASES:
                if only and only not in "%s %s %s" % (program, shell, case.name):
                    continue
                errors = run_case(case, program, shell)
                verdict = "ok  " if not errors else "FAIL"
                print("%s %-9s %-4s %s" % (verdict, program, shell, case.name), flush=True)
                for e in errors:
                    print("     " + e.replace("\n", "\n     "))
                failed += bool(errors)
    for shell in SHELLS:
        errors = unknown_program(shell)
        print("%s %-9s %-4s %s" % ("ok  " if not errors else "FAIL", "unknown", shell,
                                   "an unknown mail program: nothing done"), flush=True)
        for e in errors:
            print("     " + e.replace("\n", "\n     "))
        failed += bool(errors)
    print("%d failed, %.0f s" % (failed, time.time() - started))
    return 1 if failed else 0


sys.exit(main())
