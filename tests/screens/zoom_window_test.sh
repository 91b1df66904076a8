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

# Pixel positions, from the top-left corner, as the game places the grid:
# fitted below the top tenth, then zoomed notch by notch around the mouse,
# the middle of the area kept on the grid (the game's own rule).
cat >"$work/view.py" <<PY
import sys
w, h = $width, $height
aspect = w / h
cols = rows = 100
r0 = min(2 * aspect / (3 * cols + 1), 0.9 / (2 * rows + 1) * 1.1547005)
ox = aspect / 2 - r0 * (3 * cols + 1) / 4
oy = 0.45 - r0 * 1.7320508 * (rows + 0.5) / 2

def centre(c, row, r, ox, oy):
    half = r * 0.8660254
    return ox + r + 1.5 * r * c, oy + half + 2 * half * row + (half if c % 2 else 0)

def clamp(centre, extent):
    return min(max(centre, 0), extent)

# the mouse stands on a whole pixel
def on_pixel(x, y):
    return round(x * h) / h, (h - 1 - round((1 - y) * h)) / h

def zoomed(mx, my, notches):
    zoom, r, x, y = 1.0, r0, ox, oy
    deepest = 0.1 / (1.7320508 * r0)
    for _ in range(notches):
        held = ((mx - x) / r, (my - y) / r)
        zoom = min(zoom * 1.25, deepest)
        r = r0 * zoom
        cx = clamp(held[0] + (aspect / 2 - mx) / r, (3 * cols + 1) / 2)
        cy = clamp(held[1] + (0.45 - my) / r, 0.8660254 * (2 * rows + 1))
        x, y = aspect / 2 - r * cx, 0.45 - r * cy
    return r, x, y

def pixel(x, y):
    return round(x * h), round((1 - y) * h)

cmd = sys.argv[1]
if cmd == "fitted":
    print(*pixel(*centre(int(sys.argv[2]), int(sys.argv[3]), r0, ox, oy)), round(r0 * h))
elif cmd == "zoomed":
    mx, my = on_pixel(*centre(int(sys.argv[4]), int(sys.argv[5]), r0, ox, oy))
    r, x, y = zoomed(mx, my, int(sys.argv[6]))
    print(*pixel(*centre(int(sys.argv[2]), int(sys.argv[3]), r, x, y)), round(r * h))
elif cmd == "point":
    print(*pixel(float(sys.argv[2]), float(sys.argv[3])))
PY
view() { python3 "$work/view.py" "$@"; }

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
centre=$(python3 -c "print($width / $height / 2)")
for entry_y in 0.7 0.8; do
    read -r x y < <(view point "$centre" "$entry_y")
    xdotool mousemove "$x" "$y"
    wait_for_change
done
xdotool click 1
wait_for_change
xdotool type --delay 40 "Grand Plains"
xdotool key Return
read -r fx fy fr < <(view fitted 2 2)
wait_for_screen "Grand Plains with a zelk of Player 1 at (2, 2)" shows blue "$fx" "$fy" 5 -ge 40

# eight notches over that zelk, once the game has the mouse there
screenshot
xdotool mousemove "$fx" "$fy"
wait_for_change "$(around "$fx" "$fy" "$fr")"
xdotool click --repeat 8 --delay 40 4
read -r zx zy zr < <(view zoomed 2 2 2 2 8)
read -r ux uy _ < <(view zoomed 2 3 2 2 8)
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
read -r sx sy < <(view point 0.05 0.95)
screenshot
xdotool key space                   # Player 2 plans: the square turns red
wait_for_screen "Player 2's turn" shows red "$sx" "$sy" 15 -ge 80
xdotool key space                   # Player 2 passes: the turn resolves
moved_and_left() { shows blue "$ux" "$uy" 15 -ge 40 && shows blue "$zx" "$zy" 15 -le 5; }
wait_for_screen "the zelk at (2, 3) and none at (2, 2) in the zoomed view" moved_and_left
[ -z "${KEEP:-}" ] || cp "$shot" "$work/zoomed-after.ppm"

# Home fits the board again: the zelk shows where the fitted view has it
xdotool key Home
read -r gx gy _ < <(view fitted 2 3)
wait_for_screen "the fitted view after Home" shows blue "$gx" "$gy" 5 -ge 40

# the game goes on: Escape asks, a second Escape leaves, a third quits
xdotool key Escape
wait_for_change
xdotool key Escape
wait_for_change
xdotool key Escape
wait_for_exit 0
echo PASS
