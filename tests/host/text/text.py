"""Text that the host's mail programs could read specially, carried out on
each of them: penstand-drive makes the script from a copy of a mailbox, the
sandbox user runs it with `csh quill.out`, and each case checks what the
recording sendmail was given, what the folder files, the spool and ~/mbox
hold, and that no command ran (a would-be injected `!touch` or shell
expansion would create a file named pwned*).

Run by ../pycases.sh, which exports the HOSTENV_* variables of hostenv.sh.
"""

import email
import email.policy
import email.utils
import os
import shutil
import subprocess
import sys

DRIVE = os.path.abspath(sys.argv[1])
USER = os.environ["HOSTENV_USER"]
HOME = os.environ["HOSTENV_HOME"]
SPOOL = os.environ["HOSTENV_MAIL"]
CAPTURE = os.environ["HOSTENV_CAPTURE"]
HOSTENV_SH = os.environ["HOSTENV_SH"]
WORK = os.path.join(HOME, "text")
OUT = os.path.join(WORK, "out")
PROGRAMS = ["bsd-mailx", "s-nail", "mailutils"]


def message(n, subject):
    return ("From m%d@example.org Mon Jan  %d 10:00:00 2024\nFrom: m%d@example.org\n"
            "Subject: %s\nDate: Mon, %d Jan 2024 10:00:00 +0000\nMessage-ID: <%d@example.org>\n\n"
            "text of %s\n" % (n, n, n, subject, n, n, subject))


def esc(text):
    """A penstand-drive TEXT word."""
    out = '"'
    for c in text:
        out += {"\n": "\\n", "\t": "\\t", "\\": "\\\\", '"': '\\"'}.get(c, c)
    return out + '"'


def compose(to, cc, subject, body):
    return ["menu Compose", "type IDC_COMPOSE_TO " + esc(to), "type IDC_COMPOSE_CC " + esc(cc),
            "type IDC_COMPOSE_SUBJECT " + esc(subject), "type IDC_COMPOSE_BODY " + esc("\n".join(body)), "click IDC_COMPOSE_SEND"]


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def sent_mails():
    """(recipients, To header, subject, body) of each sendmail call."""
    out = []
    for call in read(CAPTURE).split(b"=== sendmail call\n")[1:]:
        head, rest = call.split(b"--- message\n", 1)
        args = [l[5:].decode() for l in head.split(b"\n") if l.startswith(b"arg: ")]
        raw = rest.rsplit(b"--- end\n", 1)[0]
        msg = email.message_from_bytes(raw, policy=email.policy.compat32)
        # Recipients given as arguments; "-f" names the sender.
        rcpt = {a for i, a in enumerate(args)
                if not a.startswith("-") and "@" in a and (i == 0 or args[i - 1] != "-f")}
        heads = [str(v) for h in ("To", "Cc") for v in msg.get_all(h, [])]
        rcpt |= {a for _, a in email.utils.getaddresses(heads) if a}
        body = raw.split(b"\n\n", 1)[1] if b"\n\n" in raw else b""
        out.append((rcpt, " ".join(heads), str(msg.get("Subject", "")), body))
    return out


