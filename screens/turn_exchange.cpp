// The turn of a network game: each side plans for its own player, says
// "READY", sends its actions once the other side is ready too, and resolves
// once the other side's actions have come and passed their checks.
#include "screens/screens.h"

#include <string.h>

#include "serial/serial.h"

static bool link_idle(const Link *link)
{
    return !link->sending && !link->receiving;
}

void turn_exchange_start(AppState *app)
{
    app->game.pending.kind = ACTION_NONE;
    memcpy(app->link.send_buffer + MESSAGE_PREFIX_SIZE, READY_MESSAGE, READY_MESSAGE_SIZE);
    link_send(&app->link, READY_MESSAGE_SIZE);
    link_expect(&app->link);
    app->game.turn_state = TURN_WAIT_READY;
}

// Anything but "READY" leaves this side waiting: it is not a turn to act on.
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
    link_expect(&app->link);
    app->game.turn_state = TURN_WAIT_ACTIONS;
}

static void read_peer_actions(AppState *app)
{
    Game *game = &app->game;
    uint8_t peer = game->controlled_player == 0 ? 1 : 0;
    ByteReader r = link_reader(&app->link);
    game->action_counts[peer] = turn_message_read(&r, game, game->actions[peer]);
    if (r.error) {
        show_error(app, SCREEN_MAIN_MENU, true, "Error reading actions: %s", r.message);
        return;
    }
    game->turn_state = TURN_RESOLVING;
    game->step_timer = 0;
}

void turn_exchange_update(AppState *app)
{
    if (!link_idle(&app->link))
        return;
    if (app->game.turn_state == TURN_WAIT_READY && ready_received(&app->link))
        send_own_actions(app);
    else if (app->game.turn_state == TURN_WAIT_ACTIONS)
        read_peer_actions(app);
}
