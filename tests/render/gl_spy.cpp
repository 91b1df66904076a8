#include "tests/render/gl_spy.h"

#include <GL/gl.h>

extern "C" {
void __real_glBegin(GLenum mode);
void __real_glEnd(void);
void __real_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void __real_glTexCoord2f(GLfloat u, GLfloat v);
void __real_glVertex2f(GLfloat x, GLfloat y);
void __real_glEnable(GLenum cap);
void __real_glDisable(GLenum cap);
void __real_glBindTexture(GLenum target, GLuint texture);

// State changes are forwarded unless dropped: a measure of the game's own
// work leaves all of GL's out, validation included.
void __wrap_glEnable(GLenum cap)
{
    if (gl_spy().mode != SPY_DROP)
        __real_glEnable(cap);
}

void __wrap_glDisable(GLenum cap)
{
    if (gl_spy().mode != SPY_DROP)
        __real_glDisable(cap);
}

void __wrap_glBindTexture(GLenum target, GLuint texture)
{
    if (gl_spy().mode != SPY_DROP)
        __real_glBindTexture(target, texture);
}

void __wrap_glBegin(GLenum mode)
{
    GlSpy &spy = gl_spy();
    if (spy.mode == SPY_RECORD)
        spy.batches++;
    if (spy.mode != SPY_DROP)
        __real_glBegin(mode);
}

void __wrap_glEnd(void)
{
    if (gl_spy().mode != SPY_DROP)
        __real_glEnd();
}

void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    GlSpy &spy = gl_spy();
    float *c = spy.current.color;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
    if (spy.mode != SPY_DROP)
        __real_glColor4f(r, g, b, a);
}

void __wrap_glTexCoord2f(GLfloat u, GLfloat v)
{
    GlSpy &spy = gl_spy();
    spy.current.u = u;
    spy.current.v = v;
    if (spy.mode != SPY_DROP)
        __real_glTexCoord2f(u, v);
}

void __wrap_glVertex2f(GLfloat x, GLfloat y)
{
    GlSpy &spy = gl_spy();
    if (spy.mode == SPY_RECORD) {
        spy.current.x = x;
        spy.current.y = y;
        spy.vertices.push_back(spy.current);
    }
    if (spy.mode != SPY_DROP)
        __real_glVertex2f(x, y);
}
}

GlSpy &gl_spy()
{
    static GlSpy spy;
    return spy;
}

void gl_spy_record()
{
    GlSpy &spy = gl_spy();
    spy.vertices.clear();
    spy.batches = 0;
    spy.mode = SPY_RECORD;
}

void gl_spy_stop()
{
    gl_spy().mode = SPY_FORWARD;
}
