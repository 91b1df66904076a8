// Random games with random plans, played through the real queueing and
// resolution: the board stays well-formed, nothing appears from nowhere,
// every turn ends, two copies resolved at different frame rates agree, and
// every step agrees with the rules done with plain linear lookups.
#include <gtest/gtest.h>

#include "serial/serial.h"
#include "tests/game/game_invariants.h"
#include "tests/game/random_play.h"
#include "tests/game/reference_rules.h"
#include "tests/game/rules_support.h"

namespace {

enum { GAMES = 1000, TURNS_PER_GAME = 8, MAX_ENCODED = 22 + 2 * MAX_CELLS + 5 * MAX_ZELKS };

std::vector<uint8_t> encoded(const Game *game)
{
    std::vector<uint8_t> bytes(MAX_ENCODED);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    game_write(&w, game, 0);
    EXPECT_FALSE(w.error) << w.message;
    bytes.resize(writer_length(&w));
    return bytes;
}

// Every zelk after a call stands where a zelk of its player stood before, or
// one cell away: a call runs at most one move step.
void expect_nothing_from_nowhere(const Game *before, const Game *after)
{
    uint32_t counts_before[PLAYER_COUNT] = {}, counts_after[PLAYER_COUNT] = {};
    for (uint32_t i = 0; i < before->zelk_count; i++)
        counts_before[before->zelks[i].player]++;
    for (uint32_t i = 0; i < after->zelk_count; i++) {
        const Zelk &z = after->zelks[i];
        counts_after[z.player]++;
        bool came_from_somewhere = false;
        for (uint32_t j = 0; j < before->zelk_count && !came_from_somewhere; j++) {
            const Zelk &old = before->zelks[j];
            came_from_somewhere = old.player == z.player && (old.pos == z.pos || hex_adjacent(old.pos, z.pos));
        }
        ASSERT_TRUE(came_from_somewhere) << "zelk " << i << " at " << z.pos.x << "," << z.pos.y;
    }
    for (int p = 0; p < PLAYER_COUNT; p++)
        ASSERT_LE(counts_after[p], counts_before[p]) << "player " << p;
}

class RandomGames : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_ && scratch_a && copy && before && scratch_b); }
    Zeroed<Game> game_ = zeroed<Game>();
    Zeroed<ScratchArena> scratch_a = zeroed<ScratchArena>();
    Zeroed<Game> copy = zeroed<Game>();
    Zeroed<Game> before = zeroed<Game>();
    Zeroed<ScratchArena> scratch_b = zeroed<ScratchArena>();
};

TEST_F(RandomGames, StayWellFormedEndEveryTurnAndAgreeAcrossFrameRates)
{
    Random rnd(20240611);
    Game *game = game_.get();
    uint64_t moves_seen = 0, deaths_seen = 0, turns_played = 0;
    // the second copy's arena starts part-used and dirty
    memset(scratch_b.get(), 0xAB, sizeof *scratch_b);
    for (int g = 0; g < GAMES; g++) {
        SCOPED_TRACE(testing::Message() << "game " << g);
        make_random_game(rnd, game);
        for (int turn = 0; turn < TURNS_PER_GAME && game_winner(game) == WINNER_NONE; turn++) {
            SCOPED_TRACE(testing::Message() << "turn " << turn);
            ASSERT_EQ(game->controlled_player, 0);
            ASSERT_NO_FATAL_FAILURE(plan_randomly(rnd, game));
            end_planning(game);
            ASSERT_NO_FATAL_FAILURE(plan_randomly(rnd, game));
            end_planning(game);
            ASSERT_EQ(game->turn_state, uint32_t(TURN_RESOLVING));
            memcpy(copy.get(), game, sizeof *game);

            // a changing call uses up at least one of the 200 actions at most
            int calls = 0;
            for (; calls <= 2 * MAX_ACTIONS + 2 && game->turn_state == TURN_RESOLVING; calls++) {
                memcpy(before.get(), game, sizeof *game);
                resolve_update(game, scratch_a.get(), 1.5f);
                ASSERT_EQ(scratch_a->top, 0u);
                ASSERT_EQ(game_invariant_problem(game), "");
                ASSERT_NO_FATAL_FAILURE(expect_nothing_from_nowhere(before.get(), game));
                for (uint32_t i = 0; i < game->zelk_count && game->zelk_count == before->zelk_count; i++)
                    moves_seen += game->zelks[i].pos != before->zelks[i].pos;
                deaths_seen += before->zelk_count - game->zelk_count;
            }
            ASSERT_EQ(game->turn_state, uint32_t(TURN_PLANNING)) << "the turn never ended";
            ASSERT_LE(game->turn_points, MAX_TURN_POINTS);
            ASSERT_EQ(game->points, uint32_t(game->turn_points));

            scratch_b->top = 12345;
            for (int i = 0; i < 100000 && copy->turn_state == TURN_RESOLVING; i++)
                resolve_update(copy.get(), scratch_b.get(), float(1 + rnd.below(40)) / 100);
            ASSERT_EQ(copy->turn_state, uint32_t(TURN_PLANNING));
            ASSERT_EQ(encoded(copy.get()), encoded(game));
            ASSERT_EQ(copy->turn_points, game->turn_points);
            ASSERT_EQ(copy->step_phase, game->step_phase);
            turns_played++;
        }
    }
    // the generator must give the rules something to do
    EXPECT_GT(turns_played, uint64_t(GAMES));
    EXPECT_GT(moves_seen, 5000u);
    EXPECT_GT(deaths_seen, 1000u);
}

