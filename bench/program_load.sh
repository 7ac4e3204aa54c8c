#!/usr/bin/env bash
# Whole-program load: CPU share of one core and peak memory of the real program while its game window
# runs level 10 for 10 seconds on an X server of its own. Goals: under 5 % of one core, under 80 MB.
# Usage: bench/program_load.sh [BUILD_FOLDER] [SECONDS]   (needs the targets gatewarden, gwstate, gw_data)
set -euo pipefail

build=$(readlink -f "${1:-build/release}")
seconds=${2:-10}
. "$(dirname "$0")/program_env.sh"
gw_bench_need "$build" gatewarden gwstate
gw_bench_own_display "$0" "$build" "$seconds"
gwstate="$build/bin/gwstate"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
gw_bench_level10 "$work" "$gwstate"

cd "$build/bin"
./gatewarden &
pid=$!
gw_bench_wait_window Gatewarden
sleep 0.5

ticks() { gw_bench_ticks "$pid"; }
hz=$(getconf CLK_TCK)
start_ticks=$(ticks)
start_ns=$(date +%s%N)
# The pointer wanders over the playfield now and then, as a player's would.
for _ in $(seq 1 "$seconds"); do
  xdotool mousemove $((200 + RANDOM % 400)) $((150 + RANDOM % 300))
  sleep 1
done
end_ticks=$(ticks)
end_ns=$(date +%s%N)
peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")

awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) -v kb="$peak_kb" 'BEGIN {
  cpu = 100 * t / hz / (ns / 1e9); mb = kb / 1024
  printf "level 10 for %.1f s: CPU %.2f %% of one core (goal < 5 %%), peak memory %.1f MB (goal < 80 MB)\n", ns / 1e9, cpu, mb
  exit (cpu < 5 && mb < 80) ? 0 : 1
}'
