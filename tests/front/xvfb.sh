# Sourced by the desktop tests (bash): skips (exit 77) where Xvfb or xdotool
# is missing, makes a scratch folder $dir that is removed on exit together
# with the X server and the program whose pid the test puts in $pen_pid,
# gives fail() (which shows what penstand wrote to $dir/penstand.log) and
# start_penstand, and starts Xvfb at 1024x768 (or at $XVFB_SCREEN,
# WxHxDEPTH) with DISPLAY set to it.

. "$(dirname "$0")/../support/skip.sh"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null ||
        skip_test "$tool is not installed (Debian's xvfb and xdotool packages)"
done

dir=$(mktemp -d)
xvfb_pid=
pen_pid=
cleanup() {
    [ -n "$pen_pid" ] && kill -KILL "$pen_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$dir/penstand.log" ] && { echo "penstand said:"; cat "$dir/penstand.log"; }
    exit 1
}

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
done
[ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
export DISPLAY=:$(head -n1 "$dir/display")

# In a sanitizer build the leak check would report what the display's own
# libraries (D-Bus, the GL driver SDL loads and unloads) keep at exit; the
# unit tests keep checking our code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# start_penstand [VAR=value...]: starts $penstand at scale 1 in the current
# folder, with those variables, its output going to penstand.log, and waits
# for its window: pen_pid is its process, win its window.
starts=0
start_penstand() {
    starts=$((starts + 1))
    env PENSTAND_SCALE=1 "$@" "$penstand" >penstand.log 2>&1 &
    pen_pid=$!
    win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pen_pid" 2>/dev/null | head -n1)
    [ -n "$win" ] || fail "no penstand window appeared (start $starts)"
    sleep 0.5
}
