#!/usr/bin/env bash
# Frame steadiness and cost of the real program at level 10 beside its fair peer (gw_bare_present) and
# the peer's two-thread form (gw_bare_present --frame-thread), side by side on one X server of their
# own, all pinned to the same cores, while the pointer moves over each in turn as a player's would
# (small steps a hundredth of a second apart, a second over one window, then a second over the next).
# The peer presents, at 40 frames a second, the very rectangles the game presented (taken from the
# game's own present log), filled with plain stores, reading the pointer's motion once a frame and
# sleeping to each deadline. The two-thread form does the same in the game's shape: a frame thread
# fills a 24-bit back buffer, converts it into the window surface and hands the rectangles to the
# user-interface thread, which takes the pointer's motion and presents them: the floor of a program
# with the game's two threads and 24-bit buffers that does no rules and no drawing. A preload library
# logs every present of all three; over PRESENTS presents each, measured at the same time, the script
# prints for each: CPU share of one core (scheduler time of every thread), frames per second, present intervals (p50, p99, max,
# and how many reach 45 ms), split frames (a present within a third of a period of the one before: one
# frame reaching the screen in pieces) and merged frames (a present carrying more than one frame: over
# 1.5 times the median number of rectangles, or one rectangle over 4 times the median area, as a
# collapsed queue is); then each thread's CPU share and wake-ups (context switches) a second.
# Goals: game CPU <= 1.25 x the peer's (the two-thread form's own ratio to the peer is printed beside
# it: what two threads and a 24-bit buffer cost before the game does anything), user-interface thread wake-ups <= 1.5 x the peer's, interval
# p99 <= 27 ms, no interval >= 45 ms, no split or merged frame.
# Usage: bench/frames.sh [BUILD_FOLDER] [PRESENTS]
#   (needs the targets gatewarden, gwstate, gw_data, gw_bare_present and gw_present_trace)
#   GW_BENCH_CPUS: the cores the programs are pinned to (taskset list; default the last two cores;
#   "all" pins nothing).
set -euo pipefail

build=$(readlink -f "${1:-build/release}")
presents=${2:-2000}
bin="$build/bin"
. "$(dirname "$0")/program_env.sh"
gw_bench_need "$build" gatewarden gwstate gw_bare_present libgw_present_trace.so
# Wide enough for the three windows side by side.
GW_XVFB_SCREEN=2520x720x24 gw_bench_own_display "$0" "$build" "$presents"
work=$(mktemp -d)
game=
bare=
two=
mover=
cpus=${GW_BENCH_CPUS:-$(($(nproc) > 2 ? $(nproc) - 2 : 0)),$(($(nproc) - 1))}
pin=()
[ "$cpus" = all ] || pin=(taskset -c "$cpus")
# Both programs are gone before the X server is stopped, which they would otherwise report as a lost
# connection.
trap '[ -n "$mover" ] && kill "$mover" 2>/dev/null; [ -n "$game" ] && kill "$game" 2>/dev/null; [ -n "$bare" ] && kill "$bare" 2>/dev/null; [ -n "$two" ] && kill "$two" 2>/dev/null; wait; rm -rf "$work"' EXIT
gw_bench_level10 "$work" "$bin/gwstate"
preload="$bin/libgw_present_trace.so"

# Moves the pointer over the window whose outer left edge is at x = $1 for about a second: a hundred
# small steps along a wandering path over its middle, as a hand moves a mouse.
wander() {
  awk -v left="$1" -v seed="$RANDOM" 'BEGIN {
    srand(seed); a = rand() * 6.283; b = rand() * 6.283
    for (i = 0; i < 100; ++i) {
      t = i / 100
      printf "mousemove %d %d sleep 0.01 ", left + 400 + 190 * sin(a + 6.283 * t), 340 + 140 * sin(b + 2 * 6.283 * t)
    }
  }' | xargs xdotool >/dev/null 2>&1 || true
}

(cd "$bin" && GW_PRESENT_TRACE="$work/game.trace" LD_PRELOAD="$preload" exec "${pin[@]}" ./gatewarden) &
game=$!
gw_bench_wait_window Gatewarden
xdotool search --name '^Gatewarden$' windowmove 860 40 >/dev/null 2>&1 || true
sleep 1
# The peer presents the rectangles of the game's presents while the pointer moved over it, frame by frame.
lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
first=$(lines "$work/game.trace")
wander 860
wander 860
tail -n +$((first + 1)) "$work/game.trace" | cut -d' ' -f5- >"$work/frames"
GW_PRESENT_TRACE="$work/bare.trace" LD_PRELOAD="$preload" "${pin[@]}" "$bin/gw_bare_present" "$work/frames" 40 40 40 &
bare=$!
gw_bench_wait_window "Bare presenter"
GW_PRESENT_TRACE="$work/two.trace" LD_PRELOAD="$preload" "${pin[@]}" "$bin/gw_bare_present" --frame-thread "$work/frames" 40 1680 40 &
two=$!
gw_bench_wait_window "Bare presenter, two threads"
sleep 1
(while :; do wander 860; wander 40; wander 1680; done) &
mover=$!
sleep 0.5

