#!/bin/sh
# Runs a table of host cases written in python as the sandbox user of
# hostenv.sh, after checking that the shells and mail programs it needs are
# installed.
#   pycases.sh CASES.py DRIVE [PROGRAM...]
#     CASES.py  the cases; it reads the HOSTENV_* variables exported here
#     DRIVE     the built penstand-drive, passed on to CASES.py
#     PROGRAM   further programs the cases need besides csh and the three
#               mail programs (tcsh, say)
# Exit 0: all held; 1: a case failed; 77: skipped (said why).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/skip.sh"
cases=$1 drive=$2
shift 2
missing=""
for p in /bin/csh /usr/bin/bsd-mailx /usr/bin/s-nail /usr/bin/mail.mailutils "$@"; do
  [ -x "$p" ] || missing="$missing $p"
done
command -v python3 >/dev/null || missing="$missing python3"
[ -z "$missing" ] ||
  skip_test "not installed:$missing (scripts/host-deps.sh installs the host programs)"
. "$here/hostenv.sh" || exit 1
export HOSTENV_USER HOSTENV_HOME HOSTENV_MAIL HOSTENV_CAPTURE HOSTENV_ROOT
export HOSTENV_SH="$here/hostenv.sh"
exec python3 "$cases" "$drive"
