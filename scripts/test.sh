#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Ends with the wall and CPU
# time of each step, so every log shows what the build and the suite cost.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
source scripts/env.sh

# The CPU time (user, system) of the finished child processes of this shell, in ms. `times`
# must run in this shell itself: in a subshell it would only see the subshell's children.
times_file=$(mktemp)
cpu_ms() {
  local line
  times >"$times_file"
  line=$(tail -1 "$times_file")
  [[ $line =~ ([0-9]+)m([0-9]+)\.([0-9]+)s\ ([0-9]+)m([0-9]+)\.([0-9]+)s ]]
  CPU_USER=$(( (10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}) * 1000 + 10#${BASH_REMATCH[3]} ))
  CPU_SYS=$(( (10#${BASH_REMATCH[4]} * 60 + 10#${BASH_REMATCH[5]}) * 1000 + 10#${BASH_REMATCH[6]} ))
}
duration() { printf '%dm%02ds' $(( $1 / 60000 )) $(( $1 / 1000 % 60 )); }
report=()
step() {  # step LABEL COMMAND...: runs the command and notes what it cost
  local label=$1; shift
  local wall0 user0 sys0
  wall0=$(date +%s%3N); cpu_ms; user0=$CPU_USER sys0=$CPU_SYS
  local status=0
  "$@" || status=$?
  local wall1; wall1=$(date +%s%3N); cpu_ms
  report+=("$(printf '  %-8s wall %8s   user %8s   sys %8s' "$label" "$(duration $(( wall1 - wall0 )))" \
    "$(duration $(( CPU_USER - user0 )))" "$(duration $(( CPU_SYS - sys0 )))")$( ((status == 0)) || echo "   (failed: $status)")")
  return $status
}
print_report() {
  rm -f "$times_file"
  echo "== Time per step ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
  printf '%s\n' "${report[@]}"
}
fuzz_pid=""
fuzz_log=$(mktemp)
finish() {
  if [[ -n $fuzz_pid ]]; then kill "$fuzz_pid" 2>/dev/null || true; fi
  rm -f "$fuzz_log"
  print_report
}
trap finish EXIT

# One build serves the tests and the benchmarks: optimised, with every assertion kept
# (RelWithDebInfo, see CMakeLists.txt).
build() {
  cmake "${ZORVANE_BUILD_ARGS[@]}"
  cmake --build build -j "$JOBS"
}
step build build
# The reply path under libFuzzer and the sanitizers, about a minute, in a build of its own
# (build-fuzz). It runs beside the suite and the Windows layer: the tests mostly wait on timers
# and sockets (the suite takes some 100 s of CPU in over two minutes on two cores), and the fuzz
# run keeps one core busy. Its step below is what is left of it once they are done.
scripts/fuzz.sh 60 >"$fuzz_log" 2>&1 &
fuzz_pid=$!
step tests ctest --test-dir build --output-on-failure -j "$JOBS"
step windows scripts/test-windows.sh
fuzz() {
  local status=0
  wait "$fuzz_pid" || status=$?
  fuzz_pid=""
  cat "$fuzz_log"
  return $status
}
step fuzz fuzz
# Then, alone on the machine, the benchmarks, which fail when decoding, the list kit or
# start-up miss their ratios against bare code.
step bench scripts/bench.sh
