#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer; libraries in unity batches) and runs each over
# the seed corpus plus a fuzzing run; any sanitizer report or crash fails.
#   KRV_FUZZ_DIR     build directory (default: build-fuzz)
#   KRV_FUZZ_SECONDS seconds of fuzzing per target (default: 60)
#   KRV_JOBS         parallel compile jobs (default: the number of processors)
#   KRV_WERROR       ON treats compiler warnings as errors (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(clang libclang-rt-dev cmake ninja-build ccache libsqlite3-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
build="${KRV_FUZZ_DIR:-build-fuzz}"
seconds="${KRV_FUZZ_SECONDS:-60}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/krv7zep-ccache}"
cmake -S . -B "$build" -G Ninja -DKRV_FUZZ=ON -DKRV_TESTS=OFF -DKRV_BENCH=OFF -DKRV_UNITY=ON \
  -DKRV_WERROR="${KRV_WERROR:-OFF}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" >/dev/null
TIMEFORMAT="fuzz.sh: build took %0R s, CPU %0U s user + %0S s system"
time cmake --build "$build" -j "${KRV_JOBS:-$(nproc)}" --target fuzz_deck fuzz_reverse
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The targets fuzz side by side, each with its log; the logs are printed once both are done.
targets=(fuzz_deck fuzz_reverse)
pids=()
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  rm -rf "$work" && mkdir -p "$work/new" "$work/artifacts"
  # The reverse target drops its neutral-model objects between inputs.
  leaks=1
  [ "$target" = fuzz_reverse ] && leaks=0
  ASAN_OPTIONS="detect_leaks=$leaks" "$build/fuzz/$target" -dict=fuzz/keywords.dict -max_len=4096 \
    -rss_limit_mb=4096 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/new" fuzz/corpus >"$work/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  target="${targets[$i]}"
  cat "$build/fuzz-work/$target/log"
  if ((status)); then
    echo "fuzz.sh: $target failed (exit status $status)" >&2
    failed=1
  fi
done
exit "$failed"
