#!/usr/bin/env bash
# Runs a command against a real Secret Service of its own: a private D-Bus session bus with an unlocked
# gnome-keyring-daemon on it, under a private HOME and XDG_RUNTIME_DIR that are removed afterwards.
# Usage: with-keyring.sh COMMAND [ARGS...]
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-keyring-XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/run"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME/.cache" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL DBUS_SESSION_BUS_ADDRESS

inner='
set -euo pipefail
echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon registers on the bus shortly after it forks; wait for it, 20 s at most.
for _ in $(seq 1 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
     grep -q "boolean true"; then
    exec "$@"
  fi
  sleep 0.1
done
echo "with-keyring.sh: gnome-keyring-daemon did not register on the session bus" >&2
exit 97
'
status=0
timeout --kill-after=5 300 dbus-run-session -- bash -c "$inner" with-keyring "$@" || status=$?
exit "$status"
