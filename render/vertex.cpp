// The one place where vertices reach GL: immediate-mode calls for now.
#include "render/render.h"

#include <GL/gl.h>

void vertex_begin(uint32_t mode)
{
    glBegin(mode);
}

void vertex_end(void)
{
    glEnd();
}

void vertex_color(float r, float g, float b, float a)
{
    glColor4f(r, g, b, a);
}

void vertex_texcoord(float u, float v)
{
    glTexCoord2f(u, v);
}

void vertex_attrib(const GlProcs *gl, int32_t location, float value)
{
    if (location > 0)
        gl->VertexAttrib1f(uint32_t(location), value);
}

void vertex_pos(float x, float y)
{
    glVertex2f(x, y);
}

void textured_batch_begin(uint32_t texture)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
}

void textured_batch_end(void)
{
    glEnd();
    glDisable(GL_TEXTURE_2D);
}
