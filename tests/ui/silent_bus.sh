#!/bin/bash
# Starts the real program on an X server and a session bus of its own with one of the desktop's
# buses made silent: a dbus-daemon, or the accessibility bus launcher that owns org.a11y.Bus,
# stopped with SIGSTOP, so that it takes connections and never answers. Checks that the window
# opens within BOUND seconds, that it still answers afterwards (it ends when closed as a window
# manager closes it), and that the program said exactly one line, naming what it started
# without. With "answering" every bus answers and accessibility is on: the window opens and the
# program says nothing. Stops what it started by process id (scripts/lib/private-desktop.sh).
#
#   silent_bus.sh KIND PROGRAM CLOSE_WINDOW BOUND
#
#   session                  the session bus is silent (under Qt's KDE theme)
#   accessibility-bus        AT_SPI_BUS_ADDRESS names a silent bus, accessibility always on
#   accessibility-service    org.a11y.Bus is owned by a launcher that never answers
#   accessibility-service-gtk  the same under Qt's GTK platform theme
#   service-gives-silent-bus the launcher answers, accessibility is on, and the bus it gives
#                            out is silent
#   answering                all answer
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/private-desktop.sh
source "$here/../../scripts/lib/private-desktop.sh"
usage="usage: silent_bus.sh KIND PROGRAM CLOSE_WINDOW BOUND"
(($# == 4)) || die "$usage"
kind=$1
program=$2
close_window=$3
bound=$4
launcher=/usr/libexec/at-spi-bus-launcher
trap stop_desktop EXIT
desktop_folder
dir=$desktop_dir
start_xvfb -screen 0 640x480x24
start_session_bus
# A desktop session's UTF-8 locale: in the C locale Qt 6.8 says four lines of its own about it.
env_args=(-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME -u AT_SPI_BUS_ADDRESS
  -u NO_AT_BRIDGE -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON -u XDG_CURRENT_DESKTOP -u QT_LOGGING_RULES
  "XDG_RUNTIME_DIR=$dir" "LC_ALL=C.UTF-8")

# The accessibility bus launcher of at-spi2-core, on the private session bus, with its settings
# in memory and its bus's socket in the desktop's folder; returns once it owns org.a11y.Bus.
start_launcher() {
  [[ -x $launcher ]] || die "$launcher is not installed (at-spi2-core)"
  XDG_RUNTIME_DIR=$dir GSETTINGS_BACKEND=memory "$launcher" "$@" >"$dir/launcher.log" 2>&1 &
  launcher_pid=$!
  desktop_pids+=("$launcher_pid")
  for _ in $(seq 1 200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' &&
      return 0
    alive "$launcher_pid" || break
    sleep 0.05
  done
  die "the accessibility bus launcher did not start: $(tail -n 5 "$dir/launcher.log")"
}

# Starts the launcher with accessibility on and waits until the bus it launches answers; sets
# a11y_bus_pids to that bus's processes (a dbus-daemon, or dbus-broker under its launcher where
# at-spi2-core uses that) and a11y_address to its address.
start_accessibility() {
  start_launcher --a11y=1 --launch-immediately
  a11y_address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | sed -n 's/^ *string "\(.*\)"$/\1/p')
  [[ -n $a11y_address ]] || die "the accessibility bus launcher does not give an address"
  local parents=("$launcher_pid") children
  a11y_bus_pids=()
  while ((${#parents[@]})); do
    mapfile -t children < <(pgrep -P "$(IFS=,; echo "${parents[*]}")")
    a11y_bus_pids+=("${children[@]}")
    parents=("${children[@]}")
  done
  ((${#a11y_bus_pids[@]})) || die "the accessibility bus launcher started no bus"
  desktop_pids+=("${a11y_bus_pids[@]}")
}

case $kind in
session)
  kill -STOP "$bus_pid"
  # Under Qt's KDE theme, which has its own words for a session bus it cannot reach.
  env_args+=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
  text="the session bus \"$DBUS_SESSION_BUS_ADDRESS\""
  ;;
accessibility-bus)
  start_bus "$dir/a11y" "$dir/a11y.log"
  desktop_pids+=("$bus_pid")
  kill -STOP "$bus_pid"
  env_args+=("AT_SPI_BUS_ADDRESS=unix:path=$dir/a11y" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
  text="the accessibility bus \"unix:path=$dir/a11y\""
  ;;
accessibility-service | accessibility-service-gtk)
  start_launcher
  kill -STOP "$launcher_pid"
  text='the accessibility bus service (org.a11y.Bus)'
  if [[ $kind == *-gtk ]]; then env_args+=(QT_QPA_PLATFORMTHEME=gtk3); fi
  ;;
service-gives-silent-bus)
  start_accessibility
  kill -STOP "${a11y_bus_pids[@]}"
  text="the accessibility bus \"$a11y_address\""
  ;;
answering)
  start_accessibility
  text=""
  ;;
*) die "$usage" ;;
esac
text+=" does not answer"

start=${EPOCHREALTIME/./}
env "${env_args[@]}" "$program" >"$dir/program.log" 2>&1 </dev/null &
app_pid=$!
window=$(find_window "$bound") || true
ms=$(((${EPOCHREALTIME/./} - start) / 1000))
[[ -n $window ]] || fail "no window within $bound s: $(tail -n 3 "$dir/program.log")"
echo "the window opened after $ms ms"

# A window that opened but whose program then waits on a bus would not end when closed.
"$close_window" "$window"
for _ in $(seq 1 60); do
  alive "$app_pid" || break
  sleep 0.05
done
alive "$app_pid" && fail "the program does not answer once its window is open"
app_pid=""

cat "$dir/program.log"
lines=$(wc -l <"$dir/program.log")
if [[ $kind == answering ]]; then
  ((lines == 0)) || fail "the program said something with every bus answering"
else
  ((lines == 1)) || fail "not one line but $lines"
  grep -qF -- "$text" "$dir/program.log" || fail "no \"$text\""
fi
