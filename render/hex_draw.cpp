// Drawing the grid, its objects and zelks, queued actions and sprites.
#include "render/render.h"

#include <GL/gl.h>
#include <math.h>

namespace {

// Turns a board scene into vertices from back to front: tiles as triangles in the hex program,
// then objects, zelks and labels as textured quads. board_draw and board_scene_draw both end in
// board_cells_draw, which also takes a mask of cells for redrawing part of a board; a plain grid
// without a game stops after its tiles. The layers share the one vertex batch in Graphics, so each
// must close its batch before the next opens one. The helpers for a single hex, zelk, action or
// sprite only add vertices and depend on the caller having opened the right batch.
void hex_vertex(VertexBatch *batch, Vec2 position, const float color[4])
{
    vertex_color(batch, color[0], color[1], color[2], color[3]);
    vertex_pos(batch, position.x, position.y);
}

// The cells whose pictures can reach into a box: a zoomed board, or a part
// of one drawn again, emits only those.
struct CellRange {
    // The ends are exclusive: first_column 2 with end_column 5 means columns 2, 3 and 4. When
    // first is not below end, the loops simply do not run.
    int32_t first_column, end_column, first_row, end_row;
};

// The comparisons are made in float, before the cast, because converting a float outside int32_t's
// range is undefined. The result may equal count, since it also serves as an exclusive end: for 10
// columns, -3 gives 0, 7 gives 7 and 12 gives 10.
int32_t clamp_index(float value, int32_t count)
{
    if (value < 0)
        return 0;
    return value > float(count) ? count : int32_t(value);
}

// Errs toward a cell too many. With r = 1, origin x 0 and a box from x 3 to 6, the first column is
// floor(1 / 1.5) = 0 and the end floor(6 / 1.5) + 1 = 5. Column 0 spans only x 0 to 2, so it costs
// some vertices but changes nothing in the box.
CellRange cells_reaching(ScreenBox box, float r, Vec2 origin, int32_t columns, int32_t rows)
{
    // Without a positive size the divisions below have no meaning, so the whole grid is returned.
    if (r <= 0)
        return CellRange{0, columns, 0, rows};
    float h = HEX_HALF_HEIGHT * r;
    Vec2 low = box.lower_left, high = box.upper_right;
    // a column reaches r either side of its centre, a row h above and below,
    // and odd columns stand h higher
    return CellRange{clamp_index(floorf((low.x - origin.x - 2 * r) / (1.5f * r)), columns),
                     clamp_index(floorf((high.x - origin.x) / (1.5f * r)) + 1, columns),
                     clamp_index(floorf((low.y - origin.y - 3 * h) / (2 * h)), rows),
                     clamp_index(floorf((high.y - origin.y) / (2 * h)) + 1, rows)};
}

// A pixel takes its colour from what reaches within a pixel of it.
ScreenBox box_reach(const Graphics *g, PixelBox box)
{
    float inv = pixel_size(g);
    // In a window 100 pixels high, the single pixel column x0 = 10, x1 = 11 becomes 0.09 to 0.12.
    return ScreenBox{{float(box.x0 - 1) * inv, float(box.y0 - 1) * inv},
                     {float(box.x1 + 1) * inv, float(box.y1 + 1) * inv}};
}

// Tiles, then objects, of the cells reaching into `box`; of those only the
// ones marked in `only` when it is given, each hex cleared to black first.
void grid_layers_draw(Graphics *g, const BoardScene &scene, ScreenBox box, const uint8_t *only)
{
    const float BLACK[4] = {0, 0, 0, 1};
    const float TOWARD_GREEN[3] = {0, 1, 0};
    const float TOWARD_BLUE[3] = {0, 0, 1};
    const Game *game = scene.game;
    float r = scene.r, alpha = scene.alpha;
    Vec2 origin = scene.origin;
    int32_t columns = scene.columns;
    // A mouse off the grid needs no bounds check: hover is only compared with the cells being
    // drawn, not used as an index.
    HexPos hover = hex_at_point(scene.mouse, r, origin);

    CellRange cells = cells_reaching(box, r, origin, columns, scene.rows);
    // opaque tiles cover what lies under them: blending them only costs
    bool opaque = alpha >= 1;
    if (opaque)
        glDisable(GL_BLEND);
    hex_batch_begin(g);
    for (int32_t row = cells.first_row; row < cells.end_row; row++) {
        for (int32_t column = cells.first_column; column < cells.end_column; column++) {
            if (only && !only[row * columns + column])
                continue;
            // The black goes down before the tile test, so a cell whose tile has gone loses its
            // old picture too, and a translucent tile blends with black rather than with what was
            // there.
            if (only)
                hex_draw(g, hex_center(column, row, r, origin), r, BLACK);
            if (game && !game->tiles[row * columns + column])
                continue;
            const float *rgb = TILE_COLORS[tile_color_index(uint32_t(column), uint32_t(row))];
            float color[4] = {rgb[0], rgb[1], rgb[2], alpha};
            // Three components are blended, so the scene's alpha stays as it is.
            if (scene.highlight && hover == HexPos{uint16_t(column), uint16_t(row)})
                blend_toward(color, scene.pressed ? TOWARD_BLUE : TOWARD_GREEN, 3, 0.3f);
            hex_draw(g, hex_center(column, row, r, origin), r, color);
        }
    }
    // The batch may hold its vertices until this call, so it has to come before the program is
    // dropped and blending is turned on again. Blending is left on whatever it was at entry.
    vertex_end(&g->vertices);
    g->gl.UseProgram(0);
    if (opaque)
        glEnable(GL_BLEND);

    if (!game)
        return;
    // Objects need a second pass over the cells, because their primitive, program and texture
    // differ from the tiles' and one batch cannot hold both.
    textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
    for (int32_t row = cells.first_row; row < cells.end_row; row++) {
        for (int32_t column = cells.first_column; column < cells.end_column; column++) {
            // Only the value 1 is drawn. The tile is not consulted, so an object on a cell without
            // a tile still shows.
            if (game->objects[row * columns + column] != 1 || (only && !only[row * columns + column]))
                continue;
            vertex_color(&g->vertices, 0.5f, 0.3f, 0, alpha);
            sprite_on_hex(g, SPRITE_OBJECT, hex_center(column, row, r, origin), r);
        }
    }
    textured_batch_end(&g->vertices);
}

}  // namespace

