#!/usr/bin/env bash
# Builds the translator, creates a new database, reads the sample deck into it
# (reverse direction) and writes the job it made back out as a FEM file
# (forward direction). Builds in its own directory, <KRV_BUILD_DIR>-sample (default:
# build-sample), so that it leaves the build of tools/check.sh as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
build="${KRV_BUILD_DIR:-build}-sample"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/krv7zep-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
cmake -S . -B "$build" -G Ninja -DKRV_TESTS=OFF -DKRV_BENCH=OFF \
  -DKRV_SANITIZE="${KRV_SANITIZE:-OFF}" -DKRV_UNITY="${KRV_UNITY:-OFF}" >/dev/null
cmake --build "$build" -j "${KRV_JOBS:-$(nproc)}" --target krv7zep kdbinit
out="$build/sample"
rm -rf "$out" && mkdir -p "$out"
cp examples/sample.fem "$out/"
"$build/tools/kdbinit/kdbinit" "$out/sample.db"
"$build/trans/krv7zep/krv7zep" -d "$out/sample.db" -i "$out/sample.fem"
"$build/trans/krv7zep/krv7zep" -d "$out/sample.db" -j sample_sample
echo "FEM file written: $(ls "$out"/*T1.FEM)"
