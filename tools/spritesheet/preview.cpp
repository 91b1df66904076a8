// spritesheet_preview FOLDER: draws the sprite sheet and writes PNG pictures
// of it into FOLDER as a player would see it: the raw sheet on a checkerboard,
// boards of tinted zelks, rocks and actions at small and large hex sizes, and
// the widgets on the menu background. The sampling follows the game's
// texture set-up: bilinear within a level, linear between box-filtered mipmaps.
#include <math.h>
#include <stdio.h>

#include <stb/stb_image_write.h>

#include "tools/spritesheet/paint.h"

namespace {

// The picture being drawn. Rows run upwards as on the sheet, and png_write turns them over.
struct Frame {
    int width, height;
    std::vector<Color> pixels;  // opaque, row 0 at the bottom
};

// One mipmap level, its rows also running upwards.
struct Level {
    int width, height;
    std::vector<Color> texels;  // straight alpha
};

// Level 0 is the full sheet, and each further level halves both sides, rounding down.
struct Texture {
    std::vector<Level> levels;
};

// From the encoded file, so the preview sees the same bytes as the game.
Texture texture_from_bmp(const std::vector<uint8_t> &bmp)
{
    // The start of the pixels is a little-endian number at byte 10 of the file. The last byte is
    // cast before the shift so that it cannot run into the sign bit of an int.
    uint32_t offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | (uint32_t)bmp[13] << 24;
    // The size comes from the sheet constants and not from the header, so the file must hold a
    // sheet of just that size.
    Level base = {SHEET_WIDTH, SHEET_HEIGHT, std::vector<Color>((size_t)SHEET_WIDTH * SHEET_HEIGHT)};
    for (size_t i = 0; i < base.texels.size(); i++) {
        const uint8_t *b = &bmp[offset + i * 4];
        base.texels[i] = {b[2] / 255.0f, b[1] / 255.0f, b[0] / 255.0f, b[3] / 255.0f};
    }
    Texture texture;
    texture.levels.push_back(base);
    while (texture.levels.back().width > 1 && texture.levels.back().height > 1) {
        // This reference points into the vector, so it must not be used after the push_back below,
        // which may move the levels.
        const Level &up = texture.levels.back();
        Level down = {up.width / 2, up.height / 2, {}};
        down.texels.resize((size_t)down.width * down.height);
        for (int y = 0; y < down.height; y++) {
            for (int x = 0; x < down.width; x++) {
                Color sum = {0, 0, 0, 0};
                for (int k = 0; k < 4; k++) {
                    // k walks the 2 x 2 block: 0 and 1 are its lower row, 2 and 3 its upper.
                    // Colour is averaged without regard to alpha, which is why empty texels need a
                    // sensible colour: one white texel and three empty ones that carry white give
                    // white at alpha 0.25, not a darker grey.
                    const Color &c = up.texels[(size_t)(2 * y + k / 2) * up.width + 2 * x + k % 2];
                    sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4, sum.a + c.a / 4};
                }
                down.texels[(size_t)y * down.width + x] = sum;
            }
        }
        texture.levels.push_back(down);
    }
    return texture;
}

// Mixes all four channels alike, with t = 0 giving a and t = 1 giving b.
Color lerp(Color a, Color b, float t)
{
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}

Color sample_level(const Level &level, float u, float v)
{
    // Texel centres lie at half steps, hence the 0.5. At u = 0 on a level 4 wide, x is -0.5, so x0
    // is -1 and fx 0.5: an even mix of texel 3, by wrapping, and texel 0. A plain cast would round
    // -0.5 to 0, so floorf is needed.
    float x = u * level.width - 0.5f, y = v * level.height - 0.5f;
    int x0 = (int)floorf(x), y0 = (int)floorf(y);
    auto texel = [&](int tx, int ty) {
        // The remainder of a negative number is negative in C++, so the width is added before
        // taking it again: -1 becomes 3 on a level 4 wide.
        tx = ((tx % level.width) + level.width) % level.width;  // the GL default wrap: repeat
        ty = ((ty % level.height) + level.height) % level.height;
        return level.texels[(size_t)ty * level.width + tx];
    };
    float fx = x - x0, fy = y - y0;
    return lerp(lerp(texel(x0, y0), texel(x0 + 1, y0), fx),
                lerp(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx), fy);
}

