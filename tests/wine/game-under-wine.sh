#!/usr/bin/env bash
# End-to-end check of the Windows program under Wine, run inside an X server (run-on-xvfb.sh) by
# scripts/test-windows: unpacks the zip, starts gatewarden.exe, sees the intro window ("Main window")
# and then the window titled "Gatewarden", checks a screenshot of each, clicks Exit and then Yes, and expects exit code 0 and a
# state.dat beside the exe that gwstate can decode; then the run recorded beside it must replay with the
# build machine's gwsim (beside GWSTATE) and be watched by gatewarden.exe --watch to the same outcome.
# Usage: game-under-wine.sh ZIP GWSTATE WORKDIR
set -uo pipefail
zip=$(realpath "$1") gwstate=$(realpath "$2") work=$(realpath -m "$3")

fail() { printf 'game under wine: FAILED: %s\n' "$*" >&2; exit 1; }
say() { printf 'game under wine: %s\n' "$*" >&2; }

{ rm -rf "$work" && mkdir -p "$work"; } || fail "cannot make $work"
unzip -q "$zip" -d "$work" || fail "cannot unpack $zip"
game="$work/Gatewarden"
[ -f "$game/gatewarden.exe" ] || fail "the zip holds no gatewarden.exe"

# Waits up to $2 seconds for a visible window whose title is exactly $1; prints its X id.
wait_window() {
  local name=$1 limit=$2 id
  for _ in $(seq 1 $((limit * 4))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { printf '%s\n' "$id"; return 0; }
    sleep 0.25
  done
  return 1
}

# Sets CX, CY, the screen position of the client area of window $1 whose client width is $2: the X
# window is the client area, or the whole window with its 3-pixel dialog frame around it.
client_origin() {
  # shellcheck disable=SC2034  # the eval sets every field of the geometry: these keep them all local
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local frame=$(( (WIDTH - $2) / 2 ))
  CX=$((X + frame)) CY=$((Y + frame)) CH=$((HEIGHT - 2 * frame))
}

# Moves the pointer onto client point (x, y) of window $1 (client width $2), lets the button there
# notice the hover, and clicks.
click_client() {
  client_origin "$1" "$2"
  xdotool mousemove $((CX + $3 - 4)) $((CY + $4 - 2)); sleep 0.4
  xdotool mousemove $((CX + $3)) $((CY + $4)); sleep 0.4
  xdotool click 1; sleep 0.3
}

cd "$game" || fail "cannot enter $game"
wine ./gatewarden.exe >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!

# Share of the background colour 0xFFC0C0 in the screenshot $1.
background_share() {
  convert "$1" -fill black +opaque '#C0C0FF' -fill white -opaque '#C0C0FF' -colorspace Gray -format '%[fx:mean]' info:
}

intro=$(wait_window 'Main window' 60) || { kill "$pid" 2>/dev/null; fail "no intro window within 60 s"; }
client_origin "$intro" 400
[ "$CH" -eq 400 ] || fail "intro client area 400x$CH, expected 400x400"
import -window root -crop "400x400+$CX+$CY" +repage "$work/intro.png" 2>/dev/null || fail "no screenshot of the intro"
share=$(background_share "$work/intro.png")
say "intro window is up (background share $share)"
awk -v s="$share" 'BEGIN { exit !(s > 0.3) }' || fail "the intro window is not drawn (background share $share)"

id=$(wait_window Gatewarden 60) || { kill "$pid" 2>/dev/null; fail "no window titled Gatewarden within 60 s"; }
say "window Gatewarden is up"
sleep 1
client_origin "$id" 794
[ "$CH" -eq 594 ] || fail "client area 794x$CH, expected 794x594"

# The screenshot: the client area is drawn (not black, not blank) and mostly the background colour.
shot="$work/gatewarden.png"
import -window root -crop "794x594+$CX+$CY" +repage "$shot" 2>/dev/null || fail "no screenshot"
share=$(background_share "$shot")
colours=$(convert "$shot" -format '%k' info:)
say "screenshot: background share $share, $colours colours"
awk -v s="$share" 'BEGIN { exit !(s > 0.2 && s < 0.98) }' || fail "the window does not show the game (background share $share)"
[ "$colours" -gt 16 ] || fail "the window shows only $colours colours"

# Exit: the fourth button of the bottom row (x = 5 + 3 * 145, 140 x 60, 10 above the bottom edge).
click_client "$id" 794 $((440 + 70)) $((594 - 10 - 30))
dialog=$(wait_window 'Dialog window' 10) || { kill "$pid" 2>/dev/null; fail "Exit opened no dialog"; }
say "quit dialog is up"
sleep 0.5
# Yes: 100 x 36 at x = 294 / 2 - 100 - 30, on the bottom edge of the 294 x 194 client area.
click_client "$dialog" 294 $((17 + 50)) $((194 - 18))

code=
for _ in $(seq 1 60); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; code=$?; break; fi
  sleep 0.25
done
[ -n "$code" ] || { kill "$pid" 2>/dev/null; fail "the program did not end after Exit and Yes"; }
[ "$code" -eq 0 ] || fail "exit code $code"
[ -f "$game/state.dat" ] || fail "no state.dat beside the exe"
line=$("$gwstate" decode "$game/state.dat") || fail "gwstate cannot decode state.dat"
say "ended with exit code 0; state.dat holds: $(printf '%s' "$line" | tr '\t' ' ')"

# The run the Windows game recorded beside itself replays on the build machine as it ended there, and
# the Windows program watches it to the same outcome; Escape ends the watch, which saves nothing.
gwsim="$(dirname "$gwstate")/gwsim"
run="$game/runs/last.gwrun"
[ -f "$run" ] || fail "no runs/last.gwrun beside the exe"
replayed=$("$gwsim" --replay "$run") || fail "gwsim --replay does not confirm the Windows run: $replayed"
say "the Windows run replays here: $replayed"
cp "$game/state.dat" "$work/state.before"
wine ./gatewarden.exe --watch runs/last.gwrun >"$work/watch.txt" 2>"$work/watch-err.txt" &
pid=$!
watch=$(wait_window 'Gatewarden: watching level [0-9]*' 60) || { kill "$pid" 2>/dev/null; fail "no watch window"; }
for _ in $(seq 1 240); do
  [ -s "$work/watch.txt" ] && break
  sleep 0.25
done
watched=$(tr -d '\r' <"$work/watch.txt" | head -n 1)
expected=$(printf '%s\n' "$replayed" | sed -E 's/,"matches".*$/}/')
[ "$watched" = "$expected" ] || { kill "$pid" 2>/dev/null; fail "watched '$watched', replayed '$expected'"; }
say "the Windows watch ends where the replay does"
xdotool key --window "$watch" Escape
code=
for _ in $(seq 1 40); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; code=$?; break; fi
  sleep 0.25
done
[ "$code" = 0 ] || { kill "$pid" 2>/dev/null; fail "the watch did not end with 0 after Escape (${code:-still running})"; }
cmp -s "$game/state.dat" "$work/state.before" || fail "the watch changed state.dat"
