// The socket services over loopback. The adapter list is injected, so the
// server's "local address" is 127.0.0.1 whatever adapters the machine has.
#include <arpa/inet.h>
#include <errno.h>
#include <sched.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "tests/net/net_support.h"

namespace {

// What the system says of an adapter in the tables.
enum AdapterFlag { UP = 1, RUNNING = 2, LOOP = 4, TUNNEL = 8, DEFAULT_ROUTE = 16, WORKING = UP | RUNNING };

// Fields whose flag is not passed stay false from the zero initialisation. WORKING | LOOP is 1 | 2
// | 4, so lo comes out up, running and loopback, but neither a tunnel nor the default route.
NetAdapter adapter(const char *name, uint32_t address, int flags)
{
    NetAdapter a = {};
    snprintf(a.name, sizeof a.name, "%s", name);
    a.address = address;
    a.up = flags & UP;
    a.running = flags & RUNNING;
    a.loopback = flags & LOOP;
    a.tunnel = flags & TUNNEL;
    a.default_route = flags & DEFAULT_ROUTE;
    return a;
}

// An adapter source that succeeds but offers nothing usable: lo is loopback, eth0 is down and
// docker0 has no link. It ignores the capacity, so the caller's array needs room for at least
// three entries.
bool loopback_only(NetAdapter *adapters, int32_t, int32_t *count)
{
    adapters[0] = adapter("lo", LOOPBACK, WORKING | LOOP);
    adapters[1] = adapter("eth0", ipv4(192, 168, 0, 9), 0);
    adapters[2] = adapter("docker0", ipv4(172, 17, 0, 1), UP);  // a bridge without a link
    *count = 3;
    return true;
}

// The source that fails outright. It leaves the count unset, so a caller has to go by the return
// value alone.
bool no_list(NetAdapter *, int32_t, int32_t *)
{
    return false;
}

// A listening socket of our own, standing for another program on a port.
int occupy(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // like the game's server, so that a port left in TIME_WAIT binds as well
    int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose a free port, which RefusedConnectIsReported relies on.
    a.sin_port = htons(port);
    // On Linux two SO_REUSEADDR sockets can share a port as long as neither listens, so it is
    // listen() that really makes the port taken.
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    // The caller owns the descriptor, and the port stays taken until it is closed.
    return fd;
}

// A server and a client joined over loopback. The struct owns both ends, so a test that closes one
// itself must set the pointer to null, or the destructor closes it again.
struct Pair {
    NetAddress address = {};
    Connection *server = nullptr;
    Connection *client = nullptr;

