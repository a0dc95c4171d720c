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

# The build that scripts/test.sh and scripts/bench.sh share (build/): the tests and the
# benchmarks in one optimised configuration that keeps its assertions.
ZORVANE_BUILD_ARGS=(-S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_TESTS=ON -DZORVANE_BENCH=ON)
# A new build directory is made with clang 14 where it is installed (scripts/install-deps.sh
# --test): it compiles the project in about half of GCC's CPU time. A build directory that exists
# keeps the compiler it was made with.
if [[ ! -f build/CMakeCache.txt ]] && command -v clang++-14 >/dev/null; then
  ZORVANE_BUILD_ARGS+=(-DCMAKE_CXX_COMPILER=clang++-14)
fi
