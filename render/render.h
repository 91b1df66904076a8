// Rendering and the UI toolkit: GL set-up and assets, one-line text, the
// immediate-mode widgets and the hex grid.
//
// Coordinates everywhere are fractions of the window height: x from 0 to
// `aspect` (width / height), y from 0 at the bottom to 1 at the top. Low-level
// draw routines only emit vertices into a batch that the caller has opened
// with the right texture bound. Every vertex goes through the vertex module
// below, so how vertices reach GL can change in one place.
//
// Drawing touches the `Graphics` record it is given (GL handles, fonts,
// sprites, the vertex batch, the kept board pictures) and, for bakes and
// read-backs, the scratch arena it is handed; what it draws comes in as
// arguments (a game, a widget, the mouse). It never changes a game or a
// screen, and reaches the machine only through GL and the entry points the
// platform looked up.
//
// Asset problems are printed on standard output and the game goes on with
// what could be built; only a missing GL entry point ends the program.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <stb/stb_truetype.h>

#include "game/game.h"
#include "host/host.h"

struct Graphics;

struct Vec2 {
    float x, y;
};

// A rectangle of the window in window-height units.
struct ScreenBox {
    Vec2 lower_left, upper_right;
};
// A rectangle of the window in whole pixels from its lower-left corner,
// half-open: x0 <= x < x1.
struct PixelBox {
    int32_t x0, y0, x1, y1;
};

// OpenGL 2.0 entry points fetched by name on the first frame.
typedef char GlChar;
struct GlProcs {
    void (*AttachShader)(uint32_t program, uint32_t shader);
    void (*CompileShader)(uint32_t shader);
    uint32_t (*CreateProgram)(void);
    uint32_t (*CreateShader)(uint32_t type);
    void (*DeleteProgram)(uint32_t program);
    void (*DeleteShader)(uint32_t shader);
    void (*DeleteTextures)(int32_t n, const uint32_t *textures);
    void (*GenerateMipmap)(uint32_t target);  // may be missing
    int32_t (*GetAttribLocation)(uint32_t program, const GlChar *name);
    void (*GetProgramInfoLog)(uint32_t program, int32_t size, int32_t *length, GlChar *log);
    void (*GetProgramiv)(uint32_t program, uint32_t name, int32_t *value);
    void (*GetShaderInfoLog)(uint32_t shader, int32_t size, int32_t *length, GlChar *log);
    void (*GetShaderiv)(uint32_t shader, uint32_t name, int32_t *value);
    int32_t (*GetUniformLocation)(uint32_t program, const GlChar *name);
    void (*LinkProgram)(uint32_t program);
    void (*ShaderSource)(uint32_t shader, int32_t count, const GlChar *const *source, const int32_t *length);
    void (*Uniform1f)(int32_t location, float value);
    void (*UniformMatrix4fv)(int32_t location, int32_t count, uint8_t transpose, const float *value);
    void (*UseProgram)(uint32_t program);
    void (*VertexAttrib1f)(uint32_t index, float x);
    void (*VertexAttrib2f)(uint32_t index, float x, float y);
    void (*VertexAttrib3f)(uint32_t index, float x, float y, float z);
    void (*VertexAttrib4f)(uint32_t index, float x, float y, float z, float w);
    void (*DisableVertexAttribArray)(uint32_t index);
    void (*EnableVertexAttribArray)(uint32_t index);
    void (*VertexAttribPointer)(uint32_t index, int32_t size, uint32_t type, uint8_t normalized, int32_t stride,
                                const void *pointer);
};

struct Image {
    uint32_t texture;    // 0: none
    int32_t width, height;
};

enum SpriteId : uint32_t {
    SPRITE_NONE = 0,
    SPRITE_ZELK = 1,
    SPRITE_OBJECT = 2,
    SPRITE_MOVE = 3,
    SPRITE_ATTACK = 4,
    SPRITE_BOX = 5,
    SPRITE_BOX_CHECKED = 6,
    SPRITE_ARROW = 7,
    SPRITE_COUNT = 8,
};

