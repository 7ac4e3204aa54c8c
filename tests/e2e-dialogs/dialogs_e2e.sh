#!/usr/bin/env bash
# End-to-end run of the real program on an X display: levels window (choosing level 4), a click on an
# unmoved pointer after a dialog closed, help (Enter closes it), publishing a result through the browser (a recorder stands in for it) and quitting.
# Usage: dialogs_e2e.sh BIN_DIR OUT_DIR   (run on an X server of its own; screenshots land in OUT_DIR)
set -euo pipefail

bin_dir=$(cd "$1" && pwd)
out_dir=$2
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
game_pid=
. "$(dirname "$0")/../support/xdo.sh"
xdo_begin
# The program's per-user data (state.dat) and the desktop's handler lookup stay inside the work folder,
# and a recorder ($opened) stands in for the desktop's opener and the browser.
xdo_private_desktop

# ---- helpers ----
key() {
    xdotool key "$2"
    sleep 0.5
}
shot() {
    import -window "$1" "$out_dir/$2.png"
}
# The text of the game window's level label, read off the screen.
level_label() {
    local game=$1
    import -window "$game" -crop 194x70+600+530 +repage -resize 300% -colorspace Gray "$work/label.png"
    tesseract "$work/label.png" - --psm 6 2>/dev/null | tr -s ' \n' ' '
}

# ---- start: the intro, then the game window ----
cd "$bin_dir"
xdo_start "$work/stderr" ./gatewarden
game_pid=$xdo_pid
intro=$(xdo_wait_window "Main window") || fail "no intro window"
sleep 0.5
# A quick click (press and release a few milliseconds apart) ends the intro on its press; the first
# click in the game window must still count, which the level 4 box below checks.
xdotool mousemove --window "$intro" 100 100
xdotool click 1
game=$(xdo_wait_window "Gatewarden") || fail "no game window after the intro"
sleep 1
xdotool mousemove --window "$game" 400 300
sleep 0.3
shot "$game" game-start
label=$(level_label "$game")
[[ $label == *"Level 1"* ]] || fail "the game should start at level 1, the label reads '$label'"

# ---- F2: levels window; the fourth box, then Ok ----
key "$game" F2
levels=$(xdo_wait_window "Dialog window") || fail "F2 opened no levels window"
sleep 0.5
shot "$levels" levels
xdo_click "$levels" 41 116     # box of level 4: (30, 105), 22 x 22
shot "$levels" levels-level4
xdo_click "$levels" 67 376     # Ok: (17, 358), 100 x 36
xdo_wait_gone "Dialog window" || fail "Ok did not close the levels window"
xdotool mousemove --window "$game" 400 300
sleep 0.5
shot "$game" game-level4
label=$(level_label "$game")
[[ $label == *"Level 4"* ]] || fail "after choosing level 4 the label reads '$label'"

# ---- a press where the pointer stayed while a dialog was open reaches the button under it ----
# Levels, Escape, then a click without moving the pointer opens the levels window again; Exit, Escape,
# and a click on Exit opens the quit dialog again.
for button in "220 554 levels window" "510 554 quit dialog"; do
    read -r bx by what <<<"$button"
    xdo_click "$game" "$bx" "$by"
    dialog=$(xdo_wait_window "Dialog window") || fail "the button opened no $what"
    sleep 0.3
    key "$dialog" Escape
    xdo_wait_gone "Dialog window" || fail "Escape did not close the $what"
    xdotool click 1
    dialog=$(xdo_wait_window "Dialog window") || fail "a click on the unmoved pointer after Escape opened no $what"
    sleep 0.3
    key "$dialog" Escape
    xdo_wait_gone "Dialog window" || fail "Escape did not close the $what the second time"
done
label=$(level_label "$game")
[[ $label == *"Level 4"* ]] || fail "backing out of the dialogs changed the level: the label reads '$label'"

# ---- F1: help window; Enter closes it at once ----
key "$game" F1
help=$(xdo_wait_window "Dialog window") || fail "F1 opened no help window"
sleep 0.5
shot "$help" help
key "$help" Return
xdo_wait_gone "Dialog window" || fail "Enter did not close the help window"

# ---- Publish: the result window, a name, Ok ----
key "$game" F2
levels=$(xdo_wait_window "Dialog window") || fail "F2 opened no levels window the second time"
sleep 0.5
xdo_click "$levels" 187 376    # Publish: (137, 358), 100 x 36
result=$(xdo_wait_another_window "Dialog window" "$levels") || fail "Publish opened no result window"
sleep 0.5
# The name field has the focus from the start; the pointer rests on a bare spot of the window.
xdo_point "$result" 20 20
xdotool type --delay 60 "Ann Lee"
sleep 0.5
shot "$result" result
xdo_click "$result" 137 226    # Ok: (87, 208), 100 x 36
for _ in $(seq 50); do
    [[ -s $opened ]] && break
    sleep 0.1
done
[[ -s $opened ]] || fail "Ok opened nothing in the browser"
expected=$("$bin_dir/gw_result_address" 10000 "Ann Lee")
got=$(head -1 "$opened")
[[ $got == "$expected" ]] || fail "the browser got '$got', expected '$expected'"
echo "browser asked to open: $got"

# ---- back in the levels window: Ok, then quit through the Exit button and Yes ----
xdo_click "$levels" 67 376
xdo_wait_gone "Dialog window" || fail "Ok did not close the levels window after publishing"
xdo_click "$game" 510 554      # Exit: (440, 524), 140 x 60
quit=$(xdo_wait_window "Dialog window") || fail "Exit opened no quit dialog"
sleep 0.5
xdo_click "$quit" 67 176       # Yes: (17, 158), 100 x 36
for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then fail "the game did not end after Yes"; fi
wait "$game_pid" || fail "the game ended with exit code $?"
game_pid=
state=$XDG_DATA_HOME/gatewarden/state.dat
[[ -f $state ]] || fail "quitting saved no state.dat"
"$bin_dir/gwstate" show "$state" | tee "$work/state.txt"
grep -qx 'Level: 4' "$work/state.txt" || fail "the saved level is not 4"
echo "PASS"
