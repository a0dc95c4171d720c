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
  times >"$times_file"
  cpu_of "$(tail -1 "$times_file")"
}
cpu_of() {  # cpu_of LINE: the user and system time of a line of `times`, in CPU_USER and CPU_SYS
  [[ $1 =~ ([0-9]+)m([0-9]+)\.([0-9]+)s\ ([0-9]+)m([0-9]+)\.([0-9]+)s ]]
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
  note "$label" $(( wall1 - wall0 )) $(( CPU_USER - user0 )) $(( CPU_SYS - sys0 )) $status
  return $status
}
note() {  # note LABEL WALL_MS USER_MS SYS_MS STATUS [REMARK]
  report+=("$(printf '  %-14s wall %8s   user %8s   sys %8s' "$1" "$(duration "$2")" "$(duration "$3")" \
    "$(duration "$4")")$( (($5 == 0)) || echo "   (failed: $5)")${6:+   $6}")
}
print_report() {
  rm -f "$times_file"
  echo "== Time per step ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
  printf '%s\n' "${report[@]}"
}
# Work that runs beside the suite, each with its log: started with `beside NAME COMMAND...`,
# collected (its log printed, its status returned) with `collect NAME`, which also notes its own
# wall and CPU time in the report (a step's CPU time counts the work beside it that ended during
# the step as well).
declare -A beside_pid beside_log
beside() {
  local name=$1; shift
  beside_log[$name]=$(mktemp)
  local start; start=$(date +%s%3N)
  (
    status=0
    "$@" || status=$?
    { echo "$start $(date +%s%3N)"; times; } >"${beside_log[$name]}.cost"
    exit $status
  ) >"${beside_log[$name]}" 2>&1 &
  beside_pid[$name]=$!
}
collect() {
  local name=$1 status=0
  wait "${beside_pid[$name]}" || status=$?
  unset "beside_pid[$name]"
  cat "${beside_log[$name]}"
  local cost=${beside_log[$name]}.cost
  if [[ -s $cost ]]; then
    local start end
    read -r start end <"$cost"
    cpu_of "$(tail -1 "$cost")"
    note "$name" $(( end - start )) "$CPU_USER" "$CPU_SYS" $status "(beside)"
  fi
  return $status
}
finish() {
  local name pid
  for name in "${!beside_pid[@]}"; do
    pid=${beside_pid[$name]}
    kill $(ps -o pid= --ppid "$pid" 2>/dev/null) "$pid" 2>/dev/null || true
  done
  for name in "${!beside_log[@]}"; do rm -f "${beside_log[$name]}" "${beside_log[$name]}.cost"; done
  print_report
}
trap finish EXIT

# One build serves the tests, the benchmarks and the run command: optimised, with every assertion
# kept (RelWithDebInfo, see CMakeLists.txt), built by the step that scripts/run.sh builds with
# (zorvane_build, scripts/env.sh). This step builds what the suite and the run command run; the
# benchmarks are built beside the suite.
step build zorvane_build
# Beside the suite: at the lowest priority, so that they take only the cores that the suite
# leaves idle while its tests wait, the benchmarks' build and, side by side with it, that of the
# reply path under libFuzzer and the sanitizers (build-fuzz: one after the other, what was left
# of them once the suite was done ran on one core for most of its time); and the Windows layer's
# cross build and its tests under wine. Their steps below are what is left of them once the
# suite is done.
beside benchmarks nice -n 19 cmake --build build --target benchmarks -j "$JOBS"
beside fuzz_build nice -n 19 scripts/fuzz.sh --build
# Also there: each screen and each test file compiled alone, for syntax only, with its batch's
# flags and precompiled header (scripts/compile_alone.py), as the builds that the README gives
# compile them: the Debug build and the sanitizer build each screen, and -DZORVANE_TEST_UNITY=OFF
# each test file, where build/'s unity batches would let a file use what a neighbour included (the
# rest is batched alike in every build); and the sanitizer build's configuration, with one unit
# (the HTTP exchange and its coroutines) compiled under its flags (scripts/sanitize.sh --check).
beside alone nice -n 19 python3 scripts/compile_alone.py --jobs "$JOBS"
beside sanitize_check nice -n 19 scripts/sanitize.sh --check
collect_builds() {
  local status=0
  collect benchmarks || status=$?
  collect fuzz_build || status=$?
  collect alone || status=$?
  collect sanitize_check || status=$?
  return $status
}
beside windows scripts/test-windows.sh
# Five tests per core: the tests mostly wait, on timers, sockets and the fake server, and each is
# written to pass on a loaded machine. On two cores with nothing else running, six at a time kept
# every slot busy for the whole 7 min of the step (2,541 s of test time) while the cores, the
# benchmarks' and the cross builds beside it included, were used some 60 % of it; eight at a
# time took 5 min 55 s with the cores used 82 %, ten 4 min 52 s.
step tests ctest --test-dir build --output-on-failure -j $((JOBS * 5))
# The README's run command as a user meets it, from the same build: the demo school server and
# the client started, the client connected by the demo school's web address and signed in as
# admin; the server on a free port of its own, so that the check passes beside a demo school that
# the run command keeps on its usual port.
step run scripts/run.sh --check
step windows collect windows
step builds collect_builds
# Then the benchmarks, which fail when decoding, the list kit or start-up miss their ratios
# against bare code, with the fuzz targets running for a minute beside them: each benchmark
# judges CPU time of its own threads against a floor measured in the same run, and passes with
# every core busy (scripts/bench.sh).
beside fuzz nice -n 19 scripts/fuzz.sh 60
step bench scripts/bench.sh
step fuzz collect fuzz
