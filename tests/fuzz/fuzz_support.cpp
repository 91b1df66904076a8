/*
 * Ends the process on a failed check, and builds the receiving game from the setup bytes alone, so
 * the same input always meets the same game.
 */
#include "tests/fuzz/fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void fuzz_check_failed(const char *file, int line, const char *condition)
{
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    abort();
}

void receiver_game(Game *game, const uint8_t setup[RECEIVER_SETUP_SIZE])
{
    memset(game, 0, sizeof *game);
    // Adding 1 after the remainder keeps a side from being 0: byte 99 gives 100, byte 100 gives 1
    // again.
    game->width = uint16_t(1 + setup[0] % MAX_GRID_SIZE);
    game->height = uint16_t(1 + setup[1] % MAX_GRID_SIZE);
    game->player_count = PLAYER_COUNT;
    // Low byte first: 255 and 255 make 65535, which leaves 5529.
    game->turn_points = uint16_t((setup[2] | setup[3] << 8) % (MAX_TURN_POINTS + 1));
    for (uint16_t y = 0; y < game->height; y++)
        for (uint16_t x = 0; x < game->width; x++) {
            game->tiles[y * game->width + x] = (7 * x + 3 * y) % 5 != 0;
            // few enough zelks that resolving a whole turn stays quick
            if (x < 16 && y < 16 && (x + 2 * y) % 3 != 0)
                game->zelks[game->zelk_count++] = {{x, y}, {}, uint8_t((x + y) % 2), 0};
        }
    game->points = game->turn_points;
}
