#!/usr/bin/env bash
# The real program's cost while a dialog shows nothing new: the game at level 10 with its levels window
# open (F2), left alone. Prints the CPU share of one core over the measured time and how often each
# thread woke (context switches a second). Goal: under 0.3 % of one core.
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

# Per thread of the program: "id name switches on-cpu-ns" lines, by thread id (context switches are
# the thread's wake-ups; the time on a CPU comes from the scheduler, in nanoseconds).
threads() {
  for task in /proc/"$pid"/task/*; do
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" \
      "$(awk '/ctxt_switches/ { n += $2 } END { print n }' "$task/status")" "$(cut -d' ' -f1 "$task/schedstat")"
  done | sort
}
threads >"$work/before"
start_ns=$(date +%s%N)
sleep "$seconds"
end_ns=$(date +%s%N)
threads >"$work/after"

secs=$(awk -v ns=$((end_ns - start_ns)) 'BEGIN { printf "%.3f", ns / 1e9 }')
printf 'levels window open, nothing new shown, for %.1f s:\n' "$secs"
# Threads that began during the measurement count from zero; those that ended are left out.
join -a 2 "$work/before" "$work/after" | awk -v s="$secs" '
  NF == 7 { dn = $6 - $3; dt = $7 - $4; name = $2 }
  NF == 4 { dn = $3; dt = $4; name = $2 }
  { total += dt; printf "  thread %-8s %-14s %6.1f wake-ups a second, %.3f %% of one core\n", $1, name, dn / s, 100 * dt / 1e9 / s }
  END {
    cpu = 100 * total / 1e9 / s
    printf "CPU %.3f %% of one core (goal < 0.3 %%)\n", cpu
    exit cpu < 0.3 ? 0 : 1
  }'
