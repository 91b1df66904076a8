// Any bytes as a map: either refused with a message, or a well-formed game
// that writes back to the bytes it was read from and reads back to itself.
#include <stdlib.h>
#include <string.h>

#include "serial/serial.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/game/game_invariants.h"

// room for two encodings of the largest game
enum { ENCODED_MAX = 2 * (22 + 2 * MAX_CELLS + 5 * MAX_ZELKS), MIN_VERSION_AT = 4 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // made once: a game and an arena are too large for the stack
    static Game *game = static_cast<Game *>(calloc(1, sizeof(Game)));
    static ScratchArena *scratch = static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)));
    static uint8_t *written = static_cast<uint8_t *>(malloc(ENCODED_MAX));

    ByteReader r = byte_reader(data, size);
    game_read(&r, scratch, game);
    FUZZ_CHECK(r.cur >= data && r.cur <= data + size);
    FUZZ_CHECK(scratch->top == 0);
    FUZZ_CHECK(memchr(r.message, 0, sizeof r.message) != nullptr);
    if (r.error) {
        FUZZ_CHECK(r.message[0] != 0);
        FUZZ_CHECK(r.cur == r.end);
        return 0;
    }
    FUZZ_CHECK(r.message[0] == 0);
    FUZZ_CHECK(game_invariant_problem(game).empty());
    FUZZ_CHECK(game->points == game->turn_points && game->turn_state == TURN_PLANNING);

    // the same bytes, but for the oldest reader's version: any up to ours is
    // accepted, and ours is what gets written
    ByteWriter w = byte_writer(written, ENCODED_MAX);
    game_write(&w, game, game->controlled_player);
    FUZZ_CHECK(!w.error);
    uint64_t length = writer_length(&w);
    FUZZ_CHECK(length == uint64_t(r.cur - data));
    FUZZ_CHECK(memcmp(written, data, MIN_VERSION_AT) == 0);
    FUZZ_CHECK(written[MIN_VERSION_AT] == FORMAT_VERSION);
    FUZZ_CHECK(memcmp(written + MIN_VERSION_AT + 4, data + MIN_VERSION_AT + 4, length - MIN_VERSION_AT - 4) == 0);

    ByteReader again = byte_reader(written, length);
    game_read(&again, scratch, game);
    FUZZ_CHECK(!again.error);
    ByteWriter w2 = byte_writer(written + length, ENCODED_MAX - length);
    game_write(&w2, game, game->controlled_player);
    FUZZ_CHECK(writer_length(&w2) == length && memcmp(written, written + length, length) == 0);
    return 0;
}
