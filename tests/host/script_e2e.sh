#!/bin/sh
# Runs a script made by the script writer (from a table of hostile mails)
# with csh and with tcsh on the host's bsd-mailx, started as "mail -I", as
# an unprivileged user, and checks that every mail reached the recording
# sendmail exactly as typed, that the mailbox was left alone and that no
# command of a mail's text ran.
#   script_e2e.sh TOOL     TOOL: the built script_e2e_tool
set -u
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/hostenv.sh" || exit 1
hostenv_have bsd-mailx || { echo "bsd-mailx is not installed (scripts/host-deps.sh)"; exit 1; }

run=$HOSTENV_HOME/script-e2e
failed=0
for shell in csh tcsh; do
  command -v $shell >/dev/null || { echo "$shell is not installed"; failed=1; continue; }
  hostenv_reset
  rm -rf "$run" "$HOSTENV_HOME"/pwned*
  mkdir -p "$run/bin"
  cat > "$run/bin/mail" <<'W'
#!/bin/sh
exec /usr/bin/bsd-mailx -I "$@"
W
  chmod 755 "$run/bin/mail"
  printf '%s\n' 'From alice@example.org Mon Jan  1 10:00:00 2024' 'From: alice@example.org' \
    'Subject: first' '' 'keep me' > "$HOSTENV_MAIL"
  "$tool" write "$run" || { echo "$shell: the tool could not write the script"; failed=1; continue; }
  chown -R "$HOSTENV_USER" "$run"
  out=$(hostenv_run bsd-mailx env PATH="$run/bin:/usr/bin:/bin" sh -c "cd '$run' && $shell quill.out" 2>&1)
  rc=$?
  echo "--- $shell (exit $rc):"
  echo "$out"
  ok=1
  [ $rc = 0 ] || { echo "FAIL $shell: the script exited $rc"; ok=0; }
  [ "$(echo "$out" | tail -n 1)" = "Done" ] || { echo "FAIL $shell: the script did not end with Done"; ok=0; }
  if ls "$HOSTENV_HOME"/pwned* >/dev/null 2>&1; then
    echo "FAIL $shell: a command of a mail's text ran:"; ls "$HOSTENV_HOME"/pwned*; ok=0
  fi
  grep -q '^keep me$' "$HOSTENV_MAIL" || { echo "FAIL $shell: the mailbox lost message 1"; ok=0; }
  "$tool" check "$HOSTENV_CAPTURE" || { echo "FAIL $shell: the mails did not arrive as typed"; ok=0; }
  [ $ok = 1 ] && echo "ok $shell" || failed=1
done
exit $failed
