#!/usr/bin/env bash
# Builds the tests with the address and undefined-behaviour sanitizers in a configuration of
# their own (build-sanitize) and runs the whole suite under them. Exits 0 only when every test
# passes and no sanitizer reported anything: a UBSan report stops its test (halt_on_error),
# where it would otherwise leave the test "Passed"; leaks are checked at each test's exit, and
# only leaks inside Qt's and fontconfig's own caches are suppressed (scripts/lsan.supp).
#   scripts/sanitize.sh [ctest options, e.g. -R tst_session]
# Reports are kept in build-sanitize/reports/ (one file per process).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
source scripts/env.sh

build=build-sanitize
# -O1: the sanitizers' usual level; the suite runs some three times faster than unoptimised.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZORVANE_SANITIZE=ON -DZORVANE_TESTS=ON >/dev/null
cmake --build "$build" --target tests_core tests_ui tests_features tests_host -j "$JOBS"

reports="$PWD/$build/reports"
rm -rf "$reports"
mkdir -p "$reports"
supp="$PWD/scripts/lsan.supp"
# A report also goes to a file of its own, so that a verdict does not depend on reading the
# tests' output. Freed memory is not handed back to the system: on a busy machine that call
# alone can stall for seconds and pass for a hang.
export ASAN_OPTIONS="detect_leaks=1:allocator_release_to_os_interval_ms=-1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir "$build" --output-on-failure -j "$JOBS" "$@" || status=1

shopt -s nullglob
found=("$reports"/*)
if ((${#found[@]})); then
  status=1
  echo "== Sanitizer reports (${#found[@]} files in $reports)"
  for f in "${found[@]}"; do
    echo "--- $(basename "$f")"
    head -40 "$f"
  done
fi
((status == 0)) && echo "== Sanitizers: the suite is clean"
exit "$status"
