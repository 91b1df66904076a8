// The hex neighbourhood, lookups on cells and zelks, the built-in map and the
// scratch arena.
#include "game/game.h"

#include <string.h>

bool hex_adjacent(HexPos a, HexPos b)
{
    // signed arithmetic: row -1 of row 0 matches no row, nothing wraps
    int32_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (bx == ax)
        return by == ay + 1 || by == ay - 1;
    if (by == ay)
        return bx == ax + 1 || bx == ax - 1;
    // odd columns sit half a hex higher, so their diagonal neighbours are a row up
    int32_t row = (ax & 1) ? ay + 1 : ay - 1;
    return by == row && (bx == ax - 1 || bx == ax + 1);
}

bool tile_at(const Game *game, HexPos pos)
{
    return hex_in_grid(game, pos) && game->tiles[pos.y * game->width + pos.x] != 0;
}

const Zelk *zelk_at(const Game *game, HexPos pos)
{
    for (uint32_t i = 0; i < game->zelk_count; i++)
        if (game->zelks[i].pos == pos)
            return &game->zelks[i];
    return nullptr;
}

Zelk *zelk_at(Game *game, HexPos pos)
{
    return const_cast<Zelk *>(zelk_at(const_cast<const Game *>(game), pos));
}

void remove_zelk_at(Game *game, HexPos pos)
{
    Zelk *zelk = zelk_at(game, pos);
    if (zelk)
        swap_remove(game->zelks, &game->zelk_count, uint32_t(zelk - game->zelks));
}

void game_init_default(Game *game)
{
    memset(game, 0, sizeof *game);
    game->width = 5;
    game->height = 6;
    memset(game->tiles, 1, 30);
    game->player_count = PLAYER_COUNT;
    game->turn_points = 150;
    game->turn_points_increment = 25;
    game->points = 150;
    for (uint16_t player = 0; player < 2; player++)
        for (uint16_t row = 1; row <= 4; row++) {
            Zelk &zelk = game->zelks[game->zelk_count++];
            zelk.pos = {uint16_t(player * 4), row};
            zelk.player = uint8_t(player);
        }
}

void *scratch_alloc(ScratchArena *arena, uint64_t size)
{
    if (size == 0)
        return nullptr;
    uint64_t units = size / 8 + (size % 8 != 0);
    if (units > SCRATCH_UNITS - arena->top)
        return nullptr;
    void *memory = &arena->units[arena->top];
    arena->top += uint32_t(units);
    memset(memory, 0, size);
    return memory;
}
