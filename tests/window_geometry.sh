# Where the game draws things, for the real-window tests: screen pixels from
# the top-left corner. Source it and set $width and $height to the size of
# the window's drawable area, and $left and $top to where that area starts
# on the screen (0 and 0 when unset, as for a full-screen window).

# A point in window-height units, y from the bottom.
pixel() { python3 -c "h=$height; print(${left:-0} + round($1 * h), ${top:-0} + round((1 - $2) * h))"; }

# The centre of entry I of the main menu.
menu_entry() { pixel "$(python3 -c "print($width / $height / 2)")" "$(python3 -c "print(0.8 - 0.1 * $1)")"; }

# hex e|g COLS ROWS C R [MC MR NOTCHES]: the centre of a hex with the grid
# fitted as the editor (e) or the game screen (g) fits it, followed by the
# hex's radius; with the last three, after NOTCHES notches of the wheel with
# the mouse on hex (MC, MR), each zooming 1.25 times around the mouse (on its
# whole pixel) up to hexes a tenth of the window high, the middle of the area
# kept on the grid.
hex() {
    python3 - "$@" <<PY
import sys
where, cols, rows, c, row = sys.argv[1], *map(int, sys.argv[2:6])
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
def centre(c, row):
    half = r * 0.8660254
    return view_x + r + 1.5 * r * c, view_y + half + 2 * half * row + (half if c % 2 else 0)
if len(sys.argv) > 6:
    mc, mr, notches = map(int, sys.argv[6:9])
    mx, my = centre(mc, mr)
    mx, my = round(mx * h) / h, (h - 1 - round((1 - my) * h)) / h
    r0, zoom = r, 1.0
    for _ in range(notches):
        held = ((mx - view_x) / r, (my - view_y) / r)
        zoom = min(zoom * 1.25, 0.1 / (1.7320508 * r0))
        r = r0 * zoom
        cx = min(max(held[0] + (x0 + dx / 2 - mx) / r, 0), (3 * cols + 1) / 2)
        cy = min(max(held[1] + (y0 + dy / 2 - my) / r, 0), 0.8660254 * (2 * rows + 1))
        view_x, view_y = x0 + dx / 2 - r * cx, y0 + dy / 2 - r * cy
x, y = centre(c, row)
print(${left:-0} + round(x * h), ${top:-0} + round((1 - y) * h), round(r * h))
PY
}