// Where each picture lies in the sheet, in pixels from its lower-left corner
// (the first pixel row of the BMP file is the bottom row). The sheet's
// generator draws the pictures into the same rectangles.
struct SpriteRect {
    uint16_t x, y, width, height;
};
constexpr SpriteRect SPRITE_RECTS[SPRITE_COUNT] = {
    {0, 0, 0, 0},          // SPRITE_NONE
    {20, 20, 256, 256},    // SPRITE_ZELK
    {20, 400, 256, 256},   // SPRITE_OBJECT
    {20, 290, 250, 100},   // SPRITE_MOVE, pointing right
    {280, 290, 250, 100},  // SPRITE_ATTACK, pointing right
    {300, 20, 128, 128},   // SPRITE_BOX
    {450, 20, 128, 128},   // SPRITE_BOX_CHECKED
    {300, 160, 128, 128},  // SPRITE_ARROW
};

struct Sprite {
    uint16_t width, height;  // pixels
    float u, v;              // lower-left corner in texture coordinates
    float du, dv;
};

enum { FONT_FIRST_CHAR = 32, FONT_GLYPHS = 96 };

// A baked atlas of the characters 32 to 127 at one size.
struct Font {
    float baked_height;      // window height in pixels at the bake
    float pixel_height;
    float size;              // glyph height as a fraction of the window height
    uint32_t texture;        // 0 until the first successful bake
    int32_t atlas_width, atlas_height;
    const uint8_t *data;     // the TrueType file; null when none was loaded
    stbtt_bakedchar glyphs[FONT_GLYPHS];
};

enum {
    FONT_DATA_SIZE = 1048576,
    IMAGE_PIXELS = 1048576,
    SHADER_SOURCE_SIZE = 16384,
};

// A character filter: the character arrives sign-extended; non-zero accepts.
typedef int (*CharFilter)(int c);

struct Button {
    const char *text;        // null: the button shows `sprite`
    const Font *font;        // null: the text font
    uint32_t sprite;
    Vec2 sprite_size;
    int32_t sprite_rotation; // quarter turns
    Vec2 pos;                // lower-left corner, or centre when `centered`
    float color[4];          // alpha exactly 0: the default colours
    bool disabled;
    bool centered;
};

struct Checkbox {
    const Font *font;        // null: the text font
    Vec2 pos;                // lower-left corner of the 0.04 square
    bool checked;
};

enum { TEXT_BOX_SIZE = 64 };

struct TextBox {
    CharFilter filter;       // null: printable characters
    const Font *font;        // null: the text font
    const char *placeholder;
    float width;             // 0: 0.3
    Vec2 pos;                // lower-left corner, or centre when `centered`
    float color[4];          // alpha exactly 0: (0.8, 0.8, 0.8, 1)
    uint16_t capacity;       // 0: 32; above 63 counts as 63
    bool centered;
    bool focused;
    bool selected;           // the whole text: typing replaces it, Backspace and the arrows edit it
    char text[TEXT_BOX_SIZE];
};

// ---- Vertex module: every vertex the game emits passes here ----------------
// A batch gathers its vertices in client memory and reaches GL as one draw
// call when it ends, or in pieces of whole primitives when it outgrows the
// storage: only independent points, lines, triangles and quads are drawn.
// As in immediate mode, attributes are set before the position that takes
// them and hold, across batches, until they are set again.
enum {
    VERTEX_BATCH_CAPACITY = 12288,  // a multiple of 2, 3 and 4
    VERTEX_ATTRIBUTES = 16,         // shader attribute locations, as GL 2.0 guarantees
};

struct Vertex {
    float x, y;
    float u, v;
    float color[4];
    float attrib;            // the batch's shader attribute, if it has one
};

// A batch carries at most one shader attribute.
struct VertexBatch {
    uint8_t open;                   // between vertex_begin and vertex_end
    uint32_t mode;
    uint32_t count;
    int32_t attrib_location;        // of the batch's shader attribute; 0 for none
    const GlProcs *gl;              // for the shader attribute's entry points
    Vertex current;                 // colour and texture coordinate the next position takes
    float attribs[VERTEX_ATTRIBUTES];  // each shader attribute's value; 0 is never set
    Vec2 drawn_low, drawn_high;     // where the vertices drawn since vertex_drawn_forget lie
    Vertex vertices[VERTEX_BATCH_CAPACITY];
};

