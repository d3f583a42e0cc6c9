#!/bin/bash
# Closing the window while a print waits ends the program at once with status 0, whatever the
# print waits on: the real program under an X server of its own, Print Loan Values pressed by
# the keyboard, the window closed a second later as a window manager closes it.
#
#   close_while_printing.sh frozen|hung-settings PATH/TO/loancalc PATH/TO/close_window
#
# frozen: the private scheduler is stopped with SIGSTOP, so the press waits on its answer.
# hung-settings: the user's ~/.cups/client.conf is a pipe that nobody writes, as a network home
# that hangs: libcups's reading of it never ends, and no deadline of its own reaches it.
# Exits 0 when the program ended within 3 s of the close, with status 0. The X server and the
# session bus are the test's own (scripts/lib/private-desktop.sh), the scheduler is
# scripts/cups-private's.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts=$here/../../scripts
# shellcheck source=../../scripts/lib/private-desktop.sh
source "$scripts/lib/private-desktop.sh"

[[ $# -eq 3 ]] || die "usage: close_while_printing.sh frozen|hung-settings LOANCALC CLOSE_WINDOW"
kind=$1
program=$(realpath "$2")
close_window=$(realpath "$3")

if [[ -z ${LOANCALC_CUPS_OUTPUT:-} ]]; then
  exec "$scripts/cups-private" run -- "$0" "$kind" "$program" "$close_window"
fi

scheduler=$(cat "$LOANCALC_CUPS_DIR/cupsd.pid")
fifo=""
mend() {
  kill -CONT "$scheduler" 2>/dev/null || true
  # Lets a reader still blocked on the pipe go, then removes it.
  if [[ -n $fifo ]]; then
    timeout 1 bash -c ": >'$fifo'" 2>/dev/null || true
    rm -f "$fifo"
  fi
  stop_desktop
}
trap mend EXIT

start_xvfb
start_session_bus
QT_QPA_PLATFORM=xcb "$program" >"$LOANCALC_CUPS_DIR/loancalc.log" 2>&1 &
app_pid=$!
window=$(find_window 60) || die "the window did not appear"
xdotool windowfocus --sync "$window"
sleep 0.2

case $kind in
  frozen) kill -STOP "$scheduler" ;;
  hung-settings)
    mkdir -p "$HOME/.cups"
    fifo=$HOME/.cups/client.conf
    mkfifo "$fifo"
    ;;
  *) die "no such kind: $kind" ;;
esac

# From the principal box to Print Loan Values by the focus order (term, the selected term unit,
# interest, payment, balloon, OK, the selected frequency), and the space bar presses it.
threads() { ls "/proc/$app_pid/task" | wc -l; }
keys Tab Tab Tab Tab Tab Tab Tab Tab
sleep 0.2
before=$(threads)
xdotool key space
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the window was closed"
# The press waits on a thread of its own: without it, nothing would be waiting.
(($(threads) > before)) || fail "the print was not waiting when the window was closed"
"$close_window" "$window" || die "could not ask the window to close"
closed=$(date +%s%N)

for _ in $(seq 1 60); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the program was still running 3 s after its window was closed"
fi
status=0
wait "$app_pid" || status=$?
app_pid=""
seconds=$(awk -v ns=$(($(date +%s%N) - closed)) 'BEGIN { printf "%.2f", ns / 1e9 }')
[[ $status -eq 0 ]] || fail "the program ended with status $status"
echo "close_while_printing: $kind: the program ended ${seconds} s after its window was closed"
