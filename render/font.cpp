// The font file and the atlases baked from it.
#include "render/render.h"

#include <GL/gl.h>
#include <stdio.h>

enum { FIRST_ATLAS_SIDE = 400 };

// True means the whole file sits in `g->font_data` and passed `font_check`; after false the buffer
// may hold partial or refused bytes.
bool font_file_read(Graphics *g, const char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file) {
        printf("!!! Font %s missing.\n", path);
        return false;
    }
    // Stays -1 when seeking to the end fails, so the size test below refuses the file.
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    bool read = false;
    if (size < 0 || size > FONT_DATA_SIZE || fseek(file, 0, SEEK_SET) != 0)
        printf("!!! Not enough memory for font.\n");
    else if (fread(g->font_data, 1, size_t(size), file) != size_t(size))
        printf("!!! Failed to read font %s.\n", path);
    else if (!font_check(g->font_data, size_t(size)))
        printf("!!! Font %s is damaged.\n", path);
    else
        read = true;
    fclose(file);
    return read;
}

// Tries sides of 400, 800, 1600 and so on until the glyphs fit or the arena runs out, which gives
// null. The bitmap stays allocated in the arena, so the caller releases it.
uint8_t *font_atlas_bake(ScratchArena *arena, const uint8_t *data, float pixel_height, int32_t *side,
                         stbtt_bakedchar glyphs[FONT_GLYPHS])
{
    for (*side = FIRST_ATLAS_SIDE;; *side *= 2) {
        uint32_t top = arena->top;
        uint8_t *bitmap = static_cast<uint8_t *>(scratch_alloc(arena, uint64_t(*side) * uint64_t(*side)));
        if (!bitmap || font_bake_bitmap(arena, data, pixel_height, bitmap, *side, glyphs) > 0)
            return bitmap;
        // Gives back the bitmap that was too small, so failed tries don't pile up beneath the
        // larger one.
        arena->top = top;
    }
}

bool font_bake(Graphics *g, ScratchArena *arena, Font *font, const uint8_t *data, float size)
{
    // without a font file there is nothing to bake: text is simply not drawn
    if (!data)
        return false;
    uint32_t top = arena->top;
    font->baked_height = float(g->window_height);
    // `size` is a fraction of the window height: 0.05 in a 1080 pixel window bakes at 54 pixels.
    font->pixel_height = font->baked_height * size;
    font->size = size;
    font->data = data;
    int32_t side = 0;
    uint8_t *bitmap = font_atlas_bake(arena, data, font->pixel_height, &side, font->glyphs);
    font->atlas_width = font->atlas_height = side;
    if (!bitmap) {
        printf("!!! Not enough memory for font bitmap.\n");
        return false;
    }
    glGenTextures(1, &font->texture);
    glBindTexture(GL_TEXTURE_2D, font->texture);
    // Rows are one byte per pixel and `side` is a multiple of 4, so OpenGL's default row alignment
    // adds no padding.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, side, side, 0, GL_ALPHA, GL_UNSIGNED_BYTE, bitmap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // glTexImage2D has copied the pixels by now, so the bitmap's memory can go.
    arena->top = top;
    return true;
}

bool font_rebake(Graphics *g, ScratchArena *scratch, Font *font, float size)
{
    if (font->texture)
        glDeleteTextures(1, &font->texture);
    return font_bake(g, scratch, font, font->data, size);
}
