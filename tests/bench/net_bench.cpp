// The link's cost per frame: an idle pump, a pump waiting on a silent peer,
// and the largest message through loopback. Binds a game port on loopback.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "net/net.h"
#include "tests/net/net_support.h"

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
        link_pump(j.host, &j.services);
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
        link_pump(j.host, &j.services);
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
            link_pump(j.host, &j.services);
            link_pump(j.joiner, &j.services);
            pumps++;
        }
    }
    if (j.joiner->receive_size != MAX_MESSAGE_SIZE || j.joiner->receive_buffer[1000] != uint8_t(1000))
        state.SkipWithError("the message did not arrive whole");
    state.SetBytesProcessed(int64_t(state.iterations()) * MAX_MESSAGE_SIZE);
    state.counters["pumps_per_message"] = double(pumps) / double(state.iterations());
}
BENCHMARK(BM_LargestMessageThroughLoopback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
