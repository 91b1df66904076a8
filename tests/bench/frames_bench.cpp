// Frame costs through the test host at 1920 x 1080: the floor, the main
// menu, and a 100 x 100 board with 10,000 zelks and their labels, once with
// GL and once with the vertex module's GL calls dropped (the game's own
// share). A table at the end gives ms per frame, frames per second and the
// ratio to the floor.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <map>
#include <string>

#include "tests/render/gl_spy.h"
#include "tests/test_host.h"

namespace {

TestHostOptions full_hd()
{
    TestHostOptions options;
    options.width = 1920;
    options.height = 1080;
    return options;
}

// The floor every screen is compared with: a screen that draws nothing of
// its own, so only the frame's set-up, the pre-pass and the Back button.
void BM_FloorFrame(benchmark::State &state)
{
    TestHost host(full_hd());
    host.frame();  // the first frame's set-up is not what we measure
    host.app()->screen = SCREEN_SELECT_MAP;
    for (auto _ : state)
        host.frame();
}
BENCHMARK(BM_FloorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// 30 x 30 background, the six entries and the banner.
void BM_MainMenuFrame(benchmark::State &state)
{
    TestHost host(full_hd());
    host.frame();
    host.move(1.0f, 0.6f);
    for (auto _ : state)
        host.frame();
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every cell a tile, every cell a zelk, labels on.
void board_prepare(AppState *app)
{
    Game *game = &app->game;
    game_init_default(game);
    game->width = game->height = MAX_GRID_SIZE;
    game->zelk_count = 0;
    for (uint16_t y = 0; y < MAX_GRID_SIZE; y++)
        for (uint16_t x = 0; x < MAX_GRID_SIZE; x++) {
            game->tiles[y * MAX_GRID_SIZE + x] = 1;
            Zelk &zelk = game->zelks[game->zelk_count++];
            zelk.pos = HexPos{x, y};
            zelk.player = x < MAX_GRID_SIZE / 2 ? 0 : 1;
        }
    app->label_colors = 1;
    app->screen = SCREEN_GAME;
}

void no_attribute(uint32_t, float) {}

void board_frames(benchmark::State &state, bool gl_dropped)
{
    TestHost host(full_hd());
    host.frame();
    AppState *app = host.app();
    board_prepare(app);
    host.move(0.9f, 0.5f);
    host.frame();
    grid_fit(&app->game, Vec2{0, 0}, Vec2{app->aspect, 0.9f});
    auto real_attribute = app->gl.VertexAttrib1f;
    if (gl_dropped) {
        gl_spy().mode = SPY_DROP;
        app->gl.VertexAttrib1f = no_attribute;
    }
    for (auto _ : state) {
        host.frame();
        board_draw(app, &app->game, 1.0f, true);
        glFinish();
    }
    gl_spy().mode = SPY_FORWARD;
    app->gl.VertexAttrib1f = real_attribute;
}

void BM_Board100Frame(benchmark::State &state)
{
    board_frames(state, false);
}
BENCHMARK(BM_Board100Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Board100FrameGlDropped(benchmark::State &state)
{
    board_frames(state, true);
}
BENCHMARK(BM_Board100FrameGlDropped)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's times for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double wall_ms, cpu_ms;
    };
    std::map<std::string, Times> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            double iterations = double(run.iterations);
            times[run.benchmark_name()] = {run.real_accumulated_time * 1e3 / iterations,
                                           run.cpu_accumulated_time * 1e3 / iterations};
        }
    }
};

void print_table(const TableReporter &reporter)
{
    auto floor = reporter.times.find("BM_FloorFrame/real_time");
    if (floor == reporter.times.end())
        return;
    printf("\n%-36s %10s %10s %8s %12s %11s\n", "frame", "wall ms", "CPU ms", "fps", "wall/floor", "CPU/floor");
    for (const auto &entry : reporter.times) {
        const TableReporter::Times &t = entry.second;
        printf("%-36s %10.3f %10.3f %8.1f %12.1f %11.1f\n", entry.first.c_str(), t.wall_ms, t.cpu_ms,
               1000.0 / t.wall_ms, t.wall_ms / floor->second.wall_ms, t.cpu_ms / floor->second.cpu_ms);
    }
    auto board = reporter.times.find("BM_Board100Frame/real_time");
    auto own = reporter.times.find("BM_Board100FrameGlDropped/real_time");
    if (board != reporter.times.end() && own != reporter.times.end())
        printf("\n100 x 100 board: the game's own CPU %.3f ms of %.3f ms wall (%.1f %%), inside GL %.3f ms\n",
               own->second.cpu_ms, board->second.wall_ms, 100 * own->second.cpu_ms / board->second.wall_ms,
               board->second.wall_ms - own->second.cpu_ms);
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_table(reporter);
    benchmark::Shutdown();
    return 0;
}
