// What is drawn over the screens: the zelk counts, the status line, the quit
// prompt and the Back button; and the error screen, which is nothing but text.
#include "screens/screens.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

namespace {

const float RED[4] = {1, 0, 0, 1};

}  // namespace

// A long message is broken into lines that fit the window; the lines after
// it make way when it takes more than one.
void error_screen_draw(AppState *app)
{
    Graphics *g = &app->graphics;
    VertexBatch *batch = &g->vertices;
    TextColumn column = text_column(g->aspect / 2, g->aspect - 2 * TEXT_MARGIN);
    text_column_add(&column, batch, &g->title_font, "Error", 0.55f, RED);
    text_column_add(&column, batch, &g->font, app->error.text, 0.45f, RED);
    if (!app->error.internal)
        return;
    text_column_add(&column, batch, &g->font, "This shouldn't be happening.", 0.4f, RED);
    text_column_add(&column, batch, &g->font, "You can report this problem to " ZELKS_SUPPORT_CONTACT ".", 0.3f, RED);
}

void zelk_counts_draw(AppState *app)
{
    const Game &game = app->game;
    uint32_t counts[PLAYER_COUNT] = {0, 0};
    for (uint32_t i = 0; i < game.zelk_count; i++)
        if (game.zelks[i].player < PLAYER_COUNT)
            counts[game.zelks[i].player]++;
    uint32_t players = game.player_count < PLAYER_COUNT ? game.player_count : uint32_t(PLAYER_COUNT);
    uint32_t smallest = counts[0];
    for (uint32_t p = 1; p < players; p++)
        smallest = counts[p] < smallest ? counts[p] : smallest;

    // the player with more zelks carries a star
    Graphics *g = &app->graphics;
    VertexBatch *batch = &g->vertices;
    textured_batch_begin(batch, g->font.texture);
    float x = 0.15f;
    for (uint32_t p = 0; p < players; p++) {
        char text[16];
        snprintf(text, sizeof text, "%u%s", counts[p], counts[p] > smallest ? "*" : "");
        const float *color = PLAYER_COLORS[p];
        vertex_color(batch, color[0], color[1], color[2], color[3]);
        float pen = x, y = 0.95f;
        x += draw_text(batch, &g->font, text, &pen, &y, 0) - x + 0.03f;
    }
    textured_batch_end(batch);
}

void status_line_frame(AppState *app)
{
    if (!app->status.text[0])
        return;
    app->status.time += app->input.dt;
    if (app->status.time >= STATUS_LIFETIME) {
        app->status.text[0] = 0;
        return;
    }
    // fades out, the band at a fifth of the text's opacity and as deep as
    // the lines a long message takes
    Graphics *g = &app->graphics;
    float k = sqrtf(1 - app->status.time / STATUS_LIFETIME);
    const float *c = app->status.color;
    const Font *font = &g->title_font;
    TextColumn column = text_column(g->aspect / 2, g->aspect - 2 * TEXT_MARGIN);
    TextColumn lines = column;
    text_column_add(&lines, nullptr, font, app->status.text, 0.5f, nullptr);
    float half = TEXT_LINE_HEIGHT * font->size * 0.9f;
    const float band_color[4] = {c[0], c[1], c[2], c[3] * k * 0.2f};
    untextured_quad(&g->vertices, 0, lines.last_centre - half, g->aspect, 0.5f + half, band_color);
    const float text_color[4] = {c[0], c[1], c[2], c[3] * k};
    text_column_add(&column, &g->vertices, font, app->status.text, 0.5f, text_color);
}

void quit_prompt_draw(AppState *app)
{
    Graphics *g = &app->graphics;
    VertexBatch *batch = &g->vertices;
    const float BOX[4] = {0.1f, 0, 0, 0.9f};
    untextured_quad(batch, 0.2f, 0.2f, g->aspect - 0.2f, 0.8f, BOX);

    // a larger text size moves the lines apart, not onto each other
    const float inside = 0.02f;
    TextColumn column = text_column(g->aspect / 2, g->aspect - 2 * (0.2f + inside));
    text_column_add(&column, batch, &g->title_font, "Quit?", 0.55f, RED);
    text_column_add(&column, batch, &g->font, "Press escape again to quit to main menu.", 0.45f, RED);
    text_column_add(&column, batch, &g->font, "Press any other key to cancel.", 0.4f, RED);
    if (app->screen == SCREEN_EDITOR)
        text_column_add(&column, batch, &g->font, "Any unsaved changes will be discarded.", 0.35f, RED);
}

void back_button_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    Button back = {};
    back.text = app->back_label ? app->back_label : "Back";
    back.pos = Vec2{0.01f, 0.01f};
    for (uint32_t i = 0; i < platform->event_count; i++)
        if (button_clicked(&back, g, platform->events[i]))
            go_back(platform);

    textured_batch_begin(&g->vertices, g->font.texture);
    button_draw(&back, g, app->input.mouse);
    textured_batch_end(&g->vertices);
}
