// Shared by the fuzz targets, their corpus replay and the corpus generator.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "game/game.h"

// A finding: the failed condition goes to standard error and the process
// aborts, which libFuzzer and the replay test both report.
#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : fuzz_check_failed(__FILE__, __LINE__, #condition))
[[noreturn]] void fuzz_check_failed(const char *file, int line, const char *condition);

// A turn message input starts with these bytes, which set up the receiving game.
enum { RECEIVER_SETUP_SIZE = 4 };

// The receiving game of a turn message input: width 1 + setup[0] % 100,
// height 1 + setup[1] % 100, turn points (setup[2] + 256 x setup[3]) % 10001,
// a fixed pattern of holes, and zelks of both players in the corner up to 16 x 16.
void receiver_game(Game *game, const uint8_t setup[RECEIVER_SETUP_SIZE]);

// The fuzz entry point each target defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
