// The invariants of a well-formed game, for tests and fuzz targets.
#pragma once

#include <string>

#include "game/game.h"

// What is wrong with `game`, or an empty string when it is well-formed: a
// grid of 1..100 by 1..100, tile and object values 0 or 1, two players, and
// at most 10000 zelks, each inside the grid, of a player, on a cell of its own.
std::string game_invariant_problem(const Game *game);
