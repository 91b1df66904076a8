// The first frame's graphics set-up: GL 2.0 entry points, the two shader
// programs and their inputs, and the order in which the assets are loaded.
#include "render/render.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "screens/screens.h"

namespace {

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
static_assert(sizeof PROC_TABLE / sizeof PROC_TABLE[0] == sizeof(GlProcs) / sizeof(void *),
              "every entry point is looked up");

enum { INFO_LOG_SIZE = 256 };

int32_t attribute_lookup(AppState *app, uint32_t program, const char *name)
{
    int32_t location = app->gl.GetAttribLocation(program, name);
    if (location != -1)
        return location;
    printf("Couldn't find vertex attribute %s.\n", name);
    return 0;
}

int32_t uniform_lookup(AppState *app, uint32_t program, const char *name)
{
    int32_t location = app->gl.GetUniformLocation(program, name);
    if (location == -1)
        printf("Couldn't find uniform: %s.\n", name);
    return location;
}

}  // namespace

void gl_procs_fetch(GlProcs *gl, void *(*get_proc_address)(const char *name))
{
    for (const ProcEntry &entry : PROC_TABLE) {
        void *proc = get_proc_address(entry.name);
        memcpy(reinterpret_cast<char *>(gl) + entry.offset, &proc, sizeof proc);
        if (!proc && entry.required) {
            printf("Couldn't get GL proc: %s.\n", entry.name + 2);
            fflush(stdout);
            exit(-1);
        }
    }
}

uint32_t shader_compile(AppState *app, const char *path, uint32_t type)
{
    FILE *file = fopen(path, "rb");
    if (!file) {
        printf("Couldn't open shader file: %s.\n", path);
        return 0;
    }
    size_t length = fread(app->shader_source, 1, SHADER_SOURCE_SIZE, file);
    fclose(file);
    if (length == SHADER_SOURCE_SIZE) {
        printf("Shader too long.\n");
        return 0;
    }
    app->shader_source[length] = 0;

    const GlProcs &gl = app->gl;
    uint32_t shader = gl.CreateShader(type);
    const GlChar *source = app->shader_source;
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

uint32_t shader_program_load(AppState *app, const char *vertex_path, const char *fragment_path)
{
    const GlProcs &gl = app->gl;
    uint32_t shaders[2] = {shader_compile(app, vertex_path, GL_VERTEX_SHADER),
                           shader_compile(app, fragment_path, GL_FRAGMENT_SHADER)};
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

void graphics_init(AppState *app)
{
    gl_procs_fetch(&app->gl, app->services.gl_get_proc_address);
    vertex_storage_reset(&app->vertices);

    app->hex_program = shader_program_load(app, "assets/hex_v.glsl", "assets/hex_f.glsl");
    app->hex_v_bias = attribute_lookup(app, app->hex_program, "v_bias");
    app->hex_transform = uniform_lookup(app, app->hex_program, "transform");
    app->title_program = shader_program_load(app, "assets/title_v.glsl", "assets/title_f.glsl");
    app->title_v_x_pos = attribute_lookup(app, app->title_program, "v_x_pos");
    app->title_transform = uniform_lookup(app, app->title_program, "transform");

    bmp_load_texture(app, "assets/spritesheet.bmp", &app->sprite_sheet);
    sprites_fill(app->sprites, &app->sprite_sheet);

    if (font_file_read(app, "assets/font.ttf")) {
        font_bake(app, &app->font, app->font_data, text_size_heights[app->text_size]);
        font_bake(app, &app->title_font, app->font_data, TITLE_FONT_SIZE);
    }
}
