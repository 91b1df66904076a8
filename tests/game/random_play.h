// Random maps and random plans for the property tests: the rules' own and
// the network games played in lockstep.
#pragma once

#include <stdint.h>

#include <random>

#include "screens/screens.h"

struct Random {
    std::mt19937 engine{20240611};
    int below(int n) { return int(engine() % uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
};

// A grid of up to 12 x 12 with holes, objects and zelks of both players in
// shuffled list order, and random point rules.
void make_random_game(Random &rnd, Game *game);
// Mostly moves and attacks of the controlled player's own zelks to
// neighbouring cells; some from other cells (they may apply later), some
// invalid. Fails the test when the points stop adding up.
void plan_randomly(Random &rnd, AppState *app);
