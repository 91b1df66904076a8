// The rules of play: queueing actions, resolving a turn and finding the winner.
#include "game/game.h"

uint8_t game_winner(const Game *game)
{
    uint32_t counts[PLAYER_COUNT] = {0, 0};
    for (uint32_t i = 0; i < game->zelk_count; i++)
        if (game->zelks[i].player < PLAYER_COUNT)
            counts[game->zelks[i].player]++;

    // no points will ever come again: the larger army wins
    if (game->turn_points == 0 && game->turn_points_increment <= 0) {
        uint8_t candidate = 0;
        for (uint8_t p = 1; p < PLAYER_COUNT; p++)
            if (counts[p] > counts[candidate])
                candidate = p;
        for (uint8_t p = 0; p < PLAYER_COUNT; p++)
            if (p != candidate && counts[p] == counts[candidate])
                return WINNER_DRAW;
        return candidate;
    }
    if (counts[0] > 0 && counts[1] > 0)
        return WINNER_NONE;
    if (counts[0] > 0)
        return 0;
    if (counts[1] > 0)
        return 1;
    return WINNER_DRAW;
}