// GL's own starting values: white, texture coordinate and attributes 0.
void vertex_storage_reset(VertexBatch *batch);
// The frame's clear has left the window blank: from here on, the box of
// every vertex drawn bounds all that is not (a lower corner above the upper
// one: nothing yet).
void vertex_drawn_forget(VertexBatch *batch);
ScreenBox vertex_drawn(const VertexBatch *batch);
void vertex_begin(VertexBatch *batch, uint32_t mode);
void vertex_end(VertexBatch *batch);
void vertex_color(VertexBatch *batch, float r, float g, float b, float a);
void vertex_texcoord(VertexBatch *batch, float u, float v);
// A shader's float attribute, one per batch. Location 0 is skipped, since it
// is gl_Vertex's (the lookups keep 0 for a missing attribute), and so are
// locations from 16 up.
void vertex_attrib(VertexBatch *batch, const GlProcs *gl, int32_t location, float value);
void vertex_pos(VertexBatch *batch, float x, float y);
// Texturing on, `texture` bound, a GL_QUADS batch open; and the reverse.
void textured_batch_begin(VertexBatch *batch, uint32_t texture);
void textured_batch_end(VertexBatch *batch);

// ---- GL set-up and assets -----------------------------------------------
constexpr float TITLE_FONT_SIZE = 0.07f;
// The text font's sizes a player can choose, as fractions of the window height.
enum TextSize : uint8_t { TEXT_SIZE_SMALL = 0, TEXT_SIZE_MEDIUM = 1, TEXT_SIZE_BIG = 2 };
extern const float text_size_heights[3];

// First frame, once the window's size is set: entry points, the two shader
// programs, the sprite sheet and both fonts, the text font at `text_size`.
void graphics_init(Graphics *g, ScratchArena *scratch, void *(*get_proc_address)(const char *name),
                   uint8_t text_size);
// Fetches the 26 entry points; a missing one but glGenerateMipmap ends the
// process with status -1.
void gl_procs_fetch(GlProcs *gl, void *(*get_proc_address)(const char *name));
// A compiled shader, or 0 with a message.
uint32_t shader_compile(Graphics *g, const char *path, uint32_t type);
// A linked program, or 0 with a message.
uint32_t shader_program_load(Graphics *g, const char *vertex_path, const char *fragment_path);
// From the file's start: the 32-bit pixels, bottom row first, into `pixels`,
// and the size into `image` whenever the header was read whole; false with
// a message on standard output when the pixels cannot be had.
bool bmp_read(FILE *file, const char *path, Image *image, uint32_t pixels[IMAGE_PIXELS]);
// The sheet's texture is 0 when its pixels could not be loaded; its width and
// height are those of the header whenever the header was read.
void bmp_load_texture(Graphics *g, const char *path, Image *image);
// The seven sprite rectangles in texture coordinates of `sheet`.
void sprites_fill(Sprite sprites[SPRITE_COUNT], const Image *sheet);
// Reads the whole font file into `font_data`; false (with a message) when it
// is missing, larger than the buffer or damaged.
bool font_file_read(Graphics *g, const char *path);
// True when stb_truetype can bake the characters 32 to 127 from the file
// without reading outside it, overflowing or taking unbounded time.
bool font_check(const uint8_t *data, size_t size);
// Bakes `font` at `size` (a fraction of the window height) from `data`.
bool font_bake(Graphics *g, ScratchArena *scratch, Font *font, const uint8_t *data, float size);
// The atlas in the arena, its side doubled from 400 until every glyph fits;
// null when the arena refuses the next bitmap, whose side is left in `side`.
uint8_t *font_atlas_bake(ScratchArena *arena, const uint8_t *data, float pixel_height, int32_t *side,
                         stbtt_bakedchar glyphs[FONT_GLYPHS]);
// stbtt_BakeFontBitmap with stb's own allocations taken from `arena` and
// given back by the time it returns; 0, as for glyphs that did not fit, when
// one is wider than a row. Only for fonts that passed `font_check`.
int font_bake_bitmap(ScratchArena *arena, const uint8_t *data, float pixel_height,
                     uint8_t *bitmap, int side, stbtt_bakedchar *glyphs);

