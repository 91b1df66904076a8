// The one place where vertices reach GL: each batch is gathered in client
// memory and drawn from it with one call, instead of one GL call per
// attribute of every vertex.
#include "render/render.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

void vertex_storage_reset(VertexBatch *storage)
{
    memset(&storage->current, 0, sizeof storage->current);
    for (float &c : storage->current.color)
        c = 1;
    memset(storage->attribs, 0, sizeof storage->attribs);
    storage->count = 0;
    storage->attrib_location = 0;
    storage->open = 0;
}

void vertex_drawn_forget(VertexBatch *batch)
{
    batch->drawn_low = Vec2{HUGE_VALF, HUGE_VALF};
    batch->drawn_high = Vec2{-HUGE_VALF, -HUGE_VALF};
}

ScreenBox vertex_drawn(const VertexBatch *batch)
{
    return ScreenBox{batch->drawn_low, batch->drawn_high};
}

static void batch_draw(VertexBatch *b)
{
    if (b->count == 0)
        return;
    Vec2 low = b->drawn_low, high = b->drawn_high;
    for (uint32_t i = 0; i < b->count; i++) {
        const Vertex &v = b->vertices[i];
        low.x = v.x < low.x ? v.x : low.x;
        low.y = v.y < low.y ? v.y : low.y;
        high.x = v.x > high.x ? v.x : high.x;
        high.y = v.y > high.y ? v.y : high.y;
    }
    b->drawn_low = low;
    b->drawn_high = high;
    const GLsizei stride = sizeof(Vertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, stride, &b->vertices[0].x);
    glColorPointer(4, GL_FLOAT, stride, b->vertices[0].color);
    glTexCoordPointer(2, GL_FLOAT, stride, &b->vertices[0].u);
    uint32_t location = uint32_t(b->attrib_location);
    if (location) {
        b->gl->EnableVertexAttribArray(location);
        b->gl->VertexAttribPointer(location, 1, GL_FLOAT, GL_FALSE, stride, &b->vertices[0].attrib);
    }
    glDrawArrays(b->mode, 0, GLsizei(b->count));
    if (location)
        b->gl->DisableVertexAttribArray(location);
    b->count = 0;
}

void vertex_begin(VertexBatch *batch, uint32_t mode)
{
    batch->mode = mode;
    batch->count = 0;
    batch->attrib_location = 0;
    batch->open = 1;
}

void vertex_end(VertexBatch *b)
{
    batch_draw(b);
    // a later batch that leaves the attribute alone reads GL's own value
    if (b->attrib_location)
        b->gl->VertexAttrib1f(uint32_t(b->attrib_location), b->attribs[b->attrib_location]);
    b->attrib_location = 0;
    b->open = 0;
}

void vertex_color(VertexBatch *batch, float r, float g, float b, float a)
{
    float *color = batch->current.color;
    color[0] = r, color[1] = g, color[2] = b, color[3] = a;
}

void vertex_texcoord(VertexBatch *batch, float u, float v)
{
    batch->current.u = u;
    batch->current.v = v;
}

void vertex_attrib(VertexBatch *b, const GlProcs *gl, int32_t location, float value)
{
    if (location <= 0 || location >= VERTEX_ATTRIBUTES)
        return;
    if (!b->open) {
        gl->VertexAttrib1f(uint32_t(location), value);
    } else if (b->attrib_location != location) {
        // the positions given before took the value the attribute had then
        for (uint32_t i = 0; i < b->count; i++)
            b->vertices[i].attrib = b->attribs[location];
        b->attrib_location = location;
        b->gl = gl;
    }
    b->attribs[location] = value;
}

void vertex_pos(VertexBatch *b, float x, float y)
{
    // a full store ends on a whole primitive, since its size is a multiple of each
    if (b->count == VERTEX_BATCH_CAPACITY)
        batch_draw(b);
    Vertex &vertex = b->vertices[b->count++];
    vertex = b->current;
    vertex.x = x;
    vertex.y = y;
    vertex.attrib = b->attribs[b->attrib_location];
}

void textured_batch_begin(VertexBatch *batch, uint32_t texture)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    vertex_begin(batch, GL_QUADS);
}

void textured_batch_end(VertexBatch *batch)
{
    vertex_end(batch);
    glDisable(GL_TEXTURE_2D);
}
