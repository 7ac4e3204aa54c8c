# The shared start and the helpers of the end-to-end scripts, which drive the real program on an X
# display with xdotool; sourced by them (and by run-on-xvfb.sh for the X server alone).
# xdo_begin makes the script's work folder and the exit trap that ends whatever was started (the
# program's process group, the X server, the script's own exit hooks) and removes the folder;
# xdo_private_desktop keeps the per-user folders and the desktop's opener inside it.
# Window names are matched whole, by gw_xfind (GW_XFIND), which reads titles stored as STRING and as
# UTF8_STRING alike, so the scripts hold in every locale; positions are client points inside the drawn
# 3-pixel dialog frame. Programs are started in a process group of their own (xdo_start) and ended
# with everything they started (xdo_stop).
# shellcheck shell=bash

# ---- the start of every script ----

xdo_exit_hooks=()
# A work folder of the script's own in $work; on exit (however the script ends) the exit hooks run, the
# program's process group and the X server are ended, and the folder is removed. The program gets no
# sound card.
xdo_begin() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/gw_e2e_XXXXXX") || {
        echo "FAIL: no work folder" >&2
        exit 1
    }
    xdo_on_exit xdo_cleanup
    export SDL_AUDIODRIVER=dummy
}
# Runs function $1 when the shell exits, also when it is ended by a hang-up, an interrupt or a
# termination (which would otherwise end bash without its exit trap).
xdo_on_exit() {
    # shellcheck disable=SC2064  # $1 is meant to be expanded now: the trap names this function
    trap "$1" EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}
# Runs function $1 on exit, before the program and the X server are ended (a server the script started).
xdo_at_exit() {
    xdo_exit_hooks+=("$1")
}
xdo_cleanup() {
    local hook
    for hook in ${xdo_exit_hooks[@]+"${xdo_exit_hooks[@]}"}; do "$hook" || true; done
    xdo_stop
    xdo_xvfb_stop
    if [ -n "${work:-}" ]; then rm -rf "$work"; fi
    return 0
}
# Ends the script with its reason; the program's standard error (the file xdo_start was given) follows
# when it holds anything.
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${xdo_err:-}" ] && [ -s "$xdo_err" ]; then tail -n 40 "$xdo_err" | sed 's/^/  stderr: /' >&2; fi
    exit 1
}

# The per-user folders inside $work (the program keeps state.dat in $XDG_DATA_HOME/gatewarden) and no
# desktop session, so the desktop's handler lookup finds nothing installed; a recorder stands in for the
# desktop's opener and the browser: xdg-open first on PATH and $BROWSER both append every address they
# are given to $opened, one line each, and nothing installed is started.
xdo_private_desktop() {
    export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_DATA_DIRS=$work/share \
        XDG_CONFIG_DIRS=$work/etc XDG_CACHE_HOME=$work/cache HOME=$work/home
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS" "$XDG_CACHE_HOME" "$HOME"
    opened=$work/opened.txt
    xdo_standin_opener "$work/path" "$opened"
}
# Writes the recorder DIR/xdg-open, which appends its arguments to file LOG, puts DIR first on PATH and
# names the recorder in BROWSER: xdo_standin_opener DIR LOG.
xdo_standin_opener() {
    mkdir -p "$1"
    cat >"$1/xdg-open" <<REC
#!/bin/sh
printf '%s\n' "\$*" >> '$2'
REC
    chmod +x "$1/xdg-open"
    PATH="$1:$PATH"
    BROWSER="$1/xdg-open"
    export PATH BROWSER
}

