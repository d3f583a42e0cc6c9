# shellcheck shell=bash
# Sourced by the scripts and shell tests that run the program on a desktop of their own: an X
# server (Xvfb, which picks a free display itself), a Wayland compositor (a headless weston), a
# private D-Bus bus, the program, each stopped by its process id; and the keys a person types.
# With common.sh's die, fail and stop_pid. Nothing of the machine's own desktop is used.
#
#   desktop_dir           the desktop's folder (sockets, logs, XDG_RUNTIME_DIR); made on first
#                         use unless the script sets it before, removed by stop_desktop if made
#   app_pid               the program, which the script starts; stopped first
#   start_xvfb [ARG...]   Xvfb with these arguments (default: a 1024x768 screen); exports DISPLAY
#   start_session_bus     a private session bus; exports DBUS_SESSION_BUS_ADDRESS
#   start_bus SOCKET LOG  a bus at SOCKET that starts no services of its own; sets bus_pid
#   start_weston SOCKET   a headless weston at desktop_dir/SOCKET; sets weston_pid
#   stop_desktop          stops the program and then what was started, the newest first
#   find_window SECONDS   prints the id of the program's visible window, found by its caption
#   keys KEY...           presses keys one at a time; type_text TEXT types a text
#   type_loan             from the principal box, the loan the roads type (see below)
# A script traps EXIT with stop_desktop, or with its own clean-up that calls it.

# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

desktop_dir=${desktop_dir:-}
made_desktop_dir=0
desktop_pids=()
app_pid=""

desktop_folder() {
  if [[ -z $desktop_dir ]]; then
    desktop_dir=$(mktemp -d /tmp/loancalc-desktop.XXXXXX)
    made_desktop_dir=1
  fi
  chmod 700 "$desktop_dir"
}

stop_desktop() {
  local i
  stop_pid "$app_pid"
  app_pid=""
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do stop_pid "${desktop_pids[i]}"; done
  desktop_pids=()
  if [[ $made_desktop_dir == 1 ]]; then rm -rf "$desktop_dir"; fi
}

# Waits at most 10 s until FILE is there (-e: at all; -s: not empty; -S: a socket) while PID runs.
wait_for() {
  local test=$1 file=$2 pid=$3 what=$4 log=$5
  for _ in $(seq 1 200); do
    test "$test" "$file" && return 0
    alive "$pid" || break
    sleep 0.05
  done
  die "$what did not start: $(tail -n 5 "$log" 2>/dev/null)"
}

# The server repeats no key (-r): on a loaded or emulated machine xdotool can hold a key longer
# than the repeat delay (660 ms), and a repeated Tab would move the focus past where a road goes.
# Xvfb writes the number of the display it chose to descriptor 3 once it listens.
start_xvfb() {
  desktop_folder
  (($# > 0)) || set -- -screen 0 1024x768x24
  # A server started before in the same folder left its number there.
  rm -f "$desktop_dir/display"
  Xvfb -displayfd 3 -r -nolisten tcp "$@" 3>"$desktop_dir/display" >"$desktop_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  desktop_pids+=("$xvfb_pid")
  wait_for -s "$desktop_dir/display" "$xvfb_pid" Xvfb "$desktop_dir/xvfb.log"
  DISPLAY=":$(head -n 1 "$desktop_dir/display")"
  export DISPLAY
}

# A bus of this session alone, with no service files: the program can start nothing through it.
start_bus() {
  local socket=$1 log=$2 config
  config=$(dirname "$socket")/bus.conf
  cat >"$config" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  # The socket's file is there from bind(), a moment before the daemon listens on it, when a
  # connection is refused; the daemon prints its address once it listens.
  dbus-daemon --nofork --nopidfile --print-address=3 --config-file="$config" \
    </dev/null 3>"$socket.address" >"$log" 2>&1 &
  bus_pid=$!
  wait_for -s "$socket.address" "$bus_pid" dbus-daemon "$log"
}

start_session_bus() {
  desktop_folder
  start_bus "$desktop_dir/bus" "$desktop_dir/bus.log"
  desktop_pids+=("$bus_pid")
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$desktop_dir/bus"
}

start_weston() {
  local socket=$1
  desktop_folder
  XDG_RUNTIME_DIR=$desktop_dir weston --backend=headless-backend.so --no-config --idle-time=0 \
    --socket="$socket" >"$desktop_dir/weston.log" 2>&1 &
  weston_pid=$!
  desktop_pids+=("$weston_pid")
  wait_for -S "$desktop_dir/$socket" "$weston_pid" weston "$desktop_dir/weston.log"
}

find_window() {
  timeout "$1" xdotool search --sync --onlyvisible --name "$LOANCALC_CAPTION_PATTERN" 2>/dev/null |
    head -n 1
}

# One key at a time, at a person's pace.
keys() {
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.1
  done
}

type_text() {
  xdotool type --delay 50 "$1"
}

# A loan of 1000 over 1 year at 12 percent, typed from the principal box: the Tab out of the
# interest box solves the monthly payment (88.85) and leaves the focus in the payment box.
type_loan() {
  type_text 1000
  keys Tab
  type_text 1
  keys Tab Tab
  type_text 12
  keys Tab
}
