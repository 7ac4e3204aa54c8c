#!/bin/sh
# Starts or stops the PostgreSQL cluster that the store tests share: Debian's server binaries, a fresh
# folder under /tmp, a Unix socket in that folder and no TCP port, run as an unprivileged user.
# Usage: postgres-cluster.sh start|stop STATE_FOLDER
# start writes STATE_FOLDER/address: the cluster's address, or one line saying why there is none
# (the tests then skip with that line).
set -u
action=$1
state=$2
mkdir -p "$state"
address=$state/address

say_skip() {
  echo "PostgreSQL store tests skipped: $*" | tee "$address"
  exit 0
}

if [ "$action" = stop ]; then
  if [ -f "$state/folder" ]; then
    folder=$(cat "$state/folder")
    if [ -f "$folder/run-as" ]; then as=$(cat "$folder/run-as"); else as=; fi
    if [ -n "$as" ]; then
      runuser -u "$as" -- "$(cat "$folder/bin")/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1
    else
      "$(cat "$folder/bin")/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1
    fi
    rm -rf "$folder"
    rm -f "$state/folder"
  fi
  rm -f "$address"
  exit 0
fi

bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
{ [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ]; } || say_skip "no PostgreSQL server (Debian package postgresql)"

folder=$(mktemp -d /tmp/gw_pg_XXXXXX) || say_skip "no temporary folder"
echo "$folder" > "$state/folder"
echo "$bin" > "$folder/bin"
# The server refuses to run as root: as root, the folder goes to the unprivileged user nobody.
as=
if [ "$(id -u)" -eq 0 ]; then
  command -v runuser >/dev/null 2>&1 || say_skip "running as root and runuser is missing"
  as=nobody
  echo "$as" > "$folder/run-as"
  chown "$as" "$folder"
fi
run() {
  if [ -n "$as" ]; then runuser -u "$as" -- "$@"; else "$@"; fi
}
chmod 700 "$folder"
if ! run "$bin/initdb" -D "$folder/data" -U gwtest -A trust -E UTF8 --locale=C --no-sync >"$state/initdb.log" 2>&1; then
  say_skip "initdb failed (see $state/initdb.log)"
fi
# Test data need not survive a crash of the test machine: no syncing keeps the tests quick.
if ! run "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >"$state/pg_ctl.log" 2>&1; then
  cp "$folder/server.log" "$state/server.log" 2>/dev/null
  say_skip "the server did not start (see $state/server.log)"
fi
echo "postgresql://gwtest@/postgres?host=$folder" > "$address"
echo "PostgreSQL test cluster: $(cat "$address")"