def run(program, copy, folder_path, steps, folders_made=()):
    """Makes the script with penstand-drive and runs it; returns the
    script's output or a failure text."""
    shutil.rmtree(WORK, ignore_errors=True)
    for f in os.listdir(HOME):
        if f.startswith("pwned") or f in ("mbox", "dead.letter", ".quill.run"):
            os.remove(os.path.join(HOME, f))
    os.makedirs(OUT)
    for d in folders_made:
        os.makedirs(os.path.join(OUT, d))
    with open(os.path.join(WORK, "inbox"), "w") as f:
        f.write(copy)
    drive = ["write quill.sup " + esc("MAILFILE: inbox OUTPATH: out\r\nFOLDER PATH: %s\r\nSORT: 0\r\n"
                                      % folder_path), "start"] + steps + ["menu Done", "expect ended"]
    with open(os.path.join(WORK, "case.drive"), "w", encoding="utf-8") as f:
        f.write("\n".join(drive) + "\n")
    d = subprocess.run([DRIVE, "case.drive"], cwd=WORK, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if d.returncode != 0:
        return None, "penstand-drive failed: " + d.stdout.decode("utf-8", "replace")[-2000:]
    with open(SPOOL, "w") as f:
        f.write(copy)
    if os.path.exists(CAPTURE):
        os.remove(CAPTURE)
    subprocess.run(["chown", "-R", USER, WORK])
    r = subprocess.run(["sh", "-c", '. "$0" && hostenv_run "$@"', HOSTENV_SH, program, "sh", "-c",
                        'cd "$0" && csh quill.out', OUT],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    out = r.stdout.decode("utf-8", "replace")
    if r.returncode != 0 or out.strip().split("\n")[-1] != "Done":
        return out, "the script exited %d:\n%s" % (r.returncode, out[-2000:])
    pwned = [f for f in os.listdir(HOME) if f.startswith("pwned")]
    if pwned:
        return out, "a command ran: %s" % pwned
    return out, None


# Folder names and a folder path with every character the refusal lets
# through that a program reads specially somewhere (start of a word, a
# shell's metacharacters), one message saved into each.
FOLDER_PATH = "+Mail&1"
FOLDER_NAMES = ["a+b&c|d<e>f#g%h!i", "caf\u00e9,x=y:z@w^(1)", "]}-_.x", "#%+=:&|!<>",
                "ctl\x01\x1b\x7fx"]
# Control bytes cannot be typed into the dialog: that name is picked from
# the folder list.
PICKED = {"ctl\x01\x1b\x7fx"}


def case_folders(program):
    copy = "".join(message(i + 1, "m%d" % (i + 1)) + "\n" for i in range(len(FOLDER_NAMES)))
    n = len(FOLDER_NAMES)
    steps = ["write folders.dat " + esc("".join(p + "\r\n" for p in sorted(PICKED)))]
    for i, name in enumerate(FOLDER_NAMES):
        choose = ("pick " if name in PICKED else "type ") + "IDC_CHOOSE_COMBO " + esc(name)
        steps += ["select %d" % (n - 1 - i), "menu Save", choose, "click IDC_CHOOSE_OK"]
    out, err = run(program, copy, FOLDER_PATH, steps, folders_made=[FOLDER_PATH])
    if err:
        return [err]
    errors = []
    folder = os.path.join(OUT, FOLDER_PATH)
    found = sorted(os.listdir(folder))
    if found != sorted(FOLDER_NAMES):
        errors.append("the folder holds %s, expected %s" % (found, sorted(FOLDER_NAMES)))
    for i, name in enumerate(FOLDER_NAMES):
        text = read(os.path.join(folder, name))
        if text.count(b"\nSubject: ") + text.startswith(b"Subject: ") != 1 or \
                ("Subject: m%d\n" % (i + 1)).encode() not in text:
            errors.append("folder %r does not hold exactly message %d: %r" % (name, i + 1, text[:200]))
    stray = sorted(set(os.listdir(OUT)) - {FOLDER_PATH, "quill.out", "mail_log", "quill.run", "folders.dat"})
    if stray:
        errors.append("files made beside the script: %s" % stray)
    if errors:
        errors.append("script output:\n" + out[-1500:])
    return errors


BODY = ["one\\", "two", "~x\\", "~.\\", "three\\\\", "  indented \\", "odd\\\\\\", "QUILL_LINE",
        "~r - 'QUILL_LINE'", "last\\"]


def case_backslashes(program):
    copy = message(1, "m1") + "\n" + message(2, "m2")
    steps = compose("bob@example.org", "", "subj\\", BODY)
    steps += ["select 1", "menu ReplySender", "type IDC_COMPOSE_BODY " + esc("reply\\\nend\\"), "click IDC_COMPOSE_SEND"]
    steps += compose("carl@example.org", "", "second", ["second body\\"])
    out, err = run(program, copy, "Mail", steps)
    if err:
        return [err]
    sent = sent_mails()
    want = [({"bob@example.org"}, "subj\\", "\n".join(BODY)),
            ({"m1@example.org"}, None, "reply\\\nend\\"),
            ({"carl@example.org"}, "second", "second body\\")]
    errors = []
    if len(sent) != len(want):
        errors.append("%d mails sent, expected %d: %s" % (len(sent), len(want), [s[:3] for s in sent]))
    for (rcpt, _, subj, body), (wr, ws, wb) in zip(sent, want):
        if rcpt != wr:
            errors.append("recipients %s, expected %s" % (sorted(rcpt), sorted(wr)))
        if ws is not None and subj != ws:
            errors.append("subject %r, expected %r" % (subj, ws))
        if not body.endswith((wb + "\n").encode()) or (ws is not None and body != (wb + "\n").encode()):
            errors.append("body %r, expected %r" % (body, wb + "\n"))
    if errors:
        errors.append("script output:\n" + out[-1500:])
    return errors


ADDRESS_CASES = [
    # To, CC, recipients, display names the To/Cc header keeps where the
    # program can carry them (s-nail and GNU mail; bsd-mailx has no way to).
    ('"Doe, John" <j@x.org>, John Doe <k@x.org>\nj2@x.org (John)', '"Roe, Ann" <r@x.org>, s@x.org',
     {"j@x.org", "k@x.org", "j2@x.org", "r@x.org", "s@x.org"}, ["Doe, John", "John Doe", "Roe, Ann"]),
    ('"$HOME `touch pwned-a`; !touch pwned-b" <t@x.org>', "",
     {"t@x.org"}, ["$HOME `touch pwned-a`; !touch pwned-b"]),
    ("u@x.org v@x.org", "(the boss) <w@x.org>", {"u@x.org", "v@x.org", "w@x.org"}, []),
    ("Jos\u00e9 M\u00fcller <jm@x.org>, \"Doe\nJane\" <jd@x.org>", "", {"jm@x.org", "jd@x.org"},
     ["Doe Jane"]),
]


def case_addresses(program):
    copy = message(1, "m1")
    steps = []
    for to, cc, _, _ in ADDRESS_CASES:
        steps += compose(to, cc, "addresses", ["hello"])
    out, err = run(program, copy, "Mail", steps)
    if err:
        return [err]
    sent = sent_mails()
    errors = []
    if len(sent) != len(ADDRESS_CASES):
        errors.append("%d mails sent, expected %d: %s" % (len(sent), len(ADDRESS_CASES), [s[:2] for s in sent]))
    for (rcpt, heads, _, body), (to, _, want, names) in zip(sent, ADDRESS_CASES):
        if rcpt != want:
            errors.append("%r went to %s, expected %s" % (to, sorted(rcpt), sorted(want)))
        if program != "bsd-mailx":
            for name in names:
                if name not in heads:
                    errors.append("%r lost its display name %r: %r" % (to, name, heads))
        if body != b"hello\n":
            errors.append("body %r" % body)
    if errors:
        errors.append("script output:\n" + out[-1500:])
    return errors


def main():
    failed = 0
    for program in PROGRAMS:
        for name, case in (("folder names and a folder path, literally", case_folders),
                           ("body lines and a subject ending in a backslash", case_backslashes),
                           ("addresses with display names and comments", case_addresses)):
            errors = case(program)
            print("%s %-9s %s" % ("ok  " if not errors else "FAIL", program, name), flush=True)
            for e in errors:
                print("     " + e.replace("\n", "\n     "))
            failed += bool(errors)
    print("%d failed" % failed)
    return 1 if failed else 0


sys.exit(main())
