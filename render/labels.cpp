// Zelk labels: the owner's number on each zelk, for players who cannot tell
// the colours apart. Each digit is composed once per size with a dark rim
// around it into a two-channel atlas (luminance 1 on the digit, 0 on the
// rim), so that one quad a label draws both, in the player's colour.
#include "render/render.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

namespace {

// A label's font height: the text font's, or less where the hex is smaller.
constexpr float LABEL_PER_HEX_SIZE = 0.9f;
// Below this many pixels a digit is no longer legible.
constexpr int32_t LABEL_MIN_PIXELS = 10;
// The rim's reach in pixels, and the clear border round each cell that
// keeps linear filtering from reaching the next.
int32_t rim_pixels(int32_t pixel_height)
{
    return pixel_height / 16 + 1;
}
constexpr int32_t CELL_BORDER = 1;

// One digit's cell: its coverage as luminance, and as alpha that coverage
// spread `rim` pixels round.
void cell_compose(const uint8_t *bitmap, int32_t side, const stbtt_bakedchar &g, int32_t rim, uint8_t *atlas,
                  int32_t atlas_width, int32_t cell_x)
{
    int32_t gw = g.x1 - g.x0, gh = g.y1 - g.y0, margin = rim + CELL_BORDER;
    auto coverage = [&](int32_t x, int32_t y) -> int32_t {
        return x < 0 || y < 0 || x >= gw || y >= gh ? 0 : bitmap[(g.y0 + y) * side + g.x0 + x];
    };
    for (int32_t y = 0; y < gh + 2 * margin; y++)
        for (int32_t x = 0; x < gw + 2 * margin; x++) {
            int32_t spread = 0;
            for (int32_t dy = -rim; dy <= rim; dy++)
                for (int32_t dx = -rim; dx <= rim; dx++)
                    if (dx * dx + dy * dy <= rim * rim + rim) {
                        int32_t c = coverage(x - margin + dx, y - margin + dy);
                        spread = c > spread ? c : spread;
                    }
            uint8_t *pixel = &atlas[2 * (y * atlas_width + cell_x + x)];
            pixel[0] = uint8_t(coverage(x - margin, y - margin));
            pixel[1] = uint8_t(spread);
        }
}

}  // namespace

bool label_atlas_make(Graphics *g, ScratchArena *scratch, LabelAtlas *atlas, int32_t pixel_height)
{
    if (atlas->texture)
        glDeleteTextures(1, &atlas->texture);
    *atlas = LabelAtlas{};
    atlas->pixel_height = pixel_height;
    atlas->window_height = g->window_height;
    uint32_t top = scratch->top;
    int32_t side = 0;
    stbtt_bakedchar glyphs[FONT_GLYPHS];
    // no larger than the text font, which baked whole
    uint8_t *bitmap = font_atlas_bake(scratch, g->font.data, float(pixel_height), &side, glyphs);

    // the cells side by side, as high as the tallest
    const stbtt_bakedchar *digit = &glyphs['0' - FONT_FIRST_CHAR];
    int32_t rim = rim_pixels(pixel_height), margin = rim + CELL_BORDER;
    int32_t width = 0, height = 0;
    for (int d = 0; d < LABEL_DIGITS; d++) {
        width += digit[d].x1 - digit[d].x0 + 2 * margin;
        int32_t h = digit[d].y1 - digit[d].y0 + 2 * margin;
        height = h > height ? h : height;
    }
    uint8_t *pixels = bitmap ? static_cast<uint8_t *>(scratch_alloc(scratch, uint64_t(width) * height * 2)) : nullptr;
    if (!pixels) {
        scratch->top = top;
        return false;
    }
    for (int32_t d = 0, x = 0; d < LABEL_DIGITS; d++) {
        cell_compose(bitmap, side, digit[d], rim, pixels, width, x);
        LabelCell &cell = atlas->digits[d];
        cell.width = digit[d].x1 - digit[d].x0 + 2 * margin;
        cell.height = digit[d].y1 - digit[d].y0 + 2 * margin;
        cell.u0 = float(x) / float(width);
        cell.u1 = float(x + cell.width) / float(width);
        cell.v0 = 0;
        cell.v1 = float(cell.height) / float(height);
        x += cell.width;
    }
    glGenTextures(1, &atlas->texture);
    glBindTexture(GL_TEXTURE_2D, atlas->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, width, height, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                 pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    scratch->top = top;
    return true;
}

// Too small to read, or without a font, labels are left out.
int32_t label_pixels(const Graphics *g, float r)
{
    float size = LABEL_PER_HEX_SIZE * r < g->font.size ? LABEL_PER_HEX_SIZE * r : g->font.size;
    int32_t pixels = int32_t(size * float(g->window_height));
    return pixels >= LABEL_MIN_PIXELS && g->font.data ? pixels : 0;
}

uint32_t label_digit(uint8_t player)
{
    return (uint32_t(player) + 1) % LABEL_DIGITS;
}

void labels_draw(Graphics *g, ScratchArena *scratch, const Game *game, float alpha, ScreenBox box,
                 const uint8_t *only)
{
    int32_t pixels = label_pixels(g, game->hex_size);
    if (!pixels)
        return;
    LabelAtlas *atlas = &g->label_atlas;
    bool made = atlas->pixel_height == pixels && atlas->window_height == g->window_height && atlas->texture;
    if (!made && !label_atlas_make(g, scratch, atlas, pixels))
        return;

    VertexBatch *batch = &g->vertices;
    float inv = pixel_size(g), r = game->hex_size;
    Vec2 origin = game_origin(game);
    // the players' colours lightened 30 %
    const float WHITE[4] = {1, 1, 1, 1};
    float light[PLAYER_COUNT][4];
    for (int p = 0; p < PLAYER_COUNT; p++) {
        memcpy(light[p], PLAYER_COLORS[p], sizeof light[p]);
        blend_toward(light[p], WHITE, 4, 0.3f);
    }
    textured_batch_begin(batch, atlas->texture);
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        const Zelk &zelk = game->zelks[i];
        if (only && !only[zelk.pos.y * game->width + zelk.pos.x])
            continue;
        Vec2 centre = hex_center(zelk.pos.x, zelk.pos.y, r, origin);
        if (!hex_reaches(box, centre, r))
            continue;
        const LabelCell &cell = atlas->digits[label_digit(zelk.player)];
        // on whole pixels, the cell centred on the hex
        const float *own = light[zelk.player < PLAYER_COUNT ? zelk.player : 0];
        vertex_color(batch, own[0], own[1], own[2], own[3] * alpha);
        float x0 = floorf(centre.x / inv - float(cell.width) / 2 + 0.5f) * inv;
        float y0 = floorf(centre.y / inv - float(cell.height) / 2 + 0.5f) * inv;
        float x1 = x0 + float(cell.width) * inv, y1 = y0 + float(cell.height) * inv;
        // the atlas's first row is the cell's top
        vertex_texcoord(batch, cell.u0, cell.v0);
        vertex_pos(batch, x0, y1);
        vertex_texcoord(batch, cell.u1, cell.v0);
        vertex_pos(batch, x1, y1);
        vertex_texcoord(batch, cell.u1, cell.v1);
        vertex_pos(batch, x1, y0);
        vertex_texcoord(batch, cell.u0, cell.v1);
        vertex_pos(batch, x0, y0);
    }
    textured_batch_end(batch);
}
