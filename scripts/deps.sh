#!/bin/sh
# Installs the Debian packages that building, running and testing need.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh test   that, and what the tests need (X server, tmux,
#                          the host's C shells and mail programs, clang
#                          with libFuzzer for the fuzz targets, clang-format)
# Packages already there are left alone. Without root it prints the one
# apt-get line to run instead.
set -eu
what=${1:-test}
here=$(cd "$(dirname "$0")" && pwd)

run_pkgs="cmake g++ make pkg-config libsdl2-dev unifont zlib1g-dev libncurses-dev libfreetype-dev fonts-liberation libgmime-3.0-dev"
test_pkgs="libgtest-dev libgmock-dev xvfb xdotool x11-apps tmux python3 man-db fonts-dejavu-core clang libclang-rt-14-dev clang-format"
pkgs=$run_pkgs
[ "$what" = test ] && pkgs="$pkgs $test_pkgs"

missing=""
for p in $pkgs; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Please install the missing packages first:"
        echo "  sudo apt-get install -y$missing"
        exit 1
    fi
    echo "Installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

if [ "$what" = test ] && [ -x "$here/host-deps.sh" ]; then
    "$here/host-deps.sh"
fi
