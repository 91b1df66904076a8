// Random maps and random plans for the property tests: the rules' own and
// the network games played in lockstep.
#pragma once

#include <stdint.h>

#include <random>

#include "game/game.h"

struct Random {
    explicit Random(uint32_t seed) : engine(seed) {}
    std::mt19937 engine;
    int below(int n) { return int(engine() % uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
};

// A grid of up to max_side x max_side with holes, objects and zelks of both
// players in shuffled list order, and random point rules.
void make_random_game(Random &rnd, Game *game, int max_side = 12);
// Mostly moves and attacks of the controlled player's own zelks to
// neighbouring cells; some from other cells (they may apply later), some
// invalid. Fails the test when the points stop adding up.
void plan_randomly(Random &rnd, Game *game);
