#!/usr/bin/env bash
# End to end from the game to the leaderboard: the real program, whose kept runs are those of the
# corpus for levels 1 to 9, publishes its total through its result window (a recorder stands in for the
# browser): it uploads the runs to gwresults first, which replays and verifies them, and then opens
# the address with the upload's number; the address is sent to gwresults, the thanks page says the total
# is verified, and headless Chromium shows the name and the mark on the leaderboard page, read back from
# the page and from its screenshot.
# Usage: results_e2e.sh BIN_DIR OUT_DIR CORPUS_DIR   (run on an X server of its own; the game is pointed
# at a gwresults of the script's own through GATEWARDEN_RESULTS_URL)
set -euo pipefail

bin_dir=$(cd "$1" && pwd)
out_dir=$2
corpus=$(cd "$3" && pwd)
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
server_pid=
. "$(dirname "$0")/../support/xdo.sh"
# shellcheck source=tests/support/corpus-progress.sh
. "$(dirname "$0")/../support/corpus-progress.sh"
stop_server() {
    if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then kill "$server_pid"; fi
}
xdo_begin
xdo_at_exit stop_server
# Per-user folders inside the work folder: no installed handler is found, so xdg-open (first on PATH
# a stand-in that records into $opened) and $BROWSER both lead to the recorder.
xdo_private_desktop

# ---- the results server, on a port it picks ----
"$bin_dir/gwresults" --listen 127.0.0.1:0 --db "$work/results.sqlite" --web "$work/no-web" >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
for _ in $(seq 50); do [[ -s $work/server.out ]] && break; sleep 0.1; done
line=$(head -n 1 "$work/server.out")
[[ $line == "listening on http://127.0.0.1:"* ]] || fail "gwresults said '$line'"
server=${line#listening on }

# ---- the kept progress: the corpus's wins of levels 1 to 9 as best times with their runs ----
state_dir=$XDG_DATA_HOME/gatewarden
total=$(keep_corpus_wins "$corpus" "$bin_dir/gwsim" "$bin_dir/gwstate" "$state_dir") ||
  fail "gwstate could not write the progress"
export GATEWARDEN_RESULTS_URL=$server

# ---- the game: intro, game window, F2, Publish, a name, Ok ----
name="Quinn Maple"
cd "$bin_dir"
xdo_start "$work/game.stderr" ./gatewarden
intro=$(xdo_wait_window "Main window") || fail "no intro window"
sleep 0.5
xdotool mousemove --window "$intro" 100 100 click 1
game=$(xdo_wait_window "Gatewarden") || fail "no game window after the intro"
sleep 1
xdotool mousemove --window "$game" 400 300 key F2
levels=$(xdo_wait_window "Dialog window") || fail "F2 opened no levels window"
sleep 0.5
xdo_click "$levels" 187 376    # Publish: (137, 358), 100 x 36
result=$(xdo_wait_another_window "Dialog window" "$levels") || fail "Publish opened no result window"
sleep 0.5
xdo_point "$result" 20 20      # the name field has the focus; the pointer rests on a bare spot
xdotool type --delay 60 "$name"
sleep 0.5
xdo_click "$result" 137 226    # Ok: (87, 208), 100 x 36
for _ in $(seq 50); do [[ -s $opened ]] && break; sleep 0.1; done
[[ -s $opened ]] || fail "Ok opened nothing in the browser"
address=$(head -n 1 "$opened")
echo "the game asked the browser to open: $address"
xdo_stop
wait "$pid" 2>/dev/null || true

# ---- the recorded address, which carries the upload's number, sent to the server ----
[[ $address == "$server/cgi-bin/gameres.pl?e="*"&r="* ]] || fail "the address is not the server's with an upload: $address"
upload=${address##*&r=}
status=$(curl -s -o "$work/thanks.html" -w '%{http_code}' "$address")
[[ $status == 200 ]] || fail "the results script answered $status: $(cat "$work/thanks.html")"
grep -q "Thank you, $name: your total is $total seconds, rank 1 of 1" "$work/thanks.html" ||
    fail "no thanks on the page: $(cat "$work/thanks.html")"
grep -q "Your total is verified" "$work/thanks.html" || fail "the total of upload $upload is not verified: $(cat "$work/thanks.html")"
[[ $(grep -o 'verified: <a href="/play/?watch=/api/runs/[0-9]*">watch</a>' "$work/thanks.html" | wc -l) == 9 ]] ||
    fail "the thanks page does not list nine verified level times: $(cat "$work/thanks.html")"
curl -s "$server/api/leaderboard.json" | grep -q "\"name\":\"$name\",\"total\":$total,\"date\":\"[0-9-]*\",\"verified\":true" ||
    fail "the leaderboard's JSON does not mark the total verified"

# ---- headless Chromium on the leaderboard page ----
chrome() {
    chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$work/chrome-$1" --window-size=1000,700 "${@:2}" \
        2>>"$work/chrome.log"
}
chrome dom --dump-dom "$server/" >"$work/board.html" || fail "Chromium could not load the leaderboard"
grep -q "<td>$name</td><td class=\"n\">$total <span class=\"v\" title=\"verified by replay\">✓ verified</span></td>" "$work/board.html" ||
    fail "the leaderboard's page lacks the name with the mark: $(cat "$work/board.html")"
chrome shot --screenshot="$out_dir/leaderboard.png" "$server/" >/dev/null || fail "Chromium took no screenshot"
[[ -s $out_dir/leaderboard.png ]] || fail "no screenshot"
colours=$(convert "$out_dir/leaderboard.png" -format %k info:)
[[ $colours -gt 2 ]] || fail "the screenshot is blank ($colours colours)"
convert "$out_dir/leaderboard.png" -resize 200% -colorspace Gray "$work/ocr.png"
text=$(tesseract "$work/ocr.png" - 2>/dev/null | tr -s ' \n' ' ')
[[ $text == *"Quinn Maple"* ]] || fail "the screenshot does not show the name; it reads: $text"
[[ $text == *"verified"* ]] || fail "the screenshot does not show the mark; it reads: $text"
echo "leaderboard screenshot reads: $text"
echo PASS
