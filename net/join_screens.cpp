// Joining: the join code box, then connecting, the hello and the host's
// answer, which is either a refusal or the game to play.
#include "net/net.h"

#include "screens/screens.h"

enum ConnectStep : uint32_t { CONNECT_WAIT = 0, CONNECT_SEND_HELLO = 1, CONNECT_WAIT_ANSWER = 2 };

static const float JOIN_GREY[4] = {0.8f, 0.8f, 0.8f, 1};

static void join_submit(AppState *app)
{
    NetAddress host;
    switch (join_code_parse(app->join_box.text, &host)) {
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
    // a handle left from before would keep its peer waiting
    link_release(app);
    app->link.client = app->services.client_open(&host);
    app->link.link_id = host.game_id;
    if (!app->link.client) {
        show_error(app, SCREEN_MAIN_MENU, false, "%s", app->services.last_error());
        return;
    }
    app->net_step = CONNECT_WAIT;
    app->screen = SCREEN_CONNECTING;
}

void join_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    TextBox *box = &app->join_box;
    box->filter = filter_hex;
    box->font = &app->title_font;
    box->placeholder = "Join code";
    box->width = 0.6f;
    box->pos = {app->aspect / 2, 0.4f};
    box->centered = true;
    box->capacity = JOIN_CODE_SIZE - 1;

    // the rest of the frame's events wait once a code is submitted
    for (uint32_t i = 0; i < platform->event_count; i++)
        if (text_box_handle_event(box, app, platform->events[i])) {
            join_submit(app);
            break;
        }

    text_line_centered(&app->title_font, "Join a local network game", {app->aspect / 2, 0.55f}, JOIN_GREY);
    text_box_draw(box, app);
}

// Refused or accepted, by the answer's length.
static void connecting_read_answer(AppState *app)
{
    uint64_t size = app->link.receive_size;
    if (size == 0) {
        show_error(app, SCREEN_JOIN, false, "Wrong join code.");
        link_close_client(app);  // the host has dropped us; the next join starts afresh
        return;
    }
    if (size == 1) {
        show_error(app, SCREEN_MAIN_MENU, false, "You have incompatible versions of the game.");
        link_close_client(app);
        return;
    }
    ByteReader r = link_reader(app);
    game_read(&r, &app->scratch, &app->game);
    app->game.mode = MODE_NETWORK;  // the reader clears it
    if (r.error)
        show_error(app, SCREEN_MAIN_MENU, true, "Error reading game: %s", r.message);
    else
        app->screen = SCREEN_GAME;  // playing the player the host named
}

void connecting_update(AppState *app)
{
    switch (app->net_step) {
    case CONNECT_WAIT: {
        int32_t connected = app->services.client_poll_connect(app->link.client);
        if (connected < 0) {
            show_error(app, SCREEN_JOIN, false, "%s", app->services.last_error());
            link_close_client(app);
        } else if (connected == 1) {
            ByteWriter w = link_writer(app);
            hello_write(&w, app->link.link_id);
            link_send(app, writer_length(&w));
            app->net_step = CONNECT_SEND_HELLO;
        }
        break;
    }
    case CONNECT_SEND_HELLO:
        if (!app->link.sending) {
            link_expect(app);
            app->net_step = CONNECT_WAIT_ANSWER;
        }
        break;
    case CONNECT_WAIT_ANSWER:
        if (!app->link.receiving)
            connecting_read_answer(app);
        break;
    default:
        break;
    }
}

void connecting_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    connecting_update(app);
    text_line_centered(&app->title_font, "Connecting...", {app->aspect / 2, 0.5f}, JOIN_GREY);
}
