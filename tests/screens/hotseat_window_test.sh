#!/usr/bin/env bash
# A hot-seat turn in the real zelks binary, played with xdotool like a player:
# main menu, "Hotseat", the "Duel" map, one move, Space for both players; the
# screen after the resolution must show the zelk at its new hex.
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

# Share, in percent, of the pixels in a 21 x 21 square around a point of the
# latest screenshot that carry player 0's colour, a clear blue over red and green.
blue_share() {
    convert "$shot" -crop "21x21+$(($1 - 10))+$(($2 - 10))" +repage txt:- |
        awk -F'[(),]' 'NR > 1 { n++; if ($5 > $3 + 50 && $5 > $4 + 40) b++ } END { printf "%d\n", 100 * b / n }'
}
blue_at_least() {
    local share
    share=$(blue_share "$2" "$3")
    seen="$share % blue at $2,$3"
    [ "$share" -ge "$1" ]
}
blue_at_most() {
    local share
    share=$(blue_share "$2" "$3")
    seen="$share % blue at $2,$3"
    [ "$share" -le "$1" ]
}
# The square at the top left in player 1's colour, a clear red.
player_1_square() {
    local x y
    read -r x y < <(pixel 0.05 0.95)
    convert "$shot" -crop "1x1+$x+$y" +repage txt:- |
        awk -F'[(),]' 'NR == 2 { red = $3 > $5 + 80 && $3 > $4 + 50 } END { exit !red }'
}
# Not all black: the first frame has been drawn.
something_drawn() { [ "$(convert "$shot" -format '%[fx:maxima]' info:)" != 0 ]; }

# A rectangle of side 2r around a hex, for waiting on what changes there.
around() { echo "$(($3 * 2))x$(($3 * 2))+$(($1 - $3))+$(($2 - $3))"; }

# Moves the pointer, then presses and releases the left button, each step
# seen by the game before the next: the hovered hex lights up green, and blue
# while a button is held.
click_in() {
    local region
    region=$(around "$1" "$2" "$3")
    screenshot
    xdotool mousemove "$1" "$2"
    wait_for_change "$region"
    xdotool mousedown 1
    wait_for_change "$region"
    xdotool mouseup 1
    wait_for_change "$region"
}

# The highlight follows the mouse: first onto the second entry, so that the
# move onto the first, which starts highlighted, shows too.
wait_for_screen "the main menu" something_drawn
centre=$(python3 -c "print($width / $height / 2)")
for entry_y in 0.7 0.8; do
    read -r x y < <(pixel "$centre" "$entry_y")
    xdotool mousemove "$x" "$y"
    wait_for_change
done
xdotool click 1                     # "Hotseat": the search box has the focus
wait_for_change
xdotool type --delay 60 "Duel"
xdotool key Return

read -r fx fy r < <(hex g 5 6 0 1)
read -r tx ty _ < <(hex g 5 6 1 1)
wait_for_screen "a zelk of player 0 at (0, 1) before the move" blue_at_least 40 "$fx" "$fy"
blue_at_most 5 "$tx" "$ty" || fail "(1, 1) is not empty before the move ($seen)"
[ -z "${KEEP:-}" ] || cp "$shot" "$work/before.ppm"

click_in "$fx" "$fy" "$r"           # the zelk at (0, 1)
click_in "$tx" "$ty" "$r"           # to its neighbour (1, 1)
xdotool key space
wait_for_screen "player 1's turn" player_1_square
xdotool key space                   # player 1 passes: the turn resolves

moved_and_left() { blue_at_least 40 "$tx" "$ty" && blue_at_most 5 "$fx" "$fy"; }
wait_for_screen "the zelk at (1, 1) and none at (0, 1) after the turn" moved_and_left
[ -z "${KEEP:-}" ] || cp "$shot" "$work/after.ppm"

# the game goes on: Escape asks, a second Escape leaves, a third quits
xdotool key Escape
wait_for_change
xdotool key Escape
wait_for_change
xdotool key Escape
wait_for_exit 0
echo PASS
