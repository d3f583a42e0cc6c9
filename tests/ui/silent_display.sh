#!/bin/bash
# Starts a display server of its own, stops it with SIGSTOP so that it accepts connections and
# never answers, and checks that PROGRAM started on it fails in one line, as without a display,
# well within BOUND seconds instead of waiting for ever. With wayland-then-x the user's
# QT_QPA_PLATFORM lists Wayland first and X after it, the compositor is the silent one and an X
# server of its own answers: the program must open its window on X within BOUND seconds. Stops
# the servers and the program by their process ids (scripts/lib/private-desktop.sh).
#
#   silent_display.sh x|wayland|wayland-then-x PROGRAM BOUND
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/private-desktop.sh
source "$here/../../scripts/lib/private-desktop.sh"
(($# == 3)) || die "usage: silent_display.sh x|wayland|wayland-then-x PROGRAM BOUND"
kind=$1
program=$2
bound=$3
trap stop_desktop EXIT
desktop_folder
dir=$desktop_dir

start_x() {
  start_xvfb -screen 0 640x480x24
  x_server=$xvfb_pid
  display=$DISPLAY
}

start_wayland() {
  start_weston silent-0
  wayland_server=$weston_pid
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
*) die "usage: silent_display.sh x|wayland|wayland-then-x PROGRAM BOUND" ;;
esac

kill -STOP "$silent"
start=${EPOCHREALTIME/./}
elapsed_ms() { echo $(((${EPOCHREALTIME/./} - start) / 1000)); }

if [[ $kind == wayland-then-x ]]; then
  env "${env_args[@]}" "$program" >"$dir/program.log" 2>&1 </dev/null &
  app_pid=$!
  until DISPLAY=$display xdotool search --name "$LOANCALC_CAPTION_PATTERN" >/dev/null 2>&1; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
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
