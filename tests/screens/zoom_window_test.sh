#!/usr/bin/env bash
# Zoom in the real zelks binary, driven with xdotool: Grand Plains, eight
# notches of the wheel over Player 1's army, a move queued by clicking a
# zelk and the hex above it as the zoomed board shows them, and the turn
# resolved; the screenshots must show the zelk where the zoomed view draws
# it, before and after. Every wait is a bounded poll of the screen.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" import convert python3

start_game
id=$(window_of_game) || fail "no window"
xdotool windowactivate --sync "$id" >/dev/null 2>&1
read -r width height < <(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

# Pixel positions, from the top-left corner, as the game places the grid:
# fitted below the top tenth, then zoomed notch by notch around the mouse,
# the middle of the area kept on the grid (the game's own rule).
cat >"$work/view.py" <<PY
import sys
w, h = $width, $height
aspect = w / h
cols = rows = 100
area = (0.0, 0.0, aspect, 0.9)
r0 = min(2 * aspect / (3 * cols + 1), 0.9 / (2 * rows + 1) * 1.1547005)
ox = aspect / 2 - r0 * (3 * cols + 1) / 4
oy = 0.45 - r0 * 1.7320508 * (rows + 0.5) / 2

def centre(c, row, r, ox, oy):
    half = r * 0.8660254
    return ox + r + 1.5 * r * c, oy + half + 2 * half * row + (half if c % 2 else 0)

def clamp(centre, extent):
    return min(max(centre, 0), extent)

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
    print(*pixel(*centre(int(sys.argv[2]), int(sys.argv[3]), r0, ox, oy)))
elif cmd == "zoomed":
    mx, my = centre(int(sys.argv[4]), int(sys.argv[5]), r0, ox, oy)
    print(*pixel(*centre(int(sys.argv[2]), int(sys.argv[3]), *zoomed(mx, my, int(sys.argv[6])))))
elif cmd == "point":
    print(*pixel(float(sys.argv[2]), float(sys.argv[3])))
PY
view() { python3 "$work/view.py" "$@"; }

# Share of the pixels in a square around a point that carry Player 1's
# colour, a clear blue over red and green; Player 2's red; or the light
# grey of an arrow being built.
share() {
    convert "$work/shot.png" -crop "$4x$4+$(($2 - $4 / 2))+$(($3 - $4 / 2))" +repage txt:- |
        awk -F'[(),]' -v want="$1" 'NR > 1 { n++
            if (want == "blue" && $5 > $3 + 50 && $5 > $4 + 40) k++
            if (want == "red" && $3 > $4 + 80 && $3 > $5 + 80) k++
            if (want == "grey" && $3 > 170 && $3 - $4 < 12 && $4 - $3 < 12 && $4 - $5 < 12 && $5 - $4 < 12) k++ } END { printf "%d\n", 100 * k / n }'
}
shot() { import -window root "$work/shot.png"; }
# Polls the screen up to 40 times (about 10 s) until a colour's share in a
# square is at least, or at most, a figure.
wait_until() {
    local colour=$1 x=$2 y=$3 size=$4 test=$5 figure=$6 what=$7
    for _ in $(seq 40); do
        shot
        [ "$(share "$colour" "$x" "$y" "$size")" "$test" "$figure" ] && return 0
        sleep 0.25
    done
    fail "$what (last $(share "$colour" "$x" "$y" "$size") % $colour)"
}

# main menu, "Hotseat", Grand Plains
read -r x y < <(view point "$(python3 -c "print($width / $height / 2)")" 0.8)
xdotool mousemove "$x" "$y" click 1
wait_until blue "$x" "$y" 9 -ge 0 "no map selection"
xdotool type --delay 40 "Grand Plains"
xdotool key Return
read -r fx fy < <(view fitted 2 2)
wait_until blue "$fx" "$fy" 5 -ge 40 "Grand Plains did not open with a zelk of Player 1 at (2, 2)"

# eight notches over that zelk
xdotool mousemove "$fx" "$fy"
xdotool click --repeat 8 --delay 40 4
read -r zx zy < <(view zoomed 2 2 2 2 8)
read -r ux uy < <(view zoomed 2 3 2 2 8)
wait_until blue "$zx" "$zy" 15 -ge 40 "no zelk at (2, 2) where the zoomed view draws it"
[ "$(share blue "$ux" "$uy" 15)" -le 5 ] || fail "(2, 3) is not empty in the zoomed view"
[ "$(share grey "$ux" $(((zy + uy) / 2)) 5)" -le 5 ] || fail "an arrow shows before any click"
cp "$work/shot.png" "$work/zoomed-before.png"

# the zelk, then the hex above it once the arrow being built reaches there,
# so that the second click comes in a later frame
xdotool mousemove "$zx" "$zy" click 1
xdotool mousemove "$ux" "$uy"
wait_until grey "$ux" $(((zy + uy) / 2)) 5 -ge 30 "no arrow from (2, 2) to (2, 3)"
xdotool click 1
read -r sx sy < <(view point 0.05 0.95)
xdotool key space                   # Player 2 plans: the square turns red
wait_until red "$sx" "$sy" 15 -ge 80 "Player 2 did not get the turn"
xdotool key space                   # Player 2 passes: the turn resolves
wait_until blue "$ux" "$uy" 15 -ge 40 "the zelk did not reach (2, 3) in the zoomed view"
[ "$(share blue "$zx" "$zy" 15)" -le 5 ] || fail "(2, 2) still shows a zelk after the turn"
cp "$work/shot.png" "$work/zoomed-after.png"

# Home fits the board again: the zelk shows where the fitted view has it
xdotool key Home
read -r gx gy < <(view fitted 2 3)
wait_until blue "$gx" "$gy" 5 -ge 40 "Home did not bring back the fitted view"

# the game goes on: Escape asks, a second Escape leaves, a third quits
xdotool key Escape
xdotool key Escape
xdotool key Escape
expect_exit 0
echo PASS