// ---- Text -----------------------------------------------------------------
// A line counts as this much of its font's size high for all layout.
constexpr float TEXT_LINE_HEIGHT = 0.666667f;

// Lays out one line from the pen (x, y), the start of its baseline; with a
// batch it emits the glyph quads, cut at `clip_left`, into it (an open quad
// batch), otherwise it only measures. Returns and stores the pen x after
// the last glyph; y is unchanged. A font never baked measures 0 and draws
// nothing.
float draw_text(VertexBatch *batch, const Font *font, const char *text, float *x, float *y, float clip_left);
// The same for the first `length` bytes of `text`.
float draw_text_span(VertexBatch *batch, const Font *font, const char *text, size_t length, float *x, float *y,
                     float clip_left);
// One line centred on `centre`; returns the pen x after the last glyph.
float draw_text_centered(VertexBatch *batch, const Font *font, const char *text, Vec2 centre);
// Width of a line.
float text_width(const Font *font, const char *text);
// A whole line in its own batch: texturing on, the atlas bound, the colour.
void text_line(VertexBatch *batch, const Font *font, const char *text, Vec2 pen, const float color[4]);
void text_line_centered(VertexBatch *batch, const Font *font, const char *text, Vec2 centre,
                        const float color[4]);
// Deletes the old atlas and bakes again from the font's own data.
bool font_rebake(Graphics *g, ScratchArena *scratch, Font *font, float size);

// ---- Text layout ----------------------------------------------------------
// The least room between the ink of two lines stacked one above the other,
// between the items of a row, and between wrapped text and the window's edge.
constexpr float TEXT_GAP = 0.01f;
constexpr float ROW_GAP = 0.02f;
constexpr float TEXT_MARGIN = 0.05f;

// How far a line's glyphs reach above and below its baseline.
struct TextInk {
    float above, below;
};
TextInk text_ink(const Font *font, const char *text);
// Bytes of `text` that make a first line no wider than `width`: up to the
// last space that lets it fit, or as much of a word longer than the line as
// fits (at least one character). All of it when `width` is 0.
size_t text_line_fit(const Font *font, const char *text, float width);
// Where a row's item goes that would start at `wanted`: there, or a gap after
// the end of the item before it, whichever is further right.
float row_next_x(float wanted, float previous_end);

// Paragraphs stacked down the screen, each line centred on `centre_x` and
// broken at spaces to fit `width` (0: never broken). A paragraph stands where
// it asks to, moved down as far as those above it were pushed (by their own
// extra lines, or by this rule), and further if its ink would still come
// within TEXT_GAP of the ink above; its own lines follow each other that
// closely.
struct TextColumn {
    float centre_x;
    float width;
    float ink_bottom;    // of the lowest line so far
    float last_centre;   // of the last line laid out
    float pushed;        // how far that line lies below where its paragraph asked to be
};
TextColumn text_column(float centre_x, float width);
// One paragraph whose first line would be centred at `centre_y`, drawn in
// its own batch of `batch` in `color`, or only laid out when `color` is
// null. Returns the centre of its first line.
float text_column_add(TextColumn *column, VertexBatch *batch, const Font *font, const char *text, float centre_y,
                      const float *color);

// ---- Widgets --------------------------------------------------------------
// Half-open: the left and bottom edges are inside, the right and top are not.
bool point_in_rect(Vec2 corner, Vec2 size, Vec2 point);
bool point_in_centered_rect(Vec2 centre, Vec2 size, Vec2 point);
// A mouse event's position in window-height units (pixels / `window_height`).
Vec2 event_point(const Graphics *g, const PlatformEvent &event);

// Untextured shapes. The corners of an axis-aligned rectangle, into an open
// quad batch with the colour already set.
void quad_vertices(VertexBatch *batch, float x0, float y0, float x1, float y1);
// A rectangle in one colour, in a quad batch of its own.
void untextured_quad(VertexBatch *batch, float x0, float y0, float x1, float y1, const float color[4]);
// Four quads into an open quad batch outlining the rectangle at (x, y) of
// w x h, each band reaching t either side of its edge, as a pinwheel so that
// no corner is covered twice.
void draw_rect_outline(VertexBatch *batch, float x, float y, float w, float h, float t);

