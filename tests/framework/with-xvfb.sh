#!/bin/sh
# Runs a command under a private X display: Xvfb on a free display number (no TCP, a cookie of its own)
# with openbox as window manager, so that maximize and full screen mean something. The command gets
# private XDG directories, so parallel runs share no web-view data. The X server, the window manager and
# the command end with this script, even when it is killed with SIGKILL (as ctest's time-out does, which
# leaves no trap to run): each gets SIGKILL from the kernel when this script ends (setpriv --pdeathsig).
#   with-xvfb.sh <command> [args...]
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-xvfb.XXXXXX") || exit 1
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself (-displayfd), so parallel runs never race for one. The server
# loads every cookie of its -auth file whatever display it names; the clients' file gets the cookie under
# the number once it is known.
export XAUTHORITY="$work/Xauthority"
: > "$XAUTHORITY"
: > "$work/server-auth"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$work/server-auth" add ":0" . "$cookie" || exit 1
mkfifo "$work/displayfd" || exit 1
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -nolisten tcp -auth "$work/server-auth" -screen 0 1600x1000x24 \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r n <"$work/displayfd"
if [ -z "$n" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
xauth -q add ":$n" . "$cookie" || exit 1
export DISPLAY=":$n"

mkdir -p "$work/runtime" "$work/data" "$work/cache" "$work/config" "$work/home"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_CONFIG_HOME="$work/config"

# The window manager, ready once it has claimed the root window. On a machine busy with parallel tests
# that can take seconds; a run without it would fail in confusing ways, so it is an error. An openbox
# that ends before it has claimed the display (seen on a loaded machine) is started again, up to four
# times in all.
wm_starts=0
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  if [ -z "$wm_pid" ] || ! kill -0 "$wm_pid" 2>/dev/null; then
    if [ $wm_starts -lt 4 ]; then
      wm_starts=$((wm_starts + 1))
      setpriv --pdeathsig KILL -- openbox --sm-disable >>"$work/openbox.log" 2>&1 &
      wm_pid=$!
    else
      tries=1200
    fi
  fi
  tries=$((tries + 1))
  if [ $tries -gt 1200 ]; then
    echo "with-xvfb.sh: openbox did not take the display:" >&2
    cat "$work/openbox.log" >&2
    kill -0 "$xvfb_pid" 2>/dev/null || echo "Xvfb ended" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done

export NO_AT_BRIDGE=1 GTK_A11Y=none
: "${WEBKIT_DISABLE_COMPOSITING_MODE:=1}"
: "${WEBKIT_DISABLE_DMABUF_RENDERER:=1}"
export WEBKIT_DISABLE_COMPOSITING_MODE WEBKIT_DISABLE_DMABUF_RENDERER
export ZV_XVFB_WORK="$work"

setpriv --pdeathsig KILL -- "$@"
status=$?
exit $status