# A fresh X server whose display number the server picks itself (-displayfd), so that tests started in
# parallel never race for the same display; DISPLAY names it, and it is stopped on exit (or by
# xdo_xvfb_stop). Screen $1, default 1024x768x24. False, with the server's log on standard error, when
# it did not start.
xdo_xvfb() {
    local screen=${1:-1024x768x24}
    xdo_xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/gw_xvfb_XXXXXX") || return 1
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -ac 3>"$xdo_xvfb_dir/display" 2>"$xdo_xvfb_dir/log" &
    xdo_xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$xdo_xvfb_dir/display" ] && break
        kill -0 "$xdo_xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$xdo_xvfb_dir/display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$xdo_xvfb_dir/log" >&2
        xdo_xvfb_stop
        return 1
    fi
    DISPLAY=":$(head -n 1 "$xdo_xvfb_dir/display")"
    export DISPLAY
}
xdo_xvfb_stop() {
    if [ -n "${xdo_xvfb_pid:-}" ]; then
        kill "$xdo_xvfb_pid" 2>/dev/null || true
        wait "$xdo_xvfb_pid" 2>/dev/null || true
        xdo_xvfb_pid=
    fi
    if [ -n "${xdo_xvfb_dir:-}" ]; then rm -rf "$xdo_xvfb_dir"; fi
    xdo_xvfb_dir=
    return 0
}

# ---- the program ----

# Starts a command in the background as the leader of a new process group; its id (= the group's) goes
# to xdo_pid and to pid. Standard error goes to file $1 (kept in xdo_err for fail).
xdo_start() {
    xdo_err=$1
    shift
    setsid "$@" 2>"$xdo_err" &
    xdo_pid=$!
    pid=$xdo_pid
}
# Ends the process group xdo_start made, if anything of it is left (a message box's own process, say).
# Safe under set -e, in the exit trap too, where a failed kill would end the clean-up half done.
xdo_stop() {
    [ -n "${xdo_pid:-}" ] || return 0
    kill -TERM -- "-$xdo_pid" 2>/dev/null || return 0  # nothing of it is left
    sleep 0.2
    kill -KILL -- "-$xdo_pid" 2>/dev/null || true
    return 0
}

# ---- windows ----

# Ids of the windows titled exactly $1, oldest first; with a second argument, shown windows only.
xdo_find() {
    "${GW_XFIND:?GW_XFIND names the gw_xfind program}" ${2:+--visible} "$1" 2>/dev/null
}
# Waits up to $2 tenths of a second for a window titled exactly $1 (shown, with a third argument) and
# prints the oldest one's id; gives up as soon as the program started by xdo_start has ended.
xdo_find_window() {
    local id
    for _ in $(seq 1 "$2"); do
        id=$(xdo_find "$1" ${3:+visible} | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then return 1; fi
        sleep 0.1
    done
    return 1
}
# Waits until a visible window with this name exists and prints the newest one's id.
xdo_wait_window() {
    local name=$1 id
    for _ in $(seq 100); do
        id=$(xdo_find "$name" visible | tail -1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Waits until a visible window with this name other than window $2 exists (a second dialog over the
# first) and prints the newest one's id.
xdo_wait_another_window() {
    local name=$1 other=$2 id
    for _ in $(seq 50); do
        id=$(xdo_find "$name" visible | grep -vx "$other" | tail -1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Waits until no visible window has this name.
xdo_wait_gone() {
    local name=$1
    for _ in $(seq 50); do
        if ! xdo_find "$name" visible >/dev/null; then return 0; fi
        sleep 0.1
    done
    return 1
}
# The screen position of window $1's client area, inside its 3-pixel dialog frame: "X Y".
xdo_client_origin() {
    local geometry x y
    geometry=$(xdotool getwindowgeometry --shell "$1") || return 1
    x=$(sed -n 's/^X=//p' <<<"$geometry")
    y=$(sed -n 's/^Y=//p' <<<"$geometry")
    echo "$((x + 3)) $((y + 3))"
}

# ---- input ----

# The pointer at client point (x, y) of window $1, arriving in two steps as a real mouse does.
xdo_point() {
    xdotool mousemove --window "$1" $(($2 + 3 - 4)) $(($3 + 3)) mousemove --window "$1" $(($2 + 3)) $(($3 + 3))
    sleep 0.3
}
xdo_click() {
    xdo_point "$@"
    xdotool click 1
    sleep 0.5
}
