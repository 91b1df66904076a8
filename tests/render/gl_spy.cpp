/*
 * Stands between the game and GL: the linker sends the game's calls to the __wrap_ functions,
 * which reach GL through the __real_ ones. The pointer calls note where each array lies, and a
 * later draw call uses those notes to copy its vertices out. Two function-local statics hold the
 * state, one for the arrays and one for the mode and the recording. The pointers must therefore be
 * set before a recorded draw.
 */
#include "tests/render/gl_spy.h"

#include <GL/gl.h>
#include <stdlib.h>

namespace {

// Where the arrays of the next draw call lie.
struct SpyArray {
    // Borrowed from the caller and read only at the draw, so the memory must stay valid until
    // then.
    const float *data = nullptr;
    int stride = 0;  // in floats
};

struct SpyArrays {
    SpyArray position, color, texcoord;
};

SpyArrays &arrays()
{
    static SpyArrays spy_arrays;
    return spy_arrays;
}

void note_array(SpyArray *array, GLint size, GLenum type, GLsizei stride, const void *pointer)
{
    // the vertex module hands over floats only; anything else would be misread
    if (type != GL_FLOAT)
        abort();
    array->data = static_cast<const float *>(pointer);
    // GL takes a stride of 0 to mean tightly packed, so the element size is used instead. A stride
    // of 32 bytes becomes 8 floats; 0 with a size of 2 becomes 2.
    array->stride = stride ? stride / int(sizeof(float)) : size;
}

const float *element(const SpyArray &array, GLint index)
{
    return array.data + size_t(index) * size_t(array.stride);
}

void no_attribute(uint32_t, float) {}
void no_index(uint32_t) {}
void no_program(uint32_t) {}
void no_matrix(int32_t, int32_t, uint8_t, const float *) {}
void no_pointer(uint32_t, int32_t, uint32_t, uint8_t, int32_t, const void *) {}

}  // namespace

extern "C" {
// Calling GL by its plain name in here would lead back into the wrapper. The C linkage keeps the
// names unmangled, as the linker option expects them.
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void *pointer);
void __real_glColorPointer(GLint size, GLenum type, GLsizei stride, const void *pointer);
void __real_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void *pointer);
void __real_glEnableClientState(GLenum array);
void __real_glEnable(GLenum cap);
void __real_glDisable(GLenum cap);
void __real_glBindTexture(GLenum target, GLuint texture);
void __real_glTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void *pixels);

void __wrap_glTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void *pixels)
{
    // a negative size makes GL itself record the error
    if (width > 0 && width == gl_spy().refused_width && height == gl_spy().refused_height)
        width = height = -1;
    __real_glTexImage2D(target, level, internal_format, width, height, border, format, type, pixels);
}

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

void __wrap_glEnableClientState(GLenum array)
{
    if (gl_spy().mode != SPY_DROP)
        __real_glEnableClientState(array);
}

void __wrap_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void *pointer)
{
    // Noted in every mode, even when the call is dropped, so recording can start later with the
    // arrays already known.
    note_array(&arrays().position, size, type, stride, pointer);
    if (gl_spy().mode != SPY_DROP)
        __real_glVertexPointer(size, type, stride, pointer);
}

void __wrap_glColorPointer(GLint size, GLenum type, GLsizei stride, const void *pointer)
{
    note_array(&arrays().color, size, type, stride, pointer);
    if (gl_spy().mode != SPY_DROP)
        __real_glColorPointer(size, type, stride, pointer);
}

void __wrap_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void *pointer)
{
    note_array(&arrays().texcoord, size, type, stride, pointer);
    if (gl_spy().mode != SPY_DROP)
        __real_glTexCoordPointer(size, type, stride, pointer);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    GlSpy &spy = gl_spy();
    if (spy.mode == SPY_RECORD) {
        spy.batches++;
        const SpyArrays &a = arrays();
        // Indices count from the start of the arrays, as in GL: first 4 and count 3 read elements
        // 4, 5 and 6. All three arrays must have been set, with at least two floats for position
        // and texture and four for color.
        for (GLint i = first; i < first + count; i++) {
            const float *p = element(a.position, i), *c = element(a.color, i), *t = element(a.texcoord, i);
            // Copied by value, so the game may reuse its arrays after the draw.
            spy.vertices.push_back({p[0], p[1], t[0], t[1], {c[0], c[1], c[2], c[3]}});
        }
    }
    if (spy.mode != SPY_DROP)
        __real_glDrawArrays(mode, first, count);
}
}

GlSpy &gl_spy()
{
    static GlSpy spy;
    return spy;
}

void gl_spy_record()
{
    // Clears before switching the mode, so the recording holds only draws made after this call.
    GlSpy &spy = gl_spy();
    spy.vertices.clear();
    spy.batches = 0;
    spy.mode = SPY_RECORD;
}

void gl_spy_stop()
{
    gl_spy().mode = SPY_FORWARD;
}

// These entry points are called through pointers, which the linker's wrapping does not reach, so
// they are replaced in the table itself. The old entries are not kept; a caller that needs them
// again must copy the table first.
void gl_spy_drop_procs(GlProcs *gl)
{
    gl->VertexAttrib1f = no_attribute;
    gl->EnableVertexAttribArray = no_index;
    gl->DisableVertexAttribArray = no_index;
    gl->VertexAttribPointer = no_pointer;
    gl->UseProgram = no_program;
    gl->UniformMatrix4fv = no_matrix;
}
