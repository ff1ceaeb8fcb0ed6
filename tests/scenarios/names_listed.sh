#!/bin/sh
# Every control name that the ids header gives (the names the scenarios
# give controls by) is listed in penstand-drive's document.
#   names_listed.sh IDS_HEADER DOCUMENT
set -u
ids=$1
doc=$2
names=$(sed -n 's/^#define \(IDC_[A-Z0-9_]*\)[[:blank:]][[:blank:]]*[0-9].*/\1/p' "$ids")
if [ -z "$names" ]; then
  echo "$ids defines no IDC_ control"
  exit 1
fi
missing=
for name in $names; do
  grep -q "\`$name\`" "$doc" || missing="$missing $name"
done
if [ -n "$missing" ]; then
  echo "$doc does not list the controls$missing"
  exit 1
fi
