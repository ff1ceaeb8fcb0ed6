# Sourced by the host tests: a sandbox in which the host's mail programs run as an
# unprivileged user, on a spool mailbox of that user's own, with a sendmail stand-in
# that records what would have been sent.
#
# After sourcing:
#   HOSTENV_USER      the user the programs run as
#   HOSTENV_HOME      its sandbox HOME
#   HOSTENV_MAIL      its spool mailbox (named after the user, owned by user and group)
#   HOSTENV_CAPTURE   the file the sendmail stand-in appends to
#   hostenv_run PROG CMD [ARG...]
#                     runs CMD as the user, in HOSTENV_HOME, with PROG first on PATH
#                     as "mail"; PROG is bsd-mailx, s-nail or mailutils
#   hostenv_have PROG true when PROG's binary is installed
#   hostenv_reset     empties the spool mailbox and the capture file
# Sourcing returns non-zero (and says why on stderr) when the sandbox cannot be made.
#
# The sandbox is the folder HOSTENV_ROOT (default /tmp/penstand-hostenv). A
# ctest gives each host test a folder of its own in HOSTENV_TEST_ROOT, under
# the build folder, so that tests running side by side share nothing: where
# the caller set HOSTENV_ROOT too, the test's folder is the one of that name
# inside HOSTENV_ROOT instead. Where the sandbox user could not reach the
# build folder (a folder above it closed to others), the test's folder is
# one in /tmp named after the build folder's path.
#
# As root, the user HOSTENV_USER (default penstandt) is created once; as any other
# user, the programs run as that user itself. hostenv_run sets HOME to the
# sandbox's, so the home folder the user was created with (the first sandbox's)
# is read by nothing.

hostenv_bin() {
  case "$1" in
    bsd-mailx) echo /usr/bin/bsd-mailx ;;
    s-nail) echo /usr/bin/s-nail ;;
    mailutils) echo /usr/bin/mail.mailutils ;;
    *) return 1 ;;
  esac
}

hostenv_have() {
  _hb=$(hostenv_bin "$1") && [ -x "$_hb" ]
}

# Writes a one-line file aside (outside HOME, which another run of this file
# may be changing the owner of) and renames it into place.
hostenv_put() {
  echo "$2" > "$HOSTENV_ROOT/put.$$" && mv -f "$HOSTENV_ROOT/put.$$" "$1"
}

hostenv_rc() {
  [ "$(head -n 1 "$1" 2>/dev/null)" = "$2" ] || hostenv_put "$1" "$2"
}

# True when the sandbox user can reach folder $1, or the nearest folder
# above it that is there already.
hostenv_reaches() {
  _hr=$1
  while [ ! -d "$_hr" ]; do _hr=$(dirname "$_hr"); done
  [ "$(id -u)" != 0 ] || runuser -u "$HOSTENV_USER" -- test -x "$_hr"
}

