#!/bin/bash
# The desktop front end on a 1920 x 1080 screen: the real penstand under
# Xvfb, its window sized to the whole screen (a live resize), a click on the
# second line of the list. A screenshot then shows what a new user sees: the
# list across the window and down to its bottom, its long subject running on
# past 74 columns, and the reader beside it in the right half, below the
# list's caption and above the status line, with the message's long line
# wrapped.
#
#   desktop_screen.sh PENSTAND
#
# With PENSTAND_SHOTS=DIR set, the screenshot is kept there. Exits 77
# (skipped) when Xvfb, xdotool, xwd or python3 is missing.
set -u
penstand=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in xwd python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
XVFB_SCREEN=1920x1080x24
. "$here/xvfb.sh"

cd "$dir" || exit 1
printf 'MAILFILE: in.mbox OUTPATH: .\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' >quill.sup
for i in $(seq 1 29); do
    printf 'From u%d@example.org Mon Jan  3 10:00:00 1994\nFrom: User %d <u%d@example.org>\nDate: Mon, 3 Jan 1994 10:00:00 +0000\nSubject: note %d\n\nbody %d\n\n' \
        "$i" "$i" "$i" "$i" "$i" >>in.mbox
done
long="the configuration check fails after the upgrade to the new release of the server, and the log says why at its very end"
printf 'From ann@example.org Tue Jan  4 10:00:00 1994\nFrom: Ann <ann@example.org>\nDate: Tue, 4 Jan 1994 10:00:00 +0000\nSubject: [users] %s\n\n%s %s %s\n\n' \
    "$long" "$long" "$long" "$long" >>in.mbox
printf 'From bo@example.org Wed Jan  5 10:00:00 1994\nFrom: Bo <bo@example.org>\nDate: Wed, 5 Jan 1994 10:00:00 +0000\nSubject: newest\n\nshort\n' >>in.mbox

start_penstand
xdotool windowmove --sync "$win" 0 0
xdotool windowsize --sync "$win" 1920 1080
sleep 1
# The list's second line: the main window's frame, caption and menu bar,
# the list's caption, a line and a half.
xdotool mousemove --window "$win" 120 78 click 1
sleep 1
xwd -root -silent >screen.xwd || fail "xwd could not dump the screen"
python3 "$here/../../tools/xwd_png.py" screen.xwd screen.png || fail "the dump is no picture"
[ -n "${PENSTAND_SHOTS:-}" ] && cp screen.png "$PENSTAND_SHOTS/desktop-1920x1080.png"

python3 - screen.png <<'PY' || fail "the screenshot does not show the windows as sized for the screen"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        w, h = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
def px(x, y):
    at = y * (1 + 3 * w) + 1 + 3 * x
    return raw[at] << 16 | raw[at + 1] << 8 | raw[at + 2]
def dark(c):
    return sum((c >> s) & 0xFF for s in (16, 8, 0)) < 200
bad = []
if (w, h) != (1920, 1080):
    bad.append("the screen is %dx%d" % (w, h))
# The reader stands beside the list: its caption (grey: the list keeps the
# keyboard) across the right half, 57 pixels down, below the list's caption.
grey = sum(px(x, 66) == 0xC0C0C0 for x in range(980, 1900))
if grey < 0.9 * 920:
    bad.append("no reader caption across the right half (%d of its pixels)" % grey)
# Neither covers the list's caption (navy: the list is active) nor the
# status line (white) at the bottom.
if sum(px(x, 46) == 0x000080 for x in range(980, 1900)) < 0.9 * 920:
    bad.append("the reader covers the list's caption")
if any(px(x, y) != 0xFFFFFF for x in range(980, 1915) for y in range(1060, 1074)):
    bad.append("the reader covers the status line")
# The list's top line (the newest message) is short; the line below it,
# the long subject, selected (white on navy), runs past the 74th column
# left of the reader.
text = sum(px(x, y) == 0xFFFFFF for x in range(620, 950) for y in range(72, 87))
if text < 50:
    bad.append("the subject stops at the old width (%d dark pixels)" % text)
# The list runs down to the window's bottom: its white background, not the
# desktop's teal, near the bottom of the screen on the left.
if px(100, 1060) != 0xFFFFFF:
    bad.append("the list does not reach the bottom (%06x)" % px(100, 1060))
# The reader wraps the long line: text on four rows below the header.
rows = [any(dark(px(x, y)) for x in range(1700, 1890)) for y in range(150, 400)]
if sum(rows) < 30:
    bad.append("the reader's long line does not wrap to its width")
if bad:
    sys.exit("; ".join(bad))
PY
echo "PASS: on 1920 x 1080 the list fills the window with its whole subject, the reader beside it wraps, below the list's caption and above the status line"
