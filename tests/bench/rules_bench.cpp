// CPU cost of turn resolution on the largest board: 10,000 zelks on 100 x 100
// cells, both players with full lists.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "game/game.h"

namespace {

struct Board {
    Game *game = static_cast<Game *>(calloc(1, sizeof(Game)));
    Game *fresh = static_cast<Game *>(calloc(1, sizeof(Game)));
    ScratchArena *scratch = static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)));
    ~Board()
    {
        free(game);
        free(fresh);
        free(scratch);
    }
    void reset() { memcpy(game, fresh, sizeof *game); }
};

// Every cell holds a zelk. The zelks named in `last` come at the end of the
// list, where every search of the list finds them last.
void fill_board(Game *game, const std::vector<HexPos> &last)
{
    memset(game, 0, sizeof *game);
    game->width = game->height = MAX_GRID_SIZE;
    memset(game->tiles, 1, MAX_CELLS);
    game->player_count = PLAYER_COUNT;
    std::vector<uint8_t> is_last(MAX_CELLS);
    for (HexPos pos : last)
        is_last[pos.y * MAX_GRID_SIZE + pos.x] = 1;
    auto add = [game](uint16_t x, uint16_t y) {
        // the left half is player 0's, the right half player 1's
        game->zelks[game->zelk_count++] = {{x, y}, {}, uint8_t(x >= MAX_GRID_SIZE / 2), 0};
    };
    for (uint16_t y = 0; y < MAX_GRID_SIZE; y++)
        for (uint16_t x = 0; x < MAX_GRID_SIZE; x++)
            if (!is_last[y * MAX_GRID_SIZE + x])
                add(x, y);
    for (HexPos pos : last)
        add(pos.x, pos.y);
}

void queue(Game *game, uint8_t player, ActionKind kind, HexPos from, HexPos to)
{
    Action action = {kind, from, to};
    if (!action_valid(game, &action, game->actions[player], game->action_counts[player]))
        abort();
    game->actions[player][game->action_counts[player]++] = action;
}

// Each player moves a whole column one cell up, its top zelk sideways into a
// zelk that stays: every move is refused, the refusal travelling down a chain
// of 100. Queued tail first, so each claim is made before its cell's occupant
// is looked at.
void refusal_chains(Board *board)
{
    std::vector<HexPos> chains;
    const uint16_t column[PLAYER_COUNT] = {0, MAX_GRID_SIZE - 1};
    const uint16_t beside[PLAYER_COUNT] = {1, MAX_GRID_SIZE - 2};
    for (int p = 0; p < PLAYER_COUNT; p++)
        for (uint16_t y = 0; y < MAX_GRID_SIZE; y++)
            chains.push_back({column[p], y});
    fill_board(board->fresh, chains);
    for (uint8_t p = 0; p < PLAYER_COUNT; p++) {
        for (uint16_t y = 0; y + 1 < MAX_GRID_SIZE; y++)
            queue(board->fresh, p, ACTION_MOVE, {column[p], y}, {column[p], uint16_t(y + 1)});
        queue(board->fresh, p, ACTION_MOVE, {column[p], MAX_GRID_SIZE - 1}, {beside[p], MAX_GRID_SIZE - 1});
    }
    board->reset();
}

// 100 attacks per player, every attacker and target at the end of the list.
void full_attacks(Board *board)
{
    std::vector<HexPos> fighters;
    for (uint16_t i = 0; i < MAX_ACTIONS; i++) {
        fighters.push_back({uint16_t(10 + i % 20), uint16_t(2 * (i / 20))});        // player 0
        fighters.push_back({uint16_t(10 + i % 20), uint16_t(2 * (i / 20) + 1)});
        fighters.push_back({uint16_t(70 + i % 20), uint16_t(2 * (i / 20))});        // player 1
        fighters.push_back({uint16_t(70 + i % 20), uint16_t(2 * (i / 20) + 1)});
    }
    fill_board(board->fresh, fighters);
    for (size_t i = 0; i < fighters.size(); i += 2)
        queue(board->fresh, uint8_t(fighters[i].x >= MAX_GRID_SIZE / 2), ACTION_ATTACK, fighters[i], fighters[i + 1]);
    board->reset();
}

// One zelk per player walks the height of the board: 99 cycles, the moves
// still ahead waiting in the lists.
void long_walks(Board *board)
{
    const uint16_t column[PLAYER_COUNT] = {20, 80};
    std::vector<HexPos> walkers = {{column[0], 0}, {column[1], 0}};
    fill_board(board->fresh, walkers);
    Game *game = board->fresh;
    // clear each walker's column so it has somewhere to go
    for (uint32_t i = 0; i < game->zelk_count;) {
        const Zelk &z = game->zelks[i];
        if ((z.pos.x == column[0] || z.pos.x == column[1]) && z.pos.y > 0)
            game->zelks[i] = game->zelks[--game->zelk_count];
        else
            i++;
    }
    for (uint8_t p = 0; p < PLAYER_COUNT; p++)
        for (uint16_t y = 0; y < MAX_ACTIONS && y + 1 < MAX_GRID_SIZE; y++)
            queue(game, p, ACTION_MOVE, {column[p], y}, {column[p], uint16_t(y + 1)});
    board->reset();
}

void run_step(benchmark::State &state, void (*set_up)(Board *), uint8_t phase)
{
    Board board;
    set_up(&board);
    for (auto _ : state) {
        state.PauseTiming();
        board.reset();
        board.game->step_phase = phase;
        state.ResumeTiming();
        benchmark::DoNotOptimize(resolve_step(board.game, board.scratch));
    }
}

void run_turn(benchmark::State &state, void (*set_up)(Board *))
{
    Board board;
    set_up(&board);
    int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board.reset();
        board.game->turn_state = TURN_RESOLVING;
        state.ResumeTiming();
        while (board.game->turn_state == TURN_RESOLVING) {
            resolve_update(board.game, board.scratch, 1.5f);
            calls++;
        }
    }
    state.counters["frames"] = benchmark::Counter(double(calls), benchmark::Counter::kAvgIterations);
}

void BM_MoveStepRefusalChains(benchmark::State &state)
{
    run_step(state, refusal_chains, STEP_MOVE);
}
BENCHMARK(BM_MoveStepRefusalChains)->Unit(benchmark::kMicrosecond);

void BM_MoveStepLongWalks(benchmark::State &state)
{
    run_step(state, long_walks, STEP_MOVE);
}
BENCHMARK(BM_MoveStepLongWalks)->Unit(benchmark::kMicrosecond);

void BM_AttackStep200Attacks(benchmark::State &state)
{
    run_step(state, full_attacks, STEP_ATTACK);
}
BENCHMARK(BM_AttackStep200Attacks)->Unit(benchmark::kMicrosecond);

void BM_TurnRefusalChains(benchmark::State &state)
{
    run_turn(state, refusal_chains);
}
BENCHMARK(BM_TurnRefusalChains)->Unit(benchmark::kMicrosecond);

void BM_Turn200Attacks(benchmark::State &state)
{
    run_turn(state, full_attacks);
}
BENCHMARK(BM_Turn200Attacks)->Unit(benchmark::kMicrosecond);

// 99 cycles of play, one a second; a frame runs at most one of them.
void BM_TurnLongWalks(benchmark::State &state)
{
    run_turn(state, long_walks);
}
BENCHMARK(BM_TurnLongWalks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
