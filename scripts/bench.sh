#!/usr/bin/env bash
# Builds the benchmarks in a Release configuration of their own (build-bench) and runs them.
# Fails when
# - the client's decoding of a large list reply costs more than 1.5 times nlohmann's bare parse
#   of the same bytes, measured in the same run (bench_reply);
# - a scroll step of the list kit over 10,000 rows takes 16 ms or more, at desktop or phone
#   width (bench_ui, offscreen, the median of interleaved repetitions). bench_ui also prints
#   start-up and the fills against bare Qt, side by side, with their goals (start-up at most 1.3
#   times a bare window, a 100-row page at most 1.5 times a bare QTableView and under 16 ms,
#   10,000 rows filled at most 1.5 times the bare table); those are not reached yet and do not
#   fail the run.
#   scripts/bench.sh [--max-ratio=R] [--benchmark_* options for bench_reply]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_BENCH=ON -DZORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_reply bench_ui zorvane -j "$JOBS"
status=0
"$build/bench/bench_reply" "$@" || status=1
# Offscreen, with a runtime directory of its own; CPU time of the measuring thread, so other
# work on the machine slows both sides alike.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build/bench/bench_ui" || status=1
exit "$status"
