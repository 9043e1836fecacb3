# Sourced, not run: start_xvfb FIRST LAST [Xvfb options...] starts a virtual
# X server (1600 x 1000, 24 bits) on the first free display number from FIRST
# to LAST, exports DISPLAY and leaves the server's pid in xvfb_pid (empty when
# none started; the caller ends it). It returns once the server takes clients,
# however long a busy machine makes it take.
start_xvfb() {
  local first=$1 last=$2 n ready shown guard
  shift 2
  xvfb_pid=
  ready=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-ready.XXXXXX")
  mkfifo -m 600 "$ready" || return 1
  # One start at a time among the scripts that start servers this way: two
  # servers that try one number at once may each take half of it (the lock
  # file one, a socket the other) and leave a display that nobody reaches.
  exec {guard}>>/tmp/.brinvale-xvfb-start.lock
  flock "$guard"
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] && continue
    # The server names its display on the pipe once it takes clients, and
    # ends without a word when it cannot have the number.
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp -displayfd 3 "$@" 3>"$ready" {guard}>&- >/dev/null 2>&1 &
    xvfb_pid=$!
    shown=
    read -r -t 300 shown <"$ready" || true
    if [ "$shown" = "$n" ]; then break; fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  exec {guard}>&-
  rm -f "$ready"
  [ -n "$xvfb_pid" ] || return 1
  export DISPLAY=":$n"
}
