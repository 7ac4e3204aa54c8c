#!/usr/bin/env bash
# The real program's cost while a dialog shows nothing new: the game at level 10 with its levels window
# open (F2), left alone. Prints the CPU share of one core over the measured time and how often each
# thread woke (context switches a second; an SDL program waiting for events wakes 0 times).
# Goals: under 0.3 % of one core; the whole program wakes at most 2 times a second, its user-interface
# thread only for input.
# Usage: bench/idle.sh [BUILD_FOLDER] [SECONDS]   (needs the targets gatewarden, gwstate, gw_data)
set -euo pipefail

build=$(readlink -f "${1:-build/release}")
seconds=${2:-20}
. "$(dirname "$0")/program_env.sh"
gw_bench_need "$build" gatewarden gwstate
gw_bench_own_display "$0" "$build" "$seconds"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait; rm -rf "$work"' EXIT
gw_bench_level10 "$work" "$build/bin/gwstate"

cd "$build/bin"
./gatewarden &
pid=$!
gw_bench_wait_window Gatewarden
sleep 1
game=$(xdotool search --name '^Gatewarden$' | head -n 1)
xdotool mousemove --window "$game" 400 300
xdotool key F2
gw_bench_wait_window "Dialog window"
sleep 2

gw_bench_threads "$pid" >"$work/before"
start_ns=$(date +%s%N)
sleep "$seconds"
end_ns=$(date +%s%N)
gw_bench_threads "$pid" >"$work/after"

secs=$(awk -v ns=$((end_ns - start_ns)) 'BEGIN { printf "%.3f", ns / 1e9 }')
printf 'levels window open, nothing new shown, for %.1f s:\n' "$secs"
gw_bench_thread_rates "$work/before" "$work/after" "$secs" | awk -v ui="$pid" '
  {
    cpu += $4; wakes += $3
    printf "  thread %-8s %-16s %6.1f wake-ups a second, %.3f %% of one core%s\n", $1, $2, $3, $4, $1 == ui ? " (user interface)" : ""
  }
  END {
    printf "CPU %.3f %% of one core (goal < 0.3 %%); %.1f wake-ups a second in all (goal <= 2)\n", cpu, wakes
    exit (cpu < 0.3 && wakes <= 2) ? 0 : 1
  }'
