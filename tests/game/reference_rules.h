// The resolution steps spelled out with nothing but plain linear lookups of
// the zelk list, in the rules' own order: the reference that the game's
// indexed steps must agree with, field for field.
#pragma once

#include "game/game.h"

// The step named by `step_phase`; true when it changed the game.
bool reference_resolve_step(Game *game);
