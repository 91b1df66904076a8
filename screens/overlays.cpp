// What is drawn over the screens: the zelk counts, the status line, the quit
// prompt and the Back button; and the error screen, which is nothing but text.
#include "screens/screens.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

namespace {

const float RED[4] = {1, 0, 0, 1};

}  // namespace

void error_screen_draw(const AppState *app)
{
    float middle = app->aspect / 2;
    text_line_centered(&app->title_font, "Error", Vec2{middle, 0.55f}, RED);
    text_line_centered(&app->font, app->error_text, Vec2{middle, 0.45f}, RED);
    if (!app->error_internal)
        return;
    text_line_centered(&app->font, "This shouldn't be happening.", Vec2{middle, 0.4f}, RED);
    text_line_centered(&app->font, "You can report this problem to " ZELKS_SUPPORT_CONTACT ".",
                       Vec2{middle, 0.3f}, RED);
}

void zelk_counts_draw(const AppState *app)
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
    textured_batch_begin(app->font.texture);
    float x = 0.15f;
    for (uint32_t p = 0; p < players; p++) {
        char text[16];
        snprintf(text, sizeof text, "%u%s", counts[p], counts[p] > smallest ? "*" : "");
        const float *color = PLAYER_COLORS[p];
        vertex_color(color[0], color[1], color[2], color[3]);
        float pen = x, y = 0.95f;
        x += draw_text(&app->font, text, &pen, &y, true, 0) - x + 0.03f;
    }
    textured_batch_end();
}

void status_line_frame(AppState *app)
{
    if (!app->status_text[0])
        return;
    app->status_time += app->dt;
    if (app->status_time >= STATUS_LIFETIME) {
        app->status_text[0] = 0;
        return;
    }
    // fades out, the band at a fifth of the text's opacity
    float k = sqrtf(1 - app->status_time / STATUS_LIFETIME);
    const float *c = app->status_color;
    float half = TEXT_LINE_HEIGHT * app->title_font.size * 0.9f;
    const float band_color[4] = {c[0], c[1], c[2], c[3] * k * 0.2f};
    untextured_quad(0, 0.5f - half, app->aspect, 0.5f + half, band_color);
    const float text_color[4] = {c[0], c[1], c[2], c[3] * k};
    text_line_centered(&app->title_font, app->status_text, Vec2{app->aspect / 2, 0.5f}, text_color);
}

void quit_prompt_draw(const AppState *app)
{
    const float BOX[4] = {0.1f, 0, 0, 0.9f};
    untextured_quad(0.2f, 0.2f, app->aspect - 0.2f, 0.8f, BOX);

    float middle = app->aspect / 2;
    text_line_centered(&app->title_font, "Quit?", Vec2{middle, 0.55f}, RED);
    text_line_centered(&app->font, "Press escape again to quit to main menu.", Vec2{middle, 0.45f}, RED);
    text_line_centered(&app->font, "Press any other key to cancel.", Vec2{middle, 0.4f}, RED);
    if (app->screen == SCREEN_EDITOR)
        text_line_centered(&app->font, "Any unsaved changes will be discarded.", Vec2{middle, 0.35f}, RED);
}

void back_button_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Button back = {};
    back.text = app->back_label ? app->back_label : "Back";
    back.pos = Vec2{0.01f, 0.01f};
    for (uint32_t i = 0; i < platform->event_count; i++)
        if (button_clicked(&back, app, platform->events[i]))
            go_back(platform);

    textured_batch_begin(app->font.texture);
    button_draw(&back, app);
    textured_batch_end();
}
