// Rendering and the UI toolkit: GL set-up and assets, one-line text, the
// immediate-mode widgets and the hex grid.
//
// Coordinates everywhere are fractions of the window height: x from 0 to
// `aspect` (width / height), y from 0 at the bottom to 1 at the top. Low-level
// draw routines only emit vertices into a batch that the caller has opened
// with the right texture bound.
#pragma once

#include <stdint.h>

#include <stb/stb_truetype.h>

struct AppState;

struct Vec2 {
    float x, y;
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
    char text[TEXT_BOX_SIZE];
};
