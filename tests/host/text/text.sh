#!/bin/sh
# The cases of text.py under each host mail program with csh, as the
# sandbox user of hostenv.sh.
#   text.sh DRIVE     DRIVE: the built penstand-drive
# Exit 0: all held; 1: a case failed; 77: skipped (said why).
set -u
here=$(cd "$(dirname "$0")" && pwd)
missing=""
for p in /bin/csh /usr/bin/bsd-mailx /usr/bin/s-nail /usr/bin/mail.mailutils; do
  [ -x "$p" ] || missing="$missing $p"
done
command -v python3 >/dev/null || missing="$missing python3"
if [ -n "$missing" ]; then
  echo "skipped: not installed:$missing (scripts/host-deps.sh installs the host programs)"
  exit 77
fi
. "$here/../hostenv.sh" || exit 1
export HOSTENV_USER HOSTENV_HOME HOSTENV_MAIL HOSTENV_CAPTURE HOSTENV_ROOT
export HOSTENV_SH="$here/../hostenv.sh"
exec python3 "$here/text.py" "$1"