void blend_toward(float *color, const float *target, int components, float t)
{
    // Works in place: with t = 0.3, a component of 0.6 moves toward 1 by 0.3 * 0.4 and becomes
    // 0.72.
    for (int i = 0; i < components; i++)
        color[i] += (target[i] - color[i]) * t;
}

Vec2 game_origin(const Game *game)
{
    return Vec2{game->view_x, game->view_y};
}

// A sprite 1.2 hexes wide and high, centred on the hex.
void sprite_on_hex(Graphics *g, uint32_t sprite, Vec2 centre, float r)
{
    // The square's corners lie 0.6 r above and below the centre, where the hex still reaches about
    // 0.65 r to either side. The sprite therefore stays inside its own hex, which redrawing single
    // cells relies on; a larger factor could break that.
    sprite_draw(g, sprite, Vec2{centre.x - 0.6f * r, centre.y - 0.6f * r}, Vec2{1.2f * r, 1.2f * r});
}

PixelBox window_pixels(const Graphics *g)
{
    return PixelBox{0, 0, g->window_width, g->window_height};
}

bool hex_reaches(ScreenBox box, Vec2 centre, float r)
{
    // Tests a square of half-side r around the centre, so a hex near a corner of the box may pass
    // without really touching it.
    return centre.x > box.lower_left.x - r && centre.x < box.upper_right.x + r && centre.y > box.lower_left.y - r &&
           centre.y < box.upper_right.y + r;
}

