// The frame function: one call per frame does all the game does, in a fixed
// order — input, first-frame set-up, the pre-pass over the events, the
// current screen, and the overlays on top.
#include "screens/screens.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>

#include "maplib/maplib.h"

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
    vertex_storage_attach(&app->vertices);
}

static void first_frame(AppState *app, Platform *platform)
{
    settings_load(app);
    graphics_init(app);
    platform->fullscreen = app->fullscreen;
    map_folders_prepare(app);
    app->initialized = 1;
}

// Text keeps its size as a fraction of the window height. Without a font
// file there is nothing to bake from.
static void fonts_follow_window(AppState *app)
{
    Font *fonts[2] = {&app->font, &app->title_font};
    for (Font *font : fonts)
        if (font->data && int32_t(font->baked_height) != app->window_height)
            font_rebake(app, font, font->size);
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

static void menu_background_draw(const AppState *app)
{
    grid_draw(app, nullptr, 0.1f, Vec2{-0.1f, -0.1f}, 0.2f, 30, 30, false);
}

static void screen_frame(AppState *app, Platform *platform)
{
    switch (app->screen) {
    case SCREEN_MAIN_MENU:
        main_menu_frame(platform);
        break;
    case SCREEN_SETTINGS:
        settings_menu_frame(platform);
        break;
    case SCREEN_VIDEO_SETTINGS:
        video_settings_frame(platform);
        break;
    case SCREEN_ACCESSIBILITY_SETTINGS:
        accessibility_settings_frame(platform);
        break;
    case SCREEN_SELECT_MAP:
        map_select_frame(platform);
        break;
    case SCREEN_HOST:
        host_screen_frame(platform);
        break;
    case SCREEN_CONNECTING:
        connecting_screen_frame(platform);
        break;
    case SCREEN_JOIN:
        join_screen_frame(platform);
        break;
    case SCREEN_EDITOR:
        editor_frame(platform);
        break;
    case SCREEN_GAME:
        game_screen_frame(platform);
        break;
    case SCREEN_ERROR:
        error_screen_draw(app);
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
    fonts_follow_window(app);
    link_pump(app);

    events_pre_pass(app, platform);
    if (app->screen <= SCREEN_ACCESSIBILITY_SETTINGS)
        menu_background_draw(app);
    screen_frame(app, platform);
    if (platform->quit)
        return;
    // back on the main menu, however it got there, no connection is of use:
    // closing it frees the port and tells the other side
    if (app->screen == SCREEN_MAIN_MENU)
        link_release(app);

    // the overlays already see a screen change made above
    if (app->screen == SCREEN_EDITOR || app->screen == SCREEN_GAME)
        zelk_counts_draw(app);
    status_line_frame(app);
    if (app->quit_prompt)
        quit_prompt_draw(app);
    if (app->show_back)
        back_button_frame(platform);
}
