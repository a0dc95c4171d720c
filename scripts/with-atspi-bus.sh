#!/usr/bin/env bash
# Runs a command as it runs beside a screen reader: an X display of its own (Xvfb) with a window
# manager (openbox), and in the
# private D-Bus session of with-keyring.sh the accessibility bus with its registry, the way a
# desktop starts them. Tests that read the client through the accessibility bus run under it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$here/with-keyring.sh" bash -c '
  set -euo pipefail
  fifo=$(mktemp -u); mkfifo "$fifo"
  # Xvfb writes its display number once it takes connections.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r display <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$display"
  # A window manager, as on a desktop: it activates windows and gives the focus back after a
  # popup closes. It tells that it runs by making a file.
  ready=$(mktemp -u)
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  for ((i = 0; i < 1200; i++)); do [[ -e $ready ]] && break; sleep 0.05; done
  [[ -e $ready ]] || { echo "the window manager did not start" >&2; kill $wm $xvfb; exit 1; }
  rm -f "$ready"
  launcher=""
  for path in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [[ -x $path ]] && launcher=$path && break
  done
  [[ -n $launcher ]] || { echo "at-spi-bus-launcher is not installed (at-spi2-core)" >&2; kill $wm $xvfb; exit 1; }
  "$launcher" --launch-immediately >/dev/null 2>&1 &
  bus=$!
  # The bus is there once the launcher owns its name on the session bus.
  gdbus wait --session --timeout 60 org.a11y.Bus
  status=0
  "$@" || status=$?
  kill $bus $wm $xvfb 2>/dev/null || true
  wait $bus $wm $xvfb 2>/dev/null || true
  exit $status' atspi "$@"
