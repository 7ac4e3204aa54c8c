#!/usr/bin/env bash
# End to end on a real X display: `gatewarden --watch RUN` shows the run in the game window, prints the
# outcome it reached, which must be the one `gwsim --replay RUN` reaches, ignores the pointer and the
# keys but Escape, which ends it with exit code 0, and saves nothing. A refused file exits with 2.
# Usage: watch_e2e.sh PROGRAM GWSIM RUN; run it under its own X server (tests/support/run-on-xvfb.sh).
set -u

prog=$(readlink -f "$1")
gwsim=$(readlink -f "$2")
run=$(readlink -f "$3")
. "$(dirname "$0")/../support/xdo.sh"
xdo_begin
xdo_private_desktop

# The run's level is in its file name (level-NN-...), and so in the watch window's title.
level=$(basename "$run" | sed -E 's/^level-0*([0-9]+).*/\1/')
title="Gatewarden: watching level $level"
xdo_start "$work/err" "$prog" --watch "$run" >"$work/out"
id=$(xdo_wait_window "$title") || fail "no watch window"
# The pointer and clicks on New and Exit change nothing.
xdo_click "$id" 60 565
xdo_click "$id" 500 565
xdotool key --window "$id" F2
for _ in $(seq 300); do
  [ -s "$work/out" ] && break
  sleep 0.1
done
[ -s "$work/out" ] || fail "the watch printed no outcome: $(cat "$work/err")"
expected=$("$gwsim" --replay "$run" | sed -E 's/,"matches".*$/}/; s/"final_hash"/"final_hash"/')
watched=$(head -n 1 "$work/out")
[ "$watched" = "$expected" ] || fail "watched $watched, replayed $expected"
xdo_find "$title" visible >/dev/null || fail "the window did not stay"
xdotool key --window "$id" Escape
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
wait "$pid"
status=$?
xdo_pid=
[ "$status" -eq 0 ] || fail "exit code $status after Escape"
[ -z "$(ls -A "$XDG_DATA_HOME")" ] || fail "the watch saved: $(ls -R "$XDG_DATA_HOME")"

# A file that is not a run is refused at once.
"$prog" --watch "$(dirname "$run")/expected.txt" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "a text file as a run: exit code $status"
grep -q "cannot be watched: not a run file" "$work/err" || fail "no reason given: $(cat "$work/err")"
echo "watch e2e: ok ($watched)"
