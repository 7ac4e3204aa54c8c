#!/usr/bin/env bash
# The gwresults program itself: its first line says where it listens on a port it picked, it serves,
# SIGTERM ends it with exit code 0 at once even with connections open, and a bad --listen or an
# unusable --db is refused before it listens.
# Usage: server_process.sh GWRESULTS
set -u
prog=$1
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/err" ] && cat "$work/err" >&2
  exit 1
}

XDG_DATA_HOME=$work/data "$prog" --listen 127.0.0.1:0 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 50); do
  [ -s "$work/out" ] && break
  sleep 0.1
done
line=$(head -n 1 "$work/out")
case "$line" in
  "listening on http://127.0.0.1:"[0-9]*) ;;
  *) fail "first line is '$line'" ;;
esac
url=${line#listening on }
port=${url##*:}
[ "$port" -gt 0 ] || fail "port $port"
# It answers on that port (bash's own TCP redirection, no client program needed).
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to port $port"
printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
answer=$(cat <&3)
exec 3<&-
case "$answer" in "HTTP/1.1 200 OK"*) ;; *) fail "GET / answered '${answer%%$'\r'*}'" ;; esac
# The default store is made in the per-user data folder.
[ -f "$work/data/gatewarden-results/results.sqlite" ] || fail "no store in \$XDG_DATA_HOME/gatewarden-results"
# An idle connection and a kept-alive one that has had its answer do not hold the stop up.
exec 4<>"/dev/tcp/127.0.0.1/$port" 5<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to port $port"
printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&5
IFS= read -r -t 5 status_line <&5 || fail "no answer on a kept-alive connection"
case "$status_line" in "HTTP/1.1 200 OK"*) ;; *) fail "the kept-alive connection was answered '${status_line%%$'\r'*}'" ;; esac
kill -TERM "$pid"
start=$(date +%s%N)
status=0
wait "$pid" || status=$?
took=$((($(date +%s%N) - start) / 1000000))
pid=
exec 4<&- 5<&-
[ "$status" -eq 0 ] || fail "SIGTERM ended it with exit code $status"
[ "$took" -lt 2000 ] || fail "SIGTERM took $took ms with two connections open"

# An unusable store is refused before listening: nothing on standard output, exit code 1.
for db in "" ":memory:" "$work"; do
  status=0
  "$prog" --listen 127.0.0.1:0 --db "$db" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "--db '$db' gave exit code $status"
  [ ! -s "$work/out" ] || fail "--db '$db' listened: $(cat "$work/out")"
done

status=0
"$prog" --listen nowhere >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "--listen nowhere gave exit code $status"
echo PASS
