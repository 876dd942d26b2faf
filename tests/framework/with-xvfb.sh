#!/bin/sh
# Runs a command under a private X display: Xvfb on a free display number (no TCP, a cookie of its own)
# with openbox as window manager, so that maximize and full screen mean something. The command gets
# private XDG directories, so parallel runs share no web-view data.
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

export XAUTHORITY="$work/Xauthority"
: > "$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')

# Try display numbers from a random start until one Xvfb accepts.
start=$(( 100 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 800 ))
display=
n=$start
while [ $n -lt $((start + 200)) ]; do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    xauth -q add ":$n" . "$cookie" 2>/dev/null
    Xvfb ":$n" -nolisten tcp -auth "$XAUTHORITY" -screen 0 1600x1000x24 >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    tries=0
    while [ $tries -lt 100 ]; do
      if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then display=":$n"; break; fi
      sleep 0.05
      tries=$((tries + 1))
    done
    [ -n "$display" ] && break
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    xauth -q remove ":$n" 2>/dev/null
  fi
  n=$((n + 1))
done
if [ -z "$display" ]; then
  echo "with-xvfb.sh: no free X display" >&2
  exit 1
fi
export DISPLAY="$display"

# The window manager, ready once it has claimed the root window.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
tries=0
while [ $tries -lt 100 ]; do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  sleep 0.05
  tries=$((tries + 1))
done

mkdir -p "$work/runtime" "$work/data" "$work/cache" "$work/config" "$work/home"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_CONFIG_HOME="$work/config"
export NO_AT_BRIDGE=1 GTK_A11Y=none
: "${WEBKIT_DISABLE_COMPOSITING_MODE:=1}"
: "${WEBKIT_DISABLE_DMABUF_RENDERER:=1}"
export WEBKIT_DISABLE_COMPOSITING_MODE WEBKIT_DISABLE_DMABUF_RENDERER
export ZV_XVFB_WORK="$work"

"$@"
status=$?
exit $status
