#!/usr/bin/env bash
# Installs the Debian packages the build needs, and the sqlite3 program that the README's database
# queries use, when any is missing (lld links the programs, the translator with its hot symbols
# first). Waits while another package installation holds apt's lock (up to KRV_APT_WAIT seconds,
# default 1800).
# Arguments name further packages a caller needs (CI's checks: clang-format, python3).
set -euo pipefail
pkgs=(cmake g++ lld ninja-build ccache libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libocct-visualization-dev "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
wait_max="${KRV_APT_WAIT:-1800}"

# Runs apt-get with its arguments; while the failure is apt's lock held by another process,
# waits and tries again.
apt_locked() {
  local deadline=$((SECONDS + wait_max)) out status
  while :; do
    status=0
    out="$($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=60 "$@" 2>&1)" || status=$?
    if ((status == 0)); then
      return 0
    fi
    if grep -qiE 'could not get lock|unable to lock|is another process using it' <<<"$out" &&
      ((SECONDS < deadline)); then
      echo "deps.sh: apt is locked by another package installation; waiting" >&2
      sleep 10
      continue
    fi
    printf '%s\n' "$out" >&2
    return "$status"
  done
}

echo "deps.sh: installing ${missing[*]}"
apt_locked update -qq
apt_locked install -y -qq "${missing[@]}"