g0=$(lines "$work/game.trace")
b0=$(lines "$work/bare.trace")
w0=$(lines "$work/two.trace")
gw_bench_threads "$game" >"$work/game.before"
gw_bench_threads "$bare" >"$work/bare.before"
gw_bench_threads "$two" >"$work/two.before"
t0=$(date +%s%N)
# At most three times the time the presents should take.
limit=$((presents * 3 / 40 + 10))
for ((step = 0; ; step++)); do
  [ "$(lines "$work/game.trace")" -ge $((g0 + presents)) ] && [ "$(lines "$work/bare.trace")" -ge $((b0 + presents)) ] &&
    [ "$(lines "$work/two.trace")" -ge $((w0 + presents)) ] && break
  [ $((step / 5)) -lt "$limit" ] || { echo "fewer than $presents presents in $limit s" >&2; exit 1; }
  sleep 0.2
done
gw_bench_threads "$game" >"$work/game.after"
gw_bench_threads "$bare" >"$work/bare.after"
gw_bench_threads "$two" >"$work/two.after"
t1=$(date +%s%N)
secs=$(awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.3f", ns / 1e9 }')
gw_bench_thread_rates "$work/game.before" "$work/game.after" "$secs" >"$work/game.threads"
gw_bench_thread_rates "$work/bare.before" "$work/bare.after" "$secs" >"$work/bare.threads"
gw_bench_thread_rates "$work/two.before" "$work/two.after" "$secs" >"$work/two.threads"
# Sums over the threads of $1: CPU share, wake-ups; and the user-interface (main) thread's wake-ups.
total() { awk '{ c += $4 } END { printf "%.3f", c }' "$1"; }
uiWakes() { awk -v ui="$2" '$1 == ui { print $3 }' "$1"; }
gameCpu=$(total "$work/game.threads")
bareCpu=$(total "$work/bare.threads")
twoCpu=$(total "$work/two.threads")
gameUi=$(uiWakes "$work/game.threads" "$game")
bareUi=$(uiWakes "$work/bare.threads" "$bare")

# The $2-th of the sorted numbers in file $1 (1-based, clamped to the last).
nth() { sort -n "$1" | awk -v k="$2" 'NR <= k { v = $1 } END { print v }'; }

# report NAME TRACE FIRST_LINE CPU: one line of figures for the presents after FIRST_LINE.
report() {
  local sel="$work/selected" gaps="$work/gaps" m mc ma
  tail -n +$(($3 + 1)) "$2" | head -n "$presents" | cut -d' ' -f1-4 | sort -n >"$sel"
  awk 'NR > 1 { print ($1 - prev) / 1e6 } { prev = $1 }' "$sel" >"$gaps"
  m=$(wc -l <"$gaps")
  cut -d' ' -f2 "$sel" >"$work/counts"
  cut -d' ' -f3 "$sel" >"$work/areas"
  mc=$(nth "$work/counts" $(((m + 2) / 2)))
  ma=$(nth "$work/areas" $(((m + 2) / 2)))
  printf "%-18s %6.2f %7.2f %8.2f %8.2f %8.2f %7d %6d %7d %6d\n" "$1" "$4" \
    "$(awk 'NR == 1 { first = $1 } { last = $1 } END { print (NR - 1) / ((last - first) / 1e9) }' "$sel")" \
    "$(nth "$gaps" $(((m + 1) / 2)))" "$(nth "$gaps" $(((99 * m + 99) / 100)))" "$(nth "$gaps" "$m")" \
    "$(awk '$1 >= 45' "$gaps" | wc -l)" "$(awk '$1 < 25 / 3' "$gaps" | wc -l)" \
    "$(awk -v mc="$mc" -v ma="$ma" '$2 > 1.5 * mc || ($2 == 1 && mc > 1 && $4 > 4 * ma)' "$sel" | wc -l)" "$mc"
}

# threads NAME FILE UI_ID: the per-thread lines of one program.
threads() {
  awk -v name="$1" -v ui="$3" '{ printf "  %-16s %-8s %-16s %8.3f %9.1f%s\n", name, $1, $2, $4, $3, $1 == ui ? "  user interface" : "" }
    { c += $4; w += $3 } END { printf "  %-16s %-8s %-16s %8.3f %9.1f\n", name, "", "all threads", c, w }' "$2"
}

echo "$presents presents each, side by side on one X server, pointer moving, pinned to cores $cpus ($(nproc) cores)"
printf "%-18s %6s %7s %8s %8s %8s %7s %6s %7s %6s\n" program "CPU %" fps "p50 ms" "p99 ms" "max ms" ">=45ms" split merged rects
report "game, level 10" "$work/game.trace" "$g0" "$gameCpu"
report "fair peer" "$work/bare.trace" "$b0" "$bareCpu"
report "peer, two threads" "$work/two.trace" "$w0" "$twoCpu"
echo "per thread over $secs s:"
printf "  %-16s %-8s %-16s %8s %9s\n" program thread name "CPU %" "wakes/s"
threads "game" "$work/game.threads" "$game"
threads "fair peer" "$work/bare.threads" "$bare"
threads "peer, 2 threads" "$work/two.threads" "$two"
awk -v g="$gameCpu" -v b="$bareCpu" -v t="$twoCpu" -v gu="$gameUi" -v bu="$bareUi" 'BEGIN {
  if (b > 0) printf "game CPU / peer CPU: %.2f (goal <= 1.25; the two-thread peer alone: %.2f)\n", g / b, t / b
  if (t > 0) printf "game CPU / two-thread peer CPU: %.2f\n", g / t
  if (bu > 0) printf "user-interface thread wake-ups, game / peer: %.2f (goal <= 1.5)\n", gu / bu
  print "goals for the intervals: p99 <= 27 ms, none >= 45 ms, no split or merged frame"
}'
