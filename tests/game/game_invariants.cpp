/*
 * Checks a game field by field and returns a description of the first problem it meets. The order
 * matters: grid size and counts are tested first, because the later loops use them as bounds for
 * the arrays.
 */
#include "tests/game/game_invariants.h"

#include <string.h>

#include <sstream>

std::string game_invariant_problem(const Game *game)
{
    std::ostringstream problem;
    if (game->width < 1 || game->width > MAX_GRID_SIZE || game->height < 1 || game->height > MAX_GRID_SIZE) {
        problem << "grid of " << game->width << "x" << game->height;
        return problem.str();
    }
    if (game->player_count != PLAYER_COUNT)
        return "player count " + std::to_string(game->player_count);
    if (game->zelk_count > MAX_ZELKS)
        return std::to_string(game->zelk_count) + " zelks";
    for (int p = 0; p < PLAYER_COUNT; p++)
        if (game->action_counts[p] > MAX_ACTIONS)
            return std::to_string(game->action_counts[p]) + " actions of player " + std::to_string(p);

    uint32_t cells = uint32_t(game->width) * game->height;
    for (uint32_t i = 0; i < cells; i++)
        if (game->tiles[i] > 1 || game->objects[i] > 1) {
            // The casts print the byte values as numbers instead of characters.
            problem << "cell " << i << " holds tile " << int(game->tiles[i]) << ", object " << int(game->objects[i]);
            return problem.str();
        }

    uint8_t taken[MAX_CELLS];
    // Only the cells in use are cleared; the bounds test below keeps every index within them.
    memset(taken, 0, cells);
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        const Zelk &z = game->zelks[i];
        if (z.pos.x >= game->width || z.pos.y >= game->height)
            problem << "zelk " << i << " outside the grid";
        else if (z.player >= game->player_count)
            problem << "zelk " << i << " of player " << int(z.player);
        else if (taken[z.pos.y * game->width + z.pos.x]++)
            problem << "zelk " << i << " on a taken cell";
        else
            continue;
        // Reached only when one of the three problems was found.
        problem << " at " << z.pos.x << "," << z.pos.y;
        return problem.str();
    }
    return "";
}
