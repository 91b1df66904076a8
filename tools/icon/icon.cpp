/*
 * Draws the zelk once at full size, tints it, shrinks it by averaging areas and packs it as a PNG
 * in memory. Colours stay premultiplied and rows bottom-up until the encoder, which undoes both.
 */
#include "tools/icon/icon.h"

#include <stb/stb_image_write.h>

#include "tools/spritesheet/paint.h"

namespace {

const Color PLAYER_0 = {0.5f, 0.4f, 1, 1};

// Each new pixel is the average of the old ones it covers, by the share of
// each that it covers: premultiplied colours average without dark fringes.
Canvas canvas_shrink(const Canvas &from, int size)
{
    Canvas out = {size, size, std::vector<Color>((size_t)size * size, Color{0, 0, 0, 0})};
    // Taken from the width alone, so the canvas must be square.
    const float scale = (float)from.width / size;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            Color sum = {0, 0, 0, 0};
            float x0 = x * scale, x1 = x0 + scale, y0 = y * scale, y1 = y0 + scale;
            // The bound on the height catches a y1 that rounding has pushed just past the last
            // row.
            for (int sy = (int)y0; sy < y1 && sy < from.height; sy++) {
                // The part of this row that the new pixel covers. Going from 256 to 48 the scale
                // is 5.33, so pixel 1 spans 5.33 to 10.67: row 5 weighs 0.67, rows 6 to 9 weigh 1
                // and row 10 weighs 0.67.
                float wy = fminf(y1, sy + 1.0f) - fmaxf(y0, (float)sy);
                for (int sx = (int)x0; sx < x1 && sx < from.width; sx++) {
                    float w = wy * (fminf(x1, sx + 1.0f) - fmaxf(x0, (float)sx));
                    const Color &c = from.pixels[(size_t)sy * from.width + sx];
                    sum = {sum.r + w * c.r, sum.g + w * c.g, sum.b + w * c.b, sum.a + w * c.a};
                }
            }
            // The sum of all the weights, so dividing by it gives the average.
            float area = scale * scale;
            out.pixels[(size_t)y * size + x] = {sum.r / area, sum.g / area, sum.b / area, sum.a / area};
        }
    }
    return out;
}

// The PNG writer's callback: `context` is the vector to extend. It appends, so the data may come
// in several pieces.
void append_bytes(void *context, void *data, int size)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    static_cast<std::vector<uint8_t> *>(context)->insert(static_cast<std::vector<uint8_t> *>(context)->end(),
                                                          bytes, bytes + size);
}

}  // namespace

Canvas icon_draw(int size)
{
    Canvas canvas = {ICON_DRAWN_SIZE, ICON_DRAWN_SIZE,
                     std::vector<Color>((size_t)ICON_DRAWN_SIZE * ICON_DRAWN_SIZE, Color{0, 0, 0, 0})};
    zelk_draw(Picture{&canvas, {0, 0, ICON_DRAWN_SIZE, ICON_DRAWN_SIZE}});
    // the grey picture takes the player colour, as the game tints it
    for (Color &c : canvas.pixels)
        c = {c.r * PLAYER_0.r, c.g * PLAYER_0.g, c.b * PLAYER_0.b, c.a};
    return size == ICON_DRAWN_SIZE ? canvas : canvas_shrink(canvas, size);
}

std::vector<uint8_t> png_encode(const Canvas &canvas)
{
    // PNG rows run top-down, the canvas's bottom-up
    std::vector<Color> straight = canvas_straight_colors(canvas);
    std::vector<uint8_t> rgba((size_t)canvas.width * canvas.height * 4);
    for (int y = 0; y < canvas.height; y++) {
        for (int x = 0; x < canvas.width; x++) {
            const Color &c = straight[(size_t)(canvas.height - 1 - y) * canvas.width + x];
            uint8_t *out = &rgba[((size_t)y * canvas.width + x) * 4];
            out[0] = to_byte(c.r);
            out[1] = to_byte(c.g);
            out[2] = to_byte(c.b);
            out[3] = to_byte(c.a);
        }
    }
    std::vector<uint8_t> png;
    // The last argument is the length of a row in bytes.
    stbi_write_png_to_func(append_bytes, &png, canvas.width, canvas.height, 4, rgba.data(), canvas.width * 4);
    return png;
}