// Maps x to 2x / aspect - 1 and y to 2y - 1: with an aspect of 1.5, x = 1.5 lands on 1 and y = 0
// on -1.
void program_use(const Graphics *g, uint32_t program, int32_t transform)
{
    // x from 0 to aspect and y from 0 to 1, column by column
    const float projection[16] = {2 / g->aspect, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    // glUniformMatrix4fv writes to the program in use, so the program must be selected first.
    g->gl.UseProgram(program);
    g->gl.UniformMatrix4fv(transform, 1, 0, projection);
}

void hex_batch_begin(Graphics *g)
{
    program_use(g, g->hex_program, g->hex_transform);
    vertex_begin(&g->vertices, GL_TRIANGLES);
}

void hex_draw(Graphics *g, Vec2 centre, float r, const float color[4])
{
    // every other corner darker: the shader's bevel then reads as a raised tile
    const float dark[4] = {0.5f * color[0], 0.5f * color[1], 0.5f * color[2], color[3]};
    float h = HEX_HALF_HEIGHT * r;
    // clockwise from the upper left
    const Vec2 corners[6] = {
        {centre.x - 0.5f * r, centre.y + h}, {centre.x + 0.5f * r, centre.y + h},
        {centre.x + r, centre.y},            {centre.x + 0.5f * r, centre.y - h},
        {centre.x - 0.5f * r, centre.y - h}, {centre.x - r, centre.y},
    };
    // the shader's bevel: none at the centre, all of it at the corners
    VertexBatch *batch = &g->vertices;
    const GlProcs *gl = &g->gl;
    int32_t bias = g->hex_v_bias;
    // Six separate triangles, 18 vertices, fan out from the centre; next wraps from 5 to 0 to
    // close the ring.
    for (int i = 0; i < 6; i++) {
        int next = (i + 1) % 6;
        vertex_attrib(batch, gl, bias, 0);
        hex_vertex(batch, centre, color);
        // Set once for both corners, since an attribute's value holds until it is set again.
        vertex_attrib(batch, gl, bias, 1);
        // Corners 1, 3 and 5 are the dark ones. Neighbouring triangles pick the shade by the same
        // corner index, so their shared edge matches.
        hex_vertex(batch, corners[i], i % 2 ? dark : color);
        hex_vertex(batch, corners[next], next % 2 ? dark : color);
    }
}

BoardScene board_scene(const Game *game, float alpha)
{
    // Columns and rows must be the game's own width and height, because its tiles and objects are
    // indexed with the scene's columns. Size and origin are copied, so a later zoom or pan needs a
    // new scene.
    return BoardScene{game, game->hex_size, game_origin(game), game->width, game->height, alpha, false, false,
                      Vec2{0, 0}, false};
}

BoardScene grid_scene(float r, Vec2 origin, float alpha, int32_t columns, int32_t rows)
{
    return BoardScene{nullptr, r, origin, columns, rows, alpha, false, false, Vec2{0, 0}, false};
}

void board_scene_draw(Graphics *g, ScratchArena *scratch, const BoardScene &scene, PixelBox box)
{
    board_cells_draw(g, scratch, scene, box, nullptr);
}

void board_cells_draw(Graphics *g, ScratchArena *scratch, const BoardScene &scene, PixelBox box,
                      const uint8_t *only)
{
    ScreenBox reach = box_reach(g, box);
    grid_layers_draw(g, scene, reach, only);
    const Game *game = scene.game;
    if (!game)
        return;

    const float tint[4] = {1, 1, 1, scene.alpha};
    textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        const Zelk &zelk = game->zelks[i];
        // The position indexes the mask directly, so with a mask every zelk has to stand on the
        // grid.
        if (only && !only[zelk.pos.y * scene.columns + zelk.pos.x])
            continue;
        Vec2 centre = hex_center(zelk.pos.x, zelk.pos.y, scene.r, scene.origin);
        if (hex_reaches(reach, centre, scene.r))
            zelk_draw(g, zelk.player, centre, scene.r, tint);
    }
    textured_batch_end(&g->vertices);

    // Labels take their size and origin from the game, not the scene, so the two line up only
    // while the game's view is the one the scene was made from.
    if (scene.labels)
        labels_draw(g, scratch, game, scene.alpha, reach, only);
}

void board_clip_begin(const Graphics *g, Vec2 lower_left, Vec2 upper_right)
{
    float h = float(g->window_height);
    // Each edge is rounded by itself and the size taken as the difference, so areas that share an
    // edge meet without gap or overlap: at a height of 1000, 0.1234 gives pixel 123 for both.
    int32_t x0 = int32_t(lroundf(lower_left.x * h)), y0 = int32_t(lroundf(lower_left.y * h));
    int32_t x1 = int32_t(lroundf(upper_right.x * h)), y1 = int32_t(lroundf(upper_right.y * h));
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glEnable(GL_SCISSOR_TEST);
}

// Turns the test off altogether instead of restoring an earlier area, so clips cannot be nested.
void board_clip_end(void)
{
    glDisable(GL_SCISSOR_TEST);
}

void board_draw(Graphics *g, ScratchArena *scratch, const BoardScene &scene)
{
    board_scene_draw(g, scratch, scene, window_pixels(g));
}

void zelk_draw(Graphics *g, uint8_t player, Vec2 centre, float r, const float tint[4])
{
    // The table has two rows, so player must be 0 or 1.
    const float *color = PLAYER_COLORS[player];
    // The tint multiplies: all ones keeps the player's colour, and a smaller fourth component
    // fades it.
    vertex_color(&g->vertices, color[0] * tint[0], color[1] * tint[1], color[2] * tint[2], color[3] * tint[3]);
    sprite_on_hex(g, SPRITE_ZELK, centre, r);
}

