# Sourced, not run: start_xvfb FIRST LAST [Xvfb options...] starts a virtual
# X server (1600 x 1000, 24 bits) on the first free display number from FIRST
# to LAST, exports DISPLAY and leaves the server's pid in xvfb_pid (empty when
# none started; the caller ends it).
start_xvfb() {
  local first=$1 last=$2 n
  shift 2
  xvfb_pid=
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp "$@" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; return 0; fi
    xvfb_pid=
  done
  return 1
}
