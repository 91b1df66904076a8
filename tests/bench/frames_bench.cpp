// CPU cost of whole frames through the test host, at 1920 x 1080.
#include <benchmark/benchmark.h>

#include "tests/test_host.h"

namespace {

TestHostOptions full_hd()
{
    TestHostOptions options;
    options.width = 1920;
    options.height = 1080;
    return options;
}

// The floor every screen is compared with: the main menu of a fresh game.
void BM_EmptyMainMenuFrame(benchmark::State &state)
{
    TestHost host(full_hd());
    host.frame();  // the first frame's set-up is not what we measure
    for (auto _ : state)
        host.frame();
}
BENCHMARK(BM_EmptyMainMenuFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
