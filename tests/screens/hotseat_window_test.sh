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

# Pixel position, from the top-left corner, of a point in window-height
# units; of the main menu's first entry; of the Duel map's hexes, fitted as
# the game screen fits a board into the window below its top tenth.
pixel() { python3 -c "h=$height; print(round($1 * h), round((1 - $2) * h))"; }
hex() {
    python3 - "$1" "$2" <<EOF
import sys
w, h = $width, $height
aspect = w / h
cols, rows = 5, 6
r = min(2 * aspect / (3 * cols + 1), 0.9 / (2 * rows + 1) * 1.1547005)
view_x = aspect / 2 - r * (3 * cols + 1) / 4
view_y = 0.45 - r * 1.7320508 * (rows + 0.5) / 2
c, row = int(sys.argv[1]), int(sys.argv[2])
half = r * 0.8660254
x = view_x + r + 1.5 * r * c
y = view_y + half + 2 * half * row + (half if c % 2 else 0)
print(round(x * h), round((1 - y) * h))
EOF
}

# Share of the pixels in a 21 x 21 square around a point that carry player
# 0's colour, a clear blue over red and green.
blue_share() {
    convert "$1" -crop "21x21+$(($2 - 10))+$(($3 - 10))" +repage txt:- |
        awk -F'[(),]' 'NR > 1 { n++; if ($5 > $3 + 50 && $5 > $4 + 40) b++ } END { printf "%d\n", 100 * b / n }'
}

click_at() { xdotool mousemove "$1" "$2"; sleep 0.15; xdotool click 1; sleep 0.3; }

read -r x y < <(pixel "$(python3 -c "print($width / $height / 2)")" 0.8)
click_at "$x" "$y"                  # "Hotseat": the search box has the focus
xdotool type --delay 60 "Duel"
xdotool key Return
sleep 0.5

read -r fx fy < <(hex 0 1)
read -r tx ty < <(hex 1 1)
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
