#!/usr/bin/env bash
# Measures CI's wall time at the tree's size: .ci/run in a fresh clone of HEAD pinned to a few
# processors, first with an empty compiler cache (cold), then in a second fresh clone in another
# folder with the cache the first run filled (warm). Prints both wall times, the lines of C/C++
# code of the tree and the minutes per 10,000 lines.
#   KRV_MEASURE_CPUS  processors the runs are pinned to (default: 0,1)
#   KRV_MEASURE_KEEP  1 keeps the clones and the cache (default: only the logs are kept)
#   KRV_MEASURE_WARM  0 leaves out the warm run (default: 1)
#   TMPDIR            where the work directory is made (default: /tmp); each clone's build trees
#                     take a few GB while it runs
# The packages .ci/run needs must be installed or installable (tools/deps.sh installs nothing
# when they are all there, so the runs need no network then).
set -euo pipefail
src="$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)"
head="$(git -C "$src" rev-parse HEAD)"
cpus="${KRV_MEASURE_CPUS:-0,1}"
if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
  echo "ci-measure: the tree has uncommitted changes; the runs take the commit $head as it is" >&2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/krvm.XXXXXX")"
chmod 755 "$work"
cache="$work/ccache"
free_kb="$(df -Pk "$work" | awk 'NR == 2 { print $4 }')"
if ((free_kb < 6 * 1024 * 1024)); then
  echo "ci-measure: $((free_kb / 1024)) MB free under $work; a run's build trees take about 4 GB" >&2
fi
mkdir -p "$cache"

lines=0

# run_ci <name>: a fresh clone of HEAD in a folder of $work whose path is more than 100 characters
# long, as a clone under a deep home folder is (CI passes whatever the length of the checkout's
# path), .ci/run in it with the cache in $cache; sets `wall` to the run's wall seconds. The log
# goes to $work/<name>.log.
run_ci() {
  local name="$1" tree="$work/clones-at-a-path-longer-than-one-hundred-characters-as-under-a-deep-home-folder/$1"
  local log="$work/$1.log" start status=0
  git clone -q --no-checkout "$src" "$tree"
  git -C "$tree" checkout -q --detach "$head"
  # Lines of the tracked C and C++ sources and headers (build directories are never tracked).
  lines="$(cd "$tree" && git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | xargs -0 cat | wc -l)"
  echo "ci-measure: $name run of $head in $tree (processors $cpus), log $log"
  start="$(date +%s.%N)"
  (cd "$tree" && env -u KRV_BUILD_DIR -u KRV_JOBS -u KRV_FUZZ_DIR -u KRV_FUZZ_SECONDS -u CCACHE_BASEDIR \
    CCACHE_DIR="$cache" \
    taskset -c "$cpus" .ci/run) >"$log" 2>&1 || status=$?
  wall="$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')"
  grep -E '^(ci|check\.sh|fuzz\.sh|ccache):' "$log" || true
  # The clone's build trees take gigabytes: they go whether the run passed or not.
  if [ "${KRV_MEASURE_KEEP:-0}" != 1 ]; then
    rm -rf "$tree"
  fi
  if ((status)); then
    echo "ci-measure: the $name run failed (exit status $status); the end of its log:" >&2
    tail -n 40 "$log" >&2
    exit "$status"
  fi
}

run_ci cold
cold="$wall"
warm=""
if [ "${KRV_MEASURE_WARM:-1}" != 0 ]; then
  run_ci warm
  warm="$wall"
fi
if [ "${KRV_MEASURE_KEEP:-0}" != 1 ]; then
  rm -rf "$cache"
fi

# minutes <seconds>: the seconds as minutes with one decimal.
minutes() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }
# per10k <seconds>: minutes per 10,000 lines of code, two decimals.
per10k() { awk -v s="$1" -v n="$lines" 'BEGIN { printf "%.2f", s / 60 * 10000 / n }'; }
echo "ci-measure: commit $head, processors $cpus"
echo "ci-measure: cold (empty ccache): $(printf '%.0f' "$cold") s = $(minutes "$cold") min"
if [ -n "$warm" ]; then
  echo "ci-measure: warm (filled ccache, fresh clone): $(printf '%.0f' "$warm") s = $(minutes "$warm") min"
fi
echo "ci-measure: lines of C/C++ code: $lines"
echo "ci-measure: minutes per 10,000 lines: cold $(per10k "$cold")${warm:+, warm $(per10k "$warm")}"
echo "ci-measure: logs in $work"
