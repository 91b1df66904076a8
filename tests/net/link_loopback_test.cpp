// The link over real sockets on loopback: the largest message both ways, an
// empty one, and the other side leaving while a message is awaited.
#include <gtest/gtest.h>
#include <string.h>

#include "net/net.h"
#include "tests/game/rules_support.h"
#include "tests/net/net_support.h"

namespace {

class LinkOverLoopback : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host && joiner);
        host->services = joiner->services = loopback_services();
        host->link.server = host->services.server_open(&host->link.local_address);
        ASSERT_NE(host->link.server, nullptr) << net_last_error();
        joiner->link.client = joiner->services.client_open(&host->link.local_address);
        ASSERT_NE(joiner->link.client, nullptr) << net_last_error();
        ASSERT_TRUE(eventually([&] { return client_poll_connect(joiner->link.client) == 1; }));
        ASSERT_TRUE(eventually([&] { return server_accept(host->link.server); }));
    }
    void TearDown() override
    {
        link_release(host.get());
        link_release(joiner.get());
    }
    // Pumps both until neither side has a message in flight.
    bool pump_until_idle()
    {
        return eventually([&] {
            link_pump(host.get());
            link_pump(joiner.get());
            const Link &a = host->link, &b = joiner->link;
            return !(a.sending || a.receiving || b.sending || b.receiving);
        }, 20000, 50);
    }
    void fill(AppState *from, uint64_t size, uint8_t seed)
    {
        for (uint64_t i = 0; i < size; i++)
            from->link.send_buffer[MESSAGE_PREFIX_SIZE + i] = uint8_t(i * 7 + seed);
        link_send(from, size);
    }
    bool same_payload(const AppState *from, const AppState *to, uint64_t size)
    {
        return to->link.receive_size == size &&
               memcmp(from->link.send_buffer + MESSAGE_PREFIX_SIZE, to->link.receive_buffer, size) == 0;
    }

    Zeroed<AppState> host = zeroed<AppState>();
    Zeroed<AppState> joiner = zeroed<AppState>();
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
    EXPECT_EQ(host->screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(joiner->screen, SCREEN_MAIN_MENU);
}

TEST_F(LinkOverLoopback, AnEmptyMessageThenAnother)
{
    fill(host.get(), 0, 0);
    link_expect(joiner.get());
    ASSERT_TRUE(pump_until_idle());
    EXPECT_EQ(joiner->link.receive_size, 0u);
    fill(host.get(), 3, 9);
    link_expect(joiner.get());
    ASSERT_TRUE(pump_until_idle());
    EXPECT_TRUE(same_payload(host.get(), joiner.get(), 3));
}

TEST_F(LinkOverLoopback, TheOtherSideLeavingIsReported)
{
    link_expect(host.get());
    link_close_client(joiner.get());
    ASSERT_TRUE(eventually([&] {
        link_pump(host.get());
        return host->screen == SCREEN_ERROR;
    }));
    EXPECT_STREQ(host->error_text, "The other player left the game.");
    EXPECT_EQ(host->error_return_screen, SCREEN_MAIN_MENU);
    EXPECT_FALSE(host->error_internal);
}

}  // namespace
