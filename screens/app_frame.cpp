// The frame function: one call per frame does all the game does, in a fixed
// order — input, first-frame set-up, the pre-pass over the events, the
// current screen, and the overlays on top.
#include "screens/screens.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>

#include "maplib/maplib.h"

static void frame_begin(AppState *app, const Platform *platform)
{
    app->back_label = nullptr;
    app->show_back = 1;
    Graphics *g = &app->graphics;
    g->window_width = platform->window_width;
    g->window_height = platform->window_height;
    float height = float(platform->window_height);
    g->aspect = float(platform->window_width) / height;
    app->input.mouse = {float(platform->mouse_x) / height, float(platform->mouse_y) / height};
    app->input.mouse_buttons = platform->mouse_buttons;
    app->input.dt = float(platform->dt);
    app->scratch.top = 0;
    vertex_drawn_forget(&g->vertices);
}

static void first_frame(AppState *app, Platform *platform)
{
    settings_load(&app->settings);
    graphics_init(&app->graphics, &app->scratch, platform->services.gl_get_proc_address, app->settings.text_size);
    platform->fullscreen = app->settings.fullscreen;
    map_folders_prepare(&platform->services, &app->scratch);
    app->initialized = 1;
}

// Text keeps its size as a fraction of the window height. Without a font
// file there is nothing to bake from.
static void fonts_follow_window(AppState *app)
{
    Graphics *g = &app->graphics;
    Font *fonts[2] = {&g->font, &g->title_font};
    for (Font *font : fonts)
        if (font->data && int32_t(font->baked_height) != g->window_height)
            font_rebake(g, &app->scratch, font, font->size);
}

static const Key MODIFIER_KEYS[4] = {KEY_LCTRL, KEY_RCTRL, KEY_LSHIFT, KEY_RSHIFT};

static uint8_t modifier_keys_down(const uint8_t *key_down)
{
    uint8_t held = 0;
    for (int k = 0; k < 4; k++)
        held = uint8_t(held | (key_down[MODIFIER_KEYS[k]] ? 1 << k : 0));
    return held;
}

// The modifier keys held before the frame's first event. A key with no
// event this frame was held throughout as the keyboard says now; one first
// released was held; one first pressed was as the last frame left it (held
// when the press is a repeat).
static uint8_t modifier_keys_at_start(const Platform *platform, uint8_t last_frame)
{
    uint8_t held = modifier_keys_down(platform->key_down);
    for (int k = 0; k < 4; k++) {
        for (uint32_t i = 0; i < platform->event_count; i++) {
            const PlatformEvent &ev = platform->events[i];
            if ((ev.kind != EVENT_KEY_DOWN && ev.kind != EVENT_KEY_UP) || ev.key != MODIFIER_KEYS[k])
                continue;
            bool was_held = ev.kind == EVENT_KEY_UP || (last_frame & (1 << k));
            held = uint8_t(was_held ? held | (1 << k) : held & ~(1 << k));
            break;
        }
    }
    return held;
}

static uint8_t modifier_keys_after(uint8_t held, const PlatformEvent &ev)
{
    for (int k = 0; k < 4; k++) {
        if (ev.key != MODIFIER_KEYS[k])
            continue;
        if (ev.kind == EVENT_KEY_DOWN)
            held = uint8_t(held | (1 << k));
        else if (ev.kind == EVENT_KEY_UP)
            held = uint8_t(held & ~(1 << k));
    }
    return held;
}

static bool is_modifier_key(uint16_t key)
{
    return key == KEY_LCTRL || key == KEY_RCTRL || key == KEY_LSHIFT || key == KEY_RSHIFT;
}

static uint8_t modifiers_of(uint8_t held)
{
    return uint8_t((held & 3 ? MOD_CTRL : 0) | (held & 12 ? MOD_SHIFT : 0));
}

