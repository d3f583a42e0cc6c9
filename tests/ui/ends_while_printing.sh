#!/bin/bash
# However the program ends while a print is under way, it ends through its one way out: at once,
# without a crash, with no job of its left held in the queue, and saying at most one line. The
# real program runs under an X server of its own and is pressed by the keyboard.
#
#   ends_while_printing.sh KIND PATH/TO/loancalc PATH/TO/close_window PATH/TO/stand_in_scheduler
#
# KIND is one of
#   frozen            the private scheduler is stopped (SIGSTOP); the window is closed as a window
#                     manager closes it: status 0 within 3 s
#   hung-settings     ~/.cups/client.conf is a pipe nobody writes, as on a network home that
#                     hangs; the window is closed: status 0 within 3 s
#   x-killed-in-layout, x-ended-in-layout
#                     the X server is killed (SIGKILL), or ended as at logout (SIGTERM), while a
#                     century of weekly payments is being laid out, three times at different
#                     moments: status 1 within 3 s each time, and one line after the kill, Qt's
#   x-killed-in-handover
#                     the X server is killed while the report is handed over to a stand-in
#                     scheduler that never answers the document: status 1 within 3 s, one
#                     line, and the job the scheduler created is cancelled
#   terminated-in-handover
#                     the program itself is sent SIGTERM, as at logout, at the same moment:
#                     status 0 within 3 s, nothing said, and the job cancelled
#   wayland-killed    the program's window is up on a Wayland compositor of its own (a headless
#                     weston), which is killed: status 1 within 3 s, one line, Qt's
# The X server and the session bus are the test's own (scripts/lib/private-desktop.sh), the
# scheduler is scripts/cups-private's, or the stand-in.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts=$here/../../scripts
# shellcheck source=../../scripts/lib/private-desktop.sh
source "$scripts/lib/private-desktop.sh"

