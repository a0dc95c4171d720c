#!/usr/bin/env bash
# Builds the fuzz targets with the project's compiler (clang 14), libFuzzer and the address and
# undefined-behaviour sanitizers in a configuration of their own (build-fuzz), then runs each for
# a bounded time from the seed corpus in fuzz/corpus. Fails on any crash, sanitizer report,
# broken check, leak, or input that runs longer than 5 s.
#   scripts/fuzz.sh [seconds per target]      (default 60, or FUZZ_SECONDS)
#   scripts/fuzz.sh --build                   builds them only
# A failing input is kept in build-fuzz/artifacts/; run the target on it to reproduce:
#   build-fuzz/fuzz/fuzz_reply build-fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
seconds="${1:-${FUZZ_SECONDS:-60}}"

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_FUZZ=ON -DZORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_reply -j "$JOBS"
[[ $seconds == --build ]] && exit 0

# Freed memory is not handed back to the system: on a busy machine that call alone can stall
# for seconds and pass for a hang.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:allocator_release_to_os_interval_ms=-1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/artifacts"
status=0
for target in fuzz_reply; do
  work="$build/corpus/$target"   # grows from run to run; the seeds stay as they are
  log="$build/$target.log"
  mkdir -p "$work"
  echo "== $target: ${seconds} s"
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/" "$work" fuzz/corpus >"$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$log" | sed 's/^/   /'
    echo "   corpus: $(ls "$work" | wc -l) inputs; no failures"
  else
    status=1
    echo "FAIL: $target (full log: $log)"
    grep -vE '^#[0-9]+' "$log" | tail -60
  fi
done
exit $status
