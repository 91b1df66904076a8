// The first frame's graphics set-up: GL 2.0 entry points, the two shader
// programs and their inputs, and the order in which the assets are loaded.
#include "render/render.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Everything is built through one function table, so graphics_init fills that table before it
// compiles shaders, looks up inputs or loads the sprite sheet and fonts. Shader text goes through
// a single buffer in Graphics, which each compile overwrites. A shader or program that cannot be
// built is reported on standard output and becomes handle 0, and set-up carries on; a required
// entry point that is absent ends the process instead.
struct ProcEntry {
    const char *name;
    size_t offset;       // of the pointer in GlProcs
    bool required;
};

#define PROC(name, required) {"gl" #name, offsetof(GlProcs, name), required}
// The order of the lookups and of the checks.
const ProcEntry PROC_TABLE[] = {
    PROC(AttachShader, true),       PROC(CompileShader, true),
    PROC(CreateProgram, true),      PROC(CreateShader, true),
    PROC(DeleteProgram, true),      PROC(DeleteShader, true),
    PROC(DeleteTextures, true),     PROC(GenerateMipmap, false),
    PROC(GetAttribLocation, true),  PROC(GetProgramInfoLog, true),
    PROC(GetProgramiv, true),       PROC(GetShaderInfoLog, true),
    PROC(GetShaderiv, true),        PROC(GetUniformLocation, true),
    PROC(LinkProgram, true),        PROC(ShaderSource, true),
    PROC(Uniform1f, true),          PROC(UniformMatrix4fv, true),
    PROC(UseProgram, true),         PROC(VertexAttrib1f, true),
    PROC(VertexAttrib2f, true),     PROC(VertexAttrib3f, true),
    PROC(VertexAttrib4f, true),     PROC(DisableVertexAttribArray, true),
    PROC(EnableVertexAttribArray, true), PROC(VertexAttribPointer, true),
};
#undef PROC
// GlProcs holds only function pointers, so its size divided by a pointer's size is the number of
// its members. A member added there without a row in the table stops the build here.
static_assert(sizeof PROC_TABLE / sizeof PROC_TABLE[0] == sizeof(GlProcs) / sizeof(void *),
              "every entry point is looked up");

enum { INFO_LOG_SIZE = 256 };

// GL's -1 for an unknown name becomes 0, the location the vertex module skips, so callers can
// store and use the result without a check.
int32_t attribute_lookup(const Graphics *g, uint32_t program, const char *name)
{
    int32_t location = g->gl.GetAttribLocation(program, name);
    if (location != -1)
        return location;
    printf("Couldn't find vertex attribute %s.\n", name);
    return 0;
}

int32_t uniform_lookup(const Graphics *g, uint32_t program, const char *name)
{
    int32_t location = g->gl.GetUniformLocation(program, name);
    // Unlike for attributes, the -1 is passed on: GL silently ignores a uniform upload to location
    // -1.
    if (location == -1)
        printf("Couldn't find uniform: %s.\n", name);
    return location;
}

}  // namespace

void gl_procs_fetch(GlProcs *gl, void *(*get_proc_address)(const char *name))
{
    for (const ProcEntry &entry : PROC_TABLE) {
        void *proc = get_proc_address(entry.name);
        // The members have different function types, so the address is copied as bytes to its
        // offset. A null is stored too, which lets later code see that the optional GenerateMipmap
        // is absent.
        memcpy(reinterpret_cast<char *>(gl) + entry.offset, &proc, sizeof proc);
        if (!proc && entry.required) {
            // Skips the "gl" that PROC put in front: glUseProgram is reported as UseProgram.
            printf("Couldn't get GL proc: %s.\n", entry.name + 2);
            fflush(stdout);
            exit(-1);
        }
    }
}

