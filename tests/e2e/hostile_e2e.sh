#!/usr/bin/env bash
# The real program on an X display of its own with hostile data files: a folder or FIFO in place of a
# clip ends it with the clip message (its box dismissed here) and exit code 1, a FIFO in place of the click
# sound and the window icon changes nothing; a plain run from the intro's own end to Exit and Yes; and a
# start-up that the thread sanitizer watches (when the program is built with it).
# Usage: hostile_e2e.sh PROGRAM CASE...
#   (CASE: plain, start-up, folder-logo, fifo-logo, fifo-skin, fifo-sound-icon)
set -u

prog=$(readlink -f "$1")
shift
pid=
. "$(dirname "$0")/../support/xdo.sh"
xdo_begin
xdo_private_desktop

# Waits up to 40 s for the program to end; its exit code goes to $code.
ended() {
  for _ in $(seq 1 400); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && return 1
  wait "$pid"
  code=$?
  xdo_stop  # anything the program left behind (its message box's own process)
  pid=
  xdo_pid=
}
# A fresh copy of the program and its data folder, with data file $1 replaced by $2 (folder or fifo).
install_copy() {
  rm -rf "${work:?}/bin"
  mkdir -p "$work/bin"
  { cp "$prog" "$work/bin/" && cp -r "$(dirname "$prog")/data" "$work/bin/"; } || fail "cannot copy the program"
  while [ $# -ge 2 ]; do
    rm -f "$work/bin/data/$1"
    case $2 in
      folder) mkdir "$work/bin/data/$1" ;;
      fifo) mkfifo "$work/bin/data/$1" ;;
    esac
    shift 2
  done
}
start() {
  cd "$work/bin" || fail "no program folder"
  xdo_start "$work/stderr" "./$(basename "$prog")"
  cd - > /dev/null || fail "no folder to return to"
}

# The clip message box, titled "Gatewarden" (Return dismisses it), or where the display cannot show one,
# the same message on standard error; then exit code 1. A hang fails after 30 s.
expect_clip_box() {
  local box seen=
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    box=$(xdo_find Gatewarden visible | head -n 1)
    if [ -n "$box" ]; then
      seen=1
      xdotool key --window "$box" Return
    fi
    sleep 0.1
  done
  ended || fail "$1: the program hangs"
  [ "$code" -eq 1 ] || fail "$1: exit code $code, not 1"
  [ -n "$seen" ] || grep -q "Could not read clip" "$work/stderr" || fail "$1: no clip message: $(cat "$work/stderr")"
  echo "$1: clip message, exit code 1"
}

# Moves the pointer to ($1, $2) in two steps, as a real one arrives, and clicks.
click_at() {
  xdotool mousemove "$(($1 - 5))" "$(($2 - 4))"
  sleep 0.3
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
}

# The game window comes up (the intro ending by itself), then Exit and Yes end the program with 0. A
# slow build (the thread sanitizer's) may take seconds to draw a window and follow the pointer, so each
# click is repeated until it has had its effect.
expect_game_then_quit() {
  local game dialog='' cx cy dx dy
  game=$(xdo_find_window Gatewarden 600) || fail "$1: no game window"
  read -r cx cy < <(xdo_client_origin "$game")
  sleep 1.5
  # Hovering a button plays the click sound.
  xdotool mousemove "$((cx + 60))" "$((cy + 554))"
  for _ in $(seq 1 10); do
    click_at "$((cx + 510))" "$((cy + 554))"
    dialog=$(xdo_find_window "Dialog window" 30) && break
  done
  [ -n "$dialog" ] || fail "$1: no quit dialog"
  read -r dx dy < <(xdo_client_origin "$dialog")
  for _ in $(seq 1 10); do
    sleep 1
    click_at "$((dx + 67))" "$((dy + 176))"
    for _ in $(seq 1 30); do
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.1
    done
  done
  ended || fail "$1: the program did not end after Yes: $(tail -n 20 "$work/stderr")"
  [ "$code" -eq 0 ] || fail "$1: exit code $code, not 0: $(tail -n 20 "$work/stderr")"
  echo "$1: game window, quit with exit code 0"
}

# The game window comes up after the intro has ended by itself, and the program runs on without a
# sanitizer's report (under the thread sanitizer: the start-up and the frame thread are free of data
# races); then it is stopped.
expect_clean_start() {
  xdo_find_window Gatewarden 600 > /dev/null || fail "$1: no game window: $(tail -n 30 "$work/stderr")"
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "$1: the program ended: $(tail -n 30 "$work/stderr")"
  grep -q "WARNING: .*Sanitizer" "$work/stderr" && fail "$1: $(cat "$work/stderr")"
  xdo_stop
  wait "$pid" 2>/dev/null
  pid=
  xdo_pid=
  echo "$1: game window after the intro, no sanitizer report"
}

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
for c in "$@"; do
  case $c in
    plain) install_copy; start; expect_game_then_quit "$c" ;;
    start-up) install_copy; start; expect_clean_start "$c" ;;
    folder-logo) install_copy CLP/Logo1.clp folder; start; expect_clip_box "$c" ;;
    fifo-logo) install_copy CLP/Logo2.clp fifo; start; expect_clip_box "$c" ;;
    fifo-skin) install_copy SKINS/v1.clp fifo; start; expect_clip_box "$c" ;;
    fifo-sound-icon) install_copy WAV/over.wav fifo icons/gatewarden-32.bmp fifo; start; expect_game_then_quit "$c" ;;
    *) fail "unknown case $c" ;;
  esac
done
