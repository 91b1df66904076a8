// Hosting: the join code on screen while the server waits for a joiner,
// checks its hello and sends it the game.
#include "net/net.h"

#include <stdio.h>
#include <stdlib.h>

#include "screens/screens.h"

enum HostStep : uint32_t { HOST_WAIT_PEER = 0, HOST_WAIT_HELLO = 1, HOST_SEND_GAME = 2 };

// The refusals, framed: an empty message for a wrong game id, one byte for
// another version (the joiner only looks at the length).
static const uint8_t WRONG_ID_ANSWER[MESSAGE_PREFIX_SIZE] = {0, 0, 0, 0};
static const uint8_t WRONG_VERSION_ANSWER[MESSAGE_PREFIX_SIZE + 1] = {1, 0, 0, 0, 0};

static const float HOST_GREY[4] = {0.8f, 0.8f, 0.8f, 1};

void host_start(AppState *app)
{
    // a handle left from before would keep its port, and its peer waiting
    link_release(app);
    app->game.controlled_player = uint8_t(rand() % 2);
    app->game.mode = MODE_NETWORK;
    app->link.server = app->services.server_open(&app->link.local_address);
    if (!app->link.server) {
        show_error(app, SCREEN_MAIN_MENU, false, "%s", app->services.last_error());
        return;
    }
    app->link.link_id = app->link.local_address.game_id;
    app->net_step = HOST_WAIT_PEER;
    app->screen = SCREEN_HOST;
}

// A refused joiner gets its answer in one direct call, whatever becomes of
// it, and the server waits for the next one with the same join code.
static void host_refuse(AppState *app, const uint8_t *answer, int32_t size)
{
    app->services.server_send(app->link.server, answer, size);
    app->services.server_close_peer(app->link.server);
    app->net_step = HOST_WAIT_PEER;
}

static void host_send_game(AppState *app)
{
    uint8_t joiner = app->game.controlled_player == 0 ? 1 : 0;
    ByteWriter w = link_writer(app);
    game_write(&w, &app->game, joiner);
    if (w.error) {
        show_error(app, SCREEN_MAIN_MENU, true, "Error sending game: %s", w.message);
        link_close_server(app);
        return;
    }
    link_send(app, writer_length(&w));
    app->net_step = HOST_SEND_GAME;
}

static void host_answer_hello(AppState *app)
{
    ByteReader r = link_reader(app);
    Hello hello = hello_read(&r);
    switch (hello_check(hello, app->link.link_id)) {
    case HELLO_WRONG_ID:
        host_refuse(app, WRONG_ID_ANSWER, sizeof WRONG_ID_ANSWER);
        break;
    case HELLO_WRONG_VERSION:
        printf("Version mismatch. They've got %u, but we've got %u.\n", unsigned(hello.version),
               unsigned(NET_VERSION));
        fflush(stdout);
        host_refuse(app, WRONG_VERSION_ANSWER, sizeof WRONG_VERSION_ANSWER);
        break;
    case HELLO_ACCEPTED:
        host_send_game(app);
        break;
    }
}

void host_update(AppState *app)
{
    Link *link = &app->link;
    switch (app->net_step) {
    case HOST_WAIT_PEER:
        if (app->services.server_accept(link->server)) {
            link_expect(app);
            app->hello_time = 0;
            app->net_step = HOST_WAIT_HELLO;
        }
        break;
    case HOST_WAIT_HELLO:
        if (!link->receiving) {
            host_answer_hello(app);
            break;
        }
        // a joiner that never finishes its hello must not hold the game
        app->hello_time += app->dt;
        if (app->hello_time >= HELLO_TIME_LIMIT) {
            app->services.server_close_peer(link->server);
            link_reset(app);
            app->net_step = HOST_WAIT_PEER;
        }
        break;
    case HOST_SEND_GAME:
        if (!link->sending)
            app->screen = SCREEN_GAME;  // the host plays its controlled_player
        break;
    default:
        break;
    }
}

void host_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    host_update(app);

    char code[JOIN_CODE_SIZE];
    join_code_format(&app->link.local_address, code);
    char line[16 + JOIN_CODE_SIZE];
    snprintf(line, sizeof line, "Join code: %s", code);
    float centre = app->aspect / 2;
    text_line_centered(&app->title_font, line, {centre, 0.3f}, HOST_GREY);
    text_line_centered(&app->title_font, "Waiting for someone to join...", {centre, 0.7f}, HOST_GREY);
}