uint32_t shader_compile(Graphics *g, const char *path, uint32_t type)
{
    FILE *file = fopen(path, "rb");
    if (!file) {
        printf("Couldn't open shader file: %s.\n", path);
        return 0;
    }
    size_t length = fread(g->shader_source, 1, SHADER_SOURCE_SIZE, file);
    fclose(file);
    // The terminator needs a byte of its own, so 16383 bytes is the longest source accepted. A
    // completely full buffer could also be just the start of a longer file.
    if (length == SHADER_SOURCE_SIZE) {
        printf("Shader too long.\n");
        return 0;
    }
    g->shader_source[length] = 0;

    const GlProcs &gl = g->gl;
    uint32_t shader = gl.CreateShader(type);
    const GlChar *source = g->shader_source;
    // With no length array GL reads up to the terminating zero, which is why it was written above.
    // GL copies the text, so the next compile may overwrite the buffer.
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    int32_t compiled = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    char log[INFO_LOG_SIZE] = {0};
    gl.GetShaderInfoLog(shader, INFO_LOG_SIZE - 1, nullptr, log);
    printf("Error compiling shader: %s.", log);
    return 0;
}

uint32_t shader_program_load(Graphics *g, const char *vertex_path, const char *fragment_path)
{
    const GlProcs &gl = g->gl;
    // Both files are compiled before either result is tested, so errors in both are printed in one
    // run.
    uint32_t shaders[2] = {shader_compile(g, vertex_path, GL_VERTEX_SHADER),
                           shader_compile(g, fragment_path, GL_FRAGMENT_SHADER)};
    uint32_t program = gl.CreateProgram();
    for (uint32_t shader : shaders) {
        if (!shader) {
            gl.DeleteProgram(program);
            return 0;
        }
        gl.AttachShader(program, shader);
    }
    gl.LinkProgram(program);
    int32_t linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) {
        // The shaders are still attached, so this only marks them: GL frees them once the program
        // is deleted.
        gl.DeleteShader(shaders[0]);
        gl.DeleteShader(shaders[1]);
        return program;
    }
    char log[INFO_LOG_SIZE] = {0};
    gl.GetProgramInfoLog(program, INFO_LOG_SIZE - 1, nullptr, log);
    printf("Error linking shader: %s.", log);
    gl.DeleteProgram(program);
    return 0;
}

// Indexed by TextSize, so text_size must be 0, 1 or 2. In a window 1000 pixels high these are 30,
// 40 and 50 pixels.
const float text_size_heights[3] = {0.03f, 0.04f, 0.05f};

void graphics_init(Graphics *g, ScratchArena *scratch, void *(*get_proc_address)(const char *name),
                   uint8_t text_size)
{
    gl_procs_fetch(&g->gl, get_proc_address);
    vertex_storage_reset(&g->vertices);

    g->hex_program = shader_program_load(g, "assets/hex_v.glsl", "assets/hex_f.glsl");
    // GL assigns locations when a program is linked, so the lookups have to follow the load of
    // their own program.
    g->hex_v_bias = attribute_lookup(g, g->hex_program, "v_bias");
    g->hex_transform = uniform_lookup(g, g->hex_program, "transform");
    g->title_program = shader_program_load(g, "assets/title_v.glsl", "assets/title_f.glsl");
    g->title_v_x_pos = attribute_lookup(g, g->title_program, "v_x_pos");
    g->title_transform = uniform_lookup(g, g->title_program, "transform");

    bmp_load_texture(g, "assets/spritesheet.bmp", &g->sprite_sheet);
    // Needs the sheet's width and height, which the load just before leaves in sprite_sheet, to
    // turn pixel rectangles into texture coordinates.
    sprites_fill(g->sprites, &g->sprite_sheet);

    if (font_file_read(g, "assets/font.ttf")) {
        // Both fonts are baked from the one copy of the file in font_data, at different sizes.
        font_bake(g, scratch, &g->font, g->font_data, text_size_heights[text_size]);
        font_bake(g, scratch, &g->title_font, g->font_data, TITLE_FONT_SIZE);
    }
}
