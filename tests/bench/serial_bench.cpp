// CPU cost of the map and turn formats at their largest.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "serial/serial.h"

namespace {

// With 10,000 cells and 10,000 zelks ENCODED_MAX is 22 + 20000 + 50000 = 70022, more than
// MESSAGE_SIZE, so the read benchmark sizes its buffer by the format and the write benchmark needs
// fewer zelks.
enum { MESSAGE_SIZE = 65536, ENCODED_MAX = 22 + 2 * MAX_CELLS + 5 * MAX_ZELKS };

struct Records {
    Game *game = static_cast<Game *>(calloc(1, sizeof(Game)));
    ScratchArena *scratch = static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)));
    ~Records()
    {
        free(game);
        free(scratch);
    }
};

// A 100 x 100 map with holes and objects and `zelks` zelks in row order.
void make_map(Game *game, uint32_t zelks)
{
    // Clearing also sets zelk_count to 0, from which the loop below appends.
    memset(game, 0, sizeof *game);
    game->width = game->height = MAX_GRID_SIZE;
    game->player_count = PLAYER_COUNT;
    game->turn_points = 150;
    game->turn_points_increment = 25;
    for (int i = 0; i < MAX_CELLS; i++) {
        game->tiles[i] = i % 7 != 0;
        game->objects[i] = i % 11 == 0;
    }
    // Zelk 9101 lands at x 1, y 91 for player 1; up to 10,000 zelks keep y below 100.
    for (uint32_t i = 0; i < zelks; i++)
        game->zelks[game->zelk_count++] = {{uint16_t(i % 100), uint16_t(i / 100)}, {}, uint8_t(i % 2), 0};
}

void BM_GameRead10000Zelks(benchmark::State &state)
{
    Records records;
    make_map(records.game, MAX_ZELKS);
    std::vector<uint8_t> bytes(ENCODED_MAX);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    game_write(&w, records.game, 0);
    // An exact length keeps the byte rate reported below true.
    if (w.error || writer_length(&w) != ENCODED_MAX)
        abort();
    for (auto _ : state) {
        // Reading advances the reader, so each pass starts a new one over the same bytes.
        ByteReader r = byte_reader(bytes.data(), bytes.size());
        game_read(&r, records.scratch, records.game);
        if (r.error)
            abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ENCODED_MAX);
}
BENCHMARK(BM_GameRead10000Zelks)->Unit(benchmark::kMicrosecond);

// 22 + 2 x 10000 + 5 x 9102 = 65532 bytes, the most a message holds.
void BM_GameWriteLargestMessage(benchmark::State &state)
{
    Records records;
    // One zelk more would take 65537 bytes, one past MESSAGE_SIZE, and the write would fail.
    make_map(records.game, 9102);
    std::vector<uint8_t> bytes(MESSAGE_SIZE);
    for (auto _ : state) {
        ByteWriter w = byte_writer(bytes.data(), bytes.size());
        game_write(&w, records.game, 1);
        if (w.error)
            abort();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 65532);
}
BENCHMARK(BM_GameWriteLargestMessage)->Unit(benchmark::kMicrosecond);

void BM_TurnMessageRead100Actions(benchmark::State &state)
{
    Records records;
    make_map(records.game, 0);
    // Fills the holes make_map left, so every move below runs between tiles.
    memset(records.game->tiles, 1, MAX_CELLS);
    records.game->turn_points = MAX_TURN_POINTS;
    Action sent[MAX_ACTIONS], received[MAX_ACTIONS];
    // Each action has a column to itself, from row 0 to row 1, so no two share a cell.
    for (uint16_t i = 0; i < MAX_ACTIONS; i++)
        sent[i] = {ACTION_MOVE, {i, 0}, {i, 1}};
    std::vector<uint8_t> bytes(4 + TURN_MESSAGE_ACTION_SIZE * MAX_ACTIONS);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    turn_message_write(&w, sent, MAX_ACTIONS);
    for (auto _ : state) {
        ByteReader r = byte_reader(bytes.data(), bytes.size());
        // Any other count aborts, so a refused message is never timed as a full read.
        if (turn_message_read(&r, records.game, received) != MAX_ACTIONS)
            abort();
    }
}
BENCHMARK(BM_TurnMessageRead100Actions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