// Widgets take the mouse they are hovered by in window-height units.
Vec2 button_size(const Button *button, const Graphics *g);
Vec2 button_origin(const Button *button, Vec2 size);
// Into an open quad batch with the label's atlas or the sprite sheet bound.
void button_draw(const Button *button, Graphics *g, Vec2 mouse);
// A left press inside an enabled button.
bool button_clicked(const Button *button, const Graphics *g, const PlatformEvent &event);

constexpr float CHECKBOX_SIDE = 0.04f;
// Into an open quad batch with the sprite sheet bound.
void checkbox_draw(const Checkbox *checkbox, Graphics *g, Vec2 mouse);
// Into an open quad batch with the checkbox font's atlas bound.
void checkbox_draw_label(const Checkbox *checkbox, Graphics *g, const char *label);

// The greys widgets and screens share: text, outlines and unhovered
// buttons light, what is out of play or pale mid.
extern const float LIGHT_GREY[4];
extern const float MID_GREY[4];

int filter_printable(int c);
int filter_integer(int c);
int filter_hex(int c);
// True when `filter` (printable characters when null) accepts every character.
bool all_chars_pass(const char *text, CharFilter filter);
// Appends what fits into a buffer of `size` bytes, keeping the terminator.
void text_append_bounded(char *buffer, uint32_t size, const char *addition);
// Characters the box holds: 32 for capacity 0, at most 63.
uint32_t text_box_capacity(const TextBox *box);
// True when Return submitted the focused box.
bool text_box_handle_event(TextBox *box, const Graphics *g, const PlatformEvent &event);
// Opens and closes its own batches.
void text_box_draw(const TextBox *box, Graphics *g, Vec2 mouse);
// Rewrites the text as an integer within [min, max]; unusable text becomes
// `fallback`.
void text_box_clamp_int(TextBox *box, int32_t min, int32_t max, int32_t fallback);

// ---- Hex grid -------------------------------------------------------------
// Flat-topped hexes in columns, odd columns half a hex higher; r is the
// circumradius and the origin the lower-left corner of the grid's box.
constexpr float HEX_HALF_HEIGHT = 0.8660254f;  // sqrt 3 / 2
constexpr float HEX_SQRT3 = 1.7320508f;
constexpr float HEX_INV_HALF_HEIGHT = 1.1547005f;  // 2 / sqrt 3

extern const float PLAYER_COLORS[2][4];
extern const float TILE_COLORS[3][3];
// The 3-colouring: neighbouring hexes never share an index.
uint32_t tile_color_index(uint32_t column, uint32_t row);

Vec2 hex_center(int32_t column, int32_t row, float r, Vec2 origin);
// The hex whose centre is nearest; HEX_NONE when r is 0. Negative columns
// and rows come out as 65535 and the like: callers check the grid's size.
HexPos hex_at_point(Vec2 point, float r, Vec2 origin);
// Where a game's view puts the grid's corner.
Vec2 game_origin(const Game *game);
// The largest hex size that fits the grid into the rectangle, centred.
void grid_fit(Game *game, Vec2 lower_left, Vec2 upper_right);
// What grid_fit sets, for a grid of that many columns and rows.
struct GridPlacement {
    float hex_size;
    Vec2 origin;
};
GridPlacement grid_placement(int32_t columns, int32_t rows, Vec2 lower_left, Vec2 upper_right);

// ---- Board view: zoom and pan ---------------------------------------------
// Each takes the area the board is fitted into, as grid_fit does.
constexpr float VIEW_ZOOM_STEP = 1.25f;           // one notch of the wheel
constexpr float VIEW_DEEPEST_HEX_HEIGHT = 0.1f;   // a hex's height at the deepest zoom
constexpr float VIEW_PAN_SPEED = 1.0f;            // while an arrow is held, per second
constexpr float VIEW_PAN_TAP = 0.1f;              // for a press within one frame

