# Shell helpers for driving the real program on an X display with xdotool; sourced by end-to-end scripts.
# Window names are matched whole; positions are client points inside the drawn 3-pixel dialog frame.

# Waits until a visible window with this name exists and prints the newest one's id.
xdo_wait_window() {
    local name=$1 id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | tail -1 || true)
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
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | grep -vx "$other" | tail -1 || true)
        if [[ -n $id ]]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}
# Waits until no visible window has this name.
xdo_wait_gone() {
    local name=$1
    for _ in $(seq 50); do
        if ! xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1; then return 0; fi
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
