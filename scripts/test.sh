#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
source scripts/env.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVANE_TESTS=ON
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"
scripts/test-windows.sh
# The reply path under libFuzzer and the sanitizers, about a minute; then the decoding
# benchmark, which fails when the client's path costs more than 1.5 times a bare parse.
scripts/fuzz.sh 60
scripts/bench.sh
