// Two network games in one process, joined over loopback through the real
// link, handshake and turn exchange, playing many random turns: after every
// resolution step both sides hold the same game, byte for byte.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "net/net.h"
#include "serial/serial.h"
#include "tests/game/random_play.h"
#include "tests/game/rules_support.h"
#include "tests/net/net_support.h"

namespace {

enum { GAMES = 300, TURNS_PER_GAME = 10, TICK_LIMIT = 20000 };

std::vector<Action> actions_of(const Game *game, int player)
{
    const Action *list = game->actions[player];
    return std::vector<Action>(list, list + game->action_counts[player]);
}

class Lockstep : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host && joiner);
        services = loopback_services();
    }
    void TearDown() override
    {
        link_release(&host->link, &services);
        link_release(&joiner->link, &services);
    }
    void tick()
    {
        net_tick(host.get(), &services);
        net_tick(joiner.get(), &services);
    }
    // What a tick can change on both sides.
    std::vector<uint64_t> progress() const
    {
        std::vector<uint64_t> seen;
        for (const AppState *app : {host.get(), joiner.get()}) {
            const Link &l = app->link;
            seen.insert(seen.end(), {app->screen, app->game.turn_state, l.receiving, l.sending, l.prefix_count,
                                     l.received, l.receive_size, l.sent});
        }
        return seen;
    }
    // Ticks until `done`, bounded by count and wall time. `frames` counts the
    // ticks that changed something: a tick spent waiting for the kernel to
    // deliver (a busy machine) is the network's time, not the game's.
    template <typename F> bool ticks_until(F done, int *frames = nullptr)
    {
        int n = 0, moved = 0;
        eventually([&] {
            for (int i = 0; i < 50 && !done() && n < TICK_LIMIT; i++, n++) {
                std::vector<uint64_t> before = progress();
                tick();
                moved += progress() != before;
            }
            return done() || n >= TICK_LIMIT;
        }, 1000, 200);
        if (frames)
            *frames = moved;
        return done();
    }
    void handshake(Random &rnd)
    {
        make_random_game(rnd, &host->game);
        host_start(host.get(), &services);
        ASSERT_EQ(host->screen, SCREEN_HOST) << host->error.text;
        char code[JOIN_CODE_SIZE];
        join_code_format(&host->link.local_address, code);
        ASSERT_TRUE(join_by_code(joiner.get(), &services, code)) << code;
        ASSERT_TRUE(ticks_until([&] {
            bool failed = host->screen == SCREEN_ERROR || joiner->screen == SCREEN_ERROR;
            return failed || (host->screen == SCREEN_GAME && joiner->screen == SCREEN_GAME);
        }));
        ASSERT_EQ(host->screen, SCREEN_GAME) << host->error.text;
        ASSERT_EQ(joiner->screen, SCREEN_GAME) << joiner->error.text;
        ASSERT_NE(host->game.controlled_player, joiner->game.controlled_player);
        ASSERT_EQ(game_bytes(&host->game), game_bytes(&joiner->game));
    }
    // Both plan at random and end planning, the joiner up to three ticks
    // after the host; returns the ticks from the later Space to both resolving.
    void exchange(Random &rnd, int *latency)
    {
        ASSERT_NO_FATAL_FAILURE(plan_randomly(rnd, &host->game));
        ASSERT_NO_FATAL_FAILURE(plan_randomly(rnd, &joiner->game));
        turn_exchange_start(host.get());
        for (int delay = rnd.below(4); delay > 0; delay--)
            tick();
        turn_exchange_start(joiner.get());
        auto resolving = [&] {
            return host->game.turn_state == TURN_RESOLVING && joiner->game.turn_state == TURN_RESOLVING;
        };
        ASSERT_TRUE(ticks_until([&] { return resolving() || host->screen != SCREEN_GAME ||
                                             joiner->screen != SCREEN_GAME; }, latency));
        ASSERT_EQ(host->screen, SCREEN_GAME) << host->error.text;
        ASSERT_EQ(joiner->screen, SCREEN_GAME) << joiner->error.text;
        for (int p = 0; p < PLAYER_COUNT; p++)
            ASSERT_EQ(actions_of(&host->game, p), actions_of(&joiner->game, p)) << "player " << p;
    }

    Zeroed<AppState> host = zeroed<AppState>();
    Zeroed<AppState> joiner = zeroed<AppState>();
    PlatformServices services;
};

TEST_F(Lockstep, BothSidesResolveTheSameTurnsByteForByte)
{
    Random rnd(20240611);
    int turns = 0, steps = 0, worst_latency = 0, host_players[PLAYER_COUNT] = {};
    for (int g = 0; g < GAMES; g++) {
        SCOPED_TRACE(testing::Message() << "game " << g);
        ASSERT_NO_FATAL_FAILURE(handshake(rnd));
        host_players[host->game.controlled_player]++;
        for (int t = 0; t < TURNS_PER_GAME && game_winner(&host->game) == WINNER_NONE; t++) {
            SCOPED_TRACE(testing::Message() << "turn " << t);
            int latency = 0;
            ASSERT_NO_FATAL_FAILURE(exchange(rnd, &latency));
            worst_latency = latency > worst_latency ? latency : worst_latency;
            for (int call = 0; host->game.turn_state == TURN_RESOLVING; call++) {
                ASSERT_LE(call, 2 * MAX_ACTIONS + 2) << "the turn never ended";
                resolve_update(&host->game, &host->scratch, 1.5f);
                resolve_update(&joiner->game, &joiner->scratch, 1.5f);
                ASSERT_EQ(game_bytes(&host->game), game_bytes(&joiner->game)) << "after step " << call;
                ASSERT_EQ(host->game.turn_state, joiner->game.turn_state);
                ASSERT_EQ(host->game.step_phase, joiner->game.step_phase);
                ASSERT_EQ(game_winner(&host->game), game_winner(&joiner->game));
                steps++;
            }
            ASSERT_EQ(host->game.points, joiner->game.points);
            turns++;
        }
    }
    // both draws of the host's side came up, and the rules had work to do
    EXPECT_GT(host_players[0], 0);
    EXPECT_GT(host_players[1], 0);
    EXPECT_GT(turns, GAMES);
    EXPECT_GT(steps, 2 * turns);
    // two messages each way: a frame for each hop, and one because the pump
    // runs before the screen that answers
    EXPECT_LE(worst_latency, 3);
    RecordProperty("worst_exchange_frames", worst_latency);
    printf("turns %d, steps %d, frames from the later Space to resolving: at most %d\n", turns, steps,
           worst_latency);
}

}  // namespace
