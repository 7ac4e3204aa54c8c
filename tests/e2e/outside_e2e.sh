#!/usr/bin/env bash
# The real program ended from outside, on an X display of its own: its windows destroyed by another
# client (xdotool windowclose on the game window, the help window or the levels window), its connection
# broken (windowkill), the signals of a logout (SIGTERM, SIGHUP, SIGINT, and a second signal that ends
# it at once). Each end that keeps progress leaves on disk the level being played (3, chosen in the
# levels window first). Also: a scale asked for that does not fit the screen is lowered, and without a
# display the program says so and ends.
# Usage: outside_e2e.sh PROGRAM GWSTATE CASE...   (run on an X server of its own, except no-display)
#   CASE: close-game, close-help, close-levels, kill, term, hup, int, term-intro, two-signals, scale,
#         gdk-scale, no-display
set -u

prog=$(readlink -f "$1")
gwstate=$(readlink -f "$2")
shift 2
. "$(dirname "$0")/../support/xdo.sh"
xdo_begin
xdo_private_desktop
xdo_err=$work/stderr  # what fail shows, also for the cases that start the program without xdo_start

# A fresh per-user data folder and the program started in its own process group.
start() {
  export XDG_DATA_HOME="$work/xdg-$1"
  xdo_start "$work/stderr" "$prog"
  game=$(xdo_wait_window Gatewarden) || fail "$1: no game window"
  sleep 1
}
# Level 3 through the levels window: its box, then Ok. Keys go to the window that has the keyboard, as
# a player's do (the game window, or the dialog over it).
choose_level_3() {
  local levels
  xdotool mousemove --window "$game" 400 300
  sleep 0.3
  xdotool key F2
  levels=$(xdo_wait_window "Dialog window") || fail "$1: F2 opened no levels window"
  sleep 0.5
  xdo_click "$levels" 41 91     # box of level 3: (30, 80), 22 x 22
  xdo_click "$levels" 67 376    # Ok
  xdo_wait_gone "Dialog window" || fail "$1: Ok did not close the levels window"
}
# Waits up to 5 s for the program to end; its exit code goes to $code.
ended() {
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$1: the program did not end"
  wait "$pid"
  code=$?
  xdo_stop
  xdo_pid=
}
expect_end() {  # case code: the exit code, level 3 on disk, no X error reported
  ended "$1"
  [ "$code" -eq "$2" ] || fail "$1: exit code $code, not $2"
  grep -q "X Error" "$work/stderr" && fail "$1: an X error was reported"
  local state=$XDG_DATA_HOME/gatewarden/state.dat
  [ -f "$state" ] || fail "$1: no progress saved"
  "$gwstate" show "$state" | grep -qx 'Level: 3' || fail "$1: the level saved is not 3: $("$gwstate" show "$state")"
}
# A dialog destroyed from outside leaves the game running, and the game still opens it again.
lose_dialog() {  # case key
  local dialog
  xdotool key "$2"
  dialog=$(xdo_wait_window "Dialog window") || fail "$1: $2 opened no dialog"
  sleep 0.5
  xdotool windowclose "$dialog"
  xdo_wait_gone "Dialog window" || fail "$1: the destroyed dialog is still there"
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "$1: the program ended with the dialog"
  xdotool key "$2"
  dialog=$(xdo_wait_window "Dialog window") || fail "$1: the game does not open $2 again"
  xdotool key Escape
  xdo_wait_gone "Dialog window" || fail "$1: Escape did not close the dialog"
}

for c in "$@"; do
  case $c in
    close-game)
      start "$c"; choose_level_3 "$c"
      xdotool windowclose "$game"
      expect_end "$c" 0 ;;
    close-help)
      start "$c"; choose_level_3 "$c"; lose_dialog "$c" F1
      xdotool windowclose "$game"
      expect_end "$c" 0 ;;
    close-levels)
      start "$c"; choose_level_3 "$c"; lose_dialog "$c" F2
      kill -TERM "$pid"
      expect_end "$c" 0 ;;
    kill)
      start "$c"; choose_level_3 "$c"
      xdotool windowkill "$game"
      expect_end "$c" 1
      [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "$c: not one line on standard error"
      grep -q "display" "$work/stderr" || fail "$c: the line does not name the display" ;;
    term) start "$c"; choose_level_3 "$c"; kill -TERM "$pid"; expect_end "$c" 0 ;;
    int) start "$c"; choose_level_3 "$c"; kill -INT "$pid"; expect_end "$c" 0 ;;
    hup)
      # With the help window open over the game.
      start "$c"; choose_level_3 "$c"
      xdotool key F1
      xdo_wait_window "Dialog window" > /dev/null || fail "$c: F1 opened no help window"
      kill -HUP "$pid"
      expect_end "$c" 0 ;;
    term-intro)
      # During the intro: the game that follows it closes in its turn.
      export XDG_DATA_HOME="$work/xdg-$c"
      xdo_start "$work/stderr" "$prog"
      xdo_wait_window "Main window" > /dev/null || fail "$c: no intro window"
      kill -TERM "$pid"
      ended "$c"
      [ "$code" -eq 0 ] || fail "$c: exit code $code, not 0" ;;
    two-signals)
      # Both arrive together: the second to be handled (either, as the system delivers them) ends the
      # program at once, by that signal.
      start "$c"
      kill -STOP "$pid"
      kill -TERM "$pid"
      kill -INT "$pid"
      kill -CONT "$pid"
      ended "$c"
      [ "$code" -eq 130 ] || [ "$code" -eq 143 ] || fail "$c: exit code $code, not ended by SIGINT or SIGTERM" ;;
    scale | gdk-scale)
      # Scale 2 on a 1280 x 1024 screen would make the window 1600 x 1200: lowered to 1, and told.
      if [ "$c" = scale ]; then export GATEWARDEN_SCALE=2; else export GDK_SCALE=2; fi
      start "$c"
      eval "$(xdotool getwindowgeometry --shell "$game")"
      read -r sw sh < <(xdotool getdisplaygeometry)
      ((X >= 0 && Y >= 0 && X + WIDTH <= sw && Y + HEIGHT <= sh)) ||
        fail "$c: the window ($X, $Y, $WIDTH x $HEIGHT) is not inside the $sw x $sh screen"
      grep -q "scale" "$work/stderr" || fail "$c: the lowered scale was not told"
      unset GATEWARDEN_SCALE GDK_SCALE
      kill -TERM "$pid"
      ended "$c"
      [ "$code" -eq 0 ] || fail "$c: exit code $code" ;;
    no-display)
      export XDG_DATA_HOME="$work/xdg-$c"
      for display in "" ":9999"; do
        before=$(date +%s%N)
        if [ -z "$display" ]; then
          env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$prog" 2> "$work/stderr"
        else
          env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" timeout 10 "$prog" 2> "$work/stderr"
        fi
        code=$?
        ms=$((($(date +%s%N) - before) / 1000000))
        [ "$code" -eq 1 ] || fail "$c: with DISPLAY='$display' exit code $code, not 1"
        [ "$ms" -lt 1000 ] || fail "$c: with DISPLAY='$display' the program took $ms ms to end"
        { grep -q "no display" "$work/stderr" && grep -q "DISPLAY" "$work/stderr" &&
          grep -q "WAYLAND_DISPLAY" "$work/stderr"; } || fail "$c: with DISPLAY='$display' no clear message"
      done ;;
    *) fail "unknown case $c" ;;
  esac
  echo "$c: passed"
done
