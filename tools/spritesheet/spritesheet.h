// The sprite sheet generator: draws the game's seven pictures with
// anti-aliased signed-distance shapes into one canvas and stores it as the
// 32-bit BMP the game loads (assets/spritesheet.bmp).
//
// Every picture is white and grey: the game multiplies it by a tint (player
// colour, object brown, checkbox hover blue), so only lightness and alpha
// carry the drawing. Rows run bottom-up, like the BMP and the GL texture.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "render/render.h"

// Sides are multiples of 32 so that the first mipmap levels halve exactly.
enum { SHEET_WIDTH = 640, SHEET_HEIGHT = 672 };

// Pixels from the sheet's lower-left corner.
struct SheetRect {
    int x, y, width, height;
};

// Where the game samples each picture, indexed by `SpriteId` (slot 0 unused).
extern const SheetRect SHEET_RECTS[SPRITE_COUNT];

// Straight (not premultiplied) colour, components 0 to 1.
struct Color {
    float r, g, b, a;
};

// Premultiplied pixels, row 0 at the bottom.
struct Canvas {
    int width, height;
    std::vector<Color> pixels;
};

// The finished sheet: all seven pictures, transparent everywhere else.
Canvas sheet_draw();

// The canvas as a BMP file: BITMAPV5 header with an alpha mask, bottom-up
// rows of blue, green, red, alpha with straight alpha.
std::vector<uint8_t> bmp_encode(const Canvas &canvas);

// Writes the bytes to a temporary file beside `path` and renames it into
// place, so a failed write never leaves a broken file where a good one was.
// On failure returns false and says why in `error`.
bool file_write_replacing(const char *path, const std::vector<uint8_t> &bytes, std::string *error);
