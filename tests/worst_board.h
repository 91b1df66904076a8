// The heaviest game the records can hold, for benchmarks and picture tests.
#pragma once

#include "game/game.h"

// A 100 x 100 grid with a tile and a zelk on every cell, the left half
// player 0's.
void worst_board_fill(Game *game);
// Both players' lists full of moves and attacks spread over the board.
void worst_board_queue_actions(Game *game);
