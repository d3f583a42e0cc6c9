#!/bin/sh
# Installs the build into a fresh prefix whose name needs quoting, then checks the installed
# desktop entry: desktop-file-validate accepts it, and its Exec line starts the program with a
# PATH that does not hold the prefix's bin folder.
#
#   installed_entry_starts.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/my apps"
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/io.github.loancalc.LoanCalculator.desktop"
desktop-file-validate "$entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
echo "Exec=$exec_line"
# The Exec key quotes as the shell's double quotes do; the prefix holds no backslash to unescape.
eval "set -- $exec_line"
[ "$1" = "$prefix/bin/loancalc" ] || { echo "Exec names $1, not $prefix/bin/loancalc"; exit 1; }
# Without a display the program starts and says so: proof that it was found and ran.
out=$(cd / && env -i PATH=/usr/bin:/bin "$@" 2>&1) && rc=0 || rc=$?
echo "$out"
[ "$rc" -eq 1 ] && printf '%s\n' "$out" | grep -q '^loancalc: needs a desktop session'
