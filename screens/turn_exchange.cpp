// The turn of a network game: each side plans for its own player, says
// "READY", sends its actions once the other side is ready too, and resolves
// once the other side's actions have come and passed their checks.
//
// The receiver is armed from the handshake to the game's end, so that the
// other side leaving is seen whatever this side is doing; a message is
// waiting whenever it is not armed.
#include "screens/screens.h"

#include <string.h>

#include "serial/serial.h"

void turn_exchange_listen(AppState *app)
{
    app->net.peer_ready = false;
    app->net.ready_sent = false;
    link_expect(&app->link);
}

static void send_ready(AppState *app)
{
    memcpy(app->link.send_buffer + MESSAGE_PREFIX_SIZE, READY_MESSAGE, READY_MESSAGE_SIZE);
    link_send(&app->link, READY_MESSAGE_SIZE);
    app->net.ready_sent = true;
}

void turn_exchange_start(AppState *app)
{
    app->game.pending.kind = ACTION_NONE;
    app->game.turn_state = TURN_WAIT_READY;
    app->net.ready_sent = false;
    // a message still going out keeps it for a frame or so
    if (!app->link.sending)
        send_ready(app);
}

static bool ready_received(const Link *link)
{
    return link->receive_size == READY_MESSAGE_SIZE &&
           memcmp(link->receive_buffer, READY_MESSAGE, READY_MESSAGE_SIZE) == 0;
}

static void send_own_actions(AppState *app)
{
    const Game *game = &app->game;
    uint8_t own = game->controlled_player;
    ByteWriter w = link_writer(&app->link);
    turn_message_write(&w, game->actions[own], game->action_counts[own]);
    if (w.error) {
        show_error(app, SCREEN_MAIN_MENU, true, "Error writing actions: %s", w.message);
        return;
    }
    link_send(&app->link, writer_length(&w));
    app->net.peer_ready = false;
    app->game.turn_state = TURN_WAIT_ACTIONS;
}

// False when the actions were refused and the game is over.
static bool read_peer_actions(AppState *app)
{
    Game *game = &app->game;
    uint8_t peer = game->controlled_player == 0 ? 1 : 0;
    ByteReader r = link_reader(&app->link);
    game->action_counts[peer] = turn_message_read(&r, game, game->actions[peer]);
    if (r.error) {
        show_error(app, SCREEN_MAIN_MENU, true, "Error reading actions: %s", r.message);
        return false;
    }
    game->turn_state = TURN_RESOLVING;
    game->step_timer = 0;
    return true;
}

void turn_exchange_update(AppState *app)
{
    Link *link = &app->link;
    Game *game = &app->game;
    // once the game is decided, the other side may leave as it likes
    if (game->turn_state == TURN_GAME_OVER) {
        link_reset(link);
        return;
    }
    if (!link->receiving) {
        if (game->turn_state == TURN_WAIT_ACTIONS) {
            if (!read_peer_actions(app))
                return;
        } else if (ready_received(link)) {
            // early, while this side plans or still resolves: held for its Space
            app->net.peer_ready = true;
        }
        // anything else where "READY" is due is set aside, and the wait goes on
        link_expect(link);
    }
    // one message goes out at a time
    if (game->turn_state != TURN_WAIT_READY || link->sending)
        return;
    if (!app->net.ready_sent)
        send_ready(app);
    else if (app->net.peer_ready)
        send_own_actions(app);
}

const char *network_turn_line(const Game *game, const NetScreens *net)
{
    if (game->mode != MODE_NETWORK)
        return nullptr;
    if (game->turn_state == TURN_WAIT_READY || game->turn_state == TURN_WAIT_ACTIONS)
        return "Waiting for the other player...";
    if (game->turn_state == TURN_PLANNING && net->peer_ready)
        return "The other player is ready.";
    return nullptr;
}
