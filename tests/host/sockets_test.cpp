// The socket services over loopback. The adapter list is injected, so the
// server's "local address" is 127.0.0.1 whatever adapters the machine has.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host.h"

namespace {

uint32_t ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

const uint32_t LOOPBACK = ipv4(127, 0, 0, 1);

bool loopback_as_lan(NetAdapter *adapters, int32_t, int32_t *count)
{
    adapters[0] = {LOOPBACK, true, false};
    *count = 1;
    return true;
}

bool loopback_only(NetAdapter *adapters, int32_t, int32_t *count)
{
    adapters[0] = {LOOPBACK, true, true};
    adapters[1] = {ipv4(192, 168, 0, 9), false, false};  // down
    *count = 2;
    return true;
}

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
    a.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Polls until `done` holds, at most 400 times 5 ms.
template <typename F> bool eventually(F done)
{
    for (int i = 0; i < 400; i++) {
        if (done())
            return true;
        usleep(5000);
    }
    return false;
}

struct Pair {
    NetAddress address = {};
    Connection *server = nullptr;
    Connection *client = nullptr;

    void open()
    {
        server = server_open_from(&address, loopback_as_lan);
        ASSERT_NE(server, nullptr) << net_last_error();
        ASSERT_EQ(address.address, LOOPBACK);
        NetAddress to = address;
        client = client_open(&to);
        ASSERT_NE(client, nullptr) << net_last_error();
        ASSERT_TRUE(eventually([&] { return client_poll_connect(client) == 1; }));
        ASSERT_TRUE(eventually([&] { return server_accept(server); }));
    }
    ~Pair()
    {
        if (client)
            client_close(client);
        if (server)
            server_close(server);
    }
};

std::string receive_all(Connection *c, int32_t (*receive)(Connection *, void *, int32_t),
                        size_t want, int32_t capacity, std::vector<int32_t> *pieces)
{
    std::string got;
    eventually([&] {
        char buffer[64];
        int32_t n = receive(c, buffer, capacity);
        if (n > 0) {
            got.append(buffer, size_t(n));
            pieces->push_back(n);
        }
        return got.size() >= want;
    });
    return got;
}

TEST(LocalAddress, LastAdapterThatCountsWins)
{
    const struct {
        std::vector<NetAdapter> adapters;
        bool found;
        uint32_t address;
    } cases[] = {
        {{}, false, 0},
        {{{LOOPBACK, true, true}}, false, 0},
        {{{ipv4(10, 0, 0, 5), false, false}}, false, 0},
        {{{ipv4(10, 0, 0, 5), true, false}}, true, ipv4(10, 0, 0, 5)},
        {{{ipv4(10, 0, 0, 5), true, false}, {ipv4(192, 168, 0, 37), true, false}},
         true, ipv4(192, 168, 0, 37)},
        {{{ipv4(10, 0, 0, 5), true, false}, {LOOPBACK, true, true}, {ipv4(172, 16, 1, 2), false, false}},
         true, ipv4(10, 0, 0, 5)},
    };
    for (const auto &c : cases) {
        uint32_t address = 0;
        EXPECT_EQ(net_pick_local_address(c.adapters.data(), int32_t(c.adapters.size()), &address), c.found);
        EXPECT_EQ(address, c.address);
    }
}

TEST(LocalAddress, SystemListHoldsLoopback)
{
    NetAdapter adapters[64];
    int32_t count = 0;
    ASSERT_TRUE(net_system_adapters(adapters, 64, &count));
    bool loopback = false;
    for (int32_t i = 0; i < count; i++)
        loopback |= adapters[i].loopback && adapters[i].address == LOOPBACK;
    EXPECT_TRUE(loopback);
}

TEST(ServerOpen, WithoutAnAddressGivesTheMessage)
{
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
    EXPECT_GE(address.port, NET_BASE_PORT + 2);
    NetAddress again = {};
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
    EXPECT_GE(pieces.size(), 3u);
    for (int32_t n : pieces)
        EXPECT_LE(n, 4);

    EXPECT_EQ(server_send(pair.server, "hello", 5), 5);
    pieces.clear();
    EXPECT_EQ(receive_all(pair.client, client_receive, 5, 64, &pieces), "hello");

    char buffer[8];
    EXPECT_EQ(server_receive(pair.server, buffer, 8), 0);  // nothing waiting
}

TEST(Connection, ClosedPeerReadsAsSilence)
{
    Pair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    client_close(pair.client);
    pair.client = nullptr;
    char buffer[8];
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(server_receive(pair.server, buffer, 8), 0);
}

TEST(Connection, SendingToAGonePeerFailsWithoutEndingTheProgram)
{
    Pair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    client_close(pair.client);
    pair.client = nullptr;
    char block[4096] = {};
    bool failed = eventually([&] { return server_send(pair.server, block, sizeof block) < 0; });
    ASSERT_TRUE(failed);
    EXPECT_EQ(strncmp(net_last_error(), "Error sending data over the internet (error code ", 49), 0)
        << net_last_error();
}

TEST(Connection, ServerTakesANewPeerAfterClosingTheOld)
{
    Pair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    server_close_peer(pair.server);
    server_close_peer(pair.server);  // no peer: nothing happens
    EXPECT_FALSE(server_accept(pair.server));

    NetAddress to = pair.address;
    Connection *second = client_open(&to);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(eventually([&] { return client_poll_connect(second) == 1; }));
    ASSERT_TRUE(eventually([&] { return server_accept(pair.server); }));
    EXPECT_EQ(client_send(second, "x", 1), 1);
    std::vector<int32_t> pieces;
    EXPECT_EQ(receive_all(pair.server, server_receive, 1, 8, &pieces), "x");
    client_close(second);
}

TEST(Connection, RefusedConnectIsReported)
{
    // a port nobody listens on: the refusal comes at once or from the poll
    int fd = occupy(0);
    ASSERT_GE(fd, 0);
    sockaddr_in bound = {};
    socklen_t size = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &size);
    close(fd);

    NetAddress to = {LOOPBACK, ntohs(bound.sin_port), 0};
    Connection *client = client_open(&to);
    if (!client) {
        EXPECT_STREQ(net_last_error(), "Error connecting to server.");
        return;
    }
    int32_t result = 0;
    ASSERT_TRUE(eventually([&] { return (result = client_poll_connect(client)) != 0; }));
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(net_last_error(), "Error connecting to server (code 111).");
    client_close(client);
}

}  // namespace
