#!/usr/bin/env bash
# The real zelks binary on an X server without a window manager, where
# desktop full screen leaves the window at its windowed 1280 x 720 while SDL
# reports the screen's size: the picture is drawn to the window as it really
# is, so the main menu's banner and top entry show, and a click on "Hotseat"
# opens the map selection.
set -u
NO_WINDOW_MANAGER=1
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" python3
source "$(dirname "$0")/../window_geometry.sh"

start_game
wait_for_window
window_area
[ "${width}x${height}" = 1280x720 ] || fail "the window is ${width}x${height}, not the windowed 1280x720"

read -r banner_x banner_y < <(pixel 0.3 0.9)
read -r entry_x entry_y < <(menu_entry 0)
wait_for_screen "the banner at the window's top" shows blue "$banner_x" "$banner_y" 20 -ge 90
# "Hotseat" starts highlighted, in a blue of its own
shows blue "$entry_x" "$entry_y" 40 -ge 8 || fail "no highlighted top entry ($seen)"

xdotool mousemove "$entry_x" "$entry_y" click 1
wait_for_screen "the map selection, which has no banner" shows blue "$banner_x" "$banner_y" 20 -le 5

xdotool key Escape key Escape
wait_for_exit 0
echo PASS
