#!/bin/bash
# Starts a display server of its own, stops it with SIGSTOP so that it accepts connections and
# never answers, and checks that PROGRAM started on it fails in one line, as without a display,
# well within BOUND seconds instead of waiting for ever. Stops the server by its process id.
#
#   silent_display.sh x|wayland PROGRAM BOUND
set -euo pipefail
kind=$1
program=$2
bound=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
chmod 700 "$dir"
server=""
cleanup() {
  if [[ -n $server ]]; then
    kill -CONT "$server" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

case $kind in
x)
  # Xvfb writes the number of a free display once it listens.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$dir/display" 2>"$dir/server.log" &
  server=$!
  for _ in $(seq 1 200); do [[ -s $dir/display ]] && break; sleep 0.05; done
  [[ -s $dir/display ]] || { echo "Xvfb did not start: $(tail -n 3 "$dir/server.log")"; exit 2; }
  env_args=(-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "DISPLAY=:$(cat "$dir/display")")
  what="the X display"
  ;;
wayland)
  XDG_RUNTIME_DIR=$dir weston --backend=headless-backend.so --no-config --idle-time=0 \
    --socket=silent-0 >"$dir/server.log" 2>&1 &
  server=$!
  for _ in $(seq 1 200); do [[ -S $dir/silent-0 ]] && break; sleep 0.05; done
  [[ -S $dir/silent-0 ]] || { echo "weston did not start: $(tail -n 3 "$dir/server.log")"; exit 2; }
  env_args=(-u DISPLAY -u QT_QPA_PLATFORM "XDG_RUNTIME_DIR=$dir" WAYLAND_DISPLAY=silent-0)
  what="the Wayland display"
  ;;
*)
  echo "usage: silent_display.sh x|wayland PROGRAM BOUND"
  exit 2
  ;;
esac

kill -STOP "$server"
start=${EPOCHREALTIME/./}
# A program that hangs is stopped at twice the bound, so that the test fails instead of waiting.
timeout -s KILL $((2 * bound)) "$here/fails_in_one_line.sh" "$program" "$what" "${env_args[@]}"
ms=$(((${EPOCHREALTIME/./} - start) / 1000))
echo "gave up after $ms ms"
((ms < bound * 1000)) || { echo "not within $bound s"; exit 1; }
