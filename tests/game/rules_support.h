// Helpers shared by the rules tests: zero-filled records on the heap (a game
// is ~140 KiB, an AppState ~9.4 MiB) and short spellings of actions and zelks.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <ostream>
#include <vector>

#include "game/game.h"

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};
template <class T>
using Zeroed = std::unique_ptr<T, FreeDeleter>;

template <class T>
Zeroed<T> zeroed()
{
    return Zeroed<T>(static_cast<T *>(calloc(1, sizeof(T))));
}

inline Action move(uint16_t fx, uint16_t fy, uint16_t tx, uint16_t ty)
{
    return {ACTION_MOVE, {fx, fy}, {tx, ty}};
}

inline Action attack(uint16_t fx, uint16_t fy, uint16_t tx, uint16_t ty)
{
    return {ACTION_ATTACK, {fx, fy}, {tx, ty}};
}

// A zelk as the tables spell it: where it stands and whose it is.
struct Placed {
    uint16_t x, y;
    uint8_t player;
};

inline bool operator==(const Placed &a, const Placed &b)
{
    return a.x == b.x && a.y == b.y && a.player == b.player;
}
inline bool operator==(const Action &a, const Action &b)
{
    return a.kind == b.kind && a.from == b.from && a.to == b.to;
}
inline std::ostream &operator<<(std::ostream &out, const Placed &z)
{
    return out << "(" << z.x << "," << z.y << " p" << int(z.player) << ")";
}
inline std::ostream &operator<<(std::ostream &out, const Action &a)
{
    return out << (a.kind == ACTION_MOVE ? "move " : a.kind == ACTION_ATTACK ? "attack " : "none ") << a.from.x
               << "," << a.from.y << "->" << a.to.x << "," << a.to.y;
}

// A grid of width x height tiles for `player_count` 2, with the zelks in list
// order and each player's list as given.
inline void set_up_game(Game *game, uint16_t width, uint16_t height, const std::vector<Placed> &zelks,
                        const std::vector<Action> &list0 = {}, const std::vector<Action> &list1 = {})
{
    memset(game, 0, sizeof *game);
    game->width = width;
    game->height = height;
    memset(game->tiles, 1, size_t(width) * height);
    game->player_count = PLAYER_COUNT;
    for (const Placed &p : zelks) {
        Zelk &z = game->zelks[game->zelk_count++];
        z.pos = {p.x, p.y};
        z.player = p.player;
    }
    const std::vector<Action> *lists[PLAYER_COUNT] = {&list0, &list1};
    for (int p = 0; p < PLAYER_COUNT; p++) {
        for (const Action &a : *lists[p])
            game->actions[p][game->action_counts[p]++] = a;
    }
}

inline std::vector<Placed> zelks_of(const Game *game)
{
    std::vector<Placed> out;
    for (uint32_t i = 0; i < game->zelk_count; i++)
        out.push_back({game->zelks[i].pos.x, game->zelks[i].pos.y, game->zelks[i].player});
    return out;
}

inline std::vector<Action> list_of(const Game *game, int player)
{
    return std::vector<Action>(game->actions[player], game->actions[player] + game->action_counts[player]);
}
