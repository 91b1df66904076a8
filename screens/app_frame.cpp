// The frame function: one call per frame does all the game does, in a fixed
// order — input, first-frame set-up, the pre-pass over the events, the
// current screen, and the overlays on top.
#include "screens/screens.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>

static void frame_begin(AppState *app, Platform *platform)
{
    app->back_label = nullptr;
    app->show_back = 1;
    app->window_width = platform->window_width;
    app->window_height = platform->window_height;
    float height = float(platform->window_height);
    app->aspect = float(platform->window_width) / height;
    const uint8_t *keys = platform->key_down;
    app->shift_down = keys[KEY_LSHIFT] || keys[KEY_RSHIFT];
    app->ctrl_down = keys[KEY_LCTRL] || keys[KEY_RCTRL];
    app->mouse_x = float(platform->mouse_x) / height;
    app->mouse_y = float(platform->mouse_y) / height;
    app->mouse_buttons = platform->mouse_buttons;
    app->dt = float(platform->dt);
    app->services = platform->services;
    app->scratch.top = 0;
}

static void first_frame(AppState *app, Platform *platform)
{
    settings_load(app);
    platform->fullscreen = app->fullscreen;
    app->initialized = 1;
}

// Escape, Ctrl+F, and Shift / Ctrl clicks turned into right / middle clicks,
// before any screen sees the events.
static void events_pre_pass(AppState *app, Platform *platform)
{
    for (uint32_t i = 0; i < platform->event_count; i++) {
        PlatformEvent &ev = platform->events[i];
        if (ev.kind == EVENT_KEY_DOWN && ev.key == KEY_ESCAPE) {
            go_back(platform);
        } else if (ev.kind == EVENT_KEY_DOWN) {
            app->quit_prompt = 0;
            if (ev.key == KEY_F && app->ctrl_down)
                platform->fullscreen = !platform->fullscreen;
        } else if (ev.kind == EVENT_MOUSE_DOWN && ev.mouse.button == MOUSE_LEFT) {
            if (app->shift_down)
                ev.mouse.button = MOUSE_RIGHT;
            if (app->ctrl_down)
                ev.mouse.button = MOUSE_MIDDLE;
        } else if (ev.kind == EVENT_MOUSE_MOVE && (ev.mouse.buttons & MOUSE_LEFT_BIT)) {
            if (app->shift_down)
                ev.mouse.buttons = uint8_t((ev.mouse.buttons & ~MOUSE_LEFT_BIT) | MOUSE_RIGHT_BIT);
            if (app->ctrl_down)
                ev.mouse.buttons = uint8_t((ev.mouse.buttons & ~MOUSE_LEFT_BIT) | MOUSE_MIDDLE_BIT);
        }
    }
}

static void screen_frame(AppState *app, Platform *)
{
    switch (app->screen) {
    case SCREEN_MAIN_MENU:
        app->show_back = 0;
        break;
    default:
        break;
    }
}

void app_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    float aspect = float(platform->window_width) / float(platform->window_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, platform->window_width, platform->window_height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(0, aspect, 0, 1, -1, 1);

    if (platform->memory_size < sizeof(AppState)) {
        printf("Didn't get enough memory.\n");
        fflush(stdout);
        exit(-1);
    }
    frame_begin(app, platform);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!app->initialized)
        first_frame(app, platform);

    events_pre_pass(app, platform);
    screen_frame(app, platform);
    if (platform->quit)
        return;

    status_line_frame(app);
}
