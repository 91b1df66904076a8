// The link's cost per frame: an idle pump, a pump waiting on a silent peer,
// and the largest message through loopback. Binds a game port on loopback.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "net/net.h"
#include "tests/net/net_support.h"

namespace {

// Two programs' states joined over loopback, as host and joiner.
struct Joined {
    AppState *host = static_cast<AppState *>(calloc(1, sizeof(AppState)));
    AppState *joiner = static_cast<AppState *>(calloc(1, sizeof(AppState)));
    bool ok = false;

    Joined()
    {
        host->services = joiner->services = loopback_services();
        host->link.server = host->services.server_open(&host->link.local_address);
        if (!host->link.server)
            return;
        joiner->link.client = joiner->services.client_open(&host->link.local_address);
        ok = joiner->link.client &&
             eventually([&] { return client_poll_connect(joiner->link.client) == 1; }) &&
             eventually([&] { return server_accept(host->link.server); });
    }
    ~Joined()
    {
        link_release(host);
        link_release(joiner);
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
        link_pump(j.host);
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
        link_pump(j.host);
    if (!j.host->link.receiving)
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
        j.host->link.send_buffer[MESSAGE_PREFIX_SIZE + i] = uint8_t(i);
    int64_t pumps = 0;
    for (auto _ : state) {
        link_send(j.host, MAX_MESSAGE_SIZE);
        link_expect(j.joiner);
        while (j.host->link.sending || j.joiner->link.receiving) {
            link_pump(j.host);
            link_pump(j.joiner);
            pumps++;
        }
    }
    if (j.joiner->link.receive_size != MAX_MESSAGE_SIZE || j.joiner->link.receive_buffer[1000] != uint8_t(1000))
        state.SkipWithError("the message did not arrive whole");
    state.SetBytesProcessed(int64_t(state.iterations()) * MAX_MESSAGE_SIZE);
    state.counters["pumps_per_message"] = double(pumps) / double(state.iterations());
}
BENCHMARK(BM_LargestMessageThroughLoopback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
