// The link's cost per frame: an idle pump, a pump waiting on a silent peer,
// the largest message and the largest map through loopback. Binds a game
// port on loopback.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "net/net.h"
#include "tests/net/net_support.h"
#include "tests/worst_board.h"

namespace {

// Two programs' links joined over loopback, as host and joiner.
struct Joined {
    Link *host = static_cast<Link *>(calloc(1, sizeof(Link)));
    Link *joiner = static_cast<Link *>(calloc(1, sizeof(Link)));
    PlatformServices services = loopback_services();
    bool ok = false;

    Joined()
    {
        host->server = services.server_open(&host->local_address);
        if (!host->server)
            return;
        joiner->client = services.client_open(&host->local_address);
        ok = joiner->client && eventually([&] { return client_poll_connect(joiner->client) == 1; }) &&
             eventually([&] { return server_accept(host->server); });
    }
    ~Joined()
    {
        link_release(host, &services);
        link_release(joiner, &services);
        free(host);
        free(joiner);
    }
};

void BM_LinkPumpIdle(benchmark::State &state)
{
    Joined j;
    if (!j.ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    for (auto _ : state)
        link_pump(j.host, &j.services, 0);
}
BENCHMARK(BM_LinkPumpIdle);

// Waiting for the other side's turn: one receive a frame that finds nothing.
void BM_LinkPumpWaitingOnASilentPeer(benchmark::State &state)
{
    Joined j;
    if (!j.ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    link_expect(j.host);
    for (auto _ : state)
        link_pump(j.host, &j.services, 0);
    if (!j.host->receiving)
        state.SkipWithError("the silent peer sent something");
}
BENCHMARK(BM_LinkPumpWaitingOnASilentPeer);

// From link_send on one side to the whole payload in the other's buffer.
void BM_LargestMessageThroughLoopback(benchmark::State &state)
{
    Joined j;
    if (!j.ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    for (uint64_t i = 0; i < MAX_MESSAGE_SIZE; i++)
        j.host->send_buffer[MESSAGE_PREFIX_SIZE + i] = uint8_t(i);
    int64_t pumps = 0;
    for (auto _ : state) {
        link_send(j.host, MAX_MESSAGE_SIZE);
        link_expect(j.joiner);
        while (j.host->sending || j.joiner->receiving) {
            link_pump(j.host, &j.services, 0);
            link_pump(j.joiner, &j.services, 0);
            pumps++;
        }
    }
    if (j.joiner->receive_size != MAX_MESSAGE_SIZE || j.joiner->receive_buffer[1000] != uint8_t(1000))
        state.SkipWithError("the message did not arrive whole");
    state.SetBytesProcessed(int64_t(state.iterations()) * MAX_MESSAGE_SIZE);
    state.counters["pumps_per_message"] = double(pumps) / double(state.iterations());
}
BENCHMARK(BM_LargestMessageThroughLoopback)->Unit(benchmark::kMicrosecond);

// The largest map from the host's writing it to the joiner holding it read,
// pumped as fast as both go: the game's own work and the kernel's. The
// pumps a transfer takes are the frames it would need at the least.
void BM_LargestMapThroughLoopback(benchmark::State &state)
{
    Joined j;
    if (!j.ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    Game *map = static_cast<Game *>(calloc(1, sizeof(Game)));
    Game *got = static_cast<Game *>(calloc(1, sizeof(Game)));
    ScratchArena *scratch = static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)));
    worst_board_fill(map);
    int64_t pumps = 0;
    bool whole = true;
    for (auto _ : state) {
        if (game_transfer_write(j.host, map, 1).failed) {
            whole = false;
            break;
        }
        link_reset(j.joiner);
        link_expect(j.joiner);
        bool complete = false;
        while (!complete) {
            game_transfer_send(j.host);
            link_pump(j.host, &j.services, 0);
            link_pump(j.joiner, &j.services, 0);
            if (!j.joiner->receiving && game_transfer_receive(j.joiner, scratch, got, &complete).failed) {
                whole = false;
                break;
            }
            pumps++;
        }
        link_reset(j.host);
    }
    if (!whole || got->zelk_count != MAX_ZELKS)
        state.SkipWithError("the map did not arrive whole");
    state.SetBytesProcessed(int64_t(state.iterations()) * MAP_FORMAT_MAX_SIZE);
    state.counters["pumps_per_map"] = double(pumps) / double(state.iterations());
    free(map);
    free(got);
    free(scratch);
}
BENCHMARK(BM_LargestMapThroughLoopback)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
