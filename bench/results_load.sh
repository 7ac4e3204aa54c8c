#!/usr/bin/env bash
# Load and durability of the results server on loopback: 20,000 results from 32 clients with the server
# killed (SIGKILL) and restarted half way, then every answered result must be stored exactly once;
# then the leaderboard's latency with 100,000 stored names. Figures against a bare server of the same
# HTTP library in the same run. Goals on this machine: at least 2,000 results a second, p99 at most
# 20 ms, leaderboard page p99 at most 5 ms.
# Usage: bench/results_load.sh [BUILD_FOLDER] [RESULTS] [CLIENTS] [NAMES]  (needs gwresults, gwresults_load)
set -euo pipefail
build=$(readlink -f "${1:-build/release}")
[ -x "$build/bin/gwresults" ] && [ -x "$build/bin/gwresults_load" ] || {
  echo "build the targets gwresults and gwresults_load in $build first" >&2
  exit 2
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exec "$build/bin/gwresults_load" --server "$build/bin/gwresults" --work "$work" \
  --results "${2:-20000}" --clients "${3:-32}" --names "${4:-100000}"
