#!/usr/bin/env bash
# The real zelks binary on the display, driven like a player: it starts full
# screen, Ctrl+F gives a 1280 x 720 window at (20, 20) and back, Escape on the
# main menu ends it with status 0, and closing the window ends it too.
# Needs a display, xdotool and wmctrl; a light window manager is started when
# none runs, since X ignores full screen without one.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" xdpyinfo xprop

screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')

# Prints "WxH X,Y": the size of the window's drawable area and where the
# window stands, its window manager's frame included (what a player sees move).
geometry() {
    local info x y w h left=0 top=0 extents
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
    if [ -n "$extents" ]; then
        left=$(cut -d, -f1 <<<"$extents" | tr -d ' ')
        top=$(cut -d, -f3 <<<"$extents" | tr -d ' ')
    fi
    echo "${w}x${h} $((x - left)),$((y - top))"
}

# Waits up to 5 s for the geometry to become $2.
expect_geometry() {
    local got
    for _ in $(seq 50); do
        got=$(geometry "$1")
        [ "$got" = "$2" ] && return 0
        sleep 0.1
    done
    fail "window is $got, expected $2"
}

# Ctrl held a moment, as a player holds it: the game samples the held keys
# once a frame, and the first frame (loading the assets) can take a while
ctrl_f() {
    xdotool keydown ctrl && sleep 0.3 && xdotool key f && sleep 0.3 && xdotool keyup ctrl
}

start_game
id=$(window_of_game) || fail "no window"
xdotool windowactivate --sync "$id" >/dev/null 2>&1
expect_geometry "$id" "$screen 0,0"

ctrl_f
expect_geometry "$id" "1280x720 20,20"
ctrl_f
expect_geometry "$id" "$screen 0,0"

xdotool key Escape
expect_exit 0

start_game
id=$(window_of_game) || fail "no window the second time"
wmctrl -i -c "$id"
expect_exit 0

# failed start-ups show the message box and end with status -1, never a
# crash: no video driver at all, and a driver without OpenGL
SDL_VIDEODRIVER=nosuchdriver "$zelks" 2>"$work/stderr" >/dev/null &
game_pid=$!
box=$(error_box) || fail "no message box"
wmctrl -i -c "$box"
expect_exit 255
message=$(cat "$work/stderr")
[ "$message" = "Couldn't initialize SDL: nosuchdriver not available." ] || fail "message: $message"
DISPLAY= SDL_VIDEODRIVER=dummy timeout 10 "$zelks" >/dev/null 2>&1
status=$?
[ "$status" = 255 ] || fail "no OpenGL: status $status, expected 255"

echo PASS
