#!/usr/bin/env bash
# Start-up seen from outside on a virtual X display (Xvfb): milliseconds from the start of the
# process to its first mapped window, for the client and for a bare Qt window of the same size,
# runs interleaved, in three settings: no session bus at all; a session bus without a keyring;
# a session bus with an unlocked keyring (scripts/with-keyring.sh). Prints the median of each.
# Uses the build that the tests and benchmarks share (build/, scripts/env.sh).
#   scripts/startup-x11.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build
if [[ ${1:-} != --inner ]]; then
  source scripts/env.sh
  zorvane_build first_map bench_ui zorvane >/dev/null
fi
top=$(pwd)
self=$(realpath "$0")

if [[ ${1:-} != --inner ]]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -m 700 "$tmp/home" "$tmp/runtime"
  echo "runs: $runs each, medians in ms (process start to first mapped window)"
  # No session bus: nothing in the environment points at one (D-Bus may autolaunch one).
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
    "$self" --inner "no session bus" "$runs"
  # A session bus without a Secret Service.
  env HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" dbus-run-session -- \
    "$self" --inner "session bus, no keyring" "$runs"
  # A session bus with an unlocked keyring.
  scripts/with-keyring.sh "$self" --inner "session bus and keyring" "$runs"
  exit 0
fi

label=$2
runs=$3
cd "$top"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each run on a display of its own, so that a bus autolaunched for one run serves no other.
measure() {
  local display=:$((100 + RANDOM % 400)) xvfb figure
  while [[ -e /tmp/.X11-unix/X${display#:} ]]; do display=:$((100 + RANDOM % 400)); done
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.05; done
  figure=$(DISPLAY=$display "$build/bench/first_map" "$@" 2>/dev/null || echo 99999)
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  # A bus that D-Bus autolaunched for the run records its process under HOME: stop it.
  for file in "$HOME"/.dbus/session-bus/*; do
    [[ -f $file ]] || continue
    pid=$(sed -n 's/^DBUS_SESSION_BUS_PID=//p' "$file")
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    rm -f "$file"
  done
  echo "$figure"
}

bare=()
app=()
for _ in $(seq "$runs"); do
  bare+=("$(measure "$build/bench/bench_ui" --child=bare)")
  app+=("$(measure "$build/bin/zorvane")")
done
b=$(printf '%s\n' "${bare[@]}" | median)
a=$(printf '%s\n' "${app[@]}" | median)
printf '  %-26s zorvane %8.1f   bare Qt %8.1f   ratio %.2f   (zorvane runs: %s)\n' "$label" "$a" "$b" \
  "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" "${app[*]}"