// Picks the two levels around lod and mixes them: 1.25 is three parts level 1 and one part level
// 2. An enlarged picture has a negative lod and uses level 0 alone.
Color sample(const Texture &texture, float u, float v, float lod)
{
    float top = (float)texture.levels.size() - 1;
    lod = lod < 0 ? 0 : lod > top ? top : lod;
    int below = (int)lod;
    Color a = sample_level(texture.levels[below], u, v);
    // The last level has no smaller one to mix with; reading on would run past the end.
    if (below == (int)top)
        return a;
    return lerp(a, sample_level(texture.levels[below + 1], u, v), lod - below);
}

// Lays a straight-alpha colour over the frame. Pixels off the frame are dropped here, so the
// drawing loops may run past its borders.
void blend(Frame *frame, int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= frame->width || y >= frame->height)
        return;
    Color &d = frame->pixels[(size_t)y * frame->width + x];
    d = {mix(d.r, c.r, c.a), mix(d.g, c.g, c.a), mix(d.b, c.b, c.a), 1};
}

// One textured quad as the game emits it: `origin` takes the picture's
// lower-left corner, `along_u` and `along_v` are its bottom and left edges on
// screen (pixels). The texel colour is multiplied by the tint.
void quad_draw(Frame *frame, const Texture &texture, SpriteId id, Vec2 origin, Vec2 along_u,
               Vec2 along_v, Color tint)
{
    const SheetRect &r = SHEET_RECTS[id];
    float u0 = (float)r.x / SHEET_WIDTH, du = (float)r.width / SHEET_WIDTH;
    float v0 = (float)r.y / SHEET_HEIGHT, dv = (float)r.height / SHEET_HEIGHT;
    // Signed area spanned by the two edges. It is negative for a mirrored quad, and the signs
    // cancel in s and t below. The edges must not be parallel or of zero length, or the division
    // fails.
    float det = along_u.x * along_v.y - along_u.y * along_v.x;
    // The more strongly shrunk direction decides the level: 256 texels over 64 pixels is 4 per
    // pixel, so lod is 2.
    float texels_per_pixel = fmaxf(r.width / length(along_u), r.height / length(along_v));
    float lod = log2f(texels_per_pixel);
    Vec2 corners[4] = {origin, origin + along_u, origin + along_v, origin + along_u + along_v};
    // Only the pixels in the box around the four corners are tried.
    float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
    for (Vec2 c : corners) {
        lo_x = fminf(lo_x, c.x), lo_y = fminf(lo_y, c.y);
        hi_x = fmaxf(hi_x, c.x), hi_y = fmaxf(hi_y, c.y);
    }
    for (int y = (int)lo_y; y <= (int)hi_y; y++) {
        for (int x = (int)lo_x; x <= (int)hi_x; x++) {
            Vec2 d = Vec2{x + 0.5f, y + 0.5f} - origin;
            // Solves d = s * along_u + t * along_v for the pixel centre, so s and t run from 0 to
            // 1 across the picture, however it is turned or mirrored.
            float s = (d.x * along_v.y - d.y * along_v.x) / det;
            float t = (along_u.x * d.y - along_u.y * d.x) / det;
            // The far edges are left out, so two quads that share an edge do not both paint a
            // pixel centre lying on it.
            if (s < 0 || s >= 1 || t < 0 || t >= 1)
                continue;
            Color c = sample(texture, u0 + s * du, v0 + t * dv, lod);
            blend(frame, x, y, {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
        }
    }
}

// upright, lower-left corner at `corner`
void sprite_draw(Frame *frame, const Texture &texture, SpriteId id, Vec2 corner, Vec2 size, Color tint)
{
    quad_draw(frame, texture, id, corner, {size.x, 0}, {0, size.y}, tint);
}

// turned `quarter_turns` clockwise inside the same square
void sprite_draw_rotated(Frame *frame, const Texture &texture, SpriteId id, int quarter_turns,
                         Vec2 corner, float side, Color tint)
{
    // The corners run clockwise from the lower left. The picture's lower-left corner goes to
    // k[quarter_turns], its bottom edge runs to the corner before that and its left edge to the
    // one after. With one turn the origin is the upper left and the bottom edge points down, so a
    // left arrow points up. quarter_turns must be 0 to 3.
    Vec2 k[4] = {corner, corner + Vec2{0, side}, corner + Vec2{side, side}, corner + Vec2{side, 0}};
    Vec2 origin = k[quarter_turns];
    quad_draw(frame, texture, id, origin, k[(quarter_turns + 3) % 4] - origin,
              k[(quarter_turns + 1) % 4] - origin, tint);
}

const Color TILE_COLORS[3] = {{0.7f, 0.6f, 0.6f, 1}, {0.7f, 0.7f, 0.6f, 1}, {0.6f, 0.6f, 0.7f, 1}};
const Color PLAYER_COLORS[2] = {{0.5f, 0.4f, 1, 1}, {1, 0.5f, 0.4f, 1}};

struct Board {
    float r;       // hex radius, pixels
    Vec2 origin;   // lower-left corner of the grid
    int columns, rows;
};

// Hexes have a corner to the left and right. Columns are 1.5 r apart, rows 2 h, and odd columns
// sit h higher. With r = 36 and the origin at (18, 18), hex (0, 0) is centred near (54, 49.2) and
// hex (1, 0) near (108, 80.4).
Vec2 hex_center(const Board &b, int column, int row)
{
    float h = b.r * 0.8660254f;
    return {b.origin.x + b.r + 1.5f * b.r * column,
            b.origin.y + h + 2 * h * row + (column % 2 == 1 ? h : 0)};
}

// six triangles from the centre; every other corner half as bright, as the
// game's hex vertices are, and the colours blend across each triangle
void hex_draw(Frame *frame, Vec2 centre, float r, Color color)
{
    const float SIXTH = 1.0471976f;
    Color dark = {color.r / 2, color.g / 2, color.b / 2, color.a};
    for (int y = (int)(centre.y - r); y <= (int)(centre.y + r); y++) {
        for (int x = (int)(centre.x - r); x <= (int)(centre.x + r); x++) {
            Vec2 d = Vec2{x + 0.5f, y + 0.5f} - centre;
            // Number of the 60 degree wedge, counted counter-clockwise from the right. atan2f
            // gives negative angles below the centre, so 6 is added: -90 degrees floors to -2 and
            // becomes wedge 4.
            int k = ((int)floorf(atan2f(d.y, d.x) / SIXTH) + 6) % 6;
            Vec2 a = Vec2{cosf(k * SIXTH), sinf(k * SIXTH)} * r;
            Vec2 b = Vec2{cosf((k + 1) * SIXTH), sinf((k + 1) * SIXTH)} * r;
            float det = a.x * b.y - a.y * b.x;
            // Weights of the wedge's two outer corners; the centre has the rest. A sum above 1
            // means the pixel lies beyond the hex's edge.
            float wa = (d.x * b.y - d.y * b.x) / det, wb = (a.x * d.y - a.y * d.x) / det;
            if (wa + wb > 1)
                continue;
            // corners at 60 and 180 and 300 degrees are the dark ones
            Color ca = k % 2 ? dark : color, cb = k % 2 ? color : dark;
            Color c = {color.r * (1 - wa - wb) + ca.r * wa + cb.r * wb,
                       color.g * (1 - wa - wb) + ca.g * wa + cb.g * wb,
                       color.b * (1 - wa - wb) + ca.b * wa + cb.b * wb, color.a};
            blend(frame, x, y, c);
        }
    }
}

void tiles_draw(Frame *frame, const Board &b, float alpha)
{
    // Indexes TILE_COLORS by row and by even or odd column. The pattern repeats every three rows
    // and gives no two touching hexes the same colour.
    static const int COLORING[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    for (int row = 0; row < b.rows; row++) {
        for (int column = 0; column < b.columns; column++) {
            Color c = TILE_COLORS[COLORING[row % 3][column % 2]];
            hex_draw(frame, hex_center(b, column, row), b.r, {c.r, c.g, c.b, alpha});
        }
    }
}

// The player indexes PLAYER_COLORS; for rocks it is not read.
struct Piece {
    int column, row, player;
};

struct Step {
    SpriteId arrow;  // SPRITE_MOVE or SPRITE_ATTACK
    int from_column, from_row, to_column, to_row, player;
    bool refused;  // drawn red, as an impossible action is
};

// the picture sized 1.2 r and centred on the hex, as the board draws it
void piece_draw(Frame *frame, const Texture &texture, const Board &b, SpriteId id, int column, int row,
                Color tint)
{
    Vec2 c = hex_center(b, column, row);
    float side = 1.2f * b.r;
    sprite_draw(frame, texture, id, c - Vec2{side / 2, side / 2}, {side, side}, tint);
}

void step_draw(Frame *frame, const Texture &texture, const Board &b, const Step &s)
{
    Color c = PLAYER_COLORS[s.player];
    // Halfway to mid grey, with alpha halfway to 1: player 0's (0.5, 0.4, 1) becomes (0.5, 0.45,
    // 0.75).
    c = {mix(c.r, 0.5f, 0.5f), mix(c.g, 0.5f, 0.5f), mix(c.b, 0.5f, 0.5f), mix(c.a, 1, 0.5f)};
    if (s.arrow == SPRITE_ATTACK)
        c = lerp(c, {1, 0.4f, 0, 1}, 0.2f);
    // Replaces the player and attack colours altogether, so it has to come after both.
    if (s.refused)
        c = {1, 0, 0, 0.6f};
    Vec2 a = hex_center(b, s.from_column, s.from_row), z = hex_center(b, s.to_column, s.to_row);
    Vec2 d = z - a;
    // The two hexes must differ, since a step of length 0 would divide by zero.
    Vec2 unit = d * (1 / length(d));
    Vec2 n = {-unit.y, unit.x};
    // Half the arrow's width: at r = 60 it is 18, so the quad is 36 pixels wide and runs from
    // centre to centre.
    float q = 0.3f * b.r;
    // the game gives the picture's bottom row to the side of +n
    quad_draw(frame, texture, s.arrow, a + n * q, d,
              n * (-2 * q), c);
}

Frame frame_make(int width, int height, Color fill)
{
    return {width, height, std::vector<Color>((size_t)width * height, fill)};
}

// Writes the frame as 8-bit RGB and prints the path on success. Alpha is left out because frames
// are opaque.
bool png_write(const std::string &path, const Frame &frame)
{
    std::vector<uint8_t> rgb((size_t)frame.width * frame.height * 3);
    for (int y = 0; y < frame.height; y++) {
        for (int x = 0; x < frame.width; x++) {
            // PNG stores the top row first, so the rows are read from the last one down.
            const Color &c = frame.pixels[(size_t)(frame.height - 1 - y) * frame.width + x];
            uint8_t *out = &rgb[((size_t)y * frame.width + x) * 3];
            out[0] = to_byte(c.r);
            out[1] = to_byte(c.g);
            out[2] = to_byte(c.b);
        }
    }
    if (!stbi_write_png(path.c_str(), frame.width, frame.height, 3, rgb.data(), frame.width * 3)) {
        fprintf(stderr, "spritesheet_preview: can't write %s\n", path.c_str());
        return false;
    }
    printf("%s\n", path.c_str());
    return true;
}

Frame sheet_on_checkerboard(const Texture &texture)
{
    Frame frame = frame_make(SHEET_WIDTH, SHEET_HEIGHT, grey(0));
    for (int y = 0; y < frame.height; y++) {
        for (int x = 0; x < frame.width; x++) {
            Color c = texture.levels[0].texels[(size_t)y * SHEET_WIDTH + x];
            Color check = grey(((x / 8 + y / 8) % 2) ? 0.75f : 0.55f);
            // The texel's alpha serves as the mixing weight only; passing 1 as its own alpha keeps
            // the frame opaque.
            frame.pixels[(size_t)y * frame.width + x] = lerp(check, {c.r, c.g, c.b, 1}, c.a);
        }
    }
    return frame;
}

Frame board_scene(const Texture &texture, float r)
{
    Board b = {r, {r * 0.5f, r * 0.5f}, 7, 5};
    // Room for the grid plus a margin of half a radius on each side. The extra half row holds the
    // raised odd columns. For r = 36 the frame is 432 x 378.
    int width = (int)(r * (3 * b.columns + 1) / 2 + r), height = (int)(r * 1.7320508f * (b.rows + 0.5f) + r);
    Frame frame = frame_make(width, height, grey(0));
    // Tiles, pieces and arrows each blend over what is there, so this order puts arrows on top.
    tiles_draw(&frame, b, 1);
    const Piece rocks[] = {{3, 2, 0}, {4, 2, 0}, {0, 4, 0}, {6, 0, 0}};
    for (const Piece &p : rocks)
        piece_draw(&frame, texture, b, SPRITE_OBJECT, p.column, p.row, {0.5f, 0.3f, 0, 1});
    const Piece zelks[] = {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {0, 0, 0}, {5, 3, 1}, {5, 2, 1}, {6, 3, 1}, {4, 4, 1}};
    for (const Piece &p : zelks)
        piece_draw(&frame, texture, b, SPRITE_ZELK, p.column, p.row, PLAYER_COLORS[p.player]);
    // The fields are the arrow, from column and row, to column and row, player, and refused.
    const Step steps[] = {
        {SPRITE_MOVE, 2, 1, 3, 1, 0, false},   {SPRITE_MOVE, 1, 2, 2, 3, 0, false},
        {SPRITE_MOVE, 0, 0, 0, 1, 0, false},   {SPRITE_ATTACK, 5, 3, 4, 3, 1, false},
        {SPRITE_ATTACK, 5, 2, 4, 1, 1, false}, {SPRITE_MOVE, 4, 4, 3, 4, 1, false},
        {SPRITE_ATTACK, 1, 1, 1, 0, 0, false}, {SPRITE_MOVE, 6, 3, 6, 1, 1, true},
    };
    for (const Step &s : steps)
        step_draw(&frame, texture, b, s);
    return frame;
}

// checkboxes and the editor's arrows on the menu background, at a 1080 and
// a 720 pixel high window
Frame widgets_scene(const Texture &texture)
{
    Frame frame = frame_make(560, 300, grey(0));
    // The grid starts beyond the lower-left corner so that hexes fill the whole frame. An alpha of
    // 0.2 over black leaves them dim.
    tiles_draw(&frame, {108, {-108, -108}, 8, 5}, 0.2f);
    const float heights[2] = {1080, 720};
    for (int i = 0; i < 2; i++) {
        // Sizes are fractions of the window height: boxes are 43.2 and 28.8 pixels, arrows 54 and
        // 36.
        float box = 0.04f * heights[i], arrow = 0.05f * heights[i];
        float y = i == 0 ? 200 : 40;
        const Color box_tints[2] = {grey(1), {0.4f, 0.4f, 1, 1}};
        // Two empty boxes, then two ticked ones, each pair once plain and once tinted blue.
        for (int k = 0; k < 4; k++)
            sprite_draw(&frame, texture, k < 2 ? SPRITE_BOX : SPRITE_BOX_CHECKED, {20 + k * 60.0f, y},
                        {box, box}, box_tints[k % 2]);
        const Color arrow_tints[2] = {{0.5f, 1, 0.5f, 1}, {1, 0.5f, 0.5f, 1}};
        // k is also the number of quarter turns, so the arrows point left, up, right and down.
        for (int k = 0; k < 4; k++)
            sprite_draw_rotated(&frame, texture, SPRITE_ARROW, k, {270 + k * 70.0f, y}, arrow,
                                arrow_tints[k % 2]);
    }
    return frame;
}

}  // namespace

// Encodes and decodes the sheet once, and all five pictures share that texture. Returns 2 for
// wrong usage and 1 if a picture could not be written.
int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: spritesheet_preview FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    Texture texture = texture_from_bmp(bmp_encode(sheet_draw()));
    bool written = png_write(folder + "/sheet.png", sheet_on_checkerboard(texture));
    // The call stands before `&& written` so that one failed picture does not keep the others from
    // being tried.
    written = png_write(folder + "/board_small.png", board_scene(texture, 36)) && written;
    written = png_write(folder + "/board_medium.png", board_scene(texture, 60)) && written;
    written = png_write(folder + "/board_large.png", board_scene(texture, 108)) && written;
    written = png_write(folder + "/widgets.png", widgets_scene(texture)) && written;
    return written ? 0 : 1;
}
