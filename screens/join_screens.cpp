// Joining: the join code box, then connecting, the hello and the host's
// answer, which is either a refusal or the game to play.
#include "screens/screens.h"

// Back on the join screen the code can be mended or typed over at once.
static void join_box_ready(TextBox *box)
{
    box->focused = true;
    box->selected = box->text[0] != 0;
}

void join_screen_open(AppState *app)
{
    app->screen = SCREEN_JOIN;
    join_box_ready(&app->net.join_box);
}

// An error whose Escape leads back to the join screen.
static void join_refused(AppState *app, bool internal, const char *text)
{
    show_error(app, SCREEN_JOIN, internal, "%s", text);
    join_box_ready(&app->net.join_box);
}

void join_start(AppState *app, const PlatformServices *services, const NetAddress *host)
{
    Status status = link_join(&app->link, services, host);
    if (status.failed) {
        show_error_status(app, SCREEN_MAIN_MENU, status);
        return;
    }
    app->net.connect_step = CONNECT_WAIT;
    app->net.connect_time = 0;
    app->screen = SCREEN_CONNECTING;
}

static void join_submit(AppState *app, const PlatformServices *services)
{
    NetAddress host;
    switch (join_code_parse(app->net.join_box.text, &host)) {
    case JOIN_CODE_BAD_LENGTH:
        join_refused(app, false, "Invalid join code. It should be 7 or 13 digits long.");
        return;
    case JOIN_CODE_BAD_SHORT:
        join_refused(app, true, "!!! Can't parse join code! This shouldn't be happening!");
        return;
    case JOIN_CODE_BAD_LONG:
        join_refused(app, true, "Can't parse join code! This shouldn't be happening!");
        return;
    case JOIN_CODE_OK:
        break;
    }
    join_start(app, services, &host);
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

// The last part of the game has come: both sides listen to each other from
// here to the game's end.
static void connecting_receive_game(AppState *app)
{
    bool complete = false;
    Status status = game_transfer_receive(&app->link, &app->scratch, &app->game, &complete);
    app->game.mode = MODE_NETWORK;  // the reader clears it
    if (status.failed) {
        show_error_status(app, SCREEN_MAIN_MENU, status);
    } else if (complete) {
        turn_exchange_listen(app);
        app->screen = SCREEN_GAME;  // playing the player the host named
    }
}

static void connecting_read_answer(AppState *app, const PlatformServices *services)
{
    switch (hello_answer(&app->link)) {
    case ANSWER_WRONG_ID:
        join_refused(app, false, "Wrong join code.");
        link_close_client(&app->link, services);  // the host has dropped us; the next join starts afresh
        return;
    case ANSWER_WRONG_VERSION:
        show_error(app, SCREEN_MAIN_MENU, false, "You have incompatible versions of the game.");
        link_close_client(&app->link, services);
        return;
    case ANSWER_GAME:
        break;
    }
    app->net.connect_step = CONNECT_RECEIVE_GAME;
    connecting_receive_game(app);
}

// Until the host's answer begins nothing else ends the wait, at a code
// where no machine or no game answers.
static bool connecting_given_up(AppState *app, const PlatformServices *services)
{
    NetScreens *net = &app->net;
    const Link *link = &app->link;
    bool answering = net->connect_step == CONNECT_RECEIVE_GAME ||
                     (net->connect_step == CONNECT_WAIT_ANSWER && (link->prefix_count > 0 || !link->receiving));
    if (answering)
        return false;
    net->connect_time += app->input.dt;
    if (net->connect_time < CONNECT_TIME_LIMIT)
        return false;
    link_close_client(&app->link, services);
    join_refused(app, false, "No game answered at that code.");
    return true;
}

void connecting_update(AppState *app, const PlatformServices *services)
{
    NetScreens *net = &app->net;
    if (connecting_given_up(app, services))
        return;
    switch (net->connect_step) {
    case CONNECT_WAIT: {
        bool connected = false;
        Status status = link_poll_connect(&app->link, services, &connected);
        if (status.failed) {
            join_refused(app, false, status.message);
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
        if (!app->link.sending) {
            link_expect(&app->link);
            net->connect_step = CONNECT_WAIT_ANSWER;
        }
        break;
    case CONNECT_WAIT_ANSWER:
        if (!app->link.receiving)
            connecting_read_answer(app, services);
        break;
    case CONNECT_RECEIVE_GAME:
        if (!app->link.receiving)
            connecting_receive_game(app);
        break;
    }
}

void connecting_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    connecting_update(app, &platform->services);
    text_line_centered(&g->vertices, &g->title_font, "Connecting...", {g->aspect / 2, 0.5f}, LIGHT_GREY);
}
