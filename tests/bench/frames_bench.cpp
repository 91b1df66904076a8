// Frame costs through the test host at 1920 x 1080: the floor, the main
// menu, a 100 x 100 board with 10,000 zelks and their labels, the game
// screen on the largest starting map and on a full 100 x 100 map with 200
// queued actions, fitted and zoomed in, the map selection over 10 and over
// 1,000 maps, and the editor painting on the full 100 x 100 map beside the
// game screen planning on it. The heavy ones run once with GL and once with
// the vertex module's GL calls dropped (the game's own share). Then, at
// 1920 x 1080 and 1280 x 720: planning on Grand Plains and on the worst
// board with the mouse moving, the worst board resolving (the frame of a
// step and the one after it), the editor painting on the worst board, and
// the map selection hovering Grand Plains. Every frame is swapped to the
// window, as the game's host does. A table at the end gives ms per frame,
// frames per second and the ratio to the floor.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

#include <map>
#include <string>

#include "maplib/maplib.h"
#include "tests/render/gl_spy.h"
#include "tests/test_host.h"
#include "tests/worst_board.h"

namespace {

TestHostOptions full_hd()
{
    TestHostOptions options;
    options.width = 1920;
    options.height = 1080;
    return options;
}

// No screen handles this value: the frame draws nothing of a screen's.
const uint32_t NO_SCREEN = SCREEN_COUNT;

// The floor every screen is compared with: a screen that draws nothing of
// its own, so only the frame's set-up, the pre-pass and the Back button.
void BM_FloorFrame(benchmark::State &state)
{
    TestHost host(full_hd());
    host.frame();  // the first frame's set-up is not what we measure
    host.app()->screen = NO_SCREEN;
    for (auto _ : state) {
        host.frame();
        host.swap();
    }
}
BENCHMARK(BM_FloorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// 30 x 30 background, the six entries and the banner.
void BM_MainMenuFrame(benchmark::State &state)
{
    TestHost host(full_hd());
    host.frame();
    host.move(1.0f, 0.6f);
    for (auto _ : state) {
        host.frame();
        host.swap();
    }
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every cell a tile, every cell a zelk, labels on.
void board_prepare(AppState *app)
{
    worst_board_fill(&app->game);
    app->settings.label_colors = 1;
    app->screen = NO_SCREEN;
}

// Runs frames with GL or with the vertex module's GL calls dropped; `input`
// queues events before each frame and `extra` draws on top of it.
template <typename Input, typename Extra>
void measured_frames(benchmark::State &state, TestHost &host, bool gl_dropped, Input input, Extra extra)
{
    AppState *app = host.app();
    GlProcs real = app->graphics.gl;
    if (gl_dropped) {
        gl_spy().mode = SPY_DROP;
        gl_spy_drop_procs(&app->graphics.gl);
    }
    for (auto _ : state) {
        input();
        host.frame(0);
        extra();
        host.swap();
        glFinish();
    }
    gl_spy().mode = SPY_FORWARD;
    app->graphics.gl = real;
}

void BM_Board100Frame(benchmark::State &state, bool gl_dropped)
{
    TestHost host(full_hd());
    host.frame();
    AppState *app = host.app();
    board_prepare(app);
    host.move(0.9f, 0.5f);
    host.frame();
    grid_fit(&app->game, Vec2{0, 0}, Vec2{app->graphics.aspect, 0.9f});
    measured_frames(state, host, gl_dropped, [] {}, [app] {
        board_draw(&app->graphics, &app->scratch, screen_board_scene(app, &app->game, 1.0f, true));
    });
}

// The largest starting map on the game screen, in the middle of planning.
bool grand_plains_open(benchmark::State &state, TestHost &host)
{
    host.frame();
    AppState *app = host.app();
    app->game.mode = MODE_HOT_SEAT;
    Status status;
    if (map_load(&app->scratch, &app->game, "Grand Plains", &status) != MAP_LOADED) {
        state.SkipWithError("Grand Plains did not load");
        return false;
    }
    app->game.controlled_player = 0;
    app->screen = SCREEN_GAME;
    return true;
}

void BM_GameScreenGrandPlains(benchmark::State &state, bool gl_dropped)
{
    TestHostOptions options = full_hd();
    options.starting_maps = true;
    TestHost host(options);
    if (!grand_plains_open(state, host))
        return;
    host.move(0.9f, 0.5f);
    host.frame();
    measured_frames(state, host, gl_dropped, [] {}, [] {});
}

// A full 100 x 100 map resolving with both players' 100 actions on it: the
// frames take no time, so the steps never run and every arrow is drawn.
// Zoomed in by some notches of the wheel around the middle: from 4 on, the
// labels show.
void BM_GameScreenFull100(benchmark::State &state, bool gl_dropped, int notches)
{
    TestHost host(full_hd());
    host.frame();
    AppState *app = host.app();
    board_prepare(app);
    Game *game = &app->game;
    worst_board_queue_actions(game);
    game->turn_state = TURN_RESOLVING;
    game->controlled_player = NO_PLAYER;
    app->screen = SCREEN_GAME;
    host.move(app->graphics.aspect / 2, 0.45f);
    for (int i = 0; i < notches; i++)
        host.wheel(1);
    host.frame(0);
    measured_frames(state, host, gl_dropped, [] {}, [] {});
}

// The map selection over the starting maps and copies of one of them, the
// first row hovered for its preview; the folder last changed a while ago,
// as a player's usually has.
void map_selection_frames(benchmark::State &state, int maps, bool gl_dropped)
{
    TestHostOptions options = full_hd();
    options.starting_maps = true;
    TestHost host(options);
    host.frame();
    std::string map;
    if (!host.folder().read_file("maps/River Crossing", &map)) {
        state.SkipWithError("no starting map to copy");
        return;
    }
    for (int i = 9; i < maps; i++)
        host.folder().write_file(("maps/map " + std::to_string(i * 7919 % maps)).c_str(), map);
    struct timespec then;
    clock_gettime(CLOCK_REALTIME, &then);
    then.tv_sec -= 10;
    const struct timespec times[2] = {then, then};
    utimensat(AT_FDCWD, host.folder().path("maps").c_str(), times, 0);
    AppState *app = host.app();
    app->screen = SCREEN_SELECT_MAP;
    host.move(app->graphics.aspect / 2, 0.7f);
    host.frame();
    measured_frames(state, host, gl_dropped, [] {}, [] {});
}

// The mouse goes back and forth between two hexes in the middle of the
// full 100 x 100 map, one move a frame.
struct Wiggle {
    TestHost *host;
    Vec2 a, b;
    bool at_b = false;
    void operator()()
    {
        at_b = !at_b;
        Vec2 p = at_b ? b : a;
        host->move(p.x, p.y);
    }
};

Wiggle wiggle_over(TestHost &host)
{
    const Game &game = host.app()->game;
    Vec2 origin = {game.view_x, game.view_y};
    return Wiggle{&host, hex_center(50, 50, game.hex_size, origin), hex_center(51, 50, game.hex_size, origin)};
}

// The editor's zelk brush on the full 100 x 100 map, the left button held
// down on the first of the two hexes the mouse then goes between.
Wiggle editor_painting_start(TestHost &host)
{
    host.frame();
    AppState *app = host.app();
    board_prepare(app);
    app->editor = EditorState{};
    app->editor.tool = TOOL_ZELKS;
    app->screen = SCREEN_EDITOR;
    host.frame(0);  // fits the grid
    Wiggle wiggle = wiggle_over(host);
    host.mouse_down(wiggle.a.x, wiggle.a.y);
    host.frame(0);
    return wiggle;
}

// The editor painting zelks: every frame a move with the left button held
// replaces the zelk under it, at the end of the 10,000-zelk list.
void BM_EditorPainting100(benchmark::State &state, bool gl_dropped)
{
    TestHost host(full_hd());
    measured_frames(state, host, gl_dropped, editor_painting_start(host), [] {});
}

// The same board on the game screen, planning, the mouse moving the same way.
void BM_GameScreenMoving100(benchmark::State &state, bool gl_dropped)
{
    TestHost host(full_hd());
    host.frame();
    AppState *app = host.app();
    board_prepare(app);
    app->game.points = app->game.turn_points;
    app->screen = SCREEN_GAME;
    host.frame(0);
    measured_frames(state, host, gl_dropped, wiggle_over(host), [] {});
}

void BM_MapSelection10(benchmark::State &state, bool gl_dropped)
{
    map_selection_frames(state, 10, gl_dropped);
}

void BM_MapSelection1000(benchmark::State &state, bool gl_dropped)
{
    map_selection_frames(state, 1000, gl_dropped);
}

// ---- The goals: planning with the mouse moving, resolution, the map
// selection with previews; at 1920 x 1080 and at 1280 x 720.

TestHostOptions sized(int width, int height, bool starting_maps)
{
    TestHostOptions options;
    options.width = width;
    options.height = height;
    options.starting_maps = starting_maps;
    return options;
}

// Grand Plains on the game screen, planning, the mouse going between two
// hexes in the middle of the board.
void BM_PlanningGrandPlains(benchmark::State &state, int width, int height)
{
    TestHost host(sized(width, height, true));
    if (!grand_plains_open(state, host))
        return;
    host.frame(0);
    measured_frames(state, host, false, wiggle_over(host), [] {});
}

// The worst board planning: every cell a tile and a zelk, labels on, both
// lists full, the mouse moving; fitted, and zoomed in until the labels show.
void worst_planning(TestHost &host, int notches)
{
    host.frame();
    AppState *app = host.app();
    board_prepare(app);
    worst_board_queue_actions(&app->game);
    app->game.points = app->game.turn_points;
    app->screen = SCREEN_GAME;
    host.move(app->graphics.aspect / 2, 0.45f);
    for (int i = 0; i < notches; i++)
        host.wheel(1);
    host.frame(0);
}

void BM_PlanningWorst(benchmark::State &state, int width, int height, int notches)
{
    TestHost host(sized(width, height, false));
    worst_planning(host, notches);
    measured_frames(state, host, false, wiggle_over(host), [] {});
}

// The worst board resolving, `change` making a step before every timed
// frame. `after` frames go by untimed between the step and the timed frame:
// 0 times the frame of the step, 1 the frame after it.
template <typename Change>
void resolution_frames(benchmark::State &state, TestHost &host, int notches, int after, Change change)
{
    worst_planning(host, notches);
    Game *game = &host.app()->game;
    game->turn_state = TURN_RESOLVING;
    game->controlled_player = NO_PLAYER;
    host.frame(0);
    auto step = [&state, &host, game, after, &change] {
        state.PauseTiming();
        change(game);
        for (int i = 0; i < after; i++) {
            host.frame(0);
            host.swap();
            glFinish();
        }
        state.ResumeTiming();
    };
    measured_frames(state, host, false, step, [] {});
}

// A step of two zelks of the two players trading places.
void BM_ResolutionStepWorst(benchmark::State &state, int width, int height, int notches, int after)
{
    TestHost host(sized(width, height, false));
    resolution_frames(state, host, notches, after, [](Game *game) {
        Zelk *first = &game->zelks[0], *last = &game->zelks[game->zelk_count - 1];
        HexPos pos = first->pos;
        first->pos = last->pos;
        last->pos = pos;
    });
}

// An attack step of both players' full lists: the 100 zelks their attacks
// strike die, or, every second step, come back.
void BM_BattleStepWorst(benchmark::State &state, int width, int height, int after)
{
    TestHost host(sized(width, height, false));
    std::vector<Zelk> dead;
    resolution_frames(state, host, 0, after, [&dead](Game *game) {
        if (!dead.empty()) {
            for (const Zelk &z : dead)
                game->zelks[game->zelk_count++] = z;
            dead.clear();
            return;
        }
        for (uint8_t p = 0; p < PLAYER_COUNT; p++)
            for (uint32_t i = 0; i < game->action_counts[p]; i++) {
                const Action &a = game->actions[p][i];
                if (a.kind == ACTION_ATTACK && zelk_at(game, a.to)) {
                    dead.push_back(*zelk_at(game, a.to));
                    remove_zelk_at(game, a.to);
                }
            }
    });
}

// The editor painting zelks on the worst board: the mouse, button held,
// goes back and forth between two hexes and the player painted changes
// every second frame, so that every frame puts a zelk of the other player on
// a cell.
void BM_PaintingWorst(benchmark::State &state, int width, int height)
{
    TestHost host(sized(width, height, false));
    Wiggle wiggle = editor_painting_start(host);
    AppState *app = host.app();
    int moves = 0;
    auto stroke = [app, &wiggle, &moves] {
        if (moves++ % 2 == 0)
            app->editor.zelk_player ^= 1;
        wiggle();
    };
    measured_frames(state, host, false, stroke, [] {});
}

// The map selection with previews on, the mouse moving along Grand Plains' row.
void BM_MapSelectionGrandPlains(benchmark::State &state, int width, int height)
{
    TestHost host(sized(width, height, true));
    host.frame();
    AppState *app = host.app();
    app->settings.show_previews = 1;
    app->screen = SCREEN_SELECT_MAP;
    host.frame(0);
    // Big Battle, Boulder Field, Duel, Dwindling, Fortress, Grand Plains
    float row = 0.75f - 5.5f * 1.5f * app->graphics.font.size, centre = app->graphics.aspect / 2;
    host.move(centre, row);
    host.frame(0);
    if (app->picker.preview.width != 100) {
        state.SkipWithError("Grand Plains is not under the mouse");
        return;
    }
    bool right = false;
    auto along = [&host, &right, centre, row] {
        right = !right;
        host.move(centre + (right ? 0.1f : -0.1f), row);
    };
    measured_frames(state, host, false, along, [] {});
}

#define AT_BOTH_SIZES(function, ...)                                                                       \
    BENCHMARK_CAPTURE(function, 1920x1080, 1920, 1080, ##__VA_ARGS__)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE(function, 1280x720, 1280, 720, ##__VA_ARGS__)->Unit(benchmark::kMillisecond)->UseRealTime()
AT_BOTH_SIZES(BM_PlanningGrandPlains);
AT_BOTH_SIZES(BM_PlanningWorst, 0);
AT_BOTH_SIZES(BM_MapSelectionGrandPlains);
AT_BOTH_SIZES(BM_PaintingWorst);
BENCHMARK_CAPTURE(BM_PlanningWorst, 1920x1080_zoomed_4, 1920, 1080, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
#define RESOLUTION_STEP(name, ...) \
    BENCHMARK_CAPTURE(BM_ResolutionStepWorst, name, __VA_ARGS__)->Unit(benchmark::kMillisecond)->UseRealTime()
RESOLUTION_STEP(1920x1080_step, 1920, 1080, 0, 0);
RESOLUTION_STEP(1920x1080_after_step, 1920, 1080, 0, 1);
RESOLUTION_STEP(1280x720_step, 1280, 720, 0, 0);
RESOLUTION_STEP(1280x720_after_step, 1280, 720, 0, 1);
RESOLUTION_STEP(1920x1080_zoomed_4_step, 1920, 1080, 4, 0);
RESOLUTION_STEP(1920x1080_zoomed_4_after_step, 1920, 1080, 4, 1);
BENCHMARK_CAPTURE(BM_BattleStepWorst, 1920x1080_step, 1920, 1080, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_BattleStepWorst, 1920x1080_after_step, 1920, 1080, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each heavy frame with GL, and with the vertex module's GL calls dropped.
#define BENCHMARK_WITH_AND_WITHOUT_GL(function)                                                   \
    BENCHMARK_CAPTURE(function, with_gl, false)->Unit(benchmark::kMillisecond)->UseRealTime();    \
    BENCHMARK_CAPTURE(function, gl_dropped, true)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK_WITH_AND_WITHOUT_GL(BM_Board100Frame);
BENCHMARK_WITH_AND_WITHOUT_GL(BM_GameScreenGrandPlains);
BENCHMARK_CAPTURE(BM_GameScreenFull100, with_gl, false, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GameScreenFull100, gl_dropped, true, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
// the same board zoomed: 4 notches (labels just show), 8, and the deepest
BENCHMARK_CAPTURE(BM_GameScreenFull100, zoomed_4_with_gl, false, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GameScreenFull100, zoomed_8_with_gl, false, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GameScreenFull100, zoomed_deepest_with_gl, false, 40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GameScreenFull100, zoomed_4_gl_dropped, true, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_WITH_AND_WITHOUT_GL(BM_MapSelection10);
BENCHMARK_WITH_AND_WITHOUT_GL(BM_MapSelection1000);
BENCHMARK_WITH_AND_WITHOUT_GL(BM_EditorPainting100);
BENCHMARK_WITH_AND_WITHOUT_GL(BM_GameScreenMoving100);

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
    printf("\n%-46s %10s %10s %8s %12s %11s\n", "frame", "wall ms", "CPU ms", "fps", "wall/floor", "CPU/floor");
    for (const auto &entry : reporter.times) {
        const TableReporter::Times &t = entry.second;
        printf("%-46s %10.3f %10.3f %8.1f %12.1f %11.1f\n", entry.first.c_str(), t.wall_ms, t.cpu_ms,
               1000.0 / t.wall_ms, t.wall_ms / floor->second.wall_ms, t.cpu_ms / floor->second.cpu_ms);
    }
    printf("\n");
    for (const char *name : {"BM_Board100Frame", "BM_GameScreenGrandPlains", "BM_GameScreenFull100",
                             "BM_MapSelection10", "BM_MapSelection1000", "BM_EditorPainting100",
                             "BM_GameScreenMoving100"}) {
        auto whole = reporter.times.find(std::string(name) + "/with_gl/real_time");
        auto own = reporter.times.find(std::string(name) + "/gl_dropped/real_time");
        if (whole == reporter.times.end() || own == reporter.times.end())
            continue;
        printf("%-26s the game's own CPU %.3f ms of %.3f ms wall (%.1f %%), inside GL %.3f ms\n", name,
               own->second.cpu_ms, whole->second.wall_ms, 100 * own->second.cpu_ms / whole->second.wall_ms,
               whole->second.wall_ms - own->second.cpu_ms);
    }
    auto ten = reporter.times.find("BM_MapSelection10/with_gl/real_time");
    auto thousand = reporter.times.find("BM_MapSelection1000/with_gl/real_time");
    if (ten != reporter.times.end() && thousand != reporter.times.end())
        printf("map selection: 1,000 maps take %.2f times the wall time of 10\n",
               thousand->second.wall_ms / ten->second.wall_ms);
    // the editor may cost at most 1.2 times the game screen on the same board
    for (const char *run : {"with_gl", "gl_dropped"}) {
        auto editor = reporter.times.find(std::string("BM_EditorPainting100/") + run + "/real_time");
        auto game = reporter.times.find(std::string("BM_GameScreenMoving100/") + run + "/real_time");
        if (editor != reporter.times.end() && game != reporter.times.end())
            printf("editor painting / game screen, %-10s %.3f ms / %.3f ms = %.2f\n", run, editor->second.wall_ms,
                   game->second.wall_ms, editor->second.wall_ms / game->second.wall_ms);
    }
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
