// Text that fits: lines broken at spaces to fit a width, stacked so that a
// larger font never piles one line's ink onto the next, and rows whose items
// make way for the one before them.
#include "render/render.h"

#include <float.h>
#include <string.h>

TextInk text_ink(const Font *font, const char *text)
{
    if (font->baked_height <= 0)
        return TextInk{0, 0};
    float above = 0, below = 0;
    for (const char *p = text; *p; p++) {
        signed char c = static_cast<signed char>(*p);
        if (c < FONT_FIRST_CHAR)
            continue;
        const stbtt_bakedchar &g = font->glyphs[c - FONT_FIRST_CHAR];
        if (g.x1 == g.x0 || g.y1 == g.y0)
            continue;  // a space has no ink
        above = -g.yoff > above ? -g.yoff : above;
        float depth = g.yoff + float(g.y1 - g.y0);
        below = depth > below ? depth : below;
    }
    // a pixel more each way: glyphs are placed on whole pixels
    float inv = 1 / font->baked_height;
    return TextInk{(above + 1) * inv, (below + 1) * inv};
}

size_t text_line_fit(const Font *font, const char *text, float width)
{
    size_t length = strlen(text);
    if (width <= 0 || font->baked_height <= 0)
        return length;
    float limit = width * font->baked_height, pen = 0;
    size_t last_space = 0;
    for (size_t i = 0; i < length; i++) {
        signed char c = static_cast<signed char>(text[i]);
        if (c == ' ')
            last_space = i;
        float advance = c >= FONT_FIRST_CHAR ? font->glyphs[c - FONT_FIRST_CHAR].xadvance : 0;
        // spaces may overhang: they are not drawn at the end of a line
        if (c != ' ' && pen + advance > limit) {
            if (last_space > 0)
                return last_space;
            return i > 0 ? i : 1;
        }
        pen += advance;
    }
    return length;
}

float row_next_x(float wanted, float previous_end)
{
    float earliest = previous_end + ROW_GAP;
    return wanted > earliest ? wanted : earliest;
}

TextColumn text_column(float centre_x, float width)
{
    return TextColumn{centre_x, width, FLT_MAX, 0, 0};
}

float text_column_add(TextColumn *column, VertexBatch *batch, const Font *font, const char *text, float centre_y,
                      const float *color)
{
    TextInk ink = text_ink(font, text);
    float to_centre = TEXT_LINE_HEIGHT * font->size / 2;
    // what stood above was pushed down: this paragraph keeps its distance
    float baseline = centre_y - column->pushed - to_centre;
    float highest = column->ink_bottom - TEXT_GAP - ink.above;
    baseline = baseline < highest ? baseline : highest;
    float first_centre = baseline + to_centre;
    float pitch = ink.above + ink.below + TEXT_GAP;

    if (color) {
        textured_batch_begin(batch, font->texture);
        vertex_color(batch, color[0], color[1], color[2], color[3]);
    }
    const char *p = text;
    for (bool first = true; first || *p; first = false) {
        if (!first)
            baseline -= pitch;
        size_t taken = text_line_fit(font, p, column->width);
        size_t shown = taken;
        while (shown > 0 && p[shown - 1] == ' ')
            shown--;
        if (color) {
            float zero = 0, y = baseline;
            float x = column->centre_x - draw_text_span(nullptr, font, p, shown, &zero, &y, 0) / 2;
            draw_text_span(batch, font, p, shown, &x, &y, 0);
        }
        p += taken;
        while (*p == ' ')
            p++;
    }
    if (color)
        textured_batch_end(batch);
    column->ink_bottom = baseline - ink.below;
    column->last_centre = baseline + to_centre;
    column->pushed = centre_y - column->last_centre;
    return first_centre;
}
