#!/usr/bin/env bash
# Builds the programs and the tests and runs all tests; fails when a test fails or when no test ran.
# Shares its build directory with tools/sample.sh, configured alike, so that the libraries are
# built once for the two. A passing run empties the tests' scratch directories.
#   KRV_BUILD_DIR  build directory (default: build)
#   KRV_SANITIZE   ON for AddressSanitizer + UndefinedBehaviorSanitizer
#   KRV_UNITY      unity builds of the libraries and test programs (default: ON; OFF compiles
#                  each source on its own, as developers editing one file may prefer)
#   KRV_BENCH      ON builds the benchmark programs too (default: OFF; CI builds them)
#   KRV_WERROR     ON treats compiler warnings as errors (CI)
#   KRV_FUZZ       ON builds the libFuzzer targets in the same tree, which tools/fuzz.sh then
#                  runs (CI); needs clang (CC=clang CXX=clang++ when the tree is first configured)
#   KRV_JOBS       parallel compile and test jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
build="${KRV_BUILD_DIR:-build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/krv7zep-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# Depend mode: a miss compiles at once and takes the headers from the compiler's dependency file
# (-MD, which the Ninja generator passes), instead of running the preprocessor first as well.
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
jobs="${KRV_JOBS:-$(nproc)}"
# Release at -O2, without debug information: what the programs and the tests need, at a fraction of
# the disk and link time that debug information in every test program takes.
cmake -S . -B "$build" -G Ninja -DKRV_TESTS=ON -DKRV_SANITIZE="${KRV_SANITIZE:-OFF}" \
  -DKRV_UNITY="${KRV_UNITY:-ON}" -DKRV_BENCH="${KRV_BENCH:-OFF}" -DKRV_WERROR="${KRV_WERROR:-OFF}" \
  -DKRV_FUZZ="${KRV_FUZZ:-OFF}" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
# Compilations served from the cache: direct plus preprocessed hits, and misses.
ccache_counts() {
  ccache --print-stats 2>/dev/null |
    awk '$1 ~ /^(direct|preprocessed)_cache_hit$/ { h += $2 } $1 == "cache_miss" { m += $2 }
         END { print h + 0, m + 0 }'
}
read -r hits0 misses0 < <(ccache_counts || echo "0 0")
TIMEFORMAT="check.sh: build took %0R s, CPU %0U s user + %0S s system"
time cmake --build "$build" -j "$jobs"
read -r hits1 misses1 < <(ccache_counts || echo "0 0")
hits=$((hits1 - hits0)) misses=$((misses1 - misses0))
if ((hits + misses)); then
  echo "ccache: $hits hits, $misses misses, hit rate $((100 * hits / (hits + misses)))%"
fi
# The database layers allocate page buffers zeroed and free them by the megabyte: with
# AddressSanitizer's default 256 MB quarantine each lands on fresh pages, and the page faults and
# the zeroing double the tests' CPU time. The last 32 MB freed stay poisoned; leak checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=32}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
TIMEFORMAT="check.sh: tests took %0R s, CPU %0U s user + %0S s system"
# Without the label summary (a line per test suite), the output ends with the passed count and the
# failed tests.
time ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 --no-tests=error --no-label-summary
# The files the test processes left in their scratch directories (<base>/<n>, hundreds of MB after
# a run, <base> named in <build>/krv_test_scratch.txt); the directories stay for the next run. A
# failed run keeps them to look at.
scratch="$(cat "$build/krv_test_scratch.txt" 2>/dev/null || true)"
if [ -n "$scratch" ] && [ -d "$scratch" ]; then
  find "$scratch" -regextype posix-extended -regex '.*/[0-9]+/.+' -delete
fi
