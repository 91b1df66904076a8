# Where the game draws things, for the real-window tests: screen pixels from
# the top-left corner. Source it and set $width and $height to the size of
# the window's drawable area, and $left and $top to where that area starts
# on the screen (0 and 0 when unset, as for a full-screen window).

# A point in window-height units, y from the bottom.
pixel() { python3 -c "h=$height; print(${left:-0} + round($1 * h), ${top:-0} + round((1 - $2) * h))"; }

# The centre of entry I of the main menu.
menu_entry() { pixel "$(python3 -c "print($width / $height / 2)")" "$(python3 -c "print(0.8 - 0.1 * $1)")"; }

# hex e|g COLS ROWS C R: the centre of a hex with the grid fitted as the
# editor (e) or the game screen (g) fits it, followed by the hex's radius.
hex() {
    python3 - "$@" <<PY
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
print(${left:-0} + round(x * h), ${top:-0} + round((1 - y) * h), round(r * h))
PY
}
