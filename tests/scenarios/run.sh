#!/bin/sh
# Runs one scenario file with penstand-drive in a fresh scratch folder; the
# scenario writes its own fixture files there with `write` steps.
set -u
drive=$1
scenario=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/penstand-scenario.XXXXXX")
cd "$dir" || exit 2
"$drive" "$scenario"
rc=$?
cd / && rm -rf "$dir"
exit $rc
