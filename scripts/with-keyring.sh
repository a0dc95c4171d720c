#!/usr/bin/env bash
# Runs a command with a Secret Service of its own: a private D-Bus session, an unlocked
# gnome-keyring and a temporary HOME, so tests of the protected store touch nothing real.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/home" "$tmp/runtime"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" XDG_DATA_HOME="$tmp/home/.local/share"
exec dbus-run-session -- bash -c '
  printf "zorvane-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
  exec "$@"' keyring "$@"
