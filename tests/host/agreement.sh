#!/bin/sh
# The host agreement test: message N of the scanner's index must be message
# N for the host's mail programs (bsd-mailx, s-nail, GNU mail). For each
# mailbox, each program saves every message into a file of its own ("s N
# FILE" for each N) from a copy of the mailbox, as the sandbox user; the
# first Subject header line of saved message N is compared with that of our
# message N. Where the programs disagree among themselves, the numbering
# shared by most of them is the one we must give.
#
# usage: agreement.sh LISTMAIL [TEST_MAILBOX]
# Mailboxes: those this script writes (the scanner's hard cases), those the
# mailbox unit tests scan (TEST_MAILBOX run with PENSTAND_FIXTURE_DIR) and every
# file of the corpus (PENSTAND_SHARED_DIR, else ../shared from the
# repository root, /corpus). GNU mail is left out for CR LF mailboxes and
# for those with text above the first "From " line, which it cannot read.
# Exit 0: agreement; 1: a disagreement; 77: skipped (said why).
set -u

listmail=${1:?usage: agreement.sh LISTMAIL [TEST_MAILBOX]}
unittests=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shared=${PENSTAND_SHARED_DIR:-$root/../shared}
corpus=$shared/corpus
. "$root/tests/support/skip.sh"
[ -d "$corpus" ] || skip_part "the corpus" "no corpus at $corpus; only the fixtures are compared"

. "$here/hostenv.sh" || skip_test "no sandbox user for the mail programs"
progs=""
for p in bsd-mailx s-nail mailutils; do
    if hostenv_have "$p"; then progs="$progs $p"; else echo "note: $p is not installed" >&2; fi
done
[ -n "$progs" ] ||
    skip_test "none of bsd-mailx, s-nail, GNU mail is installed (scripts/host-deps.sh installs them)"