[[ $# -eq 4 ]] || die "usage: ends_while_printing.sh KIND LOANCALC CLOSE_WINDOW STAND_IN"
kind=$1
program=$(realpath "$2")
close_window=$(realpath "$3")
stand_in=$(realpath "$4")

if [[ -z ${LOANCALC_CUPS_OUTPUT:-} ]]; then
  exec "$scripts/cups-private" run -- "$0" "$kind" "$program" "$close_window" "$stand_in"
fi

scheduler=$(cat "$LOANCALC_CUPS_DIR/cupsd.pid")
log=$LOANCALC_CUPS_DIR/loancalc.log
fifo=""
stand_in_pid=""
mend() {
  kill -CONT "$scheduler" 2>/dev/null || true
  # Lets a reader still blocked on the pipe go, then removes it.
  if [[ -n $fifo ]]; then
    timeout 1 bash -c ": >'$fifo'" 2>/dev/null || true
    rm -f "$fifo"
  fi
  stop_pid "$stand_in_pid"
  stop_desktop
}
trap mend EXIT

# Starts the program on a new X server and waits for its window, focused.
start_program() {
  start_xvfb
  # In a UTF-8 locale: in the C locale Qt 6.8 says four lines of its own at the start.
  LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$desktop_dir QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
  app_pid=$!
  window=$(find_window 60) || die "the window did not appear"
  xdotool windowfocus --sync "$window"
  sleep 0.2
}

# The stand-in scheduler in place of the private one: it never answers the document.
start_stand_in() {
  "$stand_in" "$LOANCALC_CUPS_DIR/stand-in.address" Send-Document=never \
    >"$LOANCALC_CUPS_DIR/stand-in.log" 2>&1 &
  stand_in_pid=$!
  wait_for -s "$LOANCALC_CUPS_DIR/stand-in.address" "$stand_in_pid" "the stand-in scheduler" \
    "$LOANCALC_CUPS_DIR/stand-in.log"
  CUPS_SERVER=$(head -n 1 "$LOANCALC_CUPS_DIR/stand-in.address")
  export CUPS_SERVER
}

# Waits at most 10 s until the stand-in has been sent the operation.
stand_in_sent() {
  for _ in $(seq 1 200); do
    grep -qx "$1" "$LOANCALC_CUPS_DIR/stand-in.log" && return 0
    sleep 0.05
  done
  return 1
}

# From the principal box to Print Loan Values by the focus order (term, the selected term unit,
# interest, payment, balloon, OK, the selected frequency), where the space bar presses it.
to_print_loan_values() {
  keys Tab Tab Tab Tab Tab Tab Tab Tab
  sleep 0.2
}

# A century of weekly payments, then the focus on Print Amortization Report.
to_print_century() {
  type_text 100000
  keys Tab
  type_text 100
  keys Tab Tab
  type_text 6
  keys Tab Tab Tab Tab Right Tab Tab
  sleep 0.2
}

# The lines the program has said so far (libwayland's own, which WAYLAND_DEBUG asks for, begin
# with a "["): what Qt says at its start on a machine without a GPU, say, is not the end's.
said_so_far() {
  grep -cv '^\[' "$log" || true
}

# Waits at most 3 s for the program to end; says how long it took and with which status, and
# fails unless that status is the one expected and it said no more lines than allowed after
# before lines.
expect_end() {
  local status_wanted=$1 lines_most=$2 what=$3 since=$4 before=$5 status=0 lines seconds
  for _ in $(seq 1 60); do
    alive "$app_pid" || break
    sleep 0.05
  done
  alive "$app_pid" && fail "the program was still running 3 s after $what"
  wait "$app_pid" || status=$?
  app_pid=""
  seconds=$(awk -v ns=$(($(date +%s%N) - since)) 'BEGIN { printf "%.2f", ns / 1e9 }')
  lines=$(($(said_so_far) - before))
  echo "ends_while_printing: $kind: the program ended ${seconds} s after $what, status $status," \
    "$lines line(s) said"
  grep -v '^\[' "$log" | tail -n +$((before + 1)) | sed 's/^/  said: /' || true
  ((status < 128)) || fail "the program was ended by signal $((status - 128))"
  [[ $status -eq $status_wanted ]] || fail "the program ended with status $status"
  ((lines <= lines_most)) || fail "the program said more than $lines_most line(s)"
}

case $kind in
  frozen | hung-settings)
    start_session_bus
    start_program
    if [[ $kind == frozen ]]; then
      kill -STOP "$scheduler"
    else
      mkdir -p "$HOME/.cups"
      fifo=$HOME/.cups/client.conf
      mkfifo "$fifo"
    fi
    to_print_loan_values
    threads() { ls "/proc/$app_pid/task" | wc -l; }
    before=$(threads)
    xdotool key space
    sleep 1
    alive "$app_pid" || fail "the program ended before the window was closed"
    # The press waits on a thread of its own: without it, nothing would be waiting.
    (($(threads) > before)) || fail "the print was not waiting when the window was closed"
    before=$(said_so_far)
    "$close_window" "$window" || die "could not ask the window to close"
    expect_end 0 99 "its window was closed" "$(date +%s%N)" "$before"
    ;;
  x-killed-in-layout | x-ended-in-layout)
    start_session_bus
    signal=KILL
    [[ $kind == x-ended-in-layout ]] && signal=TERM
    # The century's layout takes a few tenths of a second: the server goes early, midway and
    # late in it.
    for delay in 0.05 0.1 0.3; do
      start_program
      to_print_century
      xdotool key space
      sleep "$delay"
      before=$(said_so_far)
      kill "-$signal" "$xvfb_pid"
      expect_end 1 1 "the X server was killed ($signal) ${delay} s into the layout" \
        "$(date +%s%N)" "$before"
      wait "$xvfb_pid" 2>/dev/null || true
    done
    ;;
  x-killed-in-handover | terminated-in-handover)
    start_session_bus
    start_stand_in
    start_program
    to_print_loan_values
    xdotool key space
    stand_in_sent Send-Document || fail "the report was not handed over"
    sleep 0.2
    since=$(date +%s%N)
    before=$(said_so_far)
    if [[ $kind == x-killed-in-handover ]]; then
      kill -KILL "$xvfb_pid"
      expect_end 1 1 "the X server was killed during the hand-over" "$since" "$before"
    else
      kill -TERM "$app_pid"
      expect_end 0 0 "it was sent SIGTERM during the hand-over" "$since" "$before"
    fi
    stand_in_sent Cancel-Job || fail "the job created was not cancelled"
    ;;
  wayland-killed)
    start_weston wayland-0
    start_session_bus
    # libwayland writes every request the program makes under WAYLAND_DEBUG: the title tells
    # that the window is up.
    env -u DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$desktop_dir" \
      WAYLAND_DISPLAY=wayland-0 WAYLAND_DEBUG=client "$program" >"$log" 2>&1 &
    app_pid=$!
    for _ in $(seq 1 1200); do
      grep -qF "set_title(\"$LOANCALC_CAPTION\")" "$log" && break
      alive "$app_pid" || break
      sleep 0.05
    done
    grep -qF "set_title(\"$LOANCALC_CAPTION\")" "$log" || fail "the window was not put up"
    sleep 0.2
    before=$(said_so_far)
    kill -KILL "$weston_pid"
    expect_end 1 1 "the compositor was killed" "$(date +%s%N)" "$before"
    ;;
  *) die "no such kind: $kind" ;;
esac