// Places the grid in the area: fitted, then zoomed and panned as the game's
// view says, between the fitted view and the deepest zoom, the area's
// middle always on the grid. Sets hex_size, view_x and view_y.
void board_view_apply(Game *game, Vec2 lower_left, Vec2 upper_right);
// Zooms by `factor` around `point`: the grid point under it stays there.
void board_view_zoom_at(Game *game, Vec2 lower_left, Vec2 upper_right, Vec2 point, float factor);
// Moves the zoomed picture by `shift`, as far as the grid reaches.
void board_view_pan(Game *game, Vec2 lower_left, Vec2 upper_right, Vec2 shift);
void board_view_reset(Game *game);
// A screen's one call per frame, where it would fit the grid: the wheel
// zooms around the mouse, the arrow keys pan, Home fits the board again.
void board_view_frame(const Platform *platform, Game *game, Vec2 lower_left, Vec2 upper_right);

PixelBox window_pixels(const Graphics *g);
// Whether anything drawn on a hex reaches into the box.
bool hex_reaches(ScreenBox box, Vec2 centre, float r);
// Moves `color` the fraction `t` of the way toward `target`, component by component.
void blend_toward(float *color, const float *target, int components, float t);

// Selects `program` and loads the frame's projection into its `transform`
// uniform, the same matrix the fixed-function pipeline uses.
void program_use(const Graphics *g, uint32_t program, int32_t transform);
// The hex program with the frame's projection and a GL_TRIANGLES batch; the
// caller ends it with vertex_end and glUseProgram(0).
void hex_batch_begin(Graphics *g);
void hex_draw(Graphics *g, Vec2 centre, float r, const float color[4]);
// Until board_clip_end nothing is drawn outside the area: a zoomed board
// stops at its edge.
void board_clip_begin(const Graphics *g, Vec2 lower_left, Vec2 upper_right);
void board_clip_end(void);
// One board as a screen shows it: a game's grid in its own view with its
// zelks and their labels, or a plain grid.
struct BoardScene {
    const Game *game;        // null: a plain grid of columns x rows
    float r;
    Vec2 origin;
    int32_t columns, rows;
    float alpha;
    bool labels;             // each zelk's player number (labels_draw)
    bool highlight;          // the hex under `mouse`
    Vec2 mouse;              // window-height units
    bool pressed;            // a mouse button is held: the highlight turns blue
};
// A game's board, without labels or a highlight.
BoardScene board_scene(const Game *game, float alpha);
BoardScene grid_scene(float r, Vec2 origin, float alpha, int32_t columns, int32_t rows);
// The scene's layers in their order — tiles, objects, zelks, labels — as
// far as they reach into `box`: the whole picture, or a part of it drawn
// again over the same background.
void board_scene_draw(Graphics *g, ScratchArena *scratch, const BoardScene &scene, PixelBox box);
// The same for the cells marked in `only` (columns x rows of them, on the
// grid) and nothing else, each hex cleared to black first: what a board
// shows on a cell's hex comes from that cell alone, since sprites and the
// visible part of labels lie inside their own hex.
void board_cells_draw(Graphics *g, ScratchArena *scratch, const BoardScene &scene, PixelBox box,
                      const uint8_t *only);
// The whole scene over the window, never kept.
void board_draw(Graphics *g, ScratchArena *scratch, const BoardScene &scene);
// Zelk labels: each zelk's player number, counted from 1, light on a dark
// rim and faded with the board; sized to the hexes, and left out where a hex
// cannot hold a legible digit. Only those reaching into `box`. Opens its own
// batch; makes the atlas for a new size in scratch memory. With `only`, just
// the zelks on the cells it marks.
void labels_draw(Graphics *g, ScratchArena *scratch, const Game *game, float alpha, ScreenBox box,
                 const uint8_t *only);
// The font height labels on hexes of size r get: 0 when they are left out.
int32_t label_pixels(const Graphics *g, float r);
enum { LABEL_DIGITS = 10 };
struct LabelCell {
    float u0, v0, u1, v1;      // v0 the cell's top row
    int32_t width, height;     // pixels, the rim and a clear border included
};
// The digits at one size, each on its rim, in a two-channel texture: the
// luminance is 1 on the digit and 0 on the rim, the alpha covers both.
struct LabelAtlas {
    uint32_t texture;          // 0: none
    int32_t pixel_height;      // of the font it was made from
    int32_t window_height;     // it was made for
    LabelCell digits[LABEL_DIGITS];
};
// Remakes the atlas at a font height; false (and no texture) when scratch
// memory runs out.
bool label_atlas_make(Graphics *g, ScratchArena *scratch, LabelAtlas *atlas, int32_t pixel_height);
// The digit a player's label shows.
uint32_t label_digit(uint8_t player);
// ---- Kept board pictures --------------------------------------------------
// A board's tiles, objects, zelks and labels, once they show the same two
// frames running, are copied from the frame into a texture the size of the
// window, and copied back in the frames after while nothing they are drawn
// from changes; the hovered hex is drawn again in its own box, and so are
// cells that change while the view stays, which are copied into the texture
// as well. The frame is the same picture, to the last pixel, as the board
// drawn in full.

