#!/usr/bin/env bash
# The map editor in the real zelks binary, driven with xdotool like a player:
# a map made from the built-in one (tiles erased and painted, an object, a
# zelk of each player, a column added on the left and the top row removed),
# saved under a name and checked byte for byte against what those edits
# must give; then, in a fresh start of the game, opened again, saved again
# unchanged, and played for one turn from "Hotseat".
#
# Every wait is a bounded poll for something the game shows or writes.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" import convert python3 md5sum cmp stat

map_name="Made Here"
map_file="$work/maps/$map_name"

# Polls a command every 50 ms until it succeeds; fails the test after SECONDS.
poll() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${seconds} s in vain: $what"
        sleep 0.05
    done
}

screen_hash() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
last_hash=
screen_differs() {
    local now
    now=$(screen_hash)
    [ "$now" != "$last_hash" ] || return 1
    last_hash=$now
}
# After an input, until the screen shows something new.
changed() { poll 10 "the screen to change after $1" screen_differs; }

window_viewable() { xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Waits for the game's window and its first drawn frame, and learns its geometry.
open_window() {
    id=$(window_of_game) || fail "no window"
    poll 10 "the window to be mapped" window_viewable
    xdotool windowactivate --sync "$id" >/dev/null 2>&1
    read -r left top width height < <(xwininfo -id "$id" | awk '
        /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    # a screen all black, as before the first frame, counts as nothing drawn yet
    last_hash=$(import -window root -depth 8 rgb:- 2>/dev/null | tr -c '\0' '\0' | md5sum | cut -d' ' -f1)
    poll 10 "the main menu to be drawn" screen_differs
}

# Screen pixel of a point in window-height units; of a hex's centre with the
# grid fitted as the editor (e) or the game screen (g) fits it.
pixel() { python3 -c "h=$height; print($left + round($1 * h), $top + round((1 - $2) * h))"; }
hex() {
    python3 - "$@" <<EOF
import sys
where, cols, rows, c, row = sys.argv[1], *map(int, sys.argv[2:])
w, h = $width, $height
aspect = w / h
if where == 'e':
    x0, y0, x1, y1 = 0.1, 0.14, aspect - 0.15, 0.85
else:
    x0, y0, x1, y1 = 0, 0, aspect, 0.9
dx, dy = x1 - x0, y1 - y0
r = min(2 * dx / (3 * cols + 1), dy / (2 * rows + 1) * 1.1547005)
view_x = x0 + dx / 2 - r * (3 * cols + 1) / 4
view_y = y0 + dy / 2 - r * 1.7320508 * (rows + 0.5) / 2
half = r * 0.8660254
x = view_x + r + 1.5 * r * c
y = view_y + half + 2 * half * row + (half if c % 2 else 0)
print($left + round(x * h), $top + round((1 - y) * h))
EOF
}

# Share of a 21 x 21 square around a pixel in player 0's blue or player 1's red.
colour_share() {
    import -window root -crop "21x21+$(($2 - 10))+$(($3 - 10))" +repage txt:- 2>/dev/null |
        awk -F'[(),]' -v want="$1" 'NR > 1 { n++
            if (want == "blue" && $5 > $3 + 50 && $5 > $4 + 40) k++
            if (want == "red" && $3 > $4 + 50 && $3 > $5 + 60) k++
            if (want == "dark" && $3 + $4 + $5 < 60) k++ }
            END { printf "%d\n", 100 * k / n }'
}
shows() { [ "$(colour_share "$1" "$2" "$3")" -ge "$4" ]; }

move_to() { xdotool mousemove "$1" "$2"; changed "moving to $1, $2"; }
click() { xdotool click "$1"; changed "a click of button $1"; }
# The menus read the mouse where the frame finds it: no change to wait for on the way.
menu_entry() { read -r x y < <(pixel "$middle" "$1"); xdotool mousemove "$x" "$y"; click 1; }
key() { xdotool key "$1"; changed "the key $1"; }
at_hex() { read -r x y < <(hex "$@"); move_to "$x" "$y"; }
at_point() { read -r x y < <(pixel "$1" "$2"); move_to "$x" "$y"; }
file_there() { [ -f "$map_file" ]; }
file_replaced() { [ -f "$map_file" ] && [ "$(stat -c %i "$map_file")" != "$1" ]; }

# ---- a map made in the editor -------------------------------------------
start_game
open_window
middle=$(python3 -c "print($width / $height / 2)")
menu_entry 0.5                            # "Create a map": the built-in 5 x 6 map
key t
at_hex e 5 6 2 0; click 3                 # erase (2, 0)
at_hex e 5 6 1 4; click 3                 # erase (1, 4) ...
click 1                                   # ... and paint it back
at_hex e 5 6 3 4
xdotool keydown shift; click 1; xdotool keyup shift   # Shift-click erases (3, 4)
key b
at_hex e 5 6 2 3; click 1                 # an object on (2, 3)
key 1
at_hex e 5 6 1 2; click 1                 # player 0's zelk on (1, 2)
key 2
at_hex e 5 6 3 2; click 1                 # player 1's zelk on (3, 2)
at_point 0.05 0.47; click 1               # a column more on the left
at_point "$(python3 -c "print($middle + 0.03)")" 0.9; click 1   # the top row less
key ctrl+s                                # untitled: "Save as..."
xdotool type --delay 40 "$map_name"
xdotool key Return
poll 10 "the map file to be written" file_there

# the same edits, done to the built-in map here
python3 - "$map_file" <<'EOF' || fail "the saved map is not the map that was made"
import struct, sys
w, h = 5, 6
tiles = [[1] * w for _ in range(h)]
objects = [[0] * w for _ in range(h)]
zelks = [(0, y, 0) for y in range(1, 5)] + [(4, y, 1) for y in range(1, 5)]
tiles[0][2] = 0
tiles[4][3] = 0
objects[3][2] = 1
zelks += [(1, 2, 0), (3, 2, 1)]
# one column more on the left, then the top row less
tiles = [[1] + row for row in tiles][:5]
objects = [[0] + row for row in objects][:5]
zelks = [(x + 1, y, p) for x, y, p in zelks]
w, h = 6, 5
data = struct.pack('<IIBBHHHh', 2, 2, 2, 0, w, h, 150, 25)
data += bytes(c for row in tiles for c in row) + bytes(c for row in objects for c in row)
data += struct.pack('<I', len(zelks)) + b''.join(struct.pack('<HHB', *z) for z in zelks)
saved = open(sys.argv[1], 'rb').read()
if saved != data:
    print('saved   ', saved.hex())
    print('expected', data.hex())
    sys.exit(1)
EOF
cp "$map_file" "$work/first-save"

at_hex e 6 5 0 0                          # where the tool's preview shows
key Escape                                # the tool goes
key Escape                                # saved: back to the main menu
xdotool key Escape                        # and the game ends
expect_exit 0

# ---- a fresh start: open it, save it unchanged -----------------------------
start_game
open_window
menu_entry 0.5                            # "Create a map"
key ctrl+o
xdotool type --delay 40 "$map_name"
key Return
read -r bx by < <(hex e 6 5 2 2)
read -r rx ry < <(hex e 6 5 4 2)
read -r hx hy < <(hex e 6 5 3 0)
poll 10 "player 0's zelk on (2, 2) of the opened map" shows blue "$bx" "$by" 40
shows red "$rx" "$ry" 40 || fail "no zelk of player 1 on (4, 2) of the opened map"
shows dark "$hx" "$hy" 90 || fail "(3, 0) of the opened map is not a hole"
inode=$(stat -c %i "$map_file")
xdotool key ctrl+s                        # named now: saved at once
poll 10 "the map to be saved again" file_replaced "$inode"
cmp -s "$map_file" "$work/first-save" || fail "the map read back and saved again differs"

# ---- one turn of it from "Hotseat" -----------------------------------------
key Escape                                # nothing unsaved: the main menu
menu_entry 0.8                            # "Hotseat": the search box has the focus
xdotool type --delay 40 "$map_name"
key Return
read -r fx fy < <(hex g 6 5 2 2)
read -r tx ty < <(hex g 6 5 2 1)
poll 10 "the game screen with player 0's zelk on (2, 2)" shows blue "$fx" "$fy" 40
# the game screen reads the hover once a frame: press and release in frames
# of their own (the held button tints the hex), then the neighbour
at_hex g 6 5 2 2
xdotool mousedown 1; changed "pressing on the zelk"
xdotool mouseup 1; changed "releasing on the zelk"
at_hex g 6 5 2 1                          # the pending move's arrow follows
click 1                                   # queued: 50 points spent
key space                                 # player 1 plans
xdotool key space                         # and passes: the turn resolves
poll 15 "the zelk to arrive on (2, 1)" shows blue "$tx" "$ty" 40
[ "$(colour_share blue "$fx" "$fy")" -le 5 ] || fail "(2, 2) still shows a zelk after the turn"

# the game goes on: Escape asks, a second Escape leaves, a third quits
key Escape
key Escape
xdotool key Escape
expect_exit 0
echo PASS
