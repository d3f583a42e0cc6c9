# Sourced by the scripts that drive the real program under an X server of their own: starts that
# server (start_xvfb, which exports DISPLAY) and stops it, and the program (app_pid), when the
# script exits. The script defines die.
xvfb_pid=""
app_pid=""
stop() {
  local pid=$1
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$app_pid"
  stop "$xvfb_pid"
}
trap cleanup EXIT

# A display number nobody uses; Xvfb itself refuses one that is taken, so try the next. The
# server repeats no key (-r): on a loaded or emulated machine xdotool can hold a key longer than
# the repeat delay (660 ms), and a repeated Tab would move the focus past where the road goes.
start_xvfb() {
  local n
  for n in $(seq 91 140); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -r -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
        break
      fi
      if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.05
    done
    stop "$xvfb_pid"
    xvfb_pid=""
  done
  die "could not start Xvfb"
}
