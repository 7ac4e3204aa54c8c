#!/usr/bin/env bash
# Frame steadiness and cost of the real program at level 10 beside a bare SDL program (gw_bare_present)
# that presents as many rectangles at 40 frames a second, side by side on one X server of their own.
# The bare program moves as many squares the size of atoms as the game's presents hold rectangles, and
# presents one rectangle for each. A preload library logs every present of both; over 2000 presents
# each, measured at the same time, the script prints
# for both: CPU share of one core, frames per second, present intervals (p50, p99, max, and how many
# reach 45 ms), split frames (a present within a third of a period of the one before: one frame reaching
# the screen in pieces) and merged frames (a present carrying more than one frame: over 1.5 times the
# median number of rectangles, or one rectangle over 4 times the median area, as a collapsed queue is).
# Goals: interval p99 <= 27 ms, no interval >= 45 ms, no split or merged frame, CPU <= 1.1 x the bare
# program's. Usage: bench/frames.sh [BUILD_FOLDER] [PRESENTS]
#   (needs the targets gatewarden, gwstate, gw_data, gw_bare_present and gw_present_trace)
set -euo pipefail

build=$(readlink -f "${1:-build/release}")
presents=${2:-2000}
bin="$build/bin"
. "$(dirname "$0")/program_env.sh"
gw_bench_need "$build" gatewarden gwstate gw_bare_present libgw_present_trace.so
# Wide enough for both windows side by side.
GW_XVFB_SCREEN=1700x720x24 gw_bench_own_display "$0" "$build" "$presents"
work=$(mktemp -d)
game=
bare=
# Both programs are gone before the X server is stopped, which they would otherwise report as a lost
# connection.
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; [ -n "$bare" ] && kill "$bare" 2>/dev/null; wait; rm -rf "$work"' EXIT
gw_bench_level10 "$work" "$bin/gwstate"
preload="$bin/libgw_present_trace.so"

(cd "$bin" && GW_PRESENT_TRACE="$work/game.trace" LD_PRELOAD="$preload" exec ./gatewarden) &
game=$!
gw_bench_wait_window Gatewarden
xdotool search --name '^Gatewarden$' windowmove 860 40 >/dev/null 2>&1 || true
sleep 2
# The bare program presents as many rectangles a frame as the game's median present holds.
rects=$(tail -n 40 "$work/game.trace" | cut -d' ' -f2 | sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : 20 }')
GW_PRESENT_TRACE="$work/bare.trace" LD_PRELOAD="$preload" "$bin/gw_bare_present" "$rects" 40 0 40 &
bare=$!
gw_bench_wait_window "Bare presenter"
sleep 1

lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
g0=$(lines "$work/game.trace")
b0=$(lines "$work/bare.trace")
gt0=$(gw_bench_ticks "$game")
bt0=$(gw_bench_ticks "$bare")
t0=$(date +%s%N)
# The pointer wanders over the game's playfield now and then, as a player's would; at most three times
# the time the presents should take.
limit=$((presents * 3 / 40 + 10))
for ((step = 0; ; step++)); do
  [ "$(lines "$work/game.trace")" -ge $((g0 + presents)) ] && [ "$(lines "$work/bare.trace")" -ge $((b0 + presents)) ] && break
  [ $((step / 5)) -lt "$limit" ] || { echo "fewer than $presents presents in $limit s" >&2; exit 1; }
  [ $((step % 5)) -eq 0 ] && xdotool mousemove $((1060 + RANDOM % 400)) $((190 + RANDOM % 300)) >/dev/null 2>&1
  sleep 0.2
done
gt1=$(gw_bench_ticks "$game")
bt1=$(gw_bench_ticks "$bare")
t1=$(date +%s%N)
hz=$(getconf CLK_TCK)

# CPU share of one core for $1 clock ticks over the measured time.
share() { awk -v t="$1" -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.3f", 100 * t / hz / (ns / 1e9) }'; }
gameCpu=$(share $((gt1 - gt0)))
bareCpu=$(share $((bt1 - bt0)))

# The $2-th of the sorted numbers in file $1 (1-based, clamped to the last).
nth() { sort -n "$1" | awk -v k="$2" 'NR <= k { v = $1 } END { print v }'; }

# report NAME TRACE FIRST_LINE CPU: one line of figures for the presents after FIRST_LINE.
report() {
  local sel="$work/selected" gaps="$work/gaps" m mc ma
  tail -n +$(($3 + 1)) "$2" | head -n "$presents" | sort -n >"$sel"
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

echo "$presents presents each, side by side on one X server ($(nproc) cores)"
printf "%-18s %6s %7s %8s %8s %8s %7s %6s %7s %6s\n" program "CPU %" fps "p50 ms" "p99 ms" "max ms" ">=45ms" split merged rects
report "game, level 10" "$work/game.trace" "$g0" "$gameCpu"
report "bare SDL program" "$work/bare.trace" "$b0" "$bareCpu"
awk -v g="$gameCpu" -v b="$bareCpu" 'BEGIN { if (b > 0) printf "game CPU / bare CPU: %.2f (goal <= 1.1)\n", g / b }'
