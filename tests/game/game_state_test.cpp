/*
 * Tests the basic parts of the game state that the rules build on: which hex cells are neighbours,
 * finding and removing zelks, tile lookups, the default map and the scratch allocator. The
 * adjacency tests compare hand-picked pairs with a table and then count neighbours over a whole
 * grid. Several tests fill memory with a pattern first, so that a field or byte which should have
 * been set, but was not, shows up.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "game/game.h"

namespace {

struct AdjacentCase {
    HexPos a, b;
    bool want;
};

const AdjacentCase kAdjacent[] = {
    // even column 0 reaches rows y and y - 1 of its neighbour columns
    {{0, 0}, {1, 0}, true},
    {{0, 1}, {1, 0}, true},
    {{0, 1}, {1, 1}, true},
    {{0, 1}, {1, 2}, false},
    // odd column 1 reaches rows y and y + 1
    {{1, 0}, {0, 1}, true},
    {{1, 0}, {2, 1}, true},
    {{1, 1}, {0, 0}, false},
    {{1, 1}, {2, 0}, false},
    // same column, same row
    {{3, 3}, {3, 4}, true},
    {{3, 3}, {3, 2}, true},
    {{3, 3}, {3, 5}, false},
    {{3, 3}, {3, 3}, false},
    {{3, 3}, {5, 3}, false},
    // nothing wraps at 0 or 65535
    {{0, 0}, {65535, 0}, false},
    {{0, 0}, {0, 65535}, false},
    {{0, 0}, {65535, 65535}, false},
    {{65535, 0}, {0, 0}, false},
    {{65535, 65535}, {65534, 65535}, true},
    {{65534, 65535}, {65535, 0}, false},
};

TEST(HexAdjacent, MatchesTable)
{
    for (const AdjacentCase &c : kAdjacent) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " ~ " << c.b.x << "," << c.b.y);
        EXPECT_EQ(hex_adjacent(c.a, c.b), c.want);
    }
}

// Compares every pair of cells in a 12 x 12 grid in both directions, which covers even and odd
// columns alike.
TEST(HexAdjacent, SymmetricWithSixNeighboursInsideAGrid)
{
    for (uint16_t ax = 0; ax < 12; ax++)
        for (uint16_t ay = 0; ay < 12; ay++) {
            int neighbours = 0;
            for (uint16_t bx = 0; bx < 12; bx++)
                for (uint16_t by = 0; by < 12; by++) {
                    HexPos a = {ax, ay}, b = {bx, by};
                    ASSERT_EQ(hex_adjacent(a, b), hex_adjacent(b, a))
                        << ax << "," << ay << " " << bx << "," << by;
                    neighbours += hex_adjacent(a, b);
                }
            // Cells on the rim have some of their neighbours outside the grid, so only the upper
            // limit of 6 holds for them.
            bool inner = ax > 0 && ax < 11 && ay > 0 && ay < 11;
            if (inner)
                EXPECT_EQ(neighbours, 6) << ax << "," << ay;
            else
                EXPECT_LE(neighbours, 6);
        }
}

// Starts each test from an all-zero game. The grid is 0 x 0 until a test sets its size, which the
// removal test does without.
class GameState : public testing::Test {
protected:
    void SetUp() override { memset(&game, 0, sizeof game); }
    void add(uint16_t x, uint16_t y, uint8_t player)
    {
        Zelk &z = game.zelks[game.zelk_count++];
        z = {};
        z.pos = {x, y};
        z.player = player;
    }
    Game game;
};

TEST_F(GameState, RemoveMovesTheLastIntoTheGap)
{
    add(0, 0, 0);
    add(1, 0, 0);
    add(2, 0, 1);
    // The last zelk, from (2, 0), takes slot 0, so list order is not kept and an index held across
    // a removal may name another zelk.
    remove_zelk_at(&game, {0, 0});
    ASSERT_EQ(game.zelk_count, 2u);
    EXPECT_EQ(game.zelks[0].pos, (HexPos{2, 0}));
    EXPECT_EQ(game.zelks[1].pos, (HexPos{1, 0}));

    remove_zelk_at(&game, {7, 7});  // nobody there
    EXPECT_EQ(game.zelk_count, 2u);
    remove_zelk_at(&game, {1, 0});
    remove_zelk_at(&game, {2, 0});
    EXPECT_EQ(game.zelk_count, 0u);
}

TEST_F(GameState, LookupsStayInsideTheGrid)
{
    game.width = 3;
    game.height = 2;
    // With tiles everywhere, a lookup without bounds checks would find one: (3, 0) works out to
    // index 3, which is really cell (0, 1).
    memset(game.tiles, 1, sizeof game.tiles);  // cells beyond the grid hold tiles too
    game.tiles[1 * 3 + 2] = 0;
    EXPECT_TRUE(tile_at(&game, {0, 0}));
    EXPECT_FALSE(tile_at(&game, {2, 1}));
    EXPECT_FALSE(tile_at(&game, {3, 0}));
    EXPECT_FALSE(tile_at(&game, {0, 2}));
    EXPECT_FALSE(tile_at(&game, HEX_NONE));

    add(1, 1, 0);
    add(1, 1, 1);  // a duplicate: the first in list order is found
    ASSERT_NE(zelk_at(&game, {1, 1}), nullptr);
    EXPECT_EQ(zelk_at(&game, {1, 1}), &game.zelks[0]);
    EXPECT_EQ(zelk_at(&game, {0, 1}), nullptr);
}

TEST(DefaultMap, FiveBySixWithEightZelks)
{
    std::unique_ptr<Game> game(new Game);
    // Fills the game with non-zero bytes, so a field that game_init_default leaves alone fails its
    // check.
    memset(game.get(), 0xCD, sizeof *game);
    game_init_default(game.get());
    EXPECT_EQ(game->width, 5);
    EXPECT_EQ(game->height, 6);
    EXPECT_EQ(game->player_count, 2);
    EXPECT_EQ(game->turn_points, 150);
    EXPECT_EQ(game->turn_points_increment, 25);
    EXPECT_EQ(game->points, 150u);
    EXPECT_EQ(game->turn_state, uint32_t(TURN_PLANNING));
    EXPECT_EQ(game->mode, uint32_t(MODE_HOT_SEAT));
    EXPECT_EQ(game->controlled_player, 0);
    EXPECT_EQ(game->pending.kind, ACTION_NONE);
    EXPECT_EQ(game->action_counts[0] + game->action_counts[1], 0u);
    int tiles = 0, objects = 0;
    // Runs over all cells the array can hold, not just the grid, so the sum of 30 = 5 x 6 also
    // shows that the rest were cleared.
    for (int i = 0; i < MAX_CELLS; i++) {
        tiles += game->tiles[i];
        objects += game->objects[i];
    }
    EXPECT_EQ(tiles, 30);
    EXPECT_EQ(objects, 0);

    const HexPos want[8] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};
    ASSERT_EQ(game->zelk_count, 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(game->zelks[i].pos, want[i]) << i;
        EXPECT_EQ(game->zelks[i].player, i < 4 ? 0 : 1) << i;
        EXPECT_EQ(game->zelks[i].dead, 0);
        EXPECT_EQ(game->zelks[i].dest, (HexPos{0, 0}));
    }
}

TEST(Scratch, AllocatesWholeUnitsWithinFourMebibytes)
{
    std::unique_ptr<ScratchArena> arena(new ScratchArena);
    // The pattern makes the zero checks below meaningful: allocated memory has to be cleared by
    // the allocator. It also overwrites `top`, which must be reset before the first allocation.
    memset(arena.get(), 0xEE, sizeof *arena);
    arena->top = 0;

    EXPECT_EQ(scratch_alloc(arena.get(), 0), nullptr);
    EXPECT_EQ(arena->top, 0u);

    uint8_t *one = static_cast<uint8_t *>(scratch_alloc(arena.get(), 1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(arena->top, 1u);

    uint8_t *nine = static_cast<uint8_t *>(scratch_alloc(arena.get(), 9));
    // Units are 8 bytes: the single byte used up a whole one, and 9 bytes take two more, which
    // brings `top` to 3.
    ASSERT_EQ(nine, one + 8);
    EXPECT_EQ(arena->top, 3u);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(nine[i], 0);

    // what is left fits exactly; one byte more does not
    uint64_t left = uint64_t(SCRATCH_UNITS - arena->top) * 8;
    // A refused request leaves `top` as it was, so the exact fit still succeeds afterwards.
    EXPECT_EQ(scratch_alloc(arena.get(), left + 1), nullptr);
    EXPECT_EQ(arena->top, 3u);
    EXPECT_NE(scratch_alloc(arena.get(), left), nullptr);
    EXPECT_EQ(arena->top, uint32_t(SCRATCH_UNITS));
    EXPECT_EQ(scratch_alloc(arena.get(), 1), nullptr);
    // Rounding this size up to whole units by adding 7 would wrap round to a tiny number; it must
    // be refused all the same.
    EXPECT_EQ(scratch_alloc(arena.get(), ~uint64_t(0)), nullptr);
}

}  // namespace
