#!/usr/bin/env bash
# The real zelks binary on the display, driven like a player: it starts full
# screen, Ctrl+F gives a 1280 x 720 window at (20, 20) and back, Escape on the
# main menu ends it with status 0, and closing the window ends it too.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" xdpyinfo

screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')

# Ctrl is held until the window has changed, as a player holds it: the game
# reads the held keys once a frame, and a frame can take a while
ctrl_f_gives() {
    wait_for_focus
    xdotool keydown ctrl key f
    wait_for_geometry "$1"
    xdotool keyup ctrl
}

start_game
wait_for_window
wait_for_geometry "$screen 0,0"
ctrl_f_gives "1280x720 20,20"
ctrl_f_gives "$screen 0,0"

wait_for_focus
xdotool key Escape
wait_for_exit 0

start_game
wait_for_window
wmctrl -i -c "$window"
wait_for_exit 0

# failed start-ups show the message box and end with status -1, never a
# crash: no video driver at all, and no OpenGL library to be had (without a
# display at all the game only says so: no_display_test.sh)
failed_start_shows() {
    env "$1" "$zelks" 2>"$work/stderr" >/dev/null &
    game_pid=$!
    wait_for_error_box
    wmctrl -i -c "$box"
    wait_for_exit 255
    message=$(cat "$work/stderr")
    [ "$message" = "$2" ] || fail "$1: message: $message"
}
failed_start_shows SDL_VIDEODRIVER=nosuchdriver "Couldn't initialize SDL: nosuchdriver not available."
failed_start_shows SDL_OPENGL_LIBRARY=libnosuchgl.so \
    "Failed loading libnosuchgl.so: libnosuchgl.so: cannot open shared object file: No such file or directory"

echo PASS
