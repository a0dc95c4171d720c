#!/usr/bin/env bash
# Cross-builds the Windows platform layer (host/win) with mingw-w64 and runs its tests under
# wine, in a wine prefix of its own inside the build directory.
#   scripts/test-windows.sh            build-win/, prefix build-win/wineprefix
#   BUILD_WIN=dir scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

build="${BUILD_WIN:-build-win}"
cmake -S host/win -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$build" -j "$JOBS"

# Windows refuses to start a program whose manifest is not well-formed XML; wine is lenient.
if command -v python3 >/dev/null; then
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
          host/win/resources/zorvane.exe.manifest
fi

export WINEPREFIX="$PWD/$build/wineprefix"
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

if [[ ! -f "$WINEPREFIX/.zorvane-ready" ]]; then
  rm -rf "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1
  # CI has no display: the null graphics driver still lets programs create windows.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.zorvane-ready"
fi

ctest --test-dir "$build" --output-on-failure
