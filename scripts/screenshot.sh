#!/bin/sh
# Makes docs/screenshot.png: penstand-drive runs docs/screenshot.drive on the
# demo mailbox in a scratch folder, on a 1024 x 768 screen (the size the
# desktop window opens at on a large display), with no saved layout: what a
# new user sees.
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
(cd "$dir" && "$build/src/programs/penstand-drive" --screen 1024x768 "$top/docs/screenshot.drive" >/dev/null)
cp "$dir/screenshot.png" "$top/docs/screenshot.png"
echo "wrote $top/docs/screenshot.png"
