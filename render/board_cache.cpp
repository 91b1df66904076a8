// Kept board pictures. A board's tiles, objects, zelks and labels are drawn
// once into a texture the size of the window and copied in every frame while
// nothing they are drawn from has changed. What does change from frame to
// frame, the hovered hex, is drawn again in its own box with all that lies
// over it, in the layers' own order, so that the frame is the same picture to
// the last pixel as the board drawn in full. When a few cells change and the
// view stays (a resolution step, a stroke of the editor), their boxes are
// drawn again the same way and copied into the kept picture, which is thus
// mended rather than drawn anew. A board drawn over other things,
// the map picker's preview over its list, is kept together with them, and
// what lies under it is read back each frame, where anything was drawn, to
// tell whether it still is what it was.
#include "render/render.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

PixelBox box_intersect(PixelBox a, PixelBox b)
{
    return PixelBox{a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                    a.y1 < b.y1 ? a.y1 : b.y1};
}

bool box_empty(PixelBox box)
{
    return box.x0 >= box.x1 || box.y0 >= box.y1;
}

// The whole pixels a rectangle touches, and one more all round for rounding.
PixelBox pixels_covering(const Graphics *g, Vec2 low, Vec2 high)
{
    float h = float(g->window_height);
    // far off the window, a zoomed grid's edge only needs to stay off it
    auto pixel = [](float x) { return x < -1e6f ? -1000000 : x > 1e6f ? 1000000 : int32_t(x); };
    return PixelBox{pixel(floorf(low.x * h)) - 1, pixel(floorf(low.y * h)) - 1, pixel(ceilf(high.x * h)) + 1,
                    pixel(ceilf(high.y * h)) + 1};
}

// Where drawing reaches now: the scissor box while the test is on.
PixelBox clip_box(const Graphics *g)
{
    if (!glIsEnabled(GL_SCISSOR_TEST))
        return window_pixels(g);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return box_intersect(window_pixels(g), PixelBox{box[0], box[1], box[0] + box[2], box[1] + box[3]});
}

void clip_restore(PixelBox clip, bool clipped)
{
    glScissor(clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
    if (!clipped)
        glDisable(GL_SCISSOR_TEST);
}

// All of a scene lies in its grid's box: sprites and labels stay inside their hexes.
PixelBox scene_pixels(const Graphics *g, const BoardScene &scene)
{
    float r = scene.r, h = HEX_HALF_HEIGHT * r;
    Vec2 high = {scene.origin.x + r * (3 * float(scene.columns) + 1) / 2,
                 scene.origin.y + h * (2 * float(scene.rows) + 1)};
    return pixels_covering(g, scene.origin, high);
}

// The box of the highlighted hex; empty when no drawn tile is under the mouse.
PixelBox highlight_pixels(const Graphics *g, const BoardScene &scene)
{
    if (!scene.highlight)
        return PixelBox{0, 0, 0, 0};
    HexPos hover = hex_at_point(scene.mouse, scene.r, scene.origin);
    bool on_grid = hover.x < scene.columns && hover.y < scene.rows;
    if (!on_grid || (scene.game && !scene.game->tiles[hover.y * scene.columns + hover.x]))
        return PixelBox{0, 0, 0, 0};
    Vec2 c = hex_center(hover.x, hover.y, scene.r, scene.origin);
    float r = scene.r, h = HEX_HALF_HEIGHT * r;
    return pixels_covering(g, Vec2{c.x - r, c.y - h}, Vec2{c.x + r, c.y + h});
}

int32_t scene_label_pixels(const Graphics *g, const BoardScene &scene)
{
    return scene.game && scene.labels ? label_pixels(g, scene.r) : 0;
}

// Everything but the board's content: a change here draws the board anew.
bool key_view_matches(const BoardKey &key, const Graphics *g, const BoardScene &scene)
{
    return key.window_width == g->window_width && key.window_height == g->window_height && key.r == scene.r &&
           key.origin_x == scene.origin.x && key.origin_y == scene.origin.y && key.alpha == scene.alpha &&
           key.columns == scene.columns && key.rows == scene.rows && key.has_game == (scene.game != nullptr) &&
           key.label_pixels == scene_label_pixels(g, scene);
}

// Who stands on each cell, as the key holds it; false when a zelk stands
// off the grid, where no cell can note it.
bool zelks_note(uint8_t *cells, const Game *game, int32_t columns, int32_t rows)
{
    memset(cells, 0, size_t(columns) * size_t(rows));
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        HexPos pos = game->zelks[i].pos;
        if (pos.x >= columns || pos.y >= rows)
            return false;
        // of two on one cell (a malformed game) the later is drawn on top
        cells[pos.y * columns + pos.x] = uint8_t(game->zelks[i].player + 1);
    }
    return true;
}

