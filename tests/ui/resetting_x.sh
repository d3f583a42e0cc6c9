#!/bin/bash
# Starts the real program STARTS times on an X server of its own started without -noreset, as
# xinit and many kiosks start theirs, while another X client (COME_AND_GO) connects and leaves
# over and over: the server resets each time its last client leaves, so it resets again and
# again just as the program connects. Every start must give the window, never the one-line
# failure or Qt's abort, within BOUND seconds of the client's last visit. Stops what it started
# by process id (scripts/lib/private-desktop.sh).
#
#   resetting_x.sh PROGRAM COME_AND_GO STARTS BOUND
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/private-desktop.sh
source "$here/../../scripts/lib/private-desktop.sh"
(($# == 4)) || die "usage: resetting_x.sh PROGRAM COME_AND_GO STARTS BOUND"
program=$1
come_and_go=$2
starts=$3
bound=$4
comer=""
stop_comer() {
  stop_pid "$comer"
  comer=""
}
trap 'stop_comer; stop_desktop' EXIT
desktop_folder
dir=$desktop_dir
start_xvfb -screen 0 640x480x24
start_session_bus

windows=0
for ((i = 1; i <= starts; i++)); do
  "$come_and_go" 1.7 &
  comer=$!
  sleep 0.2
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "XDG_RUNTIME_DIR=$dir" "$program" \
    >"$dir/program.log" 2>&1 </dev/null &
  app_pid=$!
  sleep 1.5
  stop_comer
  window=$(find_window "$bound") || true
  if [[ -n $window ]] && alive "$app_pid"; then
    windows=$((windows + 1))
  else
    echo "start $i: no window: $(tail -n 3 "$dir/program.log")"
  fi
  stop_pid "$app_pid"
  app_pid=""
done
echo "$windows windows of $starts starts"
((windows == starts)) || fail "a start on a resetting X server gave no window"
