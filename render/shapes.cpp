// Untextured rectangles and outlines: every screen's flat quads go through here.
#include "render/render.h"

#include <GL/gl.h>

void quad_vertices(VertexBatch *batch, float x0, float y0, float x1, float y1)
{
    vertex_pos(batch, x0, y0);
    vertex_pos(batch, x0, y1);
    vertex_pos(batch, x1, y1);
    vertex_pos(batch, x1, y0);
}

void untextured_quad(VertexBatch *batch, float x0, float y0, float x1, float y1, const float color[4])
{
    vertex_begin(batch, GL_QUADS);
    vertex_color(batch, color[0], color[1], color[2], color[3]);
    quad_vertices(batch, x0, y0, x1, y1);
    vertex_end(batch);
}

void draw_rect_outline(VertexBatch *batch, float x, float y, float w, float h, float t)
{
    // going round anticlockwise, each band takes the corner where it ends
    quad_vertices(batch, x + t, y - t, x + w + t, y + t);          // bottom
    quad_vertices(batch, x + w - t, y + t, x + w + t, y + h + t);  // right
    quad_vertices(batch, x - t, y + h - t, x + w - t, y + h + t);  // top
    quad_vertices(batch, x - t, y - t, x + t, y + h - t);          // left
}
