# Shell helpers for driving the real program on an X display with xdotool; sourced by end-to-end scripts.
# Window names are matched whole, by gw_xfind (GW_XFIND), which reads titles stored as STRING and as
# UTF8_STRING alike, so the scripts hold in every locale; positions are client points inside the drawn
# 3-pixel dialog frame. Programs are started in a process group of their own (xdo_start) and ended
# with everything they started (xdo_stop).

# Ids of the windows titled exactly $1, oldest first; with a second argument, shown windows only.
xdo_find() {
    "${GW_XFIND:?GW_XFIND names the gw_xfind program}" ${2:+--visible} "$1" 2>/dev/null
}
# Starts a command in the background as the leader of a new process group; its id (= the group's) goes
# to xdo_pid. Standard error goes to file $1.
xdo_start() {
    local err=$1
    shift
    setsid "$@" 2>"$err" &
    xdo_pid=$!
}
# Ends the process group xdo_start made, if anything of it is left (a message box's own process, say).
xdo_stop() {
    [ -n "${xdo_pid:-}" ] || return 0
    kill -TERM -- "-$xdo_pid" 2>/dev/null
    sleep 0.2
    kill -KILL -- "-$xdo_pid" 2>/dev/null
    return 0
}

# Waits until a visible window with this name exists and prints the newest one's id.
xdo_wait_window() {
    local name=$1 id
    for _ in $(seq 100); do
        id=$(xdo_find "$name" visible | tail -1 || true)
        if [[ -n $id ]]; then echo "$id"; return 0; fi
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
        if [[ -n $id ]]; then echo "$id"; return 0; fi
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
