# Where the game draws things, for the real-window tests: pixels from the
# window's top-left corner. Source it after setting $width and $height to
# the window's size.

# A point in window-height units, y from the bottom.
pixel() { python3 -c "h=$height; print(round($1 * h), round((1 - $2) * h))"; }

# The centre of entry I of the main menu.
menu_entry() { pixel "$(python3 -c "print($width / $height / 2)")" "$(python3 -c "print(0.8 - 0.1 * $1)")"; }

# The centre of hex (C, R) of a COLS x ROWS board, fitted as the game screen
# fits a board into the window below its top tenth.
hex() {
    python3 - "$@" <<PY
import sys
w, h = $width, $height
aspect = w / h
cols, rows, c, row = (int(a) for a in sys.argv[1:5])
r = min(2 * aspect / (3 * cols + 1), 0.9 / (2 * rows + 1) * 1.1547005)
view_x = aspect / 2 - r * (3 * cols + 1) / 4
view_y = 0.45 - r * 1.7320508 * (rows + 0.5) / 2
half = r * 0.8660254
x = view_x + r + 1.5 * r * c
y = view_y + half + 2 * half * row + (half if c % 2 else 0)
print(round(x * h), round((1 - y) * h))
PY
}