    // A failed ASSERT only returns from this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void open()
    {
        server = server_open_from(&address, loopback_as_lan);
        ASSERT_NE(server, nullptr) << net_last_error();
        ASSERT_EQ(address.address, LOOPBACK);
        // The client gets a copy, so address keeps what the server reported, for tests that
        // connect a second client later.
        NetAddress to = address;
        client = client_open(&to);
        ASSERT_NE(client, nullptr) << net_last_error();
        // The system completes the handshake for a listening socket by itself, so the client can
        // be connected before the server has accepted it.
        ASSERT_TRUE(eventually([&] { return client_poll_connect(client) == 1; }));
        ASSERT_TRUE(eventually([&] { return server_accept(server); }));
    }
    // Also runs after an open() that stopped halfway; an end that was never opened is still null
    // and is skipped.
    ~Pair()
    {
        if (client)
            client_close(client);
        if (server)
            server_close(server);
    }
};

// Polls until want bytes have come, then returns what arrived. Falling short is not reported here,
// so callers compare the string. Sizes are appended to pieces without clearing it, and capacity
// must not exceed the 64 bytes of the buffer.
std::string receive_all(Connection *c, int32_t (*receive)(Connection *, void *, int32_t),
                        size_t want, int32_t capacity, std::vector<int32_t> *pieces)
{
    std::string got;
    eventually([&] {
        char buffer[64];
        int32_t n = receive(c, buffer, capacity);
        // Zero (nothing waiting) and negative results are both passed over, and the polling goes
        // on.
        if (n > 0) {
            got.append(buffer, size_t(n));
            pieces->push_back(n);
        }
        return got.size() >= want;
    });
    return got;
}

TEST(LocalAddress, TheAdapterThatReachesTheOtherMachine)
{
    const NetAdapter lo = adapter("lo", LOOPBACK, WORKING | LOOP);
    const struct {
        const char *name;
        std::vector<NetAdapter> adapters;
        uint32_t address;  // 0: none counts
    } cases[] = {
        {"no adapters", {}, 0},
        {"loopback alone", {lo}, 0},
        {"down, no link", {lo, adapter("eth0", ipv4(10, 0, 0, 5), 0)}, 0},
        {"down with a link", {adapter("eth0", ipv4(10, 0, 0, 5), RUNNING)}, 0},
        {"a bridge up without a link", {adapter("docker0", ipv4(172, 17, 0, 1), UP | DEFAULT_ROUTE)}, 0},
        {"a VPN alone, even with the default route",
         {lo, adapter("tun0", ipv4(10, 8, 0, 6), WORKING | TUNNEL | DEFAULT_ROUTE)}, 0},
        {"one working adapter", {lo, adapter("eth0", ipv4(10, 0, 0, 5), WORKING)}, ipv4(10, 0, 0, 5)},
        {"a laptop: the default route's adapter over a later bridge, a VPN and a bridge without a link",
         {lo, adapter("wlan0", ipv4(192, 168, 1, 20), WORKING | DEFAULT_ROUTE),
          adapter("docker0", ipv4(172, 17, 0, 1), WORKING), adapter("virbr0", ipv4(192, 168, 122, 1), UP),
          adapter("tun0", ipv4(10, 8, 0, 2), WORKING | TUNNEL)},
         ipv4(192, 168, 1, 20)},
        {"the default route on a public address over a later private bridge",
         {adapter("eth0", ipv4(203, 0, 113, 5), WORKING | DEFAULT_ROUTE),
          adapter("docker0", ipv4(172, 17, 0, 1), WORKING)},
         ipv4(203, 0, 113, 5)},
        {"a VPN holding the default route gives way to the local network",
         {lo, adapter("eth0", ipv4(192, 168, 0, 37), WORKING),
          adapter("wg0", ipv4(10, 66, 0, 2), WORKING | TUNNEL | DEFAULT_ROUTE)},
         ipv4(192, 168, 0, 37)},
        {"no default route: a private address over a later public one",
         {adapter("eth0", ipv4(192, 168, 0, 37), WORKING), adapter("eth1", ipv4(203, 0, 113, 5), WORKING),
          adapter("eth2", ipv4(169, 254, 7, 1), WORKING)},
         ipv4(192, 168, 0, 37)},
        {"every private range", {adapter("a", ipv4(172, 31, 9, 9), WORKING), adapter("b", ipv4(172, 32, 0, 1), WORKING)},
         ipv4(172, 31, 9, 9)},
        {"among equals the last listed", {adapter("eth0", ipv4(10, 0, 0, 5), WORKING),
                                           adapter("eth1", ipv4(192, 168, 0, 37), WORKING)},
         ipv4(192, 168, 0, 37)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 0, so the second check also shows that a pick that finds nothing leaves no
        // address behind.
        uint32_t address = 0;
        EXPECT_EQ(net_pick_local_address(c.adapters.data(), int32_t(c.adapters.size()), &address), c.address != 0);
        EXPECT_EQ(address, c.address);
    }
}

TEST(LocalAddress, SystemListHoldsLoopback)
{
    NetAdapter adapters[64];
    int32_t count = 0;
    ASSERT_TRUE(net_system_adapters(adapters, 64, &count));
    bool loopback = false;
    // The flag and the address must be found on the same entry; whatever else the machine lists
    // does not matter.
    for (int32_t i = 0; i < count; i++)
        loopback |= adapters[i].loopback && adapters[i].address == LOOPBACK;
    EXPECT_TRUE(loopback);
}

// Runs in a child process inside a fresh network namespace: a veth end whose
// peer is down is up without a link, and only counts once the peer is up.
std::string adapters_in_fresh_namespace()
{
    // Only this process moves to the new, empty namespace, but the shells started by system()
    // inherit it, so the ip commands below never touch the machine's own network.
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("unshare: ") + strerror(errno);
    if (system("ip link set lo up && ip link add zelks0 type veth peer name zelks1 &&"
               " ip addr add 10.77.0.1/24 dev zelks0 && ip addr add 10.77.0.2/24 dev zelks1 &&"
               " ip link set zelks0 up") != 0)
        return "could not set up the veth pair";
    NetAdapter adapters[64];
    int32_t count = 0;
    uint32_t address = 0;
    // These point into the array, which later calls fill again in place. They keep naming the same
    // adapters only while the list comes in the same order.
    const NetAdapter *near = nullptr, *far = nullptr;
    if (!net_system_adapters(adapters, 64, &count))
        return "no adapter list";
    for (int32_t i = 0; i < count; i++) {
        near = adapters[i].address == ipv4(10, 77, 0, 1) ? &adapters[i] : near;
        far = adapters[i].address == ipv4(10, 77, 0, 2) ? &adapters[i] : far;
    }
    if (!near || !far)
        return "the veth pair is not listed";
    if (!near->up || near->running || near->loopback || far->up || far->running)
        return "the flags of a veth end without a link are wrong";
    // Nothing qualifies yet: lo is loopback, one end has no link and the other is down.
    if (net_pick_local_address(adapters, count, &address))
        return "an adapter without a link was picked";

    if (system("ip link set zelks1 up") != 0)
        return "could not bring the peer up";
    // the link comes up a moment later
    for (int i = 0; i < 400 && !near->running; i++) {
        // At most 400 rounds of 5 ms, about two seconds. The refill below is what changes
        // near->running.
        usleep(5000);
        net_system_adapters(adapters, 64, &count);
    }
    // Both ends are now working private addresses without a default route, so which one wins
    // depends on the listing order, and either will do.
    if (!net_pick_local_address(adapters, count, &address) ||
        (address != ipv4(10, 77, 0, 1) && address != ipv4(10, 77, 0, 2)))
        return "no end of the working pair was picked";
    if (near->default_route || far->default_route)
        return "a default route was seen where there is none";

    // the default route leaves by the end listed first, which now wins
    if (system("ip route add default dev zelks0") != 0)
        return "could not add the default route";
    net_system_adapters(adapters, 64, &count);
    if (!near->default_route || far->default_route)
        return "the default route's adapter is not the one marked";
    if (!net_pick_local_address(adapters, count, &address) || address != ipv4(10, 77, 0, 1))
        return "the default route's adapter was not picked";

    // a tunnel is never the local network; a machine without the tun
    // driver can have none
    if (access("/dev/net/tun", F_OK) != 0)
        return "";
    if (system("ip tuntap add dev zelkstun mode tun && ip addr add 10.78.0.1/24 dev zelkstun &&"
               " ip link set zelkstun up") != 0)
        return "could not set up the tun device";
    net_system_adapters(adapters, 64, &count);
    const NetAdapter *tun = nullptr;
    for (int32_t i = 0; i < count; i++)
        tun = adapters[i].address == ipv4(10, 78, 0, 1) ? &adapters[i] : tun;
    // Only the flag and the name are checked. No program has the device open, so it need not be
    // running.
    if (!tun || !tun->tunnel || strcmp(tun->name, "zelkstun") != 0)
        return "the tun device is not listed as a tunnel";
    // An empty text means that every check passed; anything else names the first one that failed.
    return "";
}

// The checks run in a forked child, so the change of namespace ends with it and the other tests
// keep the usual network. Its verdict comes back as text through a pipe.
TEST(LocalAddress, SystemListKnowsLinksRoutesAndTunnels)
{
    ASSERT_EQ(geteuid(), 0u) << "this test makes a network namespace of its own and must run as root";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        std::string problem = adapters_in_fresh_namespace();
        ssize_t written = write(out[1], problem.data(), problem.size());
        // _exit skips the exit handlers and stdio buffers copied from the parent. Status 0 says
        // only that the text was written in full, not that the checks passed.
        _exit(written == ssize_t(problem.size()) ? 0 : 1);
    }
    // While the parent holds a write end of its own, read() would never see the end of the pipe
    // and the loop below would hang.
    close(out[1]);
    std::string problem;
    char chunk[256];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0)
        problem.append(chunk, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed before writing would leave an empty text, which looks like success, so
    // the exit status is checked too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(problem, "");
}

TEST(ServerOpen, WithoutAnAddressGivesTheMessage)
{
    // A list without a usable adapter and a list that cannot be had must end in the same message.
    for (NetAdapterSource source : {loopback_only, no_list}) {
        NetAddress address = {};
        EXPECT_EQ(server_open_from(&address, source), nullptr);
        EXPECT_STREQ(net_last_error(), "Couldn't get IP address. Are you connected to the internet?");
    }
}

TEST(ServerOpen, SkipsPortsInUse)
{
    int first = occupy(NET_BASE_PORT);
    int second = occupy(NET_BASE_PORT + 1);
    if (first < 0 || second < 0)
        GTEST_SKIP() << "another program holds port 4912 or 4913";
    NetAddress address = {};
    Connection *server = server_open_from(&address, loopback_as_lan);
    ASSERT_NE(server, nullptr) << net_last_error();
    // Not an exact port, since another program may hold the next one as well. With 4912 and 4913
    // taken, the server gets 4914 at best.
    EXPECT_GE(address.port, NET_BASE_PORT + 2);
    NetAddress again = {};
    // The first server is still open here, so its port counts as taken and the second must land on
    // a higher one.
    Connection *other = server_open_from(&again, loopback_as_lan);
    ASSERT_NE(other, nullptr) << net_last_error();
    EXPECT_GT(again.port, address.port);
    server_close(other);
    server_close(server);
    close(first);
    close(second);
}

TEST(ServerOpen, AllSixteenPortsInUse)
{
    std::vector<int> held;
    for (int i = 0; i < NET_PORT_TRIES; i++) {
        int fd = occupy(uint16_t(NET_BASE_PORT + i));
        if (fd >= 0)
            held.push_back(fd);  // a port that will not bind is in use already
    }
    NetAddress address = {};
    EXPECT_EQ(server_open_from(&address, loopback_as_lan), nullptr);
    EXPECT_STREQ(net_last_error(), "Couldn't find an available port.");
    // Even after a failure the address holds the last port tried.
    EXPECT_EQ(address.port, NET_BASE_PORT + 15);
    for (int fd : held)
        close(fd);
}

TEST(Connection, BytesCrossBothWaysInPieces)
{
    Pair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    EXPECT_EQ(client_poll_connect(pair.client), 1);  // stays connected

    EXPECT_EQ(client_send(pair.client, "0123456789", 10), 10);
    std::vector<int32_t> pieces;
    EXPECT_EQ(receive_all(pair.server, server_receive, 10, 4, &pieces), "0123456789");
    // Ten bytes through a capacity of 4 take at least three calls, as 4 + 4 + 2; TCP may split
    // them further.
    EXPECT_GE(pieces.size(), 3u);
    for (int32_t n : pieces)
        EXPECT_LE(n, 4);

    EXPECT_EQ(server_send(pair.server, "hello", 5), 5);
    pieces.clear();
    EXPECT_EQ(receive_all(pair.client, client_receive, 5, 64, &pieces), "hello");

    char buffer[8];
    EXPECT_EQ(server_receive(pair.server, buffer, 8), 0);  // nothing waiting
}

TEST(Connection, APeerThatLeftIsToldFromSilence)
{
    Pair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    char buffer[8];
    EXPECT_EQ(server_receive(pair.server, buffer, 8), 0);  // silent, but there
    EXPECT_EQ(client_send(pair.client, "ab", 2), 2);
    client_close(pair.client);
    // Keeps the destructor from closing the client a second time.
    pair.client = nullptr;
    // what was sent before the close still arrives, then the end, every time
    std::vector<int32_t> pieces;
    EXPECT_EQ(receive_all(pair.server, server_receive, 2, 8, &pieces), "ab");
    int32_t result = 0;
    // The result is 0 until the close reaches the server; the lambda stores it so that the value
    // that ended the wait can be checked.
    ASSERT_TRUE(eventually([&] { return (result = server_receive(pair.server, buffer, 8)) != 0; }));
    EXPECT_EQ(result, NET_PEER_LEFT);
    EXPECT_EQ(server_receive(pair.server, buffer, 8), NET_PEER_LEFT);
}

TEST(Connection, APeerThatQuitWithDataUnreadHasLeftToo)
{
    // our bytes sit unread in the peer when it goes, so it resets the connection
    NetAddress address = {};
    Connection *server = server_open_from(&address, loopback_as_lan);
    ASSERT_NE(server, nullptr) << net_last_error();
    // A plain socket instead of client_open, so the test can look at its receive queue and close
    // it without reading.
    int peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(address.port);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    ASSERT_TRUE(eventually([&] { return server_accept(server); }));
    EXPECT_EQ(server_send(server, "READY", 5), 5);
    // FIONREAD gives the bytes waiting unread. Closing before all five are there might end the
    // connection in the ordinary way instead of with a reset.
    ASSERT_TRUE(eventually([&] {
        int pending = 0;
        return ioctl(peer, FIONREAD, &pending) == 0 && pending == 5;
    }));
    close(peer);
    char buffer[8];
    int32_t result = 0;
    ASSERT_TRUE(eventually([&] { return (result = server_receive(server, buffer, 8)) != 0; }));
    EXPECT_EQ(result, NET_PEER_LEFT);
    server_close(server);
}

TEST(Connection, SendingToAGonePeerSaysItLeftWithoutEndingTheProgram)
{
    Pair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    client_close(pair.client);
    pair.client = nullptr;
    char block[4096] = {};
    int32_t result = 0;
    // The first sends may well succeed, as the system takes the bytes before the peer answers with
    // a reset. A later one fails, and by default that raises SIGPIPE, which would kill the test
    // program.
    ASSERT_TRUE(eventually([&] { return (result = server_send(pair.server, block, sizeof block)) < 0; }));
    EXPECT_EQ(result, NET_PEER_LEFT);
}

TEST(Connection, ServerTakesANewPeerAfterClosingTheOld)
{
    Pair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    server_close_peer(pair.server);
    server_close_peer(pair.server);  // no peer: nothing happens
    // The server still listens after dropping its peer, but nobody is waiting to be accepted.
    EXPECT_FALSE(server_accept(pair.server));

    NetAddress to = pair.address;
    Connection *second = client_open(&to);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(eventually([&] { return client_poll_connect(second) == 1; }));
    ASSERT_TRUE(eventually([&] { return server_accept(pair.server); }));
    EXPECT_EQ(client_send(second, "x", 1), 1);
    std::vector<int32_t> pieces;
    EXPECT_EQ(receive_all(pair.server, server_receive, 1, 8, &pieces), "x");
    // This client is not part of the Pair, so its destructor will not close it.
    client_close(second);
}

TEST(Connection, RefusedConnectIsReported)
{
    // a port nobody listens on: the refusal comes at once or from the poll
    int fd = occupy(0);
    ASSERT_GE(fd, 0);
    sockaddr_in bound = {};
    socklen_t size = sizeof bound;
    // The system chose the port, so it has to be asked for; once the socket is closed, nobody
    // listens there.
    getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &size);
    close(fd);

    NetAddress to = {LOOPBACK, ntohs(bound.sin_port), 0};
    Connection *client = client_open(&to);
    if (!client) {
        EXPECT_STREQ(net_last_error(), "Couldn't reach a game at that code: Connection refused.");
        return;
    }
    int32_t result = 0;
    // 0 means still connecting, 1 connected and -1 failed, so waiting for non-zero also catches a
    // connection that should not have succeeded.
    ASSERT_TRUE(eventually([&] { return (result = client_poll_connect(client)) != 0; }));
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(net_last_error(), "Couldn't reach a game at that code: Connection refused.");
    client_close(client);
}

}  // namespace
