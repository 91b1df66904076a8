#!/usr/bin/env bash
# A hot-seat turn in the real zelks binary, played with xdotool like a player:
# main menu, "Hotseat", the "Duel" map, one move, Space for both players; the
# screenshot after the resolution must show the zelk at its new hex.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" import convert python3

start_game
id=$(window_of_game) || fail "no window"
xdotool windowactivate --sync "$id" >/dev/null 2>&1
sleep 1

read -r width height < <(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

source "$(dirname "$0")/../window_geometry.sh"

# Share of the pixels in a 21 x 21 square around a point that carry player
# 0's colour, a clear blue over red and green.
blue_share() {
    convert "$1" -crop "21x21+$(($2 - 10))+$(($3 - 10))" +repage txt:- |
        awk -F'[(),]' 'NR > 1 { n++; if ($5 > $3 + 50 && $5 > $4 + 40) b++ } END { printf "%d\n", 100 * b / n }'
}

click_at() { xdotool mousemove "$1" "$2"; sleep 0.15; xdotool click 1; sleep 0.3; }

read -r x y < <(menu_entry 0)
click_at "$x" "$y"                  # "Hotseat": the search box has the focus
xdotool type --delay 60 "Duel"
xdotool key Return
sleep 0.5

read -r fx fy < <(hex 5 6 0 1)
read -r tx ty < <(hex 5 6 1 1)
import -window root "$work/before.png"
[ "$(blue_share "$work/before.png" "$fx" "$fy")" -ge 40 ] || fail "no zelk of player 0 at (0, 1) before the move"
[ "$(blue_share "$work/before.png" "$tx" "$ty")" -le 5 ] || fail "(1, 1) is not empty before the move"

click_at "$fx" "$fy"                # the zelk at (0, 1)
click_at "$tx" "$ty"                # to its neighbour (1, 1)
xdotool key space
sleep 0.3
xdotool key space                   # player 1 passes: the turn resolves
sleep 3

import -window root "$work/after.png"
moved=$(blue_share "$work/after.png" "$tx" "$ty")
left=$(blue_share "$work/after.png" "$fx" "$fy")
[ "$moved" -ge 40 ] || fail "the zelk is not at (1, 1) after the turn ($moved % blue)"
[ "$left" -le 5 ] || fail "(0, 1) still shows a zelk after the turn ($left % blue)"

# the game goes on: Escape asks, a second Escape leaves, a third quits
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool key Escape
expect_exit 0
echo PASS
