#!/bin/sh
# Runs PROGRAM under the environment changes given (env's -u NAME and NAME=VALUE) and checks that
# it fails as a person can read it: status 1, no crash, one line on stderr containing TEXT.
#
#   fails_in_one_line.sh PROGRAM TEXT [ENV-ARG...]
program=$1
text=$2
shift 2
out=$(env "$@" "$program" 2>&1 </dev/null)
rc=$?
printf '%s\n' "$out"
[ "$rc" -eq 1 ] || { echo "exit status $rc, not 1"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "not one line"; exit 1; }
printf '%s\n' "$out" | grep -qF -- "$text" || { echo "no \"$text\""; exit 1; }
