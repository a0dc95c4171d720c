#!/usr/bin/env bash
# Installs what is missing, builds the client and the demo school server, starts the demo
# server on 127.0.0.1:8765 and then the client; the demo server stops when the client exits.
# Sign in with the school code DEMO, user admin, password admin.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh

demo_port=8765
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_TESTS=OFF \
  -DZORVANE_TENANT_DIRECTORY="http://127.0.0.1:$demo_port"
cmake --build build-release -j "$JOBS"
# The demo server lives in the test tree and builds on its own, without the test suite.
cmake -S tests/fake_server -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-demo -j "$JOBS"

demo_log=build-demo/demo-server.log
build-demo/bin/zorvane-demo-server --port "$demo_port" >"$demo_log" 2>&1 &
demo_pid=$!
trap 'kill "$demo_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# It prints its address once it listens.
for _ in $(seq 100); do
  grep -q '^Demo school server on' "$demo_log" && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if grep -q '^Demo school server on' "$demo_log"; then
  head -n 1 "$demo_log"
  echo "Its requests are logged in $demo_log"
else
  echo "The demo school server did not start; the client starts without it:" >&2
  cat "$demo_log" >&2
fi

launch=(build-release/bin/zorvane "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting the client on a virtual display (Xvfb)." >&2
  launch=(xvfb-run -a "${launch[@]}")
fi
status=0
"${launch[@]}" || status=$?
exit "$status"
