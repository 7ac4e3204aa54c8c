#!/usr/bin/env bash
# Load and durability of the results server on loopback: 20,000 results from 32 clients with the server
# killed (SIGKILL) and restarted half way, then every answered result must be stored exactly once;
# then a normal client's p99 while 10,000 idle, slowloris or half-closed connections are held against
# the server or 128 clients flood it, each beside its quiet p99 of the same run, and the server's peak
# memory through 16 parallel hostile requests of each shape; then the leaderboard's latency with
# 100,000 stored names, the deepest page against the first. Throughput against a bare HTTP server in
# the same run. Goals on this machine: at least 2,000 results a second, p99 at most 20 ms; the normal
# client's p99 at most 50 ms in every attack phase; peak memory under 64 MiB; the deepest page's p99
# within 2 times the first page's.
# Usage: bench/results_load.sh [BUILD_FOLDER] [RESULTS] [CLIENTS] [NAMES] [HELD]
#   (needs gwresults, gwresults_load; everything runs on 127.0.0.1 and the 127.0.0.0/8 loopback)
set -euo pipefail
build=$(readlink -f "${1:-build/release}")
if [ ! -x "$build/bin/gwresults" ] || [ ! -x "$build/bin/gwresults_load" ]; then
  echo "build the targets gwresults and gwresults_load in $build first" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/gwresults_load" --server "$build/bin/gwresults" --work "$work" \
  --results "${2:-20000}" --clients "${3:-32}" --names "${4:-100000}" --held "${5:-10000}"