# A work folder of this run's own: other host tests share the sandbox.
work=$(mktemp -d "$HOSTENV_HOME/agreement.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/fixtures"

# ---- the fixtures: the cases where a wrong rule numbers differently
fx=$work/fixtures
d=' Mon Jan  3 10:00:00 1994'
msg() { printf 'From %s%s\nDate: Mon, 3 Jan 1994\nSubject: %s\n\n%s\n\n' "$1" "$d" "$1" "$2"; }
{ msg a 'x'; msg b 'y'; } > "$fx/plain"
{ msg a 'x

From another process I am executing'; msg b 'y'; } > "$fx/body-from-undated"
{ msg a "x
From c$d"; msg b 'y'; } > "$fx/body-from-no-empty-line"
{ msg a "x

From c$d"; msg b 'y'; } > "$fx/body-from-dated"
{ printf 'From ann at example.org  Mon Jan  3 10:00:00 1994\nSubject: archive\n\nx\n\n'
  printf 'From b Tue, Feb 14 09:05 1995\nSubject: short time\n\nx\n\n'
  printf 'From c Wed Mar 1 23:59:59 PST 2000\nSubject: zone\n\nx\n\n'
  printf 'From d Thu Apr 10 01:02:03 +0100 2001\nSubject: numeric zone\n\nx\n\n'
  printf 'From e Mon Jan 3 1994\nSubject: no time\n\nx\n\n'; } > "$fx/date-forms"
{ msg a "x

From c$d
text, not a header"; msg b 'y'; } > "$fx/dated-from-then-text"
{ msg a "x

From c$d
"; msg b 'y'; } > "$fx/dated-from-then-empty-line"
{ msg a "x

From the manual
Note: a header-like line"; msg b 'y'; } > "$fx/undated-from-then-header"
{ msg a "x

From c
Note: no date"; msg b 'y'; } > "$fx/bare-from-then-header"
{ printf 'From n%s\nSubject: no date\n\nDate: in the body\n\n' "$d"; msg b 'y'; } > "$fx/no-date"
{ msg a "$(printf '%079d' 0)From c$d"; msg b 'y'; } > "$fx/long-line-piece"
{ printf 'From %s%s\nSubject: long from\n\nx\n\n' "$(printf '%0150d' 0)" "$d"; msg b 'y'; } \
    > "$fx/long-from-line"
{ printf 'junk above\n\n'; msg a 'x'; msg b 'y'; } > "$fx/text-above"
{ msg a 'x'; msg b 'y'; } | sed 's/$/\r/' > "$fx/crlf"
{ msg a 'x
Status: RO'; printf 'From s%s\nStatus: RO\nSubject: s\n\nbody' "$d"; } > "$fx/status-no-final-newline"

# Prints "N<TAB>subject" for each message that program $1 saves from mailbox $2.
program_list() {
    p=$1
    box=$2
    count=$3
    out=$work/run/$p
    rm -rf "$out"
    mkdir -p "$out/msg"
    cp "$box" "$out/box"
    i=1
    while [ "$i" -le "$count" ]; do
        echo "s $i $out/msg/$i"
        i=$((i + 1))
    done > "$out/cmds"
    echo x >> "$out/cmds"
    chown -R "$HOSTENV_USER" "$out" 2>/dev/null
    case $p in
        s-nail) args="-# -N -f" ;;
        *) args="-N -f" ;;
    esac
    # GNU mail keeps every file it saved into open: allow it as many as we can.
    hostenv_run "$p" sh -c "ulimit -n \$(ulimit -Hn) 2>/dev/null; mail $args $out/box < $out/cmds" \
        > "$out/log" 2>&1
    i=1
    while [ -e "$out/msg/$i" ]; do
        printf '%s\n' "$out/msg/$i"
        i=$((i + 1))
    done > "$out/files"
    [ -s "$out/files" ] || return 0
    # The saved files in number order (xargs may split them over several runs).
    xargs awk '
        function flush() { if (n) printf "%d\t%s\n", n, subj }
        FNR == 1 { flush(); n = FILENAME; sub(/.*\//, "", n); head = 1; subj = ""; done = 0 }
        { sub(/\r$/, "") }
        FNR == 1 && /^From / { next }
        head && $0 == "" { head = 0 }
        head && !done && tolower(substr($0, 1, 8)) == "subject:" {
            s = substr($0, 9); sub(/^[ \t]+/, "", s); subj = s; done = 1
        }
        END { flush() }
    ' < "$out/files"
}

failed=0
checked=0
check() {
    box=$1
    name=$2
    ours=$work/ours
    if ! "$listmail" "$box" | cut -f1,3 > "$ours"; then
        echo "FAIL $name: listmail could not scan it"
        failed=1
        return
    fi
    n=$(wc -l < "$ours")
    # Enough commands for a program that finds more messages than we do.
    limit=$((n + n / 10 + 20))
    crlf=0
    grep -q "$(printf '\r')\$" "$box" && crlf=1
    above=0
    [ -s "$box" ] && ! head -n 1 "$box" | grep -q '^From ' && above=1
    summary=""
    agree=0
    groups=""
    # The programs read their copies side by side.
    for p in $progs; do
        [ "$p" = mailutils ] && { [ $crlf = 1 ] || [ $above = 1 ]; } && continue
        program_list "$p" "$box" "$limit" > "$work/$p.list" &
    done
    wait
    for p in $progs; do
        if [ "$p" = mailutils ] && { [ $crlf = 1 ] || [ $above = 1 ]; }; then
            summary="$summary $p:n/a"
            continue
        fi
        m=$(wc -l < "$work/$p.list")
        sig=$(md5sum < "$work/$p.list" | cut -c1-12)
        groups="$groups $sig"
        if cmp -s "$ours" "$work/$p.list"; then
            agree=$((agree + 1))
            summary="$summary $p:$m=ok"
        else
            first=$(diff "$ours" "$work/$p.list" | sed -n '2{s/^[<>] //;p;q}')
            summary="$summary $p:$m(differs at: $first)"
        fi
    done
    # The largest group of programs that share one numbering.
    most=$(for s in $groups; do echo "$s"; done | sort | uniq -c | sort -rn | awk 'NR==1{print $1}')
    most=${most:-0}
    checked=$((checked + 1))
    if [ "$agree" -ge 1 ] && [ "$agree" -ge "$most" ]; then
        echo "ok   $name: ours $n;$summary"
    else
        echo "FAIL $name: ours $n;$summary"
        failed=1
    fi
}

for f in "$fx"/*; do check "$f" "fixture/$(basename "$f")"; done
if [ -n "$unittests" ]; then
    mkdir -p "$work/unit"
    PENSTAND_FIXTURE_DIR=$work/unit "$unittests" --gtest_filter='Scanner.*:ReaderText.*' > /dev/null
    for f in $(ls "$work/unit" | sort); do check "$work/unit/$f" "unit/$f"; done
fi
if [ -d "$corpus" ]; then
    for f in $(find "$corpus" -type f ! -name '*.md' | sort); do
        check "$f" "corpus/${f#"$corpus"/}"
    done
fi
echo "$checked mailboxes compared with:$progs"
exit $failed