// What a kept picture was drawn from: everything but the mouse. Of the
// zelks only who stands where counts: sprites never overlap, so the list's
// order does not show. A zelk off the grid matches nothing, and its board
// is drawn in full every frame.
struct BoardKey {
    int32_t window_width, window_height;
    float r, origin_x, origin_y, alpha;
    int32_t columns, rows;
    int32_t label_pixels;            // 0: no labels
    uint8_t has_game;
    uint8_t zelks_on_grid;           // 0: a zelk stood off the grid, and nothing matches
    uint8_t tiles[MAX_CELLS];        // columns x rows of them
    uint8_t objects[MAX_CELLS];
    uint8_t zelks[MAX_CELLS];        // the player standing there plus one, 0 for nobody
};

struct BoardCache {
    uint32_t texture;                // 0: none yet
    int32_t width, height;           // of the texture
    uint8_t fresh;                   // `kept` shows `key`
    PixelBox kept;                   // the part of the texture that holds the picture
    uint64_t under;                  // board_show_over: what lay under it
    BoardKey key;
};

struct BoardCaches {
    // The one switch: set, every board is drawn in full every frame, as it
    // is once a texture could not be made.
    uint8_t plain;
    BoardCache board;                // the game screen's and the editor's
    BoardCache preview;              // the map picker's
    BoardCache backdrop;             // the menus' grid
};

// Gives back the textures (a test host's block goes while the context stays).
void board_caches_release(Graphics *g);
// Draws what board_scene_draw draws over the whole window, from the kept
// picture where it can; the scissor box bounds it as it bounds drawing. The
// window under the board must be as the frame's clear left it.
void board_show(Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene);
// The same over whatever the frame holds already, which is read back as far
// as the frame's vertices reach to tell whether the kept picture still
// shows it. No highlight.
void board_show_over(Graphics *g, ScratchArena *scratch, BoardCache *cache, const BoardScene &scene);

// These three go into an open quad batch with the sprite sheet bound.
void zelk_draw(Graphics *g, uint8_t player, Vec2 centre, float r, const float tint[4]);
void action_draw(Graphics *g, const Game *game, const Action *action, const float color[4]);
void sprite_draw(Graphics *g, uint32_t sprite, Vec2 corner, Vec2 size);
// A sprite 1.2 hexes wide and high, centred on the hex.
void sprite_on_hex(Graphics *g, uint32_t sprite, Vec2 centre, float r);
// Turned q quarter turns clockwise inside the same rectangle.
void sprite_draw_rotated(Graphics *g, uint32_t sprite, int32_t quarter_turns, Vec2 corner, Vec2 size);

// ---- The graphics record ----------------------------------------------------
// All that drawing keeps between frames, and the window it draws into.
struct Graphics {
    int32_t window_width, window_height;  // pixels, this frame
    float aspect;                         // window width / height
    GlProcs gl;
    uint32_t hex_program;
    int32_t hex_transform;
    int32_t hex_v_bias;
    uint32_t title_program;
    int32_t title_transform;
    int32_t title_v_x_pos;
    Image sprite_sheet;
    Sprite sprites[SPRITE_COUNT];
    Font font, title_font;
    LabelAtlas label_atlas;      // zelk labels at the size the board's hexes allow
    BoardCaches caches;          // the boards' kept pictures
    VertexBatch vertices;        // the batch being drawn
    uint8_t font_data[FONT_DATA_SIZE];
    uint32_t image_pixels[IMAGE_PIXELS];
    char shader_source[SHADER_SOURCE_SIZE];
};

// One pixel in window-height units.
inline float pixel_size(const Graphics *g)
{
    return 1 / float(g->window_height);
}