hostenv_setup() {
  HOSTENV_ROOT=${HOSTENV_ROOT:-}
  if [ "$(id -u)" = 0 ]; then
    HOSTENV_USER=${HOSTENV_USER:-penstandt}
    # Host tests starting side by side may each try to create the user:
    # useradd fails for all but one, and the user is there all the same.
    if ! id "$HOSTENV_USER" >/dev/null 2>&1; then
      useradd --user-group --no-create-home --home-dir "${HOSTENV_ROOT:-/tmp/penstand-hostenv}/home" \
        --shell /bin/sh "$HOSTENV_USER" 2>/dev/null || id "$HOSTENV_USER" >/dev/null 2>&1 || {
        echo "hostenv: cannot create user $HOSTENV_USER" >&2
        return 1
      }
    fi
  else
    HOSTENV_USER=$(id -un)
  fi
  if [ -n "${HOSTENV_TEST_ROOT:-}" ]; then
    if [ -n "$HOSTENV_ROOT" ]; then
      HOSTENV_ROOT=$HOSTENV_ROOT/${HOSTENV_TEST_ROOT##*/}
    elif hostenv_reaches "$HOSTENV_TEST_ROOT"; then
      HOSTENV_ROOT=$HOSTENV_TEST_ROOT
    else
      _hk=$(printf '%s' "$HOSTENV_TEST_ROOT" | cksum | cut -d' ' -f1)
      HOSTENV_ROOT=/tmp/penstand-hostenv-$_hk/${HOSTENV_TEST_ROOT##*/}
    fi
    # Taken: a script that sources this file again gets the same folder.
    unset HOSTENV_TEST_ROOT
    export HOSTENV_ROOT
  fi
  HOSTENV_ROOT=${HOSTENV_ROOT:-/tmp/penstand-hostenv}
  _hg=$(id -gn "$HOSTENV_USER") || return 1
  HOSTENV_HOME=$HOSTENV_ROOT/home
  HOSTENV_MAIL=$HOSTENV_ROOT/spool/$HOSTENV_USER
  HOSTENV_CAPTURE=$HOSTENV_HOME/sendmail-capture.txt
  _hbin=$HOSTENV_ROOT/bin

  mkdir -p "$HOSTENV_HOME" "$HOSTENV_ROOT/spool" "$_hbin" || return 1
  chmod 755 "$HOSTENV_ROOT" "$_hbin"

  # Written aside and renamed into place: another host test may be running
  # the stand-in at this moment.
  cat > "$_hbin/sendmail.$$" <<'SM'
#!/bin/sh
# Records each call (arguments and message) instead of sending anything.
# A test makes it fail: with $HOME/sendmail-exit holding a status it
# records nothing and exits with that status; with $HOME/sendmail-interrupt
# present it records the call, then interrupts its own process group; with
# $HOME/sendmail-sleep holding a number of seconds it waits that long first;
# with $HOME/sendmail-refuse holding a text, it records nothing and exits 75
# for a message that holds that text; with $HOME/sendmail-kill present it
# records nothing and is killed by SIGKILL; while $HOME/sendmail-hold is
# there (for at most a minute) it waits before anything else.
CAPTURE=${CAPTURE:-$HOME/sendmail-capture.txt}
if [ -f "$HOME/sendmail-sleep" ]; then
  sleep "$(cat "$HOME/sendmail-sleep")"
fi
_n=0
while [ -f "$HOME/sendmail-hold" ] && [ $_n -lt 1200 ]; do
  sleep 0.05
  _n=$((_n + 1))
done
if [ -f "$HOME/sendmail-kill" ]; then
  kill -KILL $$
fi
if [ -f "$HOME/sendmail-refuse" ] && [ -z "$SENDMAIL_PASSED" ]; then
  _msg=$(cat)
  if printf '%s\n' "$_msg" | grep -qF "$(cat "$HOME/sendmail-refuse")"; then
    exit 75
  fi
  printf '%s\n' "$_msg" | SENDMAIL_PASSED=1 "$0" "$@"
  exit $?
fi
if [ -f "$HOME/sendmail-exit" ]; then
  cat > /dev/null
  exit "$(cat "$HOME/sendmail-exit")"
fi
{
  echo "=== sendmail call"
  for a in "$@"; do echo "arg: $a"; done
  echo "--- message"
  cat
  echo "--- end"
} >> "$CAPTURE"
if [ -f "$HOME/sendmail-interrupt" ]; then
  rm -f "$HOME/sendmail-interrupt"
  kill -INT 0
fi
exit 0
SM
  chmod 755 "$_hbin/sendmail.$$"
  mv -f "$_hbin/sendmail.$$" "$_hbin/sendmail"

  for _hp in bsd-mailx s-nail mailutils; do
    mkdir -p "$_hbin/$_hp"
    _ht=$(hostenv_bin "$_hp")
    [ "$(readlink "$_hbin/$_hp/mail")" = "$_ht" ] || ln -sf "$_ht" "$_hbin/$_hp/mail"
  done

  # All three read $MAILRC; each gets its own file, since bsd-mailx and GNU mail
  # give the variable "sendmail" different forms. ~/.mailrc is bsd-mailx's.
  # A file that begins with its line is left as it is: a case adds lines of
  # its own to it, and every hostenv_run sources this file again.
  hostenv_rc "$HOSTENV_HOME/.mailrc" "set sendmail=$_hbin/sendmail"
  hostenv_rc "$HOSTENV_HOME/.mailrc.bsd-mailx" "set sendmail=$_hbin/sendmail"
  hostenv_rc "$HOSTENV_HOME/.mailrc.s-nail" "set mta=$_hbin/sendmail"
  hostenv_rc "$HOSTENV_HOME/.mailrc.mailutils" "set sendmail=sendmail://$_hbin/sendmail"

  [ -e "$HOSTENV_MAIL" ] || : > "$HOSTENV_MAIL"
  chown -R "$HOSTENV_USER:$_hg" "$HOSTENV_HOME" "$HOSTENV_ROOT/spool" || return 1
  chmod 700 "$HOSTENV_ROOT/spool"
  chmod 600 "$HOSTENV_MAIL"
  chmod 755 "$HOSTENV_HOME"
  if [ "$(id -u)" = 0 ] && ! runuser -u "$HOSTENV_USER" -- test -w "$HOSTENV_HOME"; then
    echo "hostenv: $HOSTENV_USER cannot reach $HOSTENV_HOME (a folder above it is closed to" \
      "other users): set HOSTENV_ROOT to a folder it can reach, such as /tmp/hostenv-NAME" >&2
    return 1
  fi
}

hostenv_reset() {
  : > "$HOSTENV_MAIL"
  rm -f "$HOSTENV_CAPTURE"
}

hostenv_run() {
  _hp=$1
  shift
  hostenv_have "$_hp" || {
    echo "hostenv: $_hp is not installed" >&2
    return 127
  }
  set -- env -i HOME="$HOSTENV_HOME" USER="$HOSTENV_USER" LOGNAME="$HOSTENV_USER" \
    MAIL="$HOSTENV_MAIL" MAILRC="$HOSTENV_HOME/.mailrc.$_hp" \
    CAPTURE="$HOSTENV_CAPTURE" LANG=C.UTF-8 TERM=dumb \
    PATH="$HOSTENV_ROOT/bin/$_hp:/usr/local/bin:/usr/bin:/bin" "$@"
  if [ "$(id -u)" = 0 ]; then
    (cd "$HOSTENV_HOME" && runuser -u "$HOSTENV_USER" -- "$@")
  else
    (cd "$HOSTENV_HOME" && "$@")
  fi
}

hostenv_setup
