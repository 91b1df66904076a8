// One line of 7-bit ASCII from a baked atlas, laid out at whole pixels of the
// bake exactly as stbtt_GetBakedQuad places glyphs.
#include "render/render.h"

#include <math.h>
#include <string.h>

float draw_text(VertexBatch *batch, const Font *font, const char *text, float *x, float *y, float clip_left)
{
    return draw_text_span(batch, font, text, strlen(text), x, y, clip_left);
}

float draw_text_span(VertexBatch *batch, const Font *font, const char *text, size_t length, float *x, float *y,
                     float clip_left)
{
    if (font->baked_height <= 0)
        return *x;
    float height = font->baked_height;
    float inv = 1.0f / height;
    float inv_w = 1.0f / float(font->atlas_width), inv_h = 1.0f / float(font->atlas_height);
    // pixels of the bake, y counted down from the top of the window
    float px = height * *x;
    float py = (1.0f - *y) * height;
    for (const char *p = text; p < text + length; p++) {
        // signed: newlines, tabs and every byte of a UTF-8 sequence are skipped
        signed char c = static_cast<signed char>(*p);
        if (c < FONT_FIRST_CHAR)
            continue;
        const stbtt_bakedchar &g = font->glyphs[c - FONT_FIRST_CHAR];
        int rx = int(floor(double(px + g.xoff + 0.5f)));
        int ry = int(floor(double(py + g.yoff + 0.5f)));
        px += g.xadvance;
        if (!batch)
            continue;
        float x0 = float(rx) * inv, x1 = float(rx + g.x1 - g.x0) * inv;
        float top = 1.0f - float(ry) * inv, bottom = 1.0f - float(ry + g.y1 - g.y0) * inv;
        float s0 = g.x0 * inv_w, s1 = g.x1 * inv_w, t0 = g.y0 * inv_h, t1 = g.y1 * inv_h;
        if (clip_left > x1)
            continue;
        if (clip_left > x0) {
            // keep the visible part's texels unstretched
            s0 = s1 - (x1 - clip_left) / (x1 - x0) * (s1 - s0);
            x0 = clip_left;
        }
        vertex_texcoord(batch, s0, t0);
        vertex_pos(batch, x0, top);
        vertex_texcoord(batch, s1, t0);
        vertex_pos(batch, x1, top);
        vertex_texcoord(batch, s1, t1);
        vertex_pos(batch, x1, bottom);
        vertex_texcoord(batch, s0, t1);
        vertex_pos(batch, x0, bottom);
    }
    // y stays as given: the pen never leaves its baseline
    *x = px * inv;
    return *x;
}

float text_width(const Font *font, const char *text)
{
    float x = 0, y = 0;
    return draw_text(nullptr, font, text, &x, &y, 0);
}

float draw_text_centered(VertexBatch *batch, const Font *font, const char *text, Vec2 centre)
{
    float x = centre.x - text_width(font, text) * 0.5f;
    // the baseline a third of the size below the centre centres the line's layout height
    float y = centre.y - font->size * TEXT_LINE_HEIGHT * 0.5f;
    return draw_text(batch, font, text, &x, &y, 0);
}

void text_line(VertexBatch *batch, const Font *font, const char *text, Vec2 pen, const float color[4])
{
    textured_batch_begin(batch, font->texture);
    vertex_color(batch, color[0], color[1], color[2], color[3]);
    draw_text(batch, font, text, &pen.x, &pen.y, 0);
    textured_batch_end(batch);
}

void text_line_centered(VertexBatch *batch, const Font *font, const char *text, Vec2 centre,
                        const float color[4])
{
    textured_batch_begin(batch, font->texture);
    vertex_color(batch, color[0], color[1], color[2], color[3]);
    draw_text_centered(batch, font, text, centre);
    textured_batch_end(batch);
}
