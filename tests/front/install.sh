#!/bin/sh
# Installs the build into a temporary prefix as a newcomer would, then runs
# the installed penstand's --help, --version and a wrong argument, reads the
# manual page with man, and checks the desktop entry and its icon.
#   install.sh BUILD_DIR
# Exits 77 (skipped) without man.
set -u
build=$1
. "$(dirname "$0")/../support/skip.sh"
command -v man >/dev/null 2>&1 || skip_test "man is not installed (Debian's man-db package)"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$prefix/install.log")"
pen=$prefix/bin/penstand
[ -x "$pen" ] || fail "no bin/penstand under the prefix"

help=$("$pen" --help) || fail "--help exited with $?"
for want in "usage: penstand" "--help | -h" "quill.sup" "folders.dat" "quill.out" "quill.out.1" "quill.run" \
    "csh quill.out again" "F2" "F6, Ctrl+F6" "Tab, Shift+Tab" "Escape"; do
    printf '%s\n' "$help" | grep -qF -- "$want" || fail "--help does not tell \"$want\""
done
version=$("$pen" --version) || fail "--version exited with $?"
printf '%s\n' "$version" | grep -qE '^penstand [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version printed \"$version\""

"$pen" inbox >"$prefix/out" 2>"$prefix/err"
rc=$?
[ "$rc" = 2 ] || fail "a file argument exited with $rc, not 2"
[ -s "$prefix/out" ] && fail "a wrong argument printed on standard output"
grep -qF "usage: penstand" "$prefix/err" || fail "a wrong argument printed no usage on standard error"

page=$prefix/share/man/man1/penstand.1
[ -f "$page" ] || fail "no man1/penstand.1 under the prefix"
text=$(MANWIDTH=80 man -l "$page" 2>"$prefix/man.err") || fail "man -l failed: $(cat "$prefix/man.err")"
[ -s "$prefix/man.err" ] && fail "man warned: $(cat "$prefix/man.err")"
for want in "PENSTAND(1)" "FILES" "KEYS" "EXIT STATUS" "csh quill.out" "csh quill.out again" "quill.run" \
    "quill.out.1" "F2" "folders.dat"; do
    printf '%s\n' "$text" | grep -qF -- "$want" || fail "the manual page lacks \"$want\""
done

entry=$prefix/share/applications/penstand.desktop
grep -qx 'Exec=penstand' "$entry" || fail "the desktop entry does not run penstand"
grep -qx 'Icon=penstand' "$entry" || fail "the desktop entry names no icon penstand"
icon=$prefix/share/icons/hicolor/32x32/apps/penstand.png
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
echo "PASS: installed under a prefix; --help, --version, the usage and the manual page as expected"
