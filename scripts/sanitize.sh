#!/usr/bin/env bash
# Builds the tests with the address and undefined-behaviour sanitizers in a configuration of
# their own (build-sanitize) and runs the whole suite under them. Exits 0 only when every test
# passes and no sanitizer reported anything: any report stops its process (halt_on_error for
# both), where a UBSan report would otherwise leave the test "Passed"; leaks are checked at each
# process's exit, and only leaks that are Qt's or fontconfig's own are suppressed
# (scripts/lsan.supp).
#   scripts/sanitize.sh [ctest options, e.g. -R tst_session]
#   scripts/sanitize.sh --check    CI's check of this build (scripts/test.sh): configures it and
#                                  compiles one unit to an object with its flags, the HTTP exchange
#                                  with its coroutines; every file's compiling alone, as this
#                                  build's screens and the Debug build's are, is checked by
#                                  scripts/compile_alone.py
# ASan's and LSan's reports are kept in build-sanitize/reports/ (one file per process), child
# processes' included; UBSan's go to the test's output, which ctest keeps in
# Testing/Temporary/LastTest.log and which is read too. Built with the project's compiler
# (cmake/compiler.cmake), without UBSan's "function" check (see the top CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
scripts/install-deps.sh --test
source scripts/env.sh

build=build-sanitize
# -O1: the sanitizers' usual level; the suite runs some three times faster than unoptimised.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZORVANE_SANITIZE=ON -DZORVANE_TESTS=ON >/dev/null
if ((check)); then
  exec python3 scripts/compile_alone.py --build "$build" --object app/core/http/http_exchange.cpp
fi
# Everything the suite runs: the test programs and the kit's gallery, which renders every view.
cmake --build "$build" --target tests_core tests_ui tests_features tests_host zorvane_gallery -j "$JOBS"

reports="$PWD/$build/reports"
rm -rf "$reports"
mkdir -p "$reports"
supp="$PWD/scripts/lsan.supp"
# ASan's and LSan's reports also go to files of their own, so that their verdict does not depend
# on reading the tests' output. Freed memory is not handed back to the system: on a busy machine that call
# alone can stall for seconds and pass for a hang.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_release_to_os_interval_ms=-1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
# A pattern that matches no test is a failure, not a clean run.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$JOBS" "$@" || status=1

output="$build/Testing/Temporary/LastTest.log"
if grep -q 'runtime error: ' "$output"; then
  status=1
  echo "== UBSan reports (from $output)"
  grep -A8 'runtime error: ' "$output" | head -60
fi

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
