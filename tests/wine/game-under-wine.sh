#!/usr/bin/env bash
# End-to-end check of the Windows program under Wine, run inside an X server (run-on-xvfb.sh) by
# scripts/test-windows: unpacks the zip, starts gatewarden.exe, sees the intro window ("Main window")
# and then the window titled "Gatewarden", checks a screenshot of each, clicks Exit and then Yes, and expects exit code 0 and a
# state.dat beside the exe that gwstate can decode; then the run recorded beside it must replay with the
# build machine's gwsim (beside GWSTATE) and be watched by gatewarden.exe --watch to the same outcome;
# and Publish, with the corpus's wins of levels 1 to 9 kept, uploads them through WinHTTP to a gwresults
# (beside GWSTATE) on 127.0.0.1 that verifies all nine.
# Usage: game-under-wine.sh ZIP GWSTATE WORKDIR
set -uo pipefail
zip=$(realpath "$1") gwstate=$(realpath "$2") work=$(realpath -m "$3")
corpus=$(cd "$(dirname "$0")/../rules/runs" && pwd)
# shellcheck source=tests/support/corpus-progress.sh
. "$(dirname "$0")/../support/corpus-progress.sh"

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

# Publish from the Windows program: its kept runs go up through WinHTTP to a results server on
# 127.0.0.1 (GATEWARDEN_RESULTS_URL), which replays and verifies them; the address the program then
# opens (xdg-open, first on PATH, records it for Wine's browser launcher) carries the upload's number,
# and the thanks page says the total is verified.
gwresults="$(dirname "$gwstate")/gwresults"
if [ ! -x "$gwresults" ]; then
  say "no gwresults beside gwstate: the upload through WinHTTP is not checked"
  exit 0
fi
"$gwresults" --listen 127.0.0.1:0 --db "$work/results.sqlite" --web "$work/no-web" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s "$work/server.out" ] && break; sleep 0.1; done
server=$(head -n 1 "$work/server.out")
server=${server#listening on }
case "$server" in http://127.0.0.1:*) ;; *) fail "gwresults did not start: $(cat "$work/server.out" "$work/server.err")" ;; esac
total=$(keep_corpus_wins "$corpus" "$gwsim" "$gwstate" "$game") || fail "gwstate could not write the progress"
mkdir -p "$work/path"
opened="$work/opened.txt"
# The stand-in's own "$1" is written as it stands, for the stand-in's shell to expand.
# shellcheck disable=SC2016
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$opened" >"$work/path/xdg-open"
chmod +x "$work/path/xdg-open"
PATH="$work/path:$PATH" BROWSER="$work/path/xdg-open" GATEWARDEN_RESULTS_URL=$server \
  wine ./gatewarden.exe >"$work/publish.txt" 2>"$work/publish-err.txt" &
pid=$!
intro=$(wait_window 'Main window' 60) || { kill "$pid" 2>/dev/null; fail "no intro window for Publish"; }
click_client "$intro" 400 100 100
id=$(wait_window Gatewarden 60) || { kill "$pid" 2>/dev/null; fail "no game window for Publish"; }
sleep 1
client_origin "$id" 794
xdotool mousemove $((CX + 400)) $((CY + 300)) key F2
levels=$(wait_window 'Dialog window' 10) || { kill "$pid" 2>/dev/null; fail "F2 opened no levels window"; }
sleep 0.5
click_client "$levels" 254 187 376  # Publish: (137, 358), 100 x 36
result=
for _ in $(seq 1 40); do
  result=$(xdotool search --onlyvisible --name '^Dialog window$' 2>/dev/null | grep -vx "$levels" | head -n 1)
  [ -n "$result" ] && break
  sleep 0.25
done
[ -n "$result" ] || { kill "$pid" 2>/dev/null; fail "Publish opened no result window"; }
sleep 0.5
xdotool type --delay 60 "Wine Player"
sleep 0.3
click_client "$result" 394 137 226  # Ok: (87, 208), 100 x 36
for _ in $(seq 1 60); do [ -s "$opened" ] && break; sleep 0.25; done
[ -s "$opened" ] || { kill "$pid" 2>/dev/null; fail "Ok opened no address"; }
address=$(head -n 1 "$opened")
case "$address" in "$server/cgi-bin/gameres.pl?e="*"&r="*) ;; *) kill "$pid" 2>/dev/null; fail "the address carries no upload: $address" ;; esac
say "the Windows program uploaded its runs and opened $address"
page=$(curl -s "$address")
case "$page" in *"Your total is verified"*) ;; *) kill "$pid" 2>/dev/null; fail "the total is not verified: $page" ;; esac
[ "$(grep -o 'verified: <a href="/play/?watch=/api/runs/[0-9]*">watch</a>' <<<"$page" | wc -l)" -eq 9 ] ||
  { kill "$pid" 2>/dev/null; fail "the thanks page does not list nine verified level times: $page"; }
say "gwresults verified the nine runs the Windows program sent (total $total)"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
