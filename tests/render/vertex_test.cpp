// The vertex module draws exactly what immediate mode drew. The test program
// is linked with --wrap for the module's calls, so each of them reaches a
// stand-in here: it forwards to the module, or does what the module did
// before it gathered batches, one GL call per attribute. Every scene is
// drawn both ways by a fresh host and the two frames must match to the last
// byte.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maplib/maplib.h"
#include "tests/test_host.h"
#include "tests/worst_board.h"

namespace {

bool immediate_mode;

}  // namespace

// The module's own entry points and the stand-ins, under their linker names.
void real_vertex_begin(VertexBatch *b, uint32_t mode) asm("__real__Z12vertex_beginP11VertexBatchj");
void real_vertex_end(VertexBatch *b) asm("__real__Z10vertex_endP11VertexBatch");
void real_vertex_color(VertexBatch *b, float r, float g, float bl, float a)
    asm("__real__Z12vertex_colorP11VertexBatchffff");
void real_vertex_texcoord(VertexBatch *b, float u, float v) asm("__real__Z15vertex_texcoordP11VertexBatchff");
void real_vertex_attrib(VertexBatch *b, const GlProcs *gl, int32_t location, float value)
    asm("__real__Z13vertex_attribP11VertexBatchPK7GlProcsif");
void real_vertex_pos(VertexBatch *b, float x, float y) asm("__real__Z10vertex_posP11VertexBatchff");
void real_textured_batch_begin(VertexBatch *b, uint32_t texture)
    asm("__real__Z20textured_batch_beginP11VertexBatchj");
void real_textured_batch_end(VertexBatch *b) asm("__real__Z18textured_batch_endP11VertexBatch");

void wrap_vertex_begin(VertexBatch *b, uint32_t mode) asm("__wrap__Z12vertex_beginP11VertexBatchj");
void wrap_vertex_end(VertexBatch *b) asm("__wrap__Z10vertex_endP11VertexBatch");
void wrap_vertex_color(VertexBatch *b, float r, float g, float bl, float a)
    asm("__wrap__Z12vertex_colorP11VertexBatchffff");
void wrap_vertex_texcoord(VertexBatch *b, float u, float v) asm("__wrap__Z15vertex_texcoordP11VertexBatchff");
void wrap_vertex_attrib(VertexBatch *b, const GlProcs *gl, int32_t location, float value)
    asm("__wrap__Z13vertex_attribP11VertexBatchPK7GlProcsif");
void wrap_vertex_pos(VertexBatch *b, float x, float y) asm("__wrap__Z10vertex_posP11VertexBatchff");
void wrap_textured_batch_begin(VertexBatch *b, uint32_t texture)
    asm("__wrap__Z20textured_batch_beginP11VertexBatchj");
void wrap_textured_batch_end(VertexBatch *b) asm("__wrap__Z18textured_batch_endP11VertexBatch");

void wrap_vertex_begin(VertexBatch *b, uint32_t mode)
{
    immediate_mode ? glBegin(mode) : real_vertex_begin(b, mode);
}

void wrap_vertex_end(VertexBatch *b)
{
    immediate_mode ? glEnd() : real_vertex_end(b);
}

void wrap_vertex_color(VertexBatch *b, float r, float g, float bl, float a)
{
    immediate_mode ? glColor4f(r, g, bl, a) : real_vertex_color(b, r, g, bl, a);
}

void wrap_vertex_texcoord(VertexBatch *b, float u, float v)
{
    immediate_mode ? glTexCoord2f(u, v) : real_vertex_texcoord(b, u, v);
}

void wrap_vertex_attrib(VertexBatch *b, const GlProcs *gl, int32_t location, float value)
{
    if (!immediate_mode)
        real_vertex_attrib(b, gl, location, value);
    else if (location > 0)
        gl->VertexAttrib1f(uint32_t(location), value);
}

void wrap_vertex_pos(VertexBatch *b, float x, float y)
{
    immediate_mode ? glVertex2f(x, y) : real_vertex_pos(b, x, y);
}

