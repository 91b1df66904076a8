#!/usr/bin/env bash
# The map editor in the real zelks binary, driven with xdotool like a player:
# a map made from the built-in one (tiles erased and painted, an object, a
# zelk of each player, a column added on the left and the top row removed),
# saved under a name and checked byte for byte against what those edits
# must give; then, in a fresh start of the game, opened again, saved again
# unchanged, and played for one turn from "Hotseat".
#
# The game reads the mouse and the held keys once a frame, so every input
# waits for the screen (or the map file) to show that the game has seen it.
set -u
source "$(dirname "$0")/../window_harness.sh" "$0" "$@" python3 cmp stat

map_name="Made Here"
map_file="$work/maps/$map_name"

# Not all black: the first frame has been drawn.
something_drawn() { [ "$(convert "$shot" -format '%[fx:maxima]' info:)" != 0 ]; }
# Waits for the game's window and its first frame, and learns its geometry.
open_window() {
    wait_for_window
    wait_for_focus
    read -r left top width height < <(xwininfo -id "$window" | awk '
        /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    wait_for_screen "the main menu" something_drawn
    middle=$(python3 -c "print($width / $height / 2)")
}

source "$(dirname "$0")/../window_geometry.sh"

# Share, in percent, of a 21 x 21 square around a pixel of the latest
# screenshot in player 0's blue, player 1's red, or near black.
colour_share() {
    convert "$shot" -crop "21x21+$(($2 - 10))+$(($3 - 10))" +repage txt:- |
        awk -F'[(),]' -v want="$1" 'NR > 1 { n++
            if (want == "blue" && $5 > $3 + 50 && $5 > $4 + 40) k++
            if (want == "red" && $3 > $4 + 50 && $3 > $5 + 60) k++
            if (want == "dark" && $3 + $4 + $5 < 60) k++ }
            END { printf "%d\n", 100 * k / n }'
}
# COLOUR at X, Y on at least PERCENT of the square, or at most -PERCENT.
shows() {
    local share
    share=$(colour_share "$1" "$3" "$4")
    seen="$share % $1 at $3,$4"
    if [ "$2" -ge 0 ]; then [ "$share" -ge "$2" ]; else [ "$share" -le $((-$2)) ]; fi
}

# An input, and then the screen changed by it: the editor's highlight and
# tool preview follow the mouse, and every change to the map or the tool shows.
input() {
    screenshot
    "$@"
    wait_for_change
}
move_to() { input xdotool mousemove "$1" "$2"; }
at_hex() { read -r x y _ < <(hex "$@"); move_to "$x" "$y"; }
at_point() { read -r x y < <(pixel "$1" "$2"); move_to "$x" "$y"; }
click() { input xdotool click "$1"; }
key() { input xdotool key "$1"; }
# A modifier held until the screen has changed, as a player holds it.
with_held() {
    screenshot
    xdotool keydown "$1"
    "${@:2}"
    wait_for_change
    xdotool keyup "$1"
}
# The menus highlight the entry under the mouse: through a neighbour first, so
# that the move shows even onto an entry already highlighted.
menu_entry() {
    at_point "$middle" "$1"
    at_point "$middle" "$2"
    click 1
}
file_there() { [ -f "$map_file" ]; }
file_replaced() { [ -f "$map_file" ] && [ "$(stat -c %i "$map_file")" != "$1" ]; }

# ---- a map made in the editor -------------------------------------------
start_game
open_window
menu_entry 0.6 0.5                        # "Create a map": the built-in 5 x 6 map
key t
at_hex e 5 6 2 0; click 3                 # erase (2, 0)
at_hex e 5 6 1 4; click 3                 # erase (1, 4) ...
click 1                                   # ... and paint it back
at_hex e 5 6 3 4
with_held shift xdotool click 1           # Shift-click erases (3, 4)
key b
at_hex e 5 6 2 3; click 1                 # an object on (2, 3)
key 1
at_hex e 5 6 1 2; click 1                 # player 0's zelk on (1, 2)
key 2
at_hex e 5 6 3 2; click 1                 # player 1's zelk on (3, 2)
at_point 0.05 0.47; click 1               # a column more on the left
at_point "$(python3 -c "print($middle + 0.03)")" 0.9; click 1   # the top row less
with_held ctrl xdotool key s              # untitled: "Save as..."
xdotool type --delay 40 "$map_name"
xdotool key Return
wait_until "the map file to be written" file_there

# the same edits, done to the built-in map here
python3 - "$map_file" <<'PY' || fail "the saved map is not the map that was made"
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
PY
cp "$map_file" "$work/first-save"

at_hex e 6 5 0 0                          # where the tool's preview shows
key Escape                                # the tool goes
key Escape                                # saved: back to the main menu
xdotool key Escape                        # and the game ends
wait_for_exit 0

# ---- a fresh start: open it, save it unchanged -----------------------------
start_game
open_window
menu_entry 0.6 0.5                        # "Create a map"
with_held ctrl xdotool key o
xdotool type --delay 40 "$map_name"
xdotool key Return
read -r bx by _ < <(hex e 6 5 2 2)
read -r rx ry _ < <(hex e 6 5 4 2)
read -r hx hy _ < <(hex e 6 5 3 0)
wait_for_screen "player 0's zelk on (2, 2) of the opened map" shows blue 40 "$bx" "$by"
shows red 40 "$rx" "$ry" || fail "no zelk of player 1 on (4, 2) of the opened map ($seen)"
shows dark 90 "$hx" "$hy" || fail "(3, 0) of the opened map is not a hole ($seen)"
inode=$(stat -c %i "$map_file")
xdotool keydown ctrl key s                # named now: saved at once
wait_until "the map to be saved again" file_replaced "$inode"
xdotool keyup ctrl
cmp -s "$map_file" "$work/first-save" || fail "the map read back and saved again differs"

# ---- one turn of it from "Hotseat" -----------------------------------------
key Escape                                # nothing unsaved: the main menu
menu_entry 0.7 0.8                        # "Hotseat": the search box has the focus
xdotool type --delay 40 "$map_name"
xdotool key Return
read -r fx fy _ < <(hex g 6 5 2 2)
read -r tx ty _ < <(hex g 6 5 2 1)
wait_for_screen "the game with player 0's zelk on (2, 2)" shows blue 40 "$fx" "$fy"
shows blue -5 "$tx" "$ty" || fail "(2, 1) is not empty before the move ($seen)"
# the game screen takes the hovered hex once a frame: pressing and releasing
# each in a frame of its own (a held button tints the hex blue)
at_hex g 6 5 2 2
input xdotool mousedown 1
input xdotool mouseup 1
at_hex g 6 5 2 1                          # the pending move's arrow follows the mouse
click 1                                   # queued: 50 points spent
key space                                 # player 1 plans
xdotool key space                         # and passes: the turn resolves
moved_and_left() { shows blue 40 "$tx" "$ty" && shows blue -5 "$fx" "$fy"; }
wait_for_screen "the zelk on (2, 1) and none on (2, 2) after the turn" moved_and_left

# the game goes on: Escape asks, a second Escape leaves, a third quits
key Escape
key Escape
xdotool key Escape
wait_for_exit 0
echo PASS
