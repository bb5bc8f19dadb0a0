#!/usr/bin/env bash
# Builds the translator, creates a new database, reads the sample deck into it
# (reverse direction) and writes the job it made back out as a FEM file
# (forward direction). Builds only the two programs, in the build directory of tools/check.sh
# (KRV_BUILD_DIR, default: build) configured as that script configures it, so that check.sh
# afterwards compiles only the tests; the files go to <build>/sample.
# KRV_SANITIZE, KRV_UNITY (default: ON), KRV_BENCH (default: OFF), KRV_WERROR, KRV_FUZZ and KRV_JOBS
# as for tools/check.sh.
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
# Release at -O2, without debug information: what the programs and the tests need, at a fraction of
# the disk and link time that debug information in every test program takes.
cmake -S . -B "$build" -G Ninja -DKRV_TESTS=ON -DKRV_SANITIZE="${KRV_SANITIZE:-OFF}" \
  -DKRV_UNITY="${KRV_UNITY:-ON}" -DKRV_BENCH="${KRV_BENCH:-OFF}" -DKRV_WERROR="${KRV_WERROR:-OFF}" \
  -DKRV_FUZZ="${KRV_FUZZ:-OFF}" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
TIMEFORMAT="sample.sh: build took %0R s, CPU %0U s user + %0S s system"
time cmake --build "$build" -j "${KRV_JOBS:-$(nproc)}" --target krv7zep kdbinit
out="$build/sample"
rm -rf "$out" && mkdir -p "$out"
cp examples/sample.fem "$out/"
"$build/tools/kdbinit/kdbinit" "$out/sample.db"
"$build/trans/krv7zep/krv7zep" -d "$out/sample.db" -i "$out/sample.fem"
"$build/trans/krv7zep/krv7zep" -d "$out/sample.db" -j sample_sample
echo "FEM file written: $(ls "$out"/*T1.FEM)"
