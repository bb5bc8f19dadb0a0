#!/usr/bin/env bash
# Runs every GoogleTest program of a built tree whole, in one process each, as ctest runs its
# processes (same working directory and environment, a scratch directory of its own in
# KRV_TEST_TMP), once per seed with --gtest_shuffle --gtest_random_seed=<seed>, once with
# --gtest_repeat=2 and once with --gtest_repeat=2 --gtest_shuffle: a case that leans on what an
# earlier one left behind, or that leaves behind what a later one trips over, fails here even when
# the few cases of a ctest process pass together.
# Usage: tools/shuffle.sh [-B build] [-j jobs] [-s "seed ..."] [-R regex] [-m "modes"] [-o logdir]
#   -B  build directory, configured with KRV_TESTS=ON and built (default: $KRV_BUILD_DIR or build)
#   -j  programs run at once (default 2)
#   -s  shuffle seeds (default "1 4242 19362 777")
#   -R  runs only the programs whose name matches this extended regular expression
#   -m  the runs of each program, among "seeds repeat repeat-shuffle" (default: all three)
#   -o  directory for one log per run (default: a new directory under TMPDIR, kept)
# Prints one line per run (PASS or FAIL, program, run, seconds, the failing cases) and ends 1 when
# any run failed. Needs python3 to read ctest's description of the tests.
set -euo pipefail
build="${KRV_BUILD_DIR:-build}"
jobs=2
seeds="1 4242 19362 777"
regex=""
modes="seeds repeat repeat-shuffle"
logdir=""
while getopts "B:j:s:R:m:o:" opt; do
  case "$opt" in
    B) build="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    s) seeds="$OPTARG" ;;
    R) regex="$OPTARG" ;;
    m) modes="$OPTARG" ;;
    o) logdir="$OPTARG" ;;
    *) sed -n '2,16s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
build="$(cd "$build" && pwd)"
if [ -z "$logdir" ]; then
  logdir="$(mktemp -d "${TMPDIR:-/tmp}/krv-shuffle.XXXXXX")"
fi
mkdir -p "$logdir"
logdir="$(cd "$logdir" && pwd)"

# The programs (command, working directory, environment without KRV_TEST_TMP) and the fixtures'
# setup tests, from ctest's description of the tree.
ctest --test-dir "$build" --show-only=json-v1 >"$logdir/tests.json"
python3 - "$logdir/tests.json" "$logdir" <<'EOF'
import json, re, sys
tests = json.load(open(sys.argv[1]))["tests"]
programs, setups = {}, []
for t in tests:
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    if "FIXTURES_SETUP" in props:
        setups.append(t["name"])
        continue
    cmd = t.get("command", [])
    if not cmd or not any(a.startswith("--gtest_filter") for a in cmd[1:]):
        continue
    env = [e for e in props.get("ENVIRONMENT", []) if not e.startswith("KRV_TEST_TMP=")]
    programs.setdefault(cmd[0], (props.get("WORKING_DIRECTORY", "."), env))
with open(sys.argv[2] + "/programs", "w") as f:
    for exe, (wd, env) in programs.items():
        f.write("\t".join([exe, wd] + env) + "\n")
with open(sys.argv[2] + "/setups", "w") as f:
    if setups:
        f.write("^(" + "|".join(re.escape(n) for n in setups) + ")$\n")
EOF

# The fixtures' setup tests (scratch directories, the end-to-end tests' fresh database).
if [ -s "$logdir/setups" ]; then
  ctest --test-dir "$build" -R "$(cat "$logdir/setups")" --output-on-failure >"$logdir/setups.log" 2>&1 ||
    { cat "$logdir/setups.log" >&2; exit 1; }
fi

# One line per run: program, run name, its GoogleTest options; every program's first run before
# any program's second, so that a cut-short run has seen each program.
runs="$logdir/runs"
: >"$runs"
variants=()
for mode in $modes; do
  case "$mode" in
    seeds)
      for s in $seeds; do
        variants+=("seed$s"$'\t'"--gtest_shuffle --gtest_random_seed=$s")
      done ;;
    repeat) variants+=("repeat2"$'\t'"--gtest_repeat=2") ;;
    repeat-shuffle)
      s="${seeds%% *}"
      variants+=("repeat2-shuffle$s"$'\t'"--gtest_repeat=2 --gtest_shuffle --gtest_random_seed=$s") ;;
    *) echo "shuffle.sh: unknown run '$mode'" >&2; exit 2 ;;
  esac
done
for variant in "${variants[@]}"; do
  while IFS=$'\t' read -r exe _; do
    name="$(basename "$exe")"
    if [ -z "$regex" ] || [[ "$name" =~ $regex ]]; then
      printf '%s\t%s\n' "$exe" "$variant" >>"$runs"
    fi
  done <"$logdir/programs"
done

run_one() {
  local exe="$1" run="$2" opts="$3" logdir="$4"
  local name wd envs line scratch log start status failed
  name="$(basename "$exe")"
  line="$(grep -F "$exe"$'\t' "$logdir/programs" | head -n 1)"
  wd="$(cut -f2 <<<"$line")"
  envs="$(cut -f3- <<<"$line" | tr '\t' '\n')"
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/krv-shuffle-$name.XXXXXX")"
  # Open to others as ctest's scratch directories are: some tests run programs as another user.
  chmod 755 "$scratch"
  log="$logdir/$name.$run.log"
  start=$(date +%s)
  status=0
  local -a e=()
  while IFS= read -r v; do
    if [ -n "$v" ]; then e+=("$v"); fi
  done <<<"$envs"
  # shellcheck disable=SC2086
  (cd "$wd" && env "${e[@]}" KRV_TEST_TMP="$scratch" "$exe" $opts) >"$log" 2>&1 || status=$?
  failed="$(sed -n 's/^\[  FAILED  \] \([A-Za-z_][^ ,]*\).*/\1/p' "$log" | sort -u | paste -sd ' ')"
  if [ "$status" -eq 0 ]; then
    rm -rf "$scratch"
    printf 'PASS %s %s %ss\n' "$name" "$run" "$(($(date +%s) - start))"
  else
    printf 'FAIL %s %s %ss status %s: %s (log %s, scratch %s)\n' "$name" "$run" \
      "$(($(date +%s) - start))" "$status" "${failed:-no case named}" "$log" "$scratch"
  fi
}
export -f run_one

echo "shuffle.sh: $(wc -l <"$runs") runs of $(cut -f1 "$runs" | sort -u | wc -l) programs, logs in $logdir"
# shellcheck disable=SC2016 # the inner shell expands $1 and $2
tr '\n' '\0' <"$runs" |
  xargs -0 -P "$jobs" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r a b c <<<"$1"; run_one "$a" "$b" "$c" "$2"' _ {} "$logdir" |
  tee "$logdir/summary"
if grep -q '^FAIL' "$logdir/summary"; then
  echo "shuffle.sh: $(grep -c '^FAIL' "$logdir/summary") runs failed"
  exit 1
fi
echo "shuffle.sh: every run passed"