// Where the scene's zelks stand, in scratch; null when a zelk is off the
// grid or scratch has no room, which matches no key.
const uint8_t *scene_zelks(ScratchArena *scratch, const BoardScene &scene)
{
    size_t cells = size_t(scene.columns) * size_t(scene.rows);
    uint8_t *zelks = static_cast<uint8_t *>(scratch_alloc(scratch, cells));
    return zelks && zelks_note(zelks, scene.game, scene.columns, scene.rows) ? zelks : nullptr;
}

bool key_matches(const BoardKey &key, const Graphics *g, ScratchArena *scratch, const BoardScene &scene)
{
    const Game *game = scene.game;
    if (!key_view_matches(key, g, scene))
        return false;
    if (!game)
        return true;
    size_t cells = size_t(scene.columns) * size_t(scene.rows);
    if (!key.zelks_on_grid || memcmp(key.tiles, game->tiles, cells) != 0 ||
        memcmp(key.objects, game->objects, cells) != 0)
        return false;
    uint32_t top = scratch->top;
    const uint8_t *zelks = scene_zelks(scratch, scene);
    bool same = zelks && memcmp(key.zelks, zelks, cells) == 0;
    scratch->top = top;
    return same;
}

void key_store(BoardKey *key, const Graphics *g, const BoardScene &scene)
{
    const Game *game = scene.game;
    key->window_width = g->window_width;
    key->window_height = g->window_height;
    key->r = scene.r;
    key->origin_x = scene.origin.x;
    key->origin_y = scene.origin.y;
    key->alpha = scene.alpha;
    key->columns = scene.columns;
    key->rows = scene.rows;
    key->has_game = game != nullptr;
    key->label_pixels = scene_label_pixels(g, scene);
    if (!game)
        return;
    size_t cells = size_t(scene.columns) * size_t(scene.rows);
    memcpy(key->tiles, game->tiles, cells);
    memcpy(key->objects, game->objects, cells);
    key->zelks_on_grid = zelks_note(key->zelks, game, scene.columns, scene.rows);
}

// From here on every board is drawn in full, every frame.
void caches_give_up(Graphics *g, const char *why)
{
    printf("Drawing every board in full each frame: %s.\n", why);
    board_caches_release(g);
    g->caches.plain = 1;
}

void texture_release(uint32_t *texture)
{
    if (*texture)
        glDeleteTextures(1, texture);
    *texture = 0;
}

enum TextureState { TEXTURE_FAILED, TEXTURE_KEPT, TEXTURE_NEW };

// A texture of the window's size: kept from before while it still is one,
// made anew after a resize or when it has gone.
TextureState window_texture_ready(const Graphics *g, uint32_t *texture, int32_t *width, int32_t *height)
{
    if (*texture && *width == g->window_width && *height == g->window_height && glIsTexture(*texture))
        return TEXTURE_KEPT;
    texture_release(texture);
    *width = g->window_width;
    *height = g->window_height;
    // errors from before are not this texture's
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, *width, *height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR ? TEXTURE_NEW : TEXTURE_FAILED;
}

