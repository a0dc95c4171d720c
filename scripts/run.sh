#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_TESTS=OFF
cmake --build build-release -j "$JOBS"

launch=(build-release/bin/zorvane "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting the client on a virtual display (Xvfb)." >&2
  launch=(xvfb-run -a "${launch[@]}")
fi
exec "${launch[@]}"
