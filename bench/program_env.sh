# Shared by the whole-program benchmarks (program_load.sh, frames.sh, idle.sh): running on an X server
# of their own, a fresh progress file at level 10 and helpers to wait for a window and to read a
# process's CPU time. Sourced, not run.
# shellcheck shell=bash

# shellcheck source=../tests/support/xdo.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/xdo.sh"

# Points the program's data folder into $1 and writes progress for level 10, sound on, no best times
# yet, with the gwstate tool $2. The page the game opens when it ends goes to the tests' stand-in
# opener, which only records it: the real one would start the machine's browser.
gw_bench_level10() {
  export XDG_DATA_HOME="$1/xdg" SDL_AUDIODRIVER=dummy
  xdo_standin_opener "$1/shell" "$1/opened.txt"
  mkdir -p "$XDG_DATA_HOME/gatewarden"
  printf '10\t1\t%s' "$(printf '1000\t%.0s' $(seq 10))" | "$2" encode "$XDG_DATA_HOME/gatewarden/state.dat" >/dev/null
}

# Waits up to 15 seconds for a window titled exactly $1; fails when none shows.
gw_bench_wait_window() {
  for _ in $(seq 1 150); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window \"$1\"" >&2
  return 1
}

# User + system time of process $1 in clock ticks.
gw_bench_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Fails unless every program named after the build folder $1 is in its bin/ folder.
gw_bench_need() {
  local build=$1 f; shift
  for f in "$@"; do
    [ -e "$build/bin/$f" ] || {
      echo "build the targets gatewarden, gwstate and gw_data (and for frames.sh gw_bare_present and" \
        "gw_present_trace) in $build first" >&2
      exit 2
    }
  done
}

# Runs the calling script ($1, with the arguments after it) again on an X server of its own, on a
# display it picks itself, so that a parallel test run cannot share it; returns when already there.
# GW_XVFB_SCREEN sets the screen.
gw_bench_own_display() {
  [ -n "${GW_BENCH_INNER:-}" ] && return 0
  exec env GW_BENCH_INNER=1 "$(dirname "${BASH_SOURCE[0]}")/../tests/support/run-on-xvfb.sh" "$@"
}

# Per thread of process $1, sorted by thread id: "id name switches on-cpu-ns" (context switches are the
# thread's wake-ups; the time on a CPU comes from the scheduler, in nanoseconds).
gw_bench_threads() {
  local task
  for task in /proc/"$1"/task/*; do
    [ -r "$task/schedstat" ] || continue
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" \
      "$(awk '/ctxt_switches/ { n += $2 } END { print n }' "$task/status")" "$(cut -d' ' -f1 "$task/schedstat")"
  done 2>/dev/null | sort
}

# The difference of two gw_bench_threads listings ($1 before, $2 after) over $3 seconds, one line per
# thread: "id name wake-ups-a-second percent-of-one-core". Threads that began meanwhile count from
# zero; those that ended are left out.
gw_bench_thread_rates() {
  join -a 2 "$1" "$2" | awk -v s="$3" '
    NF == 7 { dn = $6 - $3; dt = $7 - $4; name = $2 }
    NF == 4 { dn = $3; dt = $4; name = $2 }
    { printf "%s %s %.1f %.3f\n", $1, name, dn / s, 100 * dt / 1e9 / s }'
}
