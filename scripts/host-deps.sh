#!/bin/sh
# Installs the host mail programs that the host tests run: csh, tcsh, bsd-mailx,
# s-nail and GNU mailutils, and mawk, gawk, the one true awk (original-awk) and
# busybox (its awk) for the script's helper program.
# bsd-mailx depends on a mail transport agent; an empty
# package that provides mail-transport-agent is installed first, so that apt does
# not pull in (and start) a real one such as exim4.
# Idempotent and quiet. Run as root; otherwise it prints what to run.
set -eu

PKGS="csh tcsh bsd-mailx s-nail mailutils mawk gawk original-awk busybox"
STANDIN=penstand-mta-standin

installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

# True when an installed package provides mail-transport-agent.
have_mta() {
  dpkg-query -W -f='${Status}|${Provides}\n' 2>/dev/null |
    grep '^install ok installed|' | grep -q 'mail-transport-agent'
}

missing=""
for p in $PKGS; do
  installed "$p" || missing="$missing $p"
done
if [ -z "$missing" ] && have_mta; then
  exit 0
fi

if [ "$(id -u)" != 0 ]; then
  echo "host-deps: not root; run as root:" >&2
  echo "  sudo $0" >&2
  echo "or install the packages yourself (with a package that provides mail-transport-agent first):" >&2
  echo "  apt-get install -y --no-install-recommends$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

if ! have_mta; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/$STANDIN/DEBIAN"
  cat > "$work/$STANDIN/DEBIAN/control" <<CTL
Package: $STANDIN
Version: 1.0
Section: mail
Priority: optional
Architecture: all
Maintainer: penstand tests <root@localhost>
Provides: mail-transport-agent
Description: empty stand-in for a mail transport agent
 Lets mail user agents be installed for tests without a real MTA.
CTL
  dpkg-deb --build "$work/$STANDIN" "$work/$STANDIN.deb" >/dev/null
  dpkg -i "$work/$STANDIN.deb" >/dev/null
fi

if [ -n "$missing" ]; then
  if ! apt-get install -y -qq --no-install-recommends $missing >/dev/null 2>&1; then
    apt-get update -qq >/dev/null
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
fi
