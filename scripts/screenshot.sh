#!/bin/sh
# Makes docs/screenshot.png: penstand-drive runs docs/screenshot.drive on the
# demo mailbox in a scratch folder, on an 800 x 600 screen, with a window
# layout that shows the list, the reader and the compose window side by side.
#   scripts/screenshot.sh [BUILD_DIR]   (default build; penstand-drive is built there)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j 6 --target penstand-drive >/dev/null
dir=$(mktemp -d "${TMPDIR:-/tmp}/penstand-shot.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cp "$top/demo/demo.mbox" "$top/demo/folders.dat" "$dir"
mkdir "$dir/out"
printf 'MAILFILE: demo.mbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > "$dir/quill.sup"
printf '^Main:\r\nMain 0 0 800 600\r\nList 3 37 795 213\r\n' >> "$dir/quill.sup"
printf '^Send:\r\nMain 402 222 798 598\r\nEdit 410 358 790 590\r\nTo 520 253 790 283\r\n' >> "$dir/quill.sup"
printf 'CC 520 323 790 353\r\nSubject 560 288 790 318\r\n' >> "$dir/quill.sup"
printf '^Read:\r\nMain 2 222 398 598\r\nEdit 2 270 392 592\r\n' >> "$dir/quill.sup"
(cd "$dir" && "$build/penstand-drive" --screen 800x600 "$top/docs/screenshot.drive" >/dev/null)
cp "$dir/screenshot.png" "$top/docs/screenshot.png"
echo "wrote $top/docs/screenshot.png"