// The zelk lists field for field, and both action lists.
void expect_same_state(const Game *want, const Game *got)
{
    ASSERT_EQ(got->zelk_count, want->zelk_count);
    for (uint32_t i = 0; i < want->zelk_count; i++) {
        const Zelk &a = want->zelks[i], &b = got->zelks[i];
        ASSERT_TRUE(a.pos == b.pos && a.dest == b.dest && a.player == b.player && a.dead == b.dead)
            << "zelk " << i << ": at " << b.pos.x << "," << b.pos.y << " p" << int(b.player) << ", want "
            << a.pos.x << "," << a.pos.y << " p" << int(a.player);
    }
    for (int p = 0; p < PLAYER_COUNT; p++)
        ASSERT_EQ(list_of(got, p), list_of(want, p)) << "player " << p;
}

// Step by step against the reference, which finds every zelk by scanning
// the list: an index gone stale after a zelk moved, or after the dead left
// the list by swap, would name the wrong zelk for a cell.
TEST_F(RandomGames, EveryStepAgreesWithPlainLookups)
{
    Random rnd(7151);
    Game *game = game_.get();
    uint64_t changing_steps = 0, refused_moves = 0;
    for (int g = 0; g < GAMES; g++) {
        SCOPED_TRACE(testing::Message() << "game " << g);
        // now and then a board large enough for long chains
        make_random_game(rnd, game, g % 4 == 3 ? 40 : 12);
        for (int turn = 0; turn < TURNS_PER_GAME && game_winner(game) == WINNER_NONE; turn++) {
            SCOPED_TRACE(testing::Message() << "turn " << turn);
            ASSERT_NO_FATAL_FAILURE(plan_randomly(rnd, game));
            end_planning(game);
            ASSERT_NO_FATAL_FAILURE(plan_randomly(rnd, game));
            end_planning(game);
            // cycles until a move step and the attack step after it change nothing
            bool cycle_changed = true;
            for (int cycle = 0; cycle <= 2 * MAX_ACTIONS + 1 && cycle_changed; cycle++) {
                cycle_changed = false;
                for (uint8_t phase : {STEP_MOVE, STEP_ATTACK}) {
                    SCOPED_TRACE(testing::Message() << "cycle " << cycle << (phase ? " attack" : " move"));
                    game->step_phase = phase;
                    memcpy(copy.get(), game, sizeof *game);
                    bool want = reference_resolve_step(copy.get());
                    uint32_t queued = game->action_counts[0] + game->action_counts[1];
                    memcpy(before.get(), game, sizeof *game);
                    bool changed = resolve_step(game, scratch_a.get());
                    ASSERT_EQ(scratch_a->top, 0u);
                    ASSERT_EQ(changed, want);
                    ASSERT_NO_FATAL_FAILURE(expect_same_state(copy.get(), game));
                    cycle_changed |= changed;
                    changing_steps += changed;
                    if (phase == STEP_MOVE) {
                        uint32_t used = queued - game->action_counts[0] - game->action_counts[1], moved = 0;
                        for (uint32_t i = 0; i < game->zelk_count; i++)
                            moved += game->zelks[i].pos != before->zelks[i].pos;
                        refused_moves += used - moved;
                    }
                }
            }
            ASSERT_FALSE(cycle_changed) << "the turn never ended";
            finish_turn(game);
        }
    }
    EXPECT_GT(changing_steps, uint64_t(2 * GAMES));
    // refusals are where chains and contests are decided
    EXPECT_GT(refused_moves, uint64_t(GAMES));
}

}  // namespace
