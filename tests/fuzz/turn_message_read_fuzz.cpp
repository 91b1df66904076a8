// Any bytes as a peer's turn message (after the bytes that set up the
// receiving game): either refused with a message and no actions, or a list
// that writes back to the same bytes and resolves, as both players' plans,
// into a well-formed game within a bounded number of frames.
#include <stdlib.h>
#include <string.h>

#include "serial/serial.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/game/game_invariants.h"

enum { TURN_MAX = 4 + TURN_MESSAGE_ACTION_SIZE * MAX_ACTIONS };

static void resolve_as_both_plans(Game *game, ScratchArena *scratch, const Action *list, uint32_t count)
{
    for (int p = 0; p < PLAYER_COUNT; p++) {
        memcpy(game->actions[p], list, count * sizeof *list);
        game->action_counts[p] = count;
    }
    game->turn_state = TURN_RESOLVING;
    // each changing frame uses up at least one action
    for (int frame = 0; frame <= 2 * MAX_ACTIONS + 2 && game->turn_state == TURN_RESOLVING; frame++) {
        resolve_update(game, scratch, 1.5f);
        FUZZ_CHECK(scratch->top == 0);
        FUZZ_CHECK(game_invariant_problem(game).empty());
    }
    FUZZ_CHECK(game->turn_state == TURN_PLANNING);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Game *game = static_cast<Game *>(calloc(1, sizeof(Game)));
    static ScratchArena *scratch = static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)));
    if (size < RECEIVER_SETUP_SIZE)
        return 0;
    receiver_game(game, data);
    const uint8_t *message = data + RECEIVER_SETUP_SIZE;
    size_t message_size = size - RECEIVER_SETUP_SIZE;

    Action list[MAX_ACTIONS];
    ByteReader r = byte_reader(message, message_size);
    uint32_t count = turn_message_read(&r, game, list);
    FUZZ_CHECK(r.cur >= message && r.cur <= message + message_size);
    FUZZ_CHECK(memchr(r.message, 0, sizeof r.message) != nullptr);
    if (r.error) {
        FUZZ_CHECK(r.message[0] != 0);
        FUZZ_CHECK(count == 0);
        return 0;
    }
    FUZZ_CHECK(count <= MAX_ACTIONS);
    FUZZ_CHECK(count * ACTION_COST <= game->turn_points);
    for (uint32_t i = 0; i < count; i++)
        FUZZ_CHECK(action_valid(game, &list[i], list, i));

    uint8_t written[TURN_MAX];
    ByteWriter w = byte_writer(written, sizeof written);
    turn_message_write(&w, list, count);
    FUZZ_CHECK(!w.error);
    FUZZ_CHECK(writer_length(&w) == uint64_t(r.cur - message));
    FUZZ_CHECK(memcmp(written, message, writer_length(&w)) == 0);

    resolve_as_both_plans(game, scratch, list, count);
    return 0;
}