// The frame's pixels in `box` into the same place of the texture.
void pixels_take(uint32_t texture, PixelBox box)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, box.x0, box.y0, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The texture's pixels in `box` put back where they were taken, as they are.
void pixels_put(Graphics *g, uint32_t texture, int32_t width, int32_t height, PixelBox box)
{
    VertexBatch *batch = &g->vertices;
    float inv = pixel_size(g);
    float x0 = float(box.x0) * inv, y0 = float(box.y0) * inv, x1 = float(box.x1) * inv, y1 = float(box.y1) * inv;
    float u0 = float(box.x0) / float(width), v0 = float(box.y0) / float(height);
    float u1 = float(box.x1) / float(width), v1 = float(box.y1) / float(height);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    textured_batch_begin(batch, texture);
    vertex_color(batch, 1, 1, 1, 1);
    vertex_texcoord(batch, u0, v0);
    vertex_pos(batch, x0, y0);
    vertex_texcoord(batch, u0, v1);
    vertex_pos(batch, x0, y1);
    vertex_texcoord(batch, u1, v1);
    vertex_pos(batch, x1, y1);
    vertex_texcoord(batch, u1, v0);
    vertex_pos(batch, x1, y0);
    textured_batch_end(batch);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
}

// Until clip_restore nothing is drawn outside `box`.
void clip_to(PixelBox box)
{
    glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    glEnable(GL_SCISSOR_TEST);
}

// The scene drawn again in `box` only, over black as the frame's clear left it.
void part_redraw(Graphics *g, ScratchArena *scratch, const BoardScene &scene, PixelBox box)
{
    bool clipped = glIsEnabled(GL_SCISSOR_TEST);
    PixelBox clip = clip_box(g);
    clip_to(box);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    board_scene_draw(g, scratch, scene, box);
    clip_restore(clip, clipped);
}

bool box_within(PixelBox inner, PixelBox outer)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// What the frame holds in `box`, read back a band of rows at a time: what
// lies under a board drawn over other things. 0 when there is no scratch
// room to read into, which never matches a kept picture.
uint64_t pixels_hash(ScratchArena *scratch, PixelBox box)
{
    // nothing is drawn yet where the board goes
    if (box_empty(box))
        return 1;
    const int32_t BAND_BYTES = 1 << 18;
    int32_t row_bytes = 4 * (box.x1 - box.x0);
    int32_t band_rows = row_bytes ? BAND_BYTES / row_bytes : 0;
    uint32_t top = scratch->top;
    uint64_t *band = band_rows ? static_cast<uint64_t *>(scratch_alloc(scratch, BAND_BYTES + 8)) : nullptr;
    if (!band) {
        scratch->top = top;
        return 0;
    }
    // four lanes of a multiply-rotate hash, folded into one: a frame's
    // pixels are not chosen to collide, and 64 bits leave no real chance of
    // it by accident
    // the box itself counts: outside it the frame was blank
    uint64_t lanes[4] = {0x9e3779b97f4a7c15ull ^ uint64_t(box.x0), 0xc2b2ae3d27d4eb4full ^ uint64_t(box.y0),
                         0x165667b19e3779f9ull ^ uint64_t(box.x1), 0x27d4eb2f165667c5ull ^ uint64_t(box.y1)};
    const uint64_t K = 0xff51afd7ed558ccdull;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int32_t y = box.y0; y < box.y1; y += band_rows) {
        int32_t rows = box.y1 - y < band_rows ? box.y1 - y : band_rows;
        size_t bytes = size_t(row_bytes) * size_t(rows);
        // the band's last word is whole
        band[bytes / 8] = 0;
        glReadPixels(box.x0, y, box.x1 - box.x0, rows, GL_BGRA, GL_UNSIGNED_BYTE, band);
        size_t words = (bytes + 7) / 8;
        for (size_t i = 0; i < words; i++) {
            uint64_t &lane = lanes[i % 4];
            lane = (lane ^ band[i]) * K;
            lane = lane << 31 | lane >> 33;
        }
    }
    scratch->top = top;
    uint64_t hash = 0;
    for (uint64_t lane : lanes)
        hash = (hash ^ lane) * 0xc4ceb9fe1a85ec53ull;
    return hash ? hash : 1;
}

// The scene without its highlight drawn in full, and kept from `box` as
// what the cache's key was drawn from.
void picture_take(Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene, PixelBox box)
{
    BoardScene plain = scene;
    plain.highlight = false;
    board_scene_draw(g, scratch, plain, window_pixels(g));
    pixels_take(cache->texture, box);
    cache->kept = box;
    cache->fresh = 1;
}

