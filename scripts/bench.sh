#!/usr/bin/env bash
# Builds the benchmarks in a Release configuration of their own (build-bench) and runs them.
# Fails when the client's decoding of a large list reply costs more than 1.5 times nlohmann's
# bare parse of the same bytes, measured in the same run.
#   scripts/bench.sh [--max-ratio=R] [--benchmark_* options]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_BENCH=ON -DZORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_reply -j "$JOBS"
"$build/bench/bench_reply" "$@"
