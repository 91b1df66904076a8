// CPU cost of the map editor's grid-size change on the largest map: 100 x 100
// cells with 10,000 zelks, one column or row less on each side, and one more
// onto a full map a column or row short of the limit.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "screens/screens.h"

namespace {

// A zero-filled AppState, as the host hands it over, with a full map in it.
struct EditedMap {
    AppState *app = static_cast<AppState *>(calloc(1, sizeof(AppState)));
    Game *fresh = static_cast<Game *>(calloc(1, sizeof(Game)));
    EditedMap(uint16_t width, uint16_t height)
    {
        Game *game = &app->game;
        game_init_default(game);
        game->width = width;
        game->height = height;
        game->zelk_count = 0;
        memset(game->tiles, 1, size_t(width) * height);
        for (uint16_t y = 0; y < height; y++)
            for (uint16_t x = 0; x < width; x++) {
                game->objects[y * width + x] = (x + y) % 7 == 0;
                game->zelks[game->zelk_count++] = {{x, y}, {}, uint8_t(x >= width / 2), 0};
            }
        memcpy(fresh, game, sizeof *game);
    }
    ~EditedMap()
    {
        free(app);
        free(fresh);
    }
};

struct Change {
    uint16_t width, height;
    int32_t left, right, bottom, top;
};

// One resize per iteration, each on the map as it was before it.
void BM_EditorResize(benchmark::State &state, Change change)
{
    EditedMap map(change.width, change.height);
    editor_resize(map.app, change.left, change.right, change.bottom, change.top);
    if (map.app->game.width == change.width && map.app->game.height == change.height) {
        state.SkipWithError("the grid did not change");
        return;
    }
    memcpy(&map.app->game, map.fresh, sizeof(Game));
    for (auto _ : state) {
        editor_resize(map.app, change.left, change.right, change.bottom, change.top);
        benchmark::DoNotOptimize(map.app->game.zelk_count);
        state.PauseTiming();
        memcpy(&map.app->game, map.fresh, sizeof(Game));
        state.ResumeTiming();
    }
}

#define RESIZE(name, ...)                                                                   \
    BENCHMARK_CAPTURE(BM_EditorResize, name, Change{__VA_ARGS__})->Unit(benchmark::kMicrosecond)
RESIZE(remove_left_of_100x100, 100, 100, -1, 0, 0, 0);
RESIZE(remove_right_of_100x100, 100, 100, 0, -1, 0, 0);
RESIZE(remove_bottom_of_100x100, 100, 100, 0, 0, -1, 0);
RESIZE(remove_top_of_100x100, 100, 100, 0, 0, 0, -1);
RESIZE(add_left_to_99x100, 99, 100, 1, 0, 0, 0);
RESIZE(add_bottom_to_100x99, 100, 99, 0, 0, 1, 0);

}  // namespace

BENCHMARK_MAIN();
