# Shared by the whole-program benchmarks (program_load.sh, frames.sh): a fresh progress file at level 10
# and helpers to wait for a window and to read a process's CPU time. Sourced, not run.

# Points the program's data folder into $1 and writes progress for level 10, sound on, no best times
# yet, with the gwstate tool $2.
gw_bench_level10() {
  export XDG_DATA_HOME="$1/xdg" SDL_AUDIODRIVER=dummy BROWSER=true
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
