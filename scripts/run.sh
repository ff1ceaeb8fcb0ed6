#!/bin/sh
# Builds Penstand and runs it. With no setup of its own in the current
# folder's scratch/demo, it starts on the bundled demo mailbox there, so a
# newcomer sees messages at once. Arguments go to penstand (--terminal asks
# for the terminal front end even where a display is there).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
build="$top/build"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPENSTAND_TESTS=OFF >/dev/null
# The program and what an install of it takes besides (its icon), so that
# "cmake --install build" works after this alone.
cmake --build "$build" -j "$jobs" --target penstand penstand_icon
demo="$top/scratch/demo"
if [ ! -f "$demo/quill.sup" ]; then
    mkdir -p "$demo/out"
    cp "$top/demo/demo.mbox" "$demo/demo.mbox"
    cp "$top/demo/folders.dat" "$demo/folders.dat"
    printf 'MAILFILE: demo.mbox OUTPATH: out\r\nFOLDER PATH: Mail\r\nSORT: 0\r\n' > "$demo/quill.sup"
    i=0
    while [ $i -lt 12 ]; do printf '^X\r\n' >> "$demo/quill.sup"; i=$((i + 1)); done
fi
cd "$demo"
echo "Penstand runs in $demo; the output script goes to $demo/out/quill.out"
exec "$build/src/programs/penstand" "$@"
