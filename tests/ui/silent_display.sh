#!/bin/bash
# Starts a display server of its own, stops it with SIGSTOP so that it accepts connections and
# never answers, and checks that PROGRAM started on it fails in one line, as without a display,
# well within BOUND seconds instead of waiting for ever. With wayland-then-x the user's
# QT_QPA_PLATFORM lists Wayland first and X after it, the compositor is the silent one and an X
# server of its own answers: the program must open its window on X within BOUND seconds. Stops
# the servers and the program by their process ids.
#
#   silent_display.sh x|wayland|wayland-then-x PROGRAM BOUND
set -euo pipefail
kind=$1
program=$2
bound=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
chmod 700 "$dir"
servers=()
program_pid=""
cleanup() {
  if [[ -n $program_pid ]]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  for server in "${servers[@]}"; do
    kill -CONT "$server" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  rm -rf "$dir"
}
trap cleanup EXIT

start_x() {
  # Xvfb writes the number of a free display once it listens.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$dir/display" 2>"$dir/x.log" &
  x_server=$!
  servers+=("$x_server")
  for _ in $(seq 1 200); do [[ -s $dir/display ]] && break; sleep 0.05; done
  [[ -s $dir/display ]] || { echo "Xvfb did not start: $(tail -n 3 "$dir/x.log")"; exit 2; }
  display=":$(cat "$dir/display")"
}

start_wayland() {
  XDG_RUNTIME_DIR=$dir weston --backend=headless-backend.so --no-config --idle-time=0 \
    --socket=silent-0 >"$dir/wayland.log" 2>&1 &
  wayland_server=$!
  servers+=("$wayland_server")
  for _ in $(seq 1 200); do [[ -S $dir/silent-0 ]] && break; sleep 0.05; done
  [[ -S $dir/silent-0 ]] || { echo "weston did not start: $(tail -n 3 "$dir/wayland.log")"; exit 2; }
}

case $kind in
x)
  start_x
  silent=$x_server
  env_args=(-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "DISPLAY=$display")
  what="the X display"
  ;;
wayland)
  start_wayland
  silent=$wayland_server
  env_args=(-u DISPLAY -u QT_QPA_PLATFORM "XDG_RUNTIME_DIR=$dir" WAYLAND_DISPLAY=silent-0)
  what="the Wayland display"
  ;;
wayland-then-x)
  start_wayland
  start_x
  silent=$wayland_server
  env_args=("XDG_RUNTIME_DIR=$dir" WAYLAND_DISPLAY=silent-0 "DISPLAY=$display"
    "QT_QPA_PLATFORM=wayland;xcb")
  ;;
*)
  echo "usage: silent_display.sh x|wayland|wayland-then-x PROGRAM BOUND"
  exit 2
  ;;
esac

kill -STOP "$silent"
start=${EPOCHREALTIME/./}
elapsed_ms() { echo $(((${EPOCHREALTIME/./} - start) / 1000)); }

if [[ $kind == wayland-then-x ]]; then
  env "${env_args[@]}" "$program" >"$dir/program.log" 2>&1 </dev/null &
  program_pid=$!
  until DISPLAY=$display xdotool search --name '^Loan Calculator V 1\.2$' >/dev/null 2>&1; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      echo "the program ended: $(tail -n 3 "$dir/program.log")"
      exit 1
    fi
    (($(elapsed_ms) < bound * 1000)) || { echo "no window on $display within $bound s"; exit 1; }
    sleep 0.1
  done
  echo "the window opened on X after $(elapsed_ms) ms"
  exit 0
fi

# A program that hangs is stopped at twice the bound, so that the test fails instead of waiting.
timeout -s KILL $((2 * bound)) "$here/fails_in_one_line.sh" "$program" "$what" "${env_args[@]}"
ms=$(elapsed_ms)
echo "gave up after $ms ms"
((ms < bound * 1000)) || { echo "not within $bound s"; exit 1; }
