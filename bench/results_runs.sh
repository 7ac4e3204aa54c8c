#!/usr/bin/env bash
# Run uploads of the results server on loopback: the server's replay of a run against the time it was
# played (one core; goal at least 200 times faster), run uploads verified a second from 32 clients
# (goal at least 300) beside the plain results the same clients publish a second in the same run, and
# 0 verified runs lost or doubled when the server is killed (SIGKILL) in the middle of the uploads and
# started again, on SQLite and, where the Debian PostgreSQL server is installed, on PostgreSQL.
# Usage: bench/results_runs.sh [BUILD_FOLDER]   (needs gwresults and gwresults_runs_load)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-build/release}")
if [ ! -x "$build/bin/gwresults" ] || [ ! -x "$build/bin/gwresults_runs_load" ]; then
  echo "build the targets gwresults and gwresults_runs_load in $build first" >&2
  exit 2
fi
work=$(mktemp -d)
state=$work/postgres
cleanup() {
  "$root/tests/server/postgres-cluster.sh" stop "$state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
postgres=
"$root/tests/server/postgres-cluster.sh" start "$state" >/dev/null 2>&1 || true
if [[ -f $state/address && $(cat "$state/address") == postgresql://* ]]; then
  postgres=$(cat "$state/address")
else
  echo "PostgreSQL: not measured ($(cat "$state/address" 2>/dev/null || echo 'no cluster'))"
fi
"$build/bin/gwresults_runs_load" "$build/bin/gwresults" "$root/tests/rules/runs" "$work" ${postgres:+"$postgres"}
