#!/usr/bin/env bash
# Builds everything and runs all tests.
#   KRV_BUILD_DIR  build directory (default: build)
#   KRV_SANITIZE   ON for AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
build="${KRV_BUILD_DIR:-build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/krv7zep-ccache}"
jobs="$(nproc)"
cmake -S . -B "$build" -G Ninja \
  -DKRV_SANITIZE="${KRV_SANITIZE:-OFF}" -DKRV_UNITY="${KRV_UNITY:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600
