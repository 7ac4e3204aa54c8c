#!/usr/bin/env bash
# End to end on a real X display: start the program, check the game window is drawn, see the holes follow
# the pointer, then quit through Exit and Yes and check the exit code, the state file and the exit page
# (an address of a page that exists, though the program was started from another folder).
# Usage: game_e2e.sh PROGRAM [SCREENSHOT_FOLDER [EXIT_PAGE]]; run it under its own X server
# (tests/support/run-on-xvfb.sh). EXIT_PAGE, when given, is the file the exit page's address must name.
set -u

prog=$(readlink -f "$1")
. "$(dirname "$0")/../support/xdo.sh"
xdo_begin
xdo_private_desktop
out=$(realpath -m "${2:-$work/screens}")
page=${3:+$(realpath -m "$3")}
mkdir -p "$out"

# Started from a folder of its own, not the program's: the program must find its files wherever it is
# started from.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || fail "no working folder"
xdo_start "$work/stderr" "$prog"

shot() { import -window root "$out/$1.png" || fail "no screenshot"; }
# The colour (RRGGBB) of client pixel ($2, $3) in screenshot $1.
pixel() { convert "$out/$1.png" -format "%[hex:p{$((cx + $2)),$((cy + $3))}]" info:; }
# How many colours the client rectangle ($2, $3, $4 x $5) of screenshot $1 holds.
colours() { convert "$out/$1.png" -crop "$4x$5+$((cx + $2))+$((cy + $3))" +repage -format %k info:; }
# The mean row of the background-coloured gap in the wall's centre column (x 397, rows 10 to 490).
gap_centre() {
  convert "$out/$1.png" -crop "1x480+$((cx + 397))+$((cy + 10))" +repage txt:- |
    awk -F'[,:]' 'tolower($0) ~ /#c0c0ff/ { s += $2; n++ } END { if (n) print int(s / n) + 10; else print -1 }'
}

background=C0C0FF  # 0xFFC0C0 in the window's 0x00BBGGRR order
# The intro plays first; on a loaded machine the game window may take a while (a program that ended
# stops the wait at once).
game=$(xdo_find_window Gatewarden 600) || fail "no window titled Gatewarden"
read -r cx cy < <(xdo_client_origin "$game")
sleep 1
shot game

drawn() {  # name x y: the pixel is not the background
  local got
  got=$(pixel game "$2" "$3")
  [ "$got" != "$background" ] || fail "$1 not drawn at ($2, $3)"
}
busy() {  # name x y w h: the rectangle holds a picture, not a flat fill
  local n
  n=$(colours game "$2" "$3" "$4" "$5")
  [ "$n" -gt 2 ] || fail "$1 not drawn in ($2, $3, $4 x $5): $n colours"
}
[ "$(pixel game 760 588)" = "$background" ] || fail "background is $(pixel game 760 588), not $background"
drawn "top frame bar" 200 4
drawn "bottom frame bar" 200 495
drawn "left frame bar" 1 300
drawn "right frame bar" 790 300
busy "New button" 5 524 140 60
busy "Levels button" 150 524 140 60
busy "More button" 295 524 140 60
busy "Exit button" 440 524 140 60
busy "close button" 772 0 20 16
busy "minimise button" 750 0 20 16
busy "help button" 728 0 20 16
busy "Time: label" 614 514 78 34
busy "clock" 694 514 60 34
busy "level label" 614 548 150 40

# The vertical wall's hole follows the pointer's height.
xdotool mousemove "$((cx + 200))" "$((cy + 100))"
sleep 0.4
shot holes-up
xdotool mousemove "$((cx + 200))" "$((cy + 400))"
sleep 0.4
shot holes-down
up=$(gap_centre holes-up)
down=$(gap_centre holes-down)
((up >= 80 && up <= 120)) || fail "hole at row $up with the pointer at 100"
((down >= 380 && down <= 420)) || fail "hole at row $down with the pointer at 400"

# Exit, then Yes in the quit dialog.
xdotool mousemove "$((cx + 510))" "$((cy + 554))"
sleep 0.2
xdotool click 1
dialog=$(xdo_find_window "Dialog window" 50) || fail "no quit dialog"
read -r dx dy < <(xdo_client_origin "$dialog")
sleep 0.5
shot quit
xdotool mousemove "$((dx + 67))" "$((dy + 176))"
sleep 0.3
xdotool click 1

for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after Yes"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
[ -s "$XDG_DATA_HOME/gatewarden/state.dat" ] || fail "no state.dat in $XDG_DATA_HOME/gatewarden"
for _ in $(seq 1 30); do
  [ -s "$opened" ] && break
  sleep 0.1
done
exit_page=$(head -n 1 "$opened" 2>/dev/null)
case "$exit_page" in
  file:///*/html/Games.html)
    [ -f "${exit_page#file://}" ] || fail "the exit page opened is not there: $exit_page"
    [ -z "$page" ] || [ "$exit_page" = "file://$page" ] || fail "exit page $exit_page, not file://$page" ;;
  *) fail "exit page not opened: $exit_page" ;;
esac
echo "game window drawn, holes at rows $up and $down, quit with code 0; screenshots in $out"