// Cells whose tile, object or zelk changed while the view stayed: a step
// that moves or kills zelks, a stroke of the editor. A cell's hex shows
// nothing of its neighbours, so each changed hex is cleared and its own
// layers drawn over it, all of them in one go, and the boxes around them
// copied into the kept picture; boxes that overlap are copied as one. Past
// MEND_BOXES copies the box around them all is copied instead.
enum { MEND_BOXES = 32 };
struct Mend {
    uint8_t *cells;          // columns x rows: 1 where a cell changed; in scratch
    uint32_t count;          // boxes to copy; 0 with `bounds` empty: nothing changed
    PixelBox bounds;         // around every changed cell
    PixelBox boxes[MEND_BOXES];
};

PixelBox box_union(PixelBox a, PixelBox b)
{
    if (box_empty(a))
        return b;
    return PixelBox{a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
                    a.y1 > b.y1 ? a.y1 : b.y1};
}

void mend_add(Mend *mend, PixelBox box)
{
    if (box_empty(box))
        return;
    mend->bounds = box_union(mend->bounds, box);
    for (uint32_t i = 0; i < mend->count; i++)
        if (!box_empty(box_intersect(mend->boxes[i], box))) {
            mend->boxes[i] = box_union(mend->boxes[i], box);
            return;
        }
    // from here on only the bounds are copied
    if (mend->count < MEND_BOXES)
        mend->boxes[mend->count++] = box;
    else
        mend->count = MEND_BOXES + 1;
}

// The cells, and their boxes within `within`, where the scene differs from
// what the kept picture was drawn from; false when the view differs too.
// The marks stay in scratch for the caller to give back.
bool mend_find(const Graphics *g, ScratchArena *scratch, const BoardKey &key, const BoardScene &scene,
               PixelBox within, Mend *mend)
{
    *mend = Mend{};
    const Game *game = scene.game;
    if (!game || !key.zelks_on_grid || !key_view_matches(key, g, scene))
        return false;
    int32_t columns = scene.columns;
    size_t cells = size_t(columns) * size_t(scene.rows);
    mend->cells = static_cast<uint8_t *>(scratch_alloc(scratch, cells));
    uint32_t top = scratch->top;
    const uint8_t *zelks = scene_zelks(scratch, scene);
    bool found = mend->cells && zelks;
    float r = scene.r, h = HEX_HALF_HEIGHT * r;
    for (size_t cell = 0; found && cell < cells; cell++) {
        if (key.tiles[cell] == game->tiles[cell] && key.objects[cell] == game->objects[cell] &&
            key.zelks[cell] == zelks[cell])
            continue;
        mend->cells[cell] = 1;
        Vec2 c = hex_center(int32_t(cell % size_t(columns)), int32_t(cell / size_t(columns)), r, scene.origin);
        mend_add(mend, box_intersect(pixels_covering(g, Vec2{c.x - r, c.y - h}, Vec2{c.x + r, c.y + h}), within));
    }
    scratch->top = top;
    return found;
}

// The changed cells drawn again without the highlight and copied into the
// kept picture, which then shows the scene.
void picture_mend(Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene, const Mend &mend)
{
    if (box_empty(mend.bounds))
        return;
    BoardScene plain = scene;
    plain.highlight = false;
    board_cells_draw(g, scratch, plain, mend.bounds, mend.cells);
    if (mend.count > MEND_BOXES)
        pixels_take(cache->texture, mend.bounds);
    for (uint32_t i = 0; i < mend.count && i < MEND_BOXES; i++)
        pixels_take(cache->texture, mend.boxes[i]);
}

// A board whose view changed from the frame before is drawn in full and
// kept only once it shows the same two frames running: a board zoomed or
// panned frame after frame would pay for keeping each picture. One whose
// view stayed while a few cells changed is mended, and one whose view stayed
// while more changed is kept at once, to be mended in the frames after.
enum Showing { SHOW_KEPT, SHOW_KEEP, SHOW_MENDED, SHOW_CHANGED };

