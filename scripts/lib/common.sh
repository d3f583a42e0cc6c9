# shellcheck shell=bash
# Sourced by every script and shell test: the program's version and window caption, read from
# project(VERSION) in the top CMakeLists.txt (the one place that names the version, so that a
# script works without a build folder), and the one way a script gives up, fails and stops a
# process by its id.
#
#   LOANCALC_VERSION          1.2
#   LOANCALC_CAPTION          Loan Calculator V 1.2
#   LOANCALC_CAPTION_PATTERN  the caption as an anchored regular expression (xdotool --name)
#   die MESSAGE...            says "SCRIPT: MESSAGE" and exits 2: the check could not run
#   fail MESSAGE...           says "SCRIPT: FAILED: MESSAGE" and exits 1: the check failed
#   alive PID                 true while PID is a live process (a zombie counts as gone)
#   stop_pid PID [SECONDS]    SIGTERM (and SIGCONT, for a stopped one), SIGKILL after SECONDS (5)

# shellcheck disable=SC2034 # the caption's pattern is for the scripts that source this
loancalc_source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
LOANCALC_VERSION=$(sed -n 's/^project(loancalc VERSION \([0-9][0-9.]*\)[ )].*/\1/p' \
  "$loancalc_source_root/CMakeLists.txt")
LOANCALC_CAPTION="Loan Calculator V $LOANCALC_VERSION"
LOANCALC_CAPTION_PATTERN="^${LOANCALC_CAPTION//./\\.}\$"
script_name=$(basename "$0" .sh)

die() {
  echo "$script_name: $*" >&2
  exit 2
}

fail() {
  echo "$script_name: FAILED: $*" >&2
  exit 1
}

[[ -n $LOANCALC_VERSION ]] || die "no project(loancalc VERSION ...) in $loancalc_source_root/CMakeLists.txt"

alive() {
  local pid=$1 state
  [[ -r /proc/$pid/stat ]] || return 1
  state=$(sed -E 's/^[0-9]+ \(.*\) ([A-Za-z]).*/\1/' "/proc/$pid/stat" 2>/dev/null) || return 1
  [[ $state != Z && $state != X ]]
}

stop_pid() {
  local pid=$1 seconds=${2:-5} i
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  kill -CONT "$pid" 2>/dev/null || true
  for ((i = 0; i < seconds * 20; i++)); do
    alive "$pid" || break
    sleep 0.05
  done
  if alive "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  # Reaps it when it is this shell's child; for another's, there is nothing to wait for.
  wait "$pid" 2>/dev/null || true
}
