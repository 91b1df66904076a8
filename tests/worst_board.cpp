/*
 * Resets a game and covers the largest grid with tiles and zelks; a separate call fills both
 * players' action lists and leaves the board as it is.
 */
#include "tests/worst_board.h"

void worst_board_fill(Game *game)
{
    game_init_default(game);
    game->width = game->height = MAX_GRID_SIZE;
    game->zelk_count = 0;
    for (uint16_t y = 0; y < MAX_GRID_SIZE; y++)
        for (uint16_t x = 0; x < MAX_GRID_SIZE; x++) {
            game->tiles[y * MAX_GRID_SIZE + x] = 1;
            game->zelks[game->zelk_count++] = {{x, y}, {}, uint8_t(x >= MAX_GRID_SIZE / 2), 0};
        }
}

void worst_board_queue_actions(Game *game)
{
    for (uint8_t p = 0; p < PLAYER_COUNT; p++) {
        for (uint16_t i = 0; i < MAX_ACTIONS; i++) {
            // Player 1's action 37 starts at x = 50 + 7 * 4 = 78, y = 3 * 9 + 2 = 29 and aims one
            // row higher.
            uint16_t x = uint16_t(p * 50 + (i % 10) * 4), y = uint16_t((i / 10) * 9 + 2);
            game->actions[p][i] = {uint8_t(i % 2 ? ACTION_ATTACK : ACTION_MOVE), {x, y}, {x, uint16_t(y + 1)}};
        }
        game->action_counts[p] = MAX_ACTIONS;
    }
}
