#!/usr/bin/env bash
# Runs a command against a real Secret Service of its own: a private D-Bus session bus with an unlocked
# gnome-keyring-daemon on it, under a private HOME and XDG_RUNTIME_DIR that are removed afterwards.
#
# The bus, the keyring daemon and the command end with this script, even when it is killed with SIGKILL
# (as ctest's time-out does, which leaves no trap to run). The bus and the command get SIGKILL from the
# kernel when this script ends (setpriv --pdeathsig); the keyring daemon detaches itself, and ends when
# its bus goes. dbus-run-session is not used: its bus outlives it when it is killed.
# Usage: with-keyring.sh COMMAND [ARGS...]
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-keyring-XXXXXX")
bus_pid=
cleanup() {
  if [ -n "$bus_pid" ]; then
    kill "$bus_pid" 2>/dev/null || true
    wait "$bus_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/run"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME/.cache" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID

mkfifo "$work/bus-address"
setpriv --pdeathsig KILL -- dbus-daemon --session --nofork --nopidfile --print-address=3 \
  3>"$work/bus-address" </dev/null &
bus_pid=$!
address=
read -r address <"$work/bus-address" || true
if [ -z "$address" ]; then
  echo "with-keyring.sh: dbus-daemon did not start" >&2
  exit 97
fi
export DBUS_SESSION_BUS_ADDRESS="$address"

echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon registers on the bus shortly after it forks; wait for it, 20 s at most.
registered=0
for _ in $(seq 1 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
     grep -q "boolean true"; then
    registered=1
    break
  fi
  sleep 0.1
done
if [ "$registered" -ne 1 ]; then
  echo "with-keyring.sh: gnome-keyring-daemon did not register on the session bus" >&2
  exit 97
fi

status=0
setpriv --pdeathsig KILL -- timeout --kill-after=5 300 setpriv --pdeathsig KILL -- "$@" || status=$?
exit "$status"
