// Hosting: the join code on screen while the server waits for a joiner,
// checks its hello and sends it the game.
#include "screens/screens.h"

#include <stdio.h>
#include <stdlib.h>

// Takes the hosting side of a network game from opening the link to the start of play. host_start
// draws the host's player at random and opens the link; if that fails, the main menu shows the
// error. After that host_screen_frame calls host_update, which moves host_step on from peer to
// hello to sending, and a refused or timed-out joiner sets it back to HOST_WAIT_PEER.
void host_start(AppState *app, const PlatformServices *services)
{
    app->game.controlled_player = uint8_t(rand() % 2);
    app->game.mode = MODE_NETWORK;
    Status status = link_host(&app->link, services);
    if (status.failed) {
        show_error_status(app, SCREEN_MAIN_MENU, status);
        return;
    }
    app->net.host_step = HOST_WAIT_PEER;
    app->screen = SCREEN_HOST;
}

static void host_send_game(AppState *app, const PlatformServices *services)
{
    // The joiner gets the player the host did not draw: 0 gives 1, and 1 gives 0.
    uint8_t joiner = app->game.controlled_player == 0 ? 1 : 0;
    ByteWriter w = link_writer(&app->link);
    game_write(&w, &app->game, joiner);
    // Checked before link_send, so a game that failed to serialize is not sent; the server is
    // closed as well, since hosting ends here.
    if (w.error) {
        show_error(app, SCREEN_MAIN_MENU, true, "Error sending game: %s", w.message);
        link_close_server(&app->link, services);
        return;
    }
    link_send(&app->link, writer_length(&w));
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
            // Restarted for each joiner, or time used up by an earlier one would count against the
            // next.
            net->hello_time = 0;
            net->host_step = HOST_WAIT_HELLO;
        }
        break;
    case HOST_WAIT_HELLO:
        // Tested before the time limit, so a hello completed on the very frame the limit would run
        // out is still answered.
        if (!app->link.receiving) {
            host_answer_hello(app, services);
            break;
        }
        // a joiner that never finishes its hello must not hold the game
        net->hello_time += app->input.dt;
        if (net->hello_time >= HELLO_TIME_LIMIT) {
            link_drop_joiner(&app->link, services);
            net->host_step = HOST_WAIT_PEER;
        }
        break;
    case HOST_SEND_GAME:
        if (!app->link.sending)
            app->screen = SCREEN_GAME;  // the host plays its controlled_player
        break;
    }
}

void host_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    // Runs before the drawing, so a frame that switches app->screen still draws the join code once
    // more.
    host_update(app, &platform->services);

    char code[JOIN_CODE_SIZE];
    join_code_format(&app->link.local_address, code);
    // The prefix takes 11 of the 16 extra characters, leaving room for the code and its
    // terminator.
    char line[16 + JOIN_CODE_SIZE];
    snprintf(line, sizeof line, "Join code: %s", code);
    float centre = g->aspect / 2;
    text_line_centered(&g->vertices, &g->title_font, line, {centre, 0.3f}, LIGHT_GREY);
    text_line_centered(&g->vertices, &g->title_font, "Waiting for someone to join...", {centre, 0.7f}, LIGHT_GREY);
}
