/*
 * Fills a Game with a random board, then pushes random actions through the game's own queueing and
 * checks the point account after each try. The board comes first, since planning draws its cells
 * and zelks from it. Both halves draw from the caller's generator, so one seed repeats the same
 * boards and plans only while the order of the draws stays as it is.
 */
#include "tests/game/random_play.h"

#include <gtest/gtest.h>

#include "tests/game/rules_support.h"

void make_random_game(Random &rnd, Game *game, int max_side)
{
    uint16_t width = uint16_t(1 + rnd.below(max_side)), height = uint16_t(1 + rnd.below(max_side));
    set_up_game(game, width, height, {});
    // Cells are visited once each, row by row, so no two zelks share a cell: at width 5, i = 13 is
    // (3, 2).
    for (int i = 0; i < width * height; i++) {
        game->tiles[i] = rnd.chance(85);
        game->objects[i] = rnd.chance(10);
        // a zelk may stand on a hole: the reader allows it
        if (rnd.chance(45)) {
            Zelk &z = game->zelks[game->zelk_count++];
            z.pos = {uint16_t(i % width), uint16_t(i / width)};
            z.player = uint8_t(rnd.below(2));
        }
    }
    // shuffle the list order, which decides the tie-breaks
    for (uint32_t i = game->zelk_count; i > 1; i--)
        std::swap(game->zelks[i - 1], game->zelks[rnd.below(int(i))]);
    game->turn_points = uint16_t(rnd.below(6) * 100);
    game->turn_points_increment = int16_t(rnd.below(101) - 50);
    game->points = game->turn_points;
}

static HexPos random_cell(Random &rnd, const Game *game)
{
    // now and then one past the grid, which queueing must refuse
    return {uint16_t(rnd.below(game->width + 1)), uint16_t(rnd.below(game->height + 1))};
}

static HexPos random_neighbour(Random &rnd, HexPos pos)
{
    // The offsets depend on the parity of the column: {-1, -1} takes (2, 2) to (1, 1), while an
    // odd column has {-1, 0} there and takes (3, 2) to (2, 2). At row or column 0 a -1 wraps to
    // 65535, which lies off the grid.
    static const int even[6][2] = {{0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}};
    static const int odd[6][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
    const int *d = (pos.x & 1 ? odd : even)[rnd.below(6)];
    return {uint16_t(pos.x + d[0]), uint16_t(pos.y + d[1])};
}

void plan_randomly(Random &rnd, Game *game)
{
    int tries = rnd.below(2 * MAX_ACTIONS);
    for (int i = 0; i < tries; i++) {
        HexPos from = random_cell(rnd, game);
        if (game->zelk_count > 0 && rnd.chance(70)) {
            const Zelk &z = game->zelks[rnd.below(int(game->zelk_count))];
            if (z.player == game->controlled_player)
                from = z.pos;
        }
        Action &pending = game->pending;
        pending.kind = uint8_t(rnd.chance(3) ? ACTION_NONE : rnd.chance(60) ? ACTION_MOVE : ACTION_ATTACK);
        pending.from = from;
        pending.to = rnd.chance(90) ? random_neighbour(rnd, from) : random_cell(rnd, game);
        queue_pending_action(game);
        // Checked apart from the sum below, which would still balance if the unsigned points had
        // wrapped around.
        ASSERT_LE(game->points, uint32_t(game->turn_points)) << "points went below zero";
        ASSERT_EQ(game->points + ACTION_COST * game->action_counts[game->controlled_player],
                  uint32_t(game->turn_points));
    }
}