void wrap_textured_batch_begin(VertexBatch *b, uint32_t texture)
{
    if (!immediate_mode)
        return real_textured_batch_begin(b, texture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
}

void wrap_textured_batch_end(VertexBatch *b)
{
    if (!immediate_mode)
        return real_textured_batch_end(b);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

namespace {

void menu_frames(TestHost &host, uint32_t screen, float x, float y)
{
    host.app()->screen = screen;
    host.move(x, y);
    host.frames(2);
}

// A starting map on the game screen with labels, a dozen queued actions and
// the mouse over a hex; with `steps`, resolution runs that many steps.
void game_frames(TestHost &host, const char *map, int steps)
{
    AppState *app = host.app();
    app->game.mode = MODE_HOT_SEAT;
    Status status;
    ASSERT_EQ(map_load(&app->scratch, &app->game, map, &status), MAP_LOADED) << map;
    app->settings.label_colors = 1;
    app->screen = SCREEN_GAME;
    Game *game = &app->game;
    for (uint32_t i = 0; i < game->zelk_count && game->action_counts[0] < 12; i++) {
        const Zelk &z = game->zelks[i];
        if (z.player == 0 && z.pos.y + 1 < game->height) {
            uint8_t kind = game->action_counts[0] % 2 ? ACTION_ATTACK : ACTION_MOVE;
            game->actions[0][game->action_counts[0]++] = {kind, z.pos, {z.pos.x, uint16_t(z.pos.y + 1)}};
        }
    }
    host.move(0.9f, 0.5f);
    host.frames(2);
    if (steps) {
        end_planning(game);
        end_planning(game);
        host.frames(steps, 1.5);
    }
}

// The editor on a starting map with the player-1 zelk tool over a hex; with
// `open_prompt`, Ctrl+O's list of maps over it.
void editor_frames(TestHost &host, bool open_prompt)
{
    AppState *app = host.app();
    editor_start(app);
    app->screen = SCREEN_EDITOR;
    host.frame();
    Status status;
    ASSERT_EQ(map_load(&app->scratch, &app->game, "Fortress", &status), MAP_LOADED);
    host.press(KEY_2);
    host.frame();
    Vec2 hex = hex_center(3, 4, app->game.hex_size, Vec2{app->game.view_x, app->game.view_y});
    host.move(hex.x, hex.y);
    if (open_prompt) {
        host.hold(KEY_LCTRL);
        host.press(KEY_O);
        host.frame();
        host.release(KEY_LCTRL);
        host.move(app->graphics.aspect / 2, 0.6f);
    }
    host.frames(2);
}

// Every cell a tile and a zelk, labels on, both players' lists full: more
// vertices in a batch than the module's store holds.
void worst_board_frames(TestHost &host)
{
    AppState *app = host.app();
    worst_board_fill(&app->game);
    worst_board_queue_actions(&app->game);
    app->game.turn_state = TURN_RESOLVING;
    app->game.controlled_player = NO_PLAYER;
    app->settings.label_colors = 1;
    app->screen = SCREEN_GAME;
    host.move(0.9f, 0.5f);
    host.frames(2, 0);
}

void triangle(VertexBatch *b, float x, float y, float size)
{
    vertex_pos(b, x, y);
    vertex_pos(b, x + size, y);
    vertex_pos(b, x, y + size);
}

// What the screens happen not to do today but the module's calls allow:
// attributes set outside a batch or before its first position, batches that
// set nothing of their own, an empty batch and an incomplete primitive.
void state_across_batches(TestHost &host)
{
    host.frame();
    Graphics *g = &host.app()->graphics;
    VertexBatch *b = &g->vertices;
    vertex_color(b, 0.9f, 0.2f, 0.1f, 0.8f);  // before the batch
    vertex_begin(b, GL_TRIANGLES);
    triangle(b, 0.1f, 0.1f, 0.2f);
    vertex_color(b, 0.1f, 0.9f, 0.3f, 0.5f);
    triangle(b, 0.2f, 0.15f, 0.2f);
    vertex_end(b);
    vertex_begin(b, GL_QUADS);  // the last colour holds
    vertex_pos(b, 0.4f, 0.1f);
    vertex_pos(b, 0.6f, 0.1f);
    vertex_color(b, 0.2f, 0.3f, 1, 1);
    vertex_pos(b, 0.6f, 0.3f);
    vertex_pos(b, 0.4f, 0.3f);
    vertex_pos(b, 0.7f, 0.1f);  // a quad never finished
    vertex_end(b);
    vertex_begin(b, GL_LINES);
    vertex_end(b);

    const Sprite &zelk = g->sprites[SPRITE_ZELK];
    textured_batch_begin(b, g->sprite_sheet.texture);
    vertex_color(b, 1, 1, 1, 1);
    sprite_draw(g, SPRITE_ZELK, Vec2{0.1f, 0.4f}, Vec2{0.3f, 0.3f});
    vertex_texcoord(b, zelk.u + zelk.du / 2, zelk.v + zelk.dv / 2);  // after the last position
    textured_batch_end(b);
    textured_batch_begin(b, g->sprite_sheet.texture);  // the last texture coordinate holds
    triangle(b, 0.5f, 0.4f, 0.2f);
    vertex_pos(b, 0.6f, 0.7f);
    textured_batch_end(b);

    program_use(g, g->hex_program, g->hex_transform);
    vertex_attrib(b, &g->gl, g->hex_v_bias, 0.6f);  // outside any batch
    vertex_begin(b, GL_TRIANGLES);                   // no attribute of its own
    vertex_color(b, 0.8f, 0.6f, 0.2f, 1);
    triangle(b, 0.8f, 0.4f, 0.2f);
    vertex_end(b);
    vertex_begin(b, GL_TRIANGLES);
    triangle(b, 0.8f, 0.1f, 0.2f);  // before the attribute is set in this batch
    vertex_attrib(b, &g->gl, g->hex_v_bias, 1);
    triangle(b, 0.9f, 0.2f, 0.2f);
    vertex_attrib(b, &g->gl, g->hex_v_bias, 0.25f);
    triangle(b, 1.0f, 0.1f, 0.2f);
    vertex_end(b);
    vertex_begin(b, GL_TRIANGLES);  // the batch before left its last value
    triangle(b, 1.0f, 0.4f, 0.2f);
    vertex_end(b);
    g->gl.UseProgram(0);
    glFinish();
}

struct Scene {
    const char *name;
    void (*draw)(TestHost &host);
};

const Scene kScenes[] = {
    {"MainMenu", [](TestHost &h) { menu_frames(h, SCREEN_MAIN_MENU, 1.0f, 0.6f); }},
    {"VideoSettings", [](TestHost &h) { menu_frames(h, SCREEN_VIDEO_SETTINGS, 0.5f, 0.5f); }},
    {"ErrorScreen",
     [](TestHost &h) {
         show_error(h.app(), SCREEN_MAIN_MENU, true, "Something broke.");
         h.frame();
     }},
    {"MapSelectionWithPreviewAndSearch",
     [](TestHost &h) {
         h.app()->settings.show_previews = 1;
         h.app()->screen = SCREEN_SELECT_MAP;
         h.frame();
         h.type("r");
         menu_frames(h, SCREEN_SELECT_MAP, h.app()->graphics.aspect / 2, 0.7f);
     }},
    {"BigBattle", [](TestHost &h) { game_frames(h, "Big Battle", 0); }},
    {"BoulderField", [](TestHost &h) { game_frames(h, "Boulder Field", 0); }},
    {"Duel", [](TestHost &h) { game_frames(h, "Duel", 0); }},
    {"Dwindling", [](TestHost &h) { game_frames(h, "Dwindling", 0); }},
    {"Fortress", [](TestHost &h) { game_frames(h, "Fortress", 0); }},
    {"GrandPlains", [](TestHost &h) { game_frames(h, "Grand Plains", 0); }},
    {"Islands", [](TestHost &h) { game_frames(h, "Islands", 0); }},
    {"Labyrinth", [](TestHost &h) { game_frames(h, "Labyrinth", 0); }},
    {"RiverCrossing", [](TestHost &h) { game_frames(h, "River Crossing", 0); }},
    {"RiverCrossingAfterTwoSteps", [](TestHost &h) { game_frames(h, "River Crossing", 2); }},
    {"EditorWithTheZelkTool", [](TestHost &h) { editor_frames(h, false); }},
    {"EditorOpenPrompt", [](TestHost &h) { editor_frames(h, true); }},
    {"WorstBoard", worst_board_frames},
    {"StateAcrossBatches", state_across_batches},
};

std::vector<uint8_t> frame_drawn(const Scene &scene, bool immediate)
{
    TestHostOptions options;
    options.starting_maps = true;
    TestHost host(options);
    immediate_mode = immediate;
    host.frame();
    scene.draw(host);
    immediate_mode = false;
    std::vector<uint8_t> pixels(size_t(host.width()) * size_t(host.height()) * 4);
    glReadPixels(0, 0, host.width(), host.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void PrintTo(const Scene &scene, std::ostream *out)
{
    *out << scene.name;
}

class SameAsImmediateMode : public testing::TestWithParam<Scene> {};

TEST_P(SameAsImmediateMode, PixelForPixel)
{
    std::vector<uint8_t> gathered = frame_drawn(GetParam(), false);
    std::vector<uint8_t> immediate = frame_drawn(GetParam(), true);
    ASSERT_EQ(gathered.size(), immediate.size());
    size_t differing = 0, first = 0, lit = 0;
    for (size_t i = 0; i < gathered.size(); i++) {
        if (gathered[i] != immediate[i] && differing++ == 0)
            first = i;
        lit += gathered[i] != 0 && i % 4 != 3;
    }
    EXPECT_EQ(differing, 0u) << "the first at pixel " << first / 4 % 1280 << "," << first / 4 / 1280;
    EXPECT_GT(lit, 1000u) << "the scene must draw something";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SameAsImmediateMode, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene> &info) { return std::string(info.param.name); });

}  // namespace
