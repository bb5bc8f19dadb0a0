#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer; libraries in unity batches) and runs each over
# its seed corpus plus a fuzzing run, all side by side; any sanitizer report
# or crash fails.
#   KRV_FUZZ_DIR     build directory (default: build-fuzz); a sanitized tree that tools/check.sh
#                    configured with KRV_FUZZ=ON (CI's) is used as it is configured, its
#                    targets already built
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
if ! grep -qx 'KRV_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null ||
  ! grep -qx 'KRV_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -G Ninja -DKRV_FUZZ=ON -DKRV_TESTS=OFF -DKRV_BENCH=OFF -DKRV_UNITY=ON \
    -DKRV_WERROR="${KRV_WERROR:-OFF}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" >/dev/null
fi
TIMEFORMAT="fuzz.sh: build took %0R s, CPU %0U s user + %0S s system"
targets=(fuzz_deck fuzz_reverse fuzz_geomblob fuzz_transmit fuzz_script fuzz_dbpage fuzz_dbrecord fuzz_dbtable fuzz_dbresults)
time cmake --build "$build" -j "${KRV_JOBS:-$(nproc)}" --target "${targets[@]}" fuzz_geomblob
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The targets fuzz side by side, each with its log; the logs are printed once all are done.
pids=()
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  rm -rf "$work" && mkdir -p "$work/new" "$work/artifacts"
  # Seeds and dictionary: decks for the deck and reverse targets, a corpus of its own otherwise.
  corpus=fuzz/corpus
  dict=(-dict=fuzz/keywords.dict)
  case "$target" in
    fuzz_geomblob) corpus=fuzz/corpus-geomblob dict=() ;;
    fuzz_transmit) corpus=fuzz/corpus-transmit dict=() ;;
    fuzz_script) corpus=fuzz/corpus-script dict=(-dict=fuzz/script.dict) ;;
    fuzz_dbpage) corpus=fuzz/corpus-dbpage dict=() ;;
    fuzz_dbrecord) corpus=fuzz/corpus-dbrecord dict=() ;;
    fuzz_dbtable) corpus=fuzz/corpus-dbtable dict=() ;;
    fuzz_dbresults) corpus=fuzz/corpus-dbresults dict=() ;;
  esac
  # Only the deck target runs with leak checks: the translation targets drop their neutral-model
  # objects between inputs, and the others keep the interpreter's and the kernel's sessions.
  leaks=0
  [ "$target" = fuzz_deck ] && leaks=1
  # An input that runs a minute is a hang: it fails then rather than at libFuzzer's 20 minutes.
  ASAN_OPTIONS="detect_leaks=$leaks" "$build/fuzz/$target" "${dict[@]}" -max_len=4096 \
    -rss_limit_mb=4096 -timeout=60 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/new" "$corpus" >"$work/log" 2>&1 &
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
