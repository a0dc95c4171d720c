# Sourced by the project's scripts: compiler cache outside the clone, so later builds on the
# same machine reuse it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zorvane-ccache}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
JOBS="${JOBS:-$(nproc)}"
# Paths inside the clone are hashed relative to its top, so another checkout of the same
# sources (a second clone, a work tree) reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# The one build of the run command (scripts/run.sh) and of CI (scripts/test.sh, scripts/bench.sh):
# build/, with the tests and the benchmarks, in one optimised configuration that keeps its
# assertions (RelWithDebInfo, see CMakeLists.txt), its school directory at the demo school server
# that scripts/run.sh starts (the tests set their own; only core/session/tenant.cpp reads it, from
# a header made in the build directory, app/CMakeLists.txt). CI builds all of it and checks the run command's client and demo server from it
# (scripts/run.sh --check). A Release build of their own would cost CI far more: the client and
# the demo server took 605 s of CPU at -O2 (clang 14, two cores), where the shared build's cost
# nothing more than the tests already build. The compiler is the project's own
# (cmake/compiler.cmake).
ZORVANE_DEMO_PORT=8765
ZORVANE_BUILD_ARGS=(-S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_TESTS=ON -DZORVANE_BENCH=ON
  -DZORVANE_TENANT_DIRECTORY="http://127.0.0.1:$ZORVANE_DEMO_PORT")
# The shared build step: configures build/ and builds the given targets, or all of it.
#   zorvane_build [TARGET...]
zorvane_build() {
  cmake "${ZORVANE_BUILD_ARGS[@]}" >/dev/null
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build build -j "$JOBS" "${targets[@]}"
}
