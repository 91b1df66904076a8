// Hosting: the join code on screen while the server waits for a joiner,
// checks its hello and sends it the game.
#include "screens/screens.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void host_start(AppState *app, const PlatformServices *services, const char *map_name)
{
    app->game.controlled_player = uint8_t(rand() % 2);
    app->game.mode = MODE_NETWORK;
    snprintf(app->net.hosted_map, sizeof app->net.hosted_map, "%s", map_name);
    Status status = link_host(&app->link, services);
    if (status.failed) {
        show_error_status(app, SCREEN_MAIN_MENU, status);
        return;
    }
    app->net.host_step = HOST_WAIT_PEER;
    app->screen = SCREEN_HOST;
}

// A joiner dropped before its hello was accepted: the host waits on with
// the same code, and standard output says why.
static void host_drop_joiner(AppState *app, const PlatformServices *services, const char *why)
{
    printf("Dropped a joiner before its hello: %s\n", why);
    fflush(stdout);
    link_drop_joiner(&app->link, services);
    app->net.host_step = HOST_WAIT_PEER;
}

bool host_drop_failed_joiner(AppState *app, const PlatformServices *services, const Status &failure)
{
    if (app->screen != SCREEN_HOST || app->net.host_step != HOST_WAIT_HELLO)
        return false;
    host_drop_joiner(app, services, failure.message);
    return true;
}

// The one joiner of the game: no one else is let in, its side is listened
// to from here to the end, and the game goes out to it.
static void host_send_game(AppState *app, const PlatformServices *services)
{
    link_stop_listening(&app->link, services);
    turn_exchange_listen(app);
    uint8_t joiner = app->game.controlled_player == 0 ? 1 : 0;
    Status status = game_transfer_write(&app->link, &app->game, joiner);
    if (status.failed) {
        show_error_status(app, SCREEN_MAIN_MENU, status);
        link_close_server(&app->link, services);
        return;
    }
    game_transfer_send(&app->link);
    app->net.host_step = HOST_SEND_GAME;
}

// A refused joiner leaves the server waiting for the next one.
static void host_answer_hello(AppState *app, const PlatformServices *services)
{
    ByteReader r = link_reader(&app->link);
    Hello hello = hello_read(&r);
    HelloVerdict verdict = hello_check(hello, app->link.link_id);
    if (verdict == HELLO_ACCEPTED) {
        host_send_game(app, services);
        return;
    }
    if (verdict == HELLO_WRONG_VERSION) {
        printf("Version mismatch. They've got %u, but we've got %u.\n", unsigned(hello.version),
               unsigned(NET_VERSION));
        fflush(stdout);
    }
    hello_refuse(&app->link, services, verdict);
    app->net.host_step = HOST_WAIT_PEER;
}

void host_update(AppState *app, const PlatformServices *services)
{
    NetScreens *net = &app->net;
    switch (net->host_step) {
    case HOST_WAIT_PEER:
        if (link_accept(&app->link, services)) {
            net->hello_time = 0;
            net->host_step = HOST_WAIT_HELLO;
        }
        break;
    case HOST_WAIT_HELLO:
        if (!app->link.receiving) {
            host_answer_hello(app, services);
            break;
        }
        // a joiner that never finishes its hello must not hold the game
        net->hello_time += app->input.dt;
        if (net->hello_time >= HELLO_TIME_LIMIT)
            host_drop_joiner(app, services, "it sent no whole hello in time.");
        break;
    case HOST_SEND_GAME:
        if (game_transfer_send(&app->link))
            app->screen = SCREEN_GAME;  // the host plays its controlled_player
        break;
    }
}

void host_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    host_update(app, &platform->services);

    char code[JOIN_CODE_SIZE];
    join_code_format(&app->link.local_address, code);
    char code_line[16 + JOIN_CODE_SIZE];
    snprintf(code_line, sizeof code_line, "Join code: %s", code);
    char map_line[8 + MAP_NAME_SIZE];
    snprintf(map_line, sizeof map_line, "Map: %s", app->net.hosted_map);

    // at a large text size a line that does not fit breaks and pushes the
    // ones below it down
    TextColumn column = text_column(g->aspect / 2, g->aspect - 2 * TEXT_MARGIN);
    if (app->net.hosted_map[0])
        text_column_add(&column, &g->vertices, &g->title_font, map_line, 0.8f, LIGHT_GREY);
    text_column_add(&column, &g->vertices, &g->title_font, "Waiting for someone to join...", 0.7f, LIGHT_GREY);
    text_column_add(&column, &g->vertices, &g->title_font, code_line, 0.3f, LIGHT_GREY);
    text_column_add(&column, &g->vertices, &g->font,
                    "On the other machine: Local Network - Join, then type this code", 0.2f, LIGHT_GREY);
}