void action_draw(Graphics *g, const Game *game, const Action *action, const float color[4])
{
    const float ATTACK_ORANGE[4] = {1, 0.4f, 0, 1};
    const float REFUSED[4] = {1, 0, 0, 0.6f};
    bool move = action->kind == ACTION_MOVE, attack = action->kind == ACTION_ATTACK;
    HexPos from = action->from, to = action->to;
    // a target of all ones (not chosen yet) is outside every grid
    if ((!move && !attack) || from.x >= game->width || from.y >= game->height || to.x >= game->width ||
        to.y >= game->height)
        return;

    float drawn[4] = {color[0], color[1], color[2], color[3]};
    blend_toward(drawn, MID_GREY, 4, 0.5f);
    if (attack)
        blend_toward(drawn, ATTACK_ORANGE, 4, 0.2f);
    // A step between hexes that are not adjacent, or with no tile at either end, gets a flat red
    // that replaces the caller's colour, alpha included.
    if (!hex_adjacent(from, to) || !tile_at(game, from) || !tile_at(game, to))
        for (int k = 0; k < 4; k++)
            drawn[k] = REFUSED[k];

    float r = game->hex_size;
    Vec2 a = hex_center(from.x, from.y, r, game_origin(game));
    Vec2 b = hex_center(to.x, to.y, r, game_origin(game));
    Vec2 d = {b.x - a.x, b.y - a.y};
    float length = sqrtf(d.x * d.x + d.y * d.y);
    // When both ends are the same hex the length is 0. Keeping the zero vector avoids dividing by
    // it, and all four corners then fall on one point, so nothing shows.
    Vec2 unit = length != 0 ? Vec2{d.x / length, d.y / length} : d;
    // half the arrow's width across the direction of travel
    Vec2 q = {-unit.y * 0.3f * r, unit.x * 0.3f * r};

    const Sprite &s = g->sprites[move ? SPRITE_MOVE : SPRITE_ATTACK];
    VertexBatch *batch = &g->vertices;
    vertex_color(batch, drawn[0], drawn[1], drawn[2], drawn[3]);
    // The picture points right in the sheet, so u runs from a to b. The quad stretches from centre
    // to centre and is 0.6 r across.
    vertex_texcoord(batch, s.u, s.v);
    vertex_pos(batch, a.x + q.x, a.y + q.y);
    vertex_texcoord(batch, s.u, s.v + s.dv);
    vertex_pos(batch, a.x - q.x, a.y - q.y);
    vertex_texcoord(batch, s.u + s.du, s.v + s.dv);
    vertex_pos(batch, b.x - q.x, b.y - q.y);
    vertex_texcoord(batch, s.u + s.du, s.v);
    vertex_pos(batch, b.x + q.x, b.y + q.y);
}

void sprite_draw(Graphics *g, uint32_t sprite, Vec2 corner, Vec2 size)
{
    sprite_draw_rotated(g, sprite, 0, corner, size);
}

// Only the lowest two bits of quarter_turns count, so negative values work: -1 becomes 3, three
// turns clockwise or one back.
void sprite_draw_rotated(Graphics *g, uint32_t sprite, int32_t quarter_turns, Vec2 corner, Vec2 size)
{
    // An id outside the table falls back to the empty entry instead of reading past the array.
    const Sprite &s = g->sprites[sprite < SPRITE_COUNT ? sprite : SPRITE_NONE];
    const Vec2 corners[4] = {
        corner, {corner.x, corner.y + size.y}, {corner.x + size.x, corner.y + size.y}, {corner.x + size.x, corner.y}};
    const float tex[4][2] = {{s.u, s.v}, {s.u, s.v + s.dv}, {s.u + s.du, s.v + s.dv}, {s.u + s.du, s.v}};
    // the picture's lower-left corner goes to corner q: q turns clockwise
    uint32_t q = uint32_t(quarter_turns) & 3;
    for (uint32_t i = 0; i < 4; i++) {
        vertex_texcoord(&g->vertices, tex[i][0], tex[i][1]);
        // The corners are listed clockwise from the lower left. With q = 1 the picture's lower
        // left goes to the upper left and its upper left to the upper right, a quarter turn
        // clockwise. The rectangle keeps its size, so a picture that is not square is stretched by
        // an odd turn.
        const Vec2 &k = corners[(q + i) & 3];
        vertex_pos(&g->vertices, k.x, k.y);
    }
}
