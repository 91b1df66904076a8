// The icon generator: the zelk of the sprite sheet, in player 0's blue, at
// the sizes the desktop's icon theme looks for, as PNG files
// (desktop/icons/NxN.png).
#pragma once

#include <stdint.h>

#include <vector>

#include "tools/spritesheet/spritesheet.h"

// The picture is drawn once at this size and shrunk to each smaller one.
enum { ICON_DRAWN_SIZE = 256 };

// The icon at `size` pixels square, 1 to ICON_DRAWN_SIZE.
Canvas icon_draw(int size);

// The canvas as an RGBA PNG file with straight alpha.
std::vector<uint8_t> png_encode(const Canvas &canvas);
