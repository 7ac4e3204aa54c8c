#!/bin/sh
# Runs a command on a fresh Xvfb whose display number the server picks itself (-displayfd), so tests
# started in parallel never race for the same display; the server is stopped when the command ends.
# GW_XVFB_SCREEN sets the screen (default 1024x768x24).
set -u
dir=$(mktemp -d /tmp/gw_xvfb_XXXXXX) || exit 1
Xvfb -displayfd 3 -screen 0 "${GW_XVFB_SCREEN:-1024x768x24}" -nolisten tcp -ac 3>"$dir/display" 2>"$dir/log" &
server=$!
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
