// The link over real sockets on loopback: the largest message both ways, an
// empty one, and the other side leaving while a message is awaited.
#include <gtest/gtest.h>
#include <string.h>

#include "net/net.h"
#include "tests/game/rules_support.h"
#include "tests/net/net_support.h"

namespace {

// Opens a host and a joiner in one process and connects them before each test, so that a test only
// has to fill, expect and pump. Everything runs on one thread, so neither side moves unless it is
// pumped. A failed pump lands in the shared `failure`, which the tests check once the traffic has
// stopped.
class LinkOverLoopback : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host && joiner);
        services = loopback_services();
        host->server = services.server_open(&host->local_address);
        ASSERT_NE(host->server, nullptr) << net_last_error();
        // The joiner connects to the address the host was opened with, so the server has to come
        // first.
        joiner->client = services.client_open(&host->local_address);
        ASSERT_NE(joiner->client, nullptr) << net_last_error();
        ASSERT_TRUE(eventually([&] { return client_poll_connect(joiner->client) == 1; }));
        ASSERT_TRUE(eventually([&] { return server_accept(host->server); }));
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an assertion ended SetUp early, so a link may get here
        // with no handle opened.
        link_release(host.get(), &services);
        link_release(joiner.get(), &services);
    }
    // One pump of a side; a failure is kept in `failure`.
    void pump(Link *link)
    {
        Status status = link_pump(link, &services);
        // A later pump that goes well does not clear this, so one check at the end covers the
        // whole exchange.
        if (status.failed)
            failure = status;
    }
    // Pumps both until neither side has a message in flight.
    bool pump_until_idle()
    {
        // Both sides are pumped in turn because a sender can stall until the other end reads. A
        // failure also clears the flags, so true here does not mean the messages got through.
        return eventually([&] {
            pump(host.get());
            pump(joiner.get());
            const Link &a = *host, &b = *joiner;
            return !(a.sending || a.receiving || b.sending || b.receiving);
        }, 20000, 50);
    }
    void fill(Link *from, uint64_t size, uint8_t seed)
    {
        // The seed keeps the two directions apart: seed 1 gives 1, 8, 15 and seed 2 gives 2, 9,
        // 16, wrapping at 256.
        for (uint64_t i = 0; i < size; i++)
            from->send_buffer[MESSAGE_PREFIX_SIZE + i] = uint8_t(i * 7 + seed);
        link_send(from, size);
    }
    bool same_payload(const Link *from, const Link *to, uint64_t size)
    {
        // Compares with the sender's own buffer, so call it before the next fill of that link.
        return to->receive_size == size &&
               memcmp(from->send_buffer + MESSAGE_PREFIX_SIZE, to->receive_buffer, size) == 0;
    }

    Zeroed<Link> host = zeroed<Link>();
    Zeroed<Link> joiner = zeroed<Link>();
    PlatformServices services;
    Status failure = status_ok();
};

TEST_F(LinkOverLoopback, TheLargestMessageBothWaysAtOnce)
{
    fill(host.get(), MAX_MESSAGE_SIZE, 1);
    fill(joiner.get(), MAX_MESSAGE_SIZE, 2);
    link_expect(host.get());
    link_expect(joiner.get());
    ASSERT_TRUE(pump_until_idle());
    EXPECT_TRUE(same_payload(host.get(), joiner.get(), MAX_MESSAGE_SIZE));
    EXPECT_TRUE(same_payload(joiner.get(), host.get(), MAX_MESSAGE_SIZE));
    EXPECT_FALSE(failure.failed) << failure.message;
}

TEST_F(LinkOverLoopback, AnEmptyMessageThenAnother)
{
    fill(host.get(), 0, 0);
    link_expect(joiner.get());
    ASSERT_TRUE(pump_until_idle());
    EXPECT_EQ(joiner->receive_size, 0u);
    // The second message shows the framing is still in step: a stray byte left by the empty one
    // would be read as part of this prefix.
    fill(host.get(), 3, 9);
    link_expect(joiner.get());
    ASSERT_TRUE(pump_until_idle());
    EXPECT_TRUE(same_payload(host.get(), joiner.get(), 3));
    EXPECT_FALSE(failure.failed) << failure.message;
}

TEST_F(LinkOverLoopback, TheOtherSideLeavingIsReported)
{
    link_expect(host.get());
    link_close_client(joiner.get(), &services);
    // The close takes time to reach the host, so it pumps until the failure shows.
    ASSERT_TRUE(eventually([&] {
        pump(host.get());
        return failure.failed;
    }));
    EXPECT_STREQ(failure.message, "The other player left the game.");
    EXPECT_FALSE(failure.internal);
    EXPECT_FALSE(host->receiving);
}

}  // namespace
