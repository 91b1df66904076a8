// The CPU share of the real zelks binary sitting on its main menu with
// nobody at the keys, on the display the benchmark runs under (DISPLAY):
// a process that draws the same picture over and over shows here. Each
// iteration is a second of the game's life; "cores" is the CPU time it used
// per second, over all its threads. ZELKS_BINARY names another binary to
// measure, such as an older build.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/test_host.h"

extern char **environ;

namespace {

// User and system time of a process so far, in clock ticks.
double cpu_seconds(pid_t pid)
{
    std::string stat = file_content("/proc/" + std::to_string(pid) + "/stat");
    // the fields after the command's name, which may hold spaces, in brackets
    size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return -1;
    unsigned long utime = 0, stime = 0;
    if (sscanf(stat.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

void BM_IdleMainMenu(benchmark::State &state)
{
    TempFolder folder;
    std::string assets = std::string(source_folder()) + "/assets";
    if (symlink(assets.c_str(), "assets") != 0) {
        state.SkipWithError("no assets");
        return;
    }
    const char *binary = getenv("ZELKS_BINARY") ? getenv("ZELKS_BINARY") : ZELKS_BINARY;
    char *const argv[] = {const_cast<char *>(binary), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, binary, nullptr, nullptr, argv, environ) != 0) {
        state.SkipWithError("the game did not start");
        return;
    }
    // the window, the fonts and the first frames
    sleep(2);
    double used = 0, seconds = 0;
    for (auto _ : state) {
        double before = cpu_seconds(pid);
        sleep(1);
        double after = cpu_seconds(pid);
        if (before < 0 || after < 0) {
            state.SkipWithError("the game ended");
            break;
        }
        used += after - before;
        seconds += 1;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    state.counters["cores"] = seconds > 0 ? used / seconds : 0;
}
BENCHMARK(BM_IdleMainMenu)->Iterations(10)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
