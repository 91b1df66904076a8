#!/usr/bin/env bash
# Zoom in the real zelks binary, driven with xdotool: Grand Plains, eight
# notches of the wheel over Player 1's army, a move queued by clicking a
# zelk and the hex above it where the zoomed board shows them, and the turn
# resolved; the screen must show the zelk where the zoomed view draws it,
# before and after, and Home must bring the fitted board back.
#
# The game reads the mouse position once a frame, so every input waits for
# the screen to show that the game has seen the one before it.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" python3

start_game
wait_for_window
wait_for_focus
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

source "$(dirname "$0")/../window_geometry.sh"

# Share, in percent, of the pixels in a square of side SIZE around a point of
# the latest screenshot that carry Player 1's colour (a clear blue over red
# and green), Player 2's (a clear red), or the light grey of an arrow.
share() {
    convert "$shot" -crop "$4x$4+$(($2 - $4 / 2))+$(($3 - $4 / 2))" +repage txt:- |
        awk -F'[(),]' -v want="$1" 'NR > 1 { n++
            if (want == "blue" && $5 > $3 + 50 && $5 > $4 + 40) k++
            if (want == "red" && $3 > $4 + 80 && $3 > $5 + 80) k++
            if (want == "grey" && $3 > 170 && $3 - $4 < 12 && $4 - $3 < 12 && $4 - $5 < 12 && $5 - $4 < 12) k++ }
            END { printf "%d\n", 100 * k / n }'
}
# COLOUR X Y SIZE -ge|-le PERCENT
shows() {
    local figure
    figure=$(share "$1" "$2" "$3" "$4")
    seen="$figure % $1 at $2,$3"
    [ "$figure" "$5" "$6" ]
}
# Not all black: the first frame has been drawn.
something_drawn() { [ "$(convert "$shot" -format '%[fx:maxima]' info:)" != 0 ]; }
# A rectangle of side 2r around a point, for waiting on what changes there.
around() { echo "$(($3 * 2))x$(($3 * 2))+$(($1 - $3))+$(($2 - $3))"; }

# The main menu, "Hotseat" (the highlight follows the mouse onto it first),
# then Grand Plains by name.
wait_for_screen "the main menu" something_drawn
for entry in 1 0; do
    read -r x y < <(menu_entry "$entry")
    xdotool mousemove "$x" "$y"
    wait_for_change
done
xdotool click 1
wait_for_change
xdotool type --delay 40 "Grand Plains"
xdotool key Return
read -r fx fy fr < <(hex g 100 100 2 2)
wait_for_screen "Grand Plains with a zelk of Player 1 at (2, 2)" shows blue "$fx" "$fy" 5 -ge 40

# eight notches over that zelk, once the game has the mouse there
screenshot
xdotool mousemove "$fx" "$fy"
wait_for_change "$(around "$fx" "$fy" "$fr")"
xdotool click --repeat 8 --delay 40 4
read -r zx zy zr < <(hex g 100 100 2 2 2 2 8)
read -r ux uy _ < <(hex g 100 100 2 3 2 2 8)
mid_y=$(((zy + uy) / 2))
wait_for_screen "the zelk at (2, 2) where the zoomed view draws it" shows blue "$zx" "$zy" 15 -ge 40
shows blue "$ux" "$uy" 15 -le 5 || fail "(2, 3) is not empty in the zoomed view ($seen)"
shows grey "$ux" "$mid_y" 5 -le 5 || fail "an arrow shows before any click ($seen)"
[ -z "${KEEP:-}" ] || cp "$shot" "$work/zoomed-before.ppm"

# a press and a release on the zelk (the zoom kept it under the mouse),
# then on the hex above it once the arrow being built reaches there; each
# step seen by the game before the next
press_at() {
    screenshot
    xdotool mousedown 1
    wait_for_change "$(around "$1" "$2" "$zr")"
    xdotool mouseup 1
    wait_for_change "$(around "$1" "$2" "$zr")"
}
[ $(((zx - fx) * (zx - fx) + (zy - fy) * (zy - fy))) -lt $((zr * zr / 4)) ] ||
    fail "the zoom moved the zelk from under the mouse ($fx,$fy to $zx,$zy)"
press_at "$zx" "$zy"
xdotool mousemove "$ux" "$uy"
wait_for_screen "the arrow from (2, 2) to (2, 3)" shows grey "$ux" "$mid_y" 5 -ge 30
press_at "$ux" "$uy"
read -r sx sy < <(pixel 0.05 0.95)
screenshot
xdotool key space                   # Player 2 plans: the square turns red
wait_for_screen "Player 2's turn" shows red "$sx" "$sy" 15 -ge 80
xdotool key space                   # Player 2 passes: the turn resolves
moved_and_left() { shows blue "$ux" "$uy" 15 -ge 40 && shows blue "$zx" "$zy" 15 -le 5; }
wait_for_screen "the zelk at (2, 3) and none at (2, 2) in the zoomed view" moved_and_left
[ -z "${KEEP:-}" ] || cp "$shot" "$work/zoomed-after.ppm"

# Home fits the board again: the zelk shows where the fitted view has it
xdotool key Home
read -r gx gy _ < <(hex g 100 100 2 3)
wait_for_screen "the fitted view after Home" shows blue "$gx" "$gy" 5 -ge 40

# the game goes on: Escape asks, a second Escape leaves, a third quits
xdotool key Escape
wait_for_change
xdotool key Escape
wait_for_change
xdotool key Escape
wait_for_exit 0
echo PASS