Showing showing(const Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene, PixelBox box,
                uint64_t under, Mend *mend)
{
    bool kept = cache->fresh && box_within(box, cache->kept);
    bool same_under = cache->under == under;
    if (same_under && key_matches(cache->key, g, scratch, scene))
        return kept ? SHOW_KEPT : SHOW_KEEP;
    bool view_kept = same_under && key_view_matches(cache->key, g, scene);
    // what lies outside the box is not drawn again: the picture shrinks to it
    bool mended = mend && kept && view_kept && mend_find(g, scratch, cache->key, scene, box, mend);
    key_store(&cache->key, g, scene);
    cache->under = under;
    if (mended) {
        cache->kept = box;
        return SHOW_MENDED;
    }
    cache->fresh = 0;
    // a board whose view stays while its content changes will be mended
    // from here on: keeping it now costs one copy
    return mend && view_kept ? SHOW_KEEP : SHOW_CHANGED;
}

// The part of the window the scene covers, within the scissor box, in
// `box`; false when there is nothing to draw there from a kept picture:
// the scene is off the window, or, without a texture to keep it in, it has
// been drawn in full.
bool cache_ready(Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene, PixelBox *box)
{
    *box = box_intersect(scene_pixels(g, scene), clip_box(g));
    if (box_empty(*box))
        return false;
    if (!g->caches.plain) {
        TextureState picture = window_texture_ready(g, &cache->texture, &cache->width, &cache->height);
        // a new texture holds no picture yet
        cache->fresh = cache->fresh && picture == TEXTURE_KEPT;
        if (picture == TEXTURE_FAILED)
            caches_give_up(g, "a texture to keep a board's picture in could not be made");
    }
    if (!g->caches.plain)
        return true;
    board_scene_draw(g, scratch, scene, window_pixels(g));
    return false;
}

}  // namespace

void board_caches_release(Graphics *g)
{
    BoardCaches *caches = &g->caches;
    BoardCache *kept[] = {&caches->board, &caches->preview, &caches->backdrop};
    for (BoardCache *cache : kept) {
        texture_release(&cache->texture);
        cache->fresh = 0;
    }
}

void board_show(Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene)
{
    PixelBox box;
    if (!cache_ready(g, scratch, cache, scene, &box))
        return;
    uint32_t top = scratch->top;
    Mend mend = {};
    Showing how = showing(g, scratch, cache, scene, box, 0, &mend);
    if (how == SHOW_CHANGED) {
        scratch->top = top;
        board_scene_draw(g, scratch, scene, window_pixels(g));
        return;
    }
    if (how == SHOW_KEEP) {
        picture_take(g, scratch, cache, scene, box);
    } else {
        pixels_put(g, cache->texture, cache->width, cache->height, box);
        if (how == SHOW_MENDED)
            picture_mend(g, scratch, cache, scene, mend);
    }
    scratch->top = top;
    // the hovered hex's box drawn again over the picture without it
    PixelBox highlight = box_intersect(highlight_pixels(g, scene), box);
    if (!box_empty(highlight))
        part_redraw(g, scratch, scene, highlight);
}

void board_show_over(Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene)
{
    PixelBox box;
    if (!cache_ready(g, scratch, cache, scene, &box))
        return;
    // all that is drawn lies within its vertices' box, lines a pixel past it
    ScreenBox drawn = vertex_drawn(&g->vertices);
    PixelBox reach = pixels_covering(g, drawn.lower_left, drawn.upper_right);
    reach = PixelBox{reach.x0 - 1, reach.y0 - 1, reach.x1 + 1, reach.y1 + 1};
    uint64_t under = pixels_hash(scratch, box_intersect(box, reach));
    // without room to read back what is under the board, it is drawn in full
    // a preview is mended by nothing: it follows the mouse from map to map
    Showing how = under ? showing(g, scratch, cache, scene, box, under, nullptr) : SHOW_CHANGED;
    if (how == SHOW_KEPT)
        pixels_put(g, cache->texture, cache->width, cache->height, box);
    else if (how == SHOW_KEEP)
        picture_take(g, scratch, cache, scene, box);
    else
        board_scene_draw(g, scratch, scene, window_pixels(g));
}
