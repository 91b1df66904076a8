// The turn messages of a network game: the ready message and the action list,
// which is checked against the receiver's own game before it is used.
#include "serial/serial.h"

const uint8_t READY_MESSAGE[READY_MESSAGE_SIZE] = {'R', 'E', 'A', 'D', 'Y'};

void turn_message_write(ByteWriter *w, const Action *actions, uint32_t count)
{
    write_u32(w, count);
    for (uint32_t i = 0; i < count; i++) {
        write_u8(w, actions[i].kind);
        write_u16(w, actions[i].from.x);
        write_u16(w, actions[i].from.y);
        write_u16(w, actions[i].to.x);
        write_u16(w, actions[i].to.y);
    }
}

uint32_t turn_message_read(ByteReader *r, const Game *game, Action *list)
{
    uint32_t count = read_u32(r);
    uint32_t budget = game->turn_points;  // both players get the same points each turn
    if (count > MAX_ACTIONS) {
        reader_fail(r, "Too many actions (%lu).", (unsigned long)count);
        return 0;
    }
    for (uint32_t i = 0; i < count; i++) {
        // a message cut short reads on as kind 0, which no budget pays for
        Action *action = &list[i];
        action->kind = read_u8(r);
        action->from = read_hex_pos(r, game->width, game->height);
        action->to = read_hex_pos(r, game->width, game->height);
        uint32_t cost = action_cost(action->kind);
        if (budget < cost) {
            reader_fail(r, "Other player did more actions than they can afford!");
            return 0;
        }
        budget -= cost;
        if (!action_valid(game, action, list, i)) {
            reader_fail(r, "Illegal action (action #%ld).", long(i));
            return 0;
        }
    }
    // a bad position can read as a valid one; the message is refused all the same
    return r->error ? 0 : count;
}
