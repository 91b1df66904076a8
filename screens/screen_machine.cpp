// Moving between screens: Escape and Back, the error screen's record, and the
// status line's message.
#include "screens/screens.h"

#include <stdarg.h>
#include <stdio.h>

// Records what the error screen and the status line show, and decides where Escape and Back lead.
// go_back first clears the status line, then answers an open quit prompt, and only then looks at
// the current screen. Leaving a hosting, connecting or game screen closes its link on the way out.
// A game still being played and an editor with unsaved changes raise the prompt instead of
// leaving.
const float STATUS_RED[4] = {1, 0, 0, 1};

int show_error(AppState *app, uint32_t return_screen, bool internal, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // A message too long for the buffer is cut short, yet n is still the full length it would have
    // had.
    int n = vsnprintf(app->error.text, sizeof app->error.text, format, args);
    va_end(args);
    app->error.internal = internal;
    app->error.return_screen = return_screen;
    app->screen = SCREEN_ERROR;
    return n;
}

void show_error_status(AppState *app, uint32_t return_screen, const Status &status)
{
    // The message goes through "%s" so that a percent sign in it is printed and not taken as a
    // format.
    show_error(app, return_screen, status.internal, "%s", status.message);
}

void show_status(AppState *app, const float color[4], const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(app->status.text, sizeof app->status.text, format, args);
    va_end(args);
    for (int i = 0; i < 4; i++)
        app->status.color[i] = color[i];
    // Restarts the fade, so a new message gets its full lifetime even if it replaces one that was
    // nearly gone.
    app->status.time = 0;
}

void debug_log(const char *, ...)
{
}

static void editor_go_back(AppState *app)
{
    EditorState *editor = &app->editor;
    // Each call undoes one layer: the dialog together with its tool, then a tool alone, and only
    // then the editor itself.
    if (editor->dialog != DIALOG_NONE) {
        editor->dialog = DIALOG_NONE;
        editor->tool = TOOL_NONE;
    } else if (editor->tool != TOOL_NONE) {
        editor->tool = TOOL_NONE;
    } else if (editor->unsaved_changes) {
        app->quit_prompt = 1;
    } else {
        app->screen = SCREEN_MAIN_MENU;
    }
}

// Leaving a game closes both ends of its connection.
static void game_link_close(AppState *app, const PlatformServices *services)
{
    link_close_client(&app->link, services);
    link_close_server(&app->link, services);
}

void go_back(Platform *platform)
{
    AppState *app = app_state(platform);
    app->status.text[0] = 0;

    // a second Escape while the prompt is open leaves for the main menu
    if (app->quit_prompt) {
        // The editor raises the same prompt but has no connection to close.
        if (app->screen == SCREEN_GAME)
            game_link_close(app, &platform->services);
        app->quit_prompt = 0;
        app->screen = SCREEN_MAIN_MENU;
        return;
    }

    switch (app->screen) {
    case SCREEN_MAIN_MENU:
        platform->quit = 1;
        break;
    case SCREEN_VIDEO_SETTINGS:
    case SCREEN_ACCESSIBILITY_SETTINGS:
        app->screen = SCREEN_SETTINGS;
        break;
    case SCREEN_HOST:
        link_close_server(&app->link, &platform->services);
        app->screen = SCREEN_MAIN_MENU;
        break;
    case SCREEN_CONNECTING:
        link_close_client(&app->link, &platform->services);
        app->screen = SCREEN_MAIN_MENU;
        break;
    case SCREEN_EDITOR:
        editor_go_back(app);
        break;
    case SCREEN_GAME:
        // Once there is a winner nothing is left to lose, so the game closes without asking.
        if (game_winner(&app->game) == WINNER_NONE) {
            app->quit_prompt = 1;
        } else {
            game_link_close(app, &platform->services);
            app->screen = SCREEN_MAIN_MENU;
            app->quit_prompt = 0;
        }
        break;
    case SCREEN_ERROR:
        app->screen = app->error.return_screen;
        break;
    default:  // settings menu, map selection, join
        app->screen = SCREEN_MAIN_MENU;
        break;
    }
}
