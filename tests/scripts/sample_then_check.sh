#!/usr/bin/env bash
# The README's two commands in one copy of the sources, in that order: tools/sample.sh writes its
# FEM file, then tools/check.sh builds and runs every registered test (and fails when none runs).
# Usage: sample_then_check.sh <source tree>
# The copy goes to a folder of a new directory under TMPDIR (default /tmp) whose path is more than
# 100 characters long, as a clone under a deep home folder would be: every test passes whatever
# the length of the checkout's path. A failed run keeps the logs in the new directory.
# The copy takes the tracked and untracked files of the tree (not its build directories); the
# two scripts share the one build directory KRV_BUILD_DIR names, as they would in the tree, and
# the compiler cache of the run around this test, whose options (unity batches and the rest) they
# take, so that the copy's compilations are served from the cache. Inside
# the copy's own test run this test reports itself skipped (status 77) instead of recursing.
set -euo pipefail
if [ -n "${KRV_SCRIPT_TEST_NESTED:-}" ]; then
  echo "skipped inside the run it checks"
  exit 77
fi
src="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/krv.XXXXXX")"
# Readable like a clone: some tests run the built programs as an unprivileged user.
chmod 755 "$work"
tree="$work/a-folder-whose-name-makes-the-path-of-the-copy-longer-than-one-hundred-characters/tree"
mkdir -p "$tree"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$tree" -xf -
cd "$tree"
build="${KRV_BUILD_DIR:-build}"
export KRV_SCRIPT_TEST_NESTED=1 CCACHE_BASEDIR="$PWD"
# The commands run as a user runs them: without the sanitizers, which the run
# around this test may have switched on (it runs every test sanitized itself).
unset KRV_SANITIZE

# The copy with its build trees takes gigabytes; a failed run keeps only the logs.
drop_copy() { cd "$work" && rm -rf "$(dirname "$tree")"; }

tools/sample.sh >"$work/sample.log" 2>&1 || { cat "$work/sample.log"; drop_copy; exit 1; }
grep -q "^FEM file written: $build/sample/.*T1\\.FEM\$" "$work/sample.log" || {
  cat "$work/sample.log"
  echo "FAIL: sample.sh wrote no FEM file"
  drop_copy
  exit 1
}

status=0
tools/check.sh >"$work/check.log" 2>&1 || status=$?
registered="$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')"
summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$work/check.log" || true)"
ran="${summary##* out of }"
if ((status != 0)) || [ -z "$summary" ] || ((ran == 0)) || [ "$ran" != "$registered" ]; then
  tail -n 40 "$work/check.log"
  echo "FAIL: check.sh after sample.sh: status $status, ran ${ran:-no} of ${registered:-?} registered tests (in $work)"
  drop_copy
  exit 1
fi
echo "check.sh after sample.sh ran all $ran registered tests"
rm -rf "$work"
