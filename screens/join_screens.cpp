// Joining: the join code box, then connecting, the hello and the host's
// answer, which is either a refusal or the game to play.
#include "screens/screens.h"

// Carries a typed join code through to a running network game. The join screen parses the code and
// starts the connection, and the connecting screen then calls connecting_update once a frame,
// which moves connect_step from waiting for the connection, to sending the hello, to waiting for
// the answer. The answer ends in the game screen or the error screen. All the steps share
// app->link, so their order matters: nothing is read before the hello has gone out.
static void join_submit(AppState *app, const PlatformServices *services)
{
    NetAddress host;
    switch (join_code_parse(app->net.join_box.text, &host)) {
    case JOIN_CODE_BAD_LENGTH:
        show_error(app, SCREEN_JOIN, false, "Invalid join code. It should be 7 or 13 digits long.");
        return;
    case JOIN_CODE_BAD_SHORT:
        show_error(app, SCREEN_JOIN, true, "!!! Can't parse join code! This shouldn't be happening!");
        return;
    case JOIN_CODE_BAD_LONG:
        show_error(app, SCREEN_JOIN, true, "Can't parse join code! This shouldn't be happening!");
        return;
    case JOIN_CODE_OK:
        break;
    }
    // Every code that failed to parse has returned by now, so the link is only given a host that
    // came from a good code.
    Status status = link_join(&app->link, services, &host);
    if (status.failed) {
        show_error_status(app, SCREEN_MAIN_MENU, status);
        return;
    }
    // An earlier attempt can leave the step at a later stage, so each join sets it back; otherwise
    // connecting_update would skip the poll and the hello.
    app->net.connect_step = CONNECT_WAIT;
    app->screen = SCREEN_CONNECTING;
}

void join_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    TextBox *box = &app->net.join_box;
    box->filter = filter_hex;
    box->font = &g->title_font;
    box->placeholder = "Join code";
    box->width = 0.6f;
    box->pos = {g->aspect / 2, 0.4f};
    box->centered = true;
    box->capacity = JOIN_CODE_SIZE - 1;

    // the rest of the frame's events wait once a code is submitted
    for (uint32_t i = 0; i < platform->event_count; i++)
        if (text_box_handle_event(box, g, platform->events[i])) {
            join_submit(app, &platform->services);
            break;
        }

    text_line_centered(&g->vertices, &g->title_font, "Join a local network game", {g->aspect / 2, 0.55f}, LIGHT_GREY);
    text_box_draw(box, g, app->input.mouse);
}

static void connecting_read_answer(AppState *app, const PlatformServices *services)
{
    switch (hello_answer(&app->link)) {
    case ANSWER_WRONG_ID:
        show_error(app, SCREEN_JOIN, false, "Wrong join code.");
        link_close_client(&app->link, services);  // the host has dropped us; the next join starts afresh
        return;
    case ANSWER_WRONG_VERSION:
        show_error(app, SCREEN_MAIN_MENU, false, "You have incompatible versions of the game.");
        link_close_client(&app->link, services);
        return;
    case ANSWER_GAME:
        break;
    }
    ByteReader r = link_reader(&app->link);
    game_read(&r, &app->scratch, &app->game);
    app->game.mode = MODE_NETWORK;  // the reader clears it
    if (r.error)
        show_error(app, SCREEN_MAIN_MENU, true, "Error reading game: %s", r.message);
    else
        app->screen = SCREEN_GAME;  // playing the player the host named
}

void connecting_update(AppState *app, const PlatformServices *services)
{
    NetScreens *net = &app->net;
    switch (net->connect_step) {
    case CONNECT_WAIT: {
        bool connected = false;
        // Neither failed nor connected means the attempt is still pending: the step stays as it is
        // and the next frame polls again.
        Status status = link_poll_connect(&app->link, services, &connected);
        if (status.failed) {
            show_error_status(app, SCREEN_JOIN, status);
            link_close_client(&app->link, services);
        } else if (connected) {
            ByteWriter w = link_writer(&app->link);
            hello_write(&w, app->link.link_id);
            link_send(&app->link, writer_length(&w));
            net->connect_step = CONNECT_SEND_HELLO;
        }
        break;
    }
    case CONNECT_SEND_HELLO:
        // Each call handles one step, so the hello written in one frame is checked here in the
        // next at the earliest. The answer is not awaited until sending has gone false.
        if (!app->link.sending) {
            link_expect(&app->link);
            net->connect_step = CONNECT_WAIT_ANSWER;
        }
        break;
    case CONNECT_WAIT_ANSWER:
        if (!app->link.receiving)
            connecting_read_answer(app, services);
        break;
    }
}

void connecting_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    // This may already have changed app->screen; the text below is still drawn for the rest of
    // this frame.
    connecting_update(app, &platform->services);
    text_line_centered(&g->vertices, &g->title_font, "Connecting...", {g->aspect / 2, 0.5f}, LIGHT_GREY);
}
