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

# Prints "N<TAB>subject" for each message that program $1 saves from mailbox $2,
# given $3 save commands, in the work folder $4.
program_list() {
    p=$1
    box=$2
    count=$3
    out=$4/run/$p
    rm -rf "$out"
    mkdir -p "$out/msg"
    # A large mailbox's saves are shared among up to six runs of the
    # program side by side, each on a copy of its own: run by one, the
    # 70,000 saves of the largest took most of this test's time.
    runs=$(((count + 3999) / 4000))
    [ "$runs" -le 6 ] || runs=6
    each=$(((count + runs - 1) / runs))
    r=1
    while [ "$r" -le "$runs" ]; do
        cp "$box" "$out/box.$r"
        i=$(((r - 1) * each + 1))
        last=$((r * each))
        [ "$last" -le "$count" ] || last=$count
        while [ "$i" -le "$last" ]; do
            echo "s $i $out/msg/$i"
            i=$((i + 1))
        done > "$out/cmds.$r"
        echo x >> "$out/cmds.$r"
        r=$((r + 1))
    done
    chown -R "$HOSTENV_USER" "$out" 2>/dev/null
    case $p in
        s-nail) args="-# -N -f" ;;
        *) args="-N -f" ;;
    esac
    # GNU mail keeps every file it saved into open: allow it as many as we can.
    r=1
    while [ "$r" -le "$runs" ]; do
        hostenv_run "$p" sh -c "ulimit -n \$(ulimit -Hn) 2>/dev/null; mail $args $out/box.$r < $out/cmds.$r" \
            > "$out/log.$r" 2>&1 &
        r=$((r + 1))
    done
    wait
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

# Compares mailbox $1 (named $2 in the output) in the work folder $3:
# prints "ok   NAME: ..." or "FAIL NAME: ...".
check() {
    box=$1
    name=$2
    cw=$3
    mkdir -p "$cw"
    ours=$cw/ours
    if ! "$listmail" "$box" | cut -f1,3 > "$ours"; then
        echo "FAIL $name: listmail could not scan it"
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
        program_list "$p" "$box" "$limit" "$cw" > "$cw/$p.list" &
    done
    wait
    for p in $progs; do
        if [ "$p" = mailutils ] && { [ $crlf = 1 ] || [ $above = 1 ]; }; then
            summary="$summary $p:n/a"
            continue
        fi
        m=$(wc -l < "$cw/$p.list")
        sig=$(md5sum < "$cw/$p.list" | cut -c1-12)
        groups="$groups $sig"
        if cmp -s "$ours" "$cw/$p.list"; then
            agree=$((agree + 1))
            summary="$summary $p:$m=ok"
        else
            first=$(diff "$ours" "$cw/$p.list" | sed -n '2{s/^[<>] //;p;q}')
            summary="$summary $p:$m(differs at: $first)"
        fi
    done
    # The largest group of programs that share one numbering.
    most=$(for s in $groups; do echo "$s"; done | sort | uniq -c | sort -rn | awk 'NR==1{print $1}')
    most=${most:-0}
    if [ "$agree" -ge 1 ] && [ "$agree" -ge "$most" ]; then
        echo "ok   $name: ours $n;$summary"
    else
        echo "FAIL $name: ours $n;$summary"
    fi
    rm -rf "$cw"
}

# The mailboxes, one "FILE<TAB>NAME" line each, in the order of the output.
tab=$(printf '\t')
boxes=$work/boxes
for f in "$fx"/*; do printf '%s\tfixture/%s\n' "$f" "$(basename "$f")"; done > "$boxes"
if [ -n "$unittests" ]; then
    mkdir -p "$work/unit"
    PENSTAND_FIXTURE_DIR=$work/unit "$unittests" --gtest_filter='Scanner.*:ReaderText.*' > /dev/null
    for f in $(ls "$work/unit" | sort); do printf '%s\tunit/%s\n' "$work/unit/$f" "$f"; done >> "$boxes"
fi
if [ -d "$corpus" ]; then
    for f in $(find "$corpus" -type f ! -name '*.md' | sort); do
        printf '%s\tcorpus/%s\n' "$f" "${f#"$corpus"/}"
    done >> "$boxes"
fi

# The mailboxes are compared in four lanes side by side, each given about
# the same share of the work (the programs' saves: the messages of its
# mailboxes), the largest first; the results are printed in the order above.
lanes=4
while IFS="$tab" read -r f name; do
    grep -c '^From ' "$f" 2>/dev/null || true
done < "$boxes" | awk -v lanes=$lanes '
    { w[NR] = $1 + 1 }
    END {
        for (n = 1; n <= NR; n++) order[n] = n
        for (i = 2; i <= NR; i++)
            for (j = i; j > 1 && w[order[j]] > w[order[j - 1]]; j--) {
                t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
            }
        for (k = 1; k <= NR; k++) {
            best = 1
            for (l = 2; l <= lanes; l++) if (load[l] < load[best]) best = l
            load[best] += w[order[k]]
            print order[k], best
        }
    }' > "$work/lanes"
mkdir -p "$work/out"
l=1
while [ $l -le $lanes ]; do
    awk -v l=$l '$2 == l { print $1 }' "$work/lanes" | while read -r k; do
        line=$(sed -n "${k}p" "$boxes")
        check "${line%%"$tab"*}" "${line#*"$tab"}" "$work/c$k" > "$work/out/$k" 2>&1
    done &
    l=$((l + 1))
done
wait

failed=0
checked=$(wc -l < "$boxes")
k=1
while [ $k -le "$checked" ]; do
    cat "$work/out/$k"
    grep -q '^ok ' "$work/out/$k" || failed=1
    k=$((k + 1))
done
echo "$checked mailboxes compared with:$progs"
exit $failed