// Before any screen sees the events: each learns the modifiers held at it;
// Escape goes back; a key that closes the quit prompt is used up, with the
// text it typed (Ctrl and Shift alone leave it open, so that a chord closes
// it whole); Ctrl+F switches the window; Shift / Ctrl clicks become right /
// middle clicks.
static void events_pre_pass(AppState *app, Platform *platform)
{
    uint8_t held = modifier_keys_at_start(platform, app->input.modifier_keys_held);
    uint32_t kept = 0;
    bool closed_prompt = false;
    for (uint32_t i = 0; i < platform->event_count; i++) {
        PlatformEvent ev = platform->events[i];
        held = modifier_keys_after(held, ev);
        ev.modifiers = modifiers_of(held);
        bool typed_by_closing_key = closed_prompt && ev.kind == EVENT_TEXT;
        closed_prompt = false;
        if (typed_by_closing_key)
            continue;
        if (ev.kind == EVENT_KEY_DOWN && ev.key == KEY_ESCAPE) {
            go_back(platform);
        } else if (ev.kind == EVENT_KEY_DOWN && app->quit_prompt && !is_modifier_key(ev.key)) {
            app->quit_prompt = 0;
            closed_prompt = true;
            continue;
        } else if (ev.kind == EVENT_KEY_DOWN) {
            if (ev.key == KEY_F && event_ctrl(ev))
                platform->fullscreen = !platform->fullscreen;
        } else if (ev.kind == EVENT_MOUSE_DOWN && ev.mouse.button == MOUSE_LEFT) {
            if (event_shift(ev))
                ev.mouse.button = MOUSE_RIGHT;
            if (event_ctrl(ev))
                ev.mouse.button = MOUSE_MIDDLE;
        } else if (ev.kind == EVENT_MOUSE_MOVE && (ev.mouse.buttons & MOUSE_LEFT_BIT)) {
            if (event_shift(ev))
                ev.mouse.buttons = uint8_t((ev.mouse.buttons & ~MOUSE_LEFT_BIT) | MOUSE_RIGHT_BIT);
            if (event_ctrl(ev))
                ev.mouse.buttons = uint8_t((ev.mouse.buttons & ~MOUSE_LEFT_BIT) | MOUSE_MIDDLE_BIT);
        }
        platform->events[kept++] = ev;
    }
    platform->event_count = uint16_t(kept);
    app->input.modifier_keys_held = modifier_keys_down(platform->key_down);
}

static void menu_background_draw(AppState *app)
{
    Graphics *g = &app->graphics;
    board_show(g, &app->scratch, &g->caches.backdrop, grid_scene(0.1f, Vec2{-0.1f, -0.1f}, 0.2f, 30, 30));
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

// A menu with nothing going on shows the same picture until the next input,
// so the host may wait for some instead of drawing it again. Other screens
// change with time: steps resolve, the other player answers, folders fill.
static bool frame_still(const AppState *app, const Platform *platform, uint32_t screen_at_start)
{
    return platform->event_count == 0 && app->screen == screen_at_start &&
           app->screen <= SCREEN_ACCESSIBILITY_SETTINGS && !app->status.text[0];
}

void app_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    platform->still = 0;
    if (platform->memory_size < sizeof(AppState)) {
        printf("Didn't get enough memory.\n");
        fflush(stdout);
        exit(-1);
    }
    // minimised, or a window manager's passing size: there is nothing to
    // draw into, and everything waits as it is for the next real frame
    if (platform->window_width <= 0 || platform->window_height <= 0)
        return;

    float aspect = float(platform->window_width) / float(platform->window_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, platform->window_width, platform->window_height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(0, aspect, 0, 1, -1, 1);
    frame_begin(app, platform);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bool set_up_before = app->initialized;
    if (!app->initialized)
        first_frame(app, platform);
    fonts_follow_window(app);
    Status link = link_pump(&app->link, &platform->services, app->input.dt);
    if (link.failed && !host_drop_failed_joiner(app, &platform->services, link))
        show_error_status(app, SCREEN_MAIN_MENU, link);

    events_pre_pass(app, platform);
    uint32_t screen_at_start = app->screen;
    if (app->screen <= SCREEN_ACCESSIBILITY_SETTINGS)
        menu_background_draw(app);
    screen_frame(app, platform);
    if (platform->quit)
        return;
    // back on the main menu, however it got there, no connection is of use:
    // closing it frees the port and tells the other side
    if (app->screen == SCREEN_MAIN_MENU)
        link_release(&app->link, &platform->services);

    // the overlays already see a screen change made above
    if (app->screen == SCREEN_EDITOR || app->screen == SCREEN_GAME)
        zelk_counts_draw(app);
    status_line_frame(app);
    if (app->quit_prompt)
        quit_prompt_draw(app);
    if (app->show_back)
        back_button_frame(platform);
    platform->still = set_up_before && frame_still(app, platform, screen_at_start);
}
