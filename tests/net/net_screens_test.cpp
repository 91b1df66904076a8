// The hosting and joining screens on the test host, over a scripted
// connection: the join box and its refusals, and that no connection
// outlives a return to the main menu.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "tests/net/fake_wire.h"
#include "tests/test_host.h"

namespace {

// Starts from the main menu and reaches the screens by clicks and keys, with the scripted wire in
// place of sockets.
class NetScreens : public testing::Test {
protected:
    void SetUp() override
    {
        fake_wire = &wire;
        host.platform().services = fake_services();
        host.frame();
    }
    void TearDown() override { fake_wire = nullptr; }
    AppState *app() { return host.app(); }
    // Runs a frame after the key, so callers can check its effect at once.
    void press(Key key)
    {
        host.press(key);
        host.frame();
    }
    // Main menu, "Local Network - Join", a code and Return.
    void submit_code(const char *code)
    {
        // Positions are in units of the window height, so half the aspect ratio is the middle of
        // the window. The click only finds the button if the main menu is up.
        host.click(app()->graphics.aspect / 2, 0.6f);
        host.frame();
        ASSERT_EQ(app()->screen, SCREEN_JOIN);
        ASSERT_TRUE(app()->net.join_box.focused);
        // The box keeps its text after a refusal, so what an earlier pass typed has to go first.
        app()->net.join_box.text[0] = 0;
        host.type(code);
        press(KEY_ENTER);
    }

    FakeWire wire;
    TestHost host;
};

// Six, eight and no digits: the neighbours of the short length, and the empty box.
TEST_F(NetScreens, CodesOfAnyOtherLengthAreRefused)
{
    for (const char *code : {"25300f", "25300ff0", ""}) {
        SCOPED_TRACE(code);
        ASSERT_NO_FATAL_FAILURE(submit_code(code));
        EXPECT_EQ(app()->screen, SCREEN_ERROR);
        EXPECT_STREQ(app()->error.text, "Invalid join code. It should be 7 or 13 digits long.");
        EXPECT_FALSE(app()->error.internal);
        // The first Escape leaves the error for the join screen and the second reaches the main
        // menu, where the next pass has to start.
        press(KEY_ESCAPE);
        EXPECT_EQ(app()->screen, SCREEN_JOIN);
        EXPECT_STREQ(app()->net.join_box.text, code);  // the text stays for mending
        press(KEY_ESCAPE);
        EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    }
    // The length is refused before a client is opened.
    EXPECT_EQ(wire.client_opens, 0);
}

TEST_F(NetScreens, TheBoxTakesHexadecimalDigitsOnly)
{
    host.click(app()->graphics.aspect / 2, 0.6f);
    host.frame();
    // G, x and the dash are dropped, and so is the capital F: what remains is 2, 5, 3, 0, 0 and
    // the two small f.
    for (const char *typed : {"2", "5", "G", "3", "x", "0", "0", "F", "f", "f", "-"})
        host.type(typed);
    host.frame();
    EXPECT_STREQ(app()->net.join_box.text, "25300ff");
    // Seven characters are there already, so six of the ten fit and the last four are dropped.
    for (int i = 0; i < 10; i++)
        host.type("a");
    host.frame();
    EXPECT_STREQ(app()->net.join_box.text, "25300ffaaaaaa");  // 13 at most
}

TEST_F(NetScreens, AShortAndALongCodeConnect)
{
    // The short code is the last address byte 25, port step 3 and id 00ff, with the first bytes c0
    // a8 00 filled in. The long one spells out 0a 00 00 05, then port step 0 and id beef. The
    // first address byte is stored lowest, which turns 0a 00 00 05 into 0x0500000a.
    const struct {
        const char *code;
        uint32_t address;
        uint16_t port, id;
    } cases[] = {
        {"25300ff", 0x2500a8c0, NET_BASE_PORT + 3, 0xff},
        {"0a0000050beef", 0x0500000a, NET_BASE_PORT, 0xbeef},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_NO_FATAL_FAILURE(submit_code(c.code));
        EXPECT_EQ(app()->screen, SCREEN_CONNECTING);
        EXPECT_EQ(app()->net.connect_step, CONNECT_WAIT);
        EXPECT_EQ(wire.client_address.address, c.address);
        EXPECT_EQ(wire.client_address.port, c.port);
        EXPECT_EQ(app()->link.link_id, c.id);
        press(KEY_ESCAPE);  // closes the client
        EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
        EXPECT_EQ(app()->link.client, nullptr);
    }
    // One close for each of the two codes; the count runs on across the loop.
    EXPECT_EQ(wire.client.closes, 2);
}

// The text comes from the failed open itself. Unlike a code of the wrong length, this error
// returns to the main menu.
TEST_F(NetScreens, AClientThatWillNotOpenShowsWhy)
{
    wire.open_fails = true;
    ASSERT_NO_FATAL_FAILURE(submit_code("25300ff"));
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "fake failure");
    EXPECT_EQ(app()->error.return_screen, SCREEN_MAIN_MENU);
}

TEST_F(NetScreens, LeavingThroughTheErrorScreenClosesEveryHandle)
{
    // hosting, a joiner that goes away mid-hello, the error, Escape
    game_init_default(&app()->game);
    host_start(app(), &host.platform().services);
    host.frame();
    ASSERT_EQ(app()->screen, SCREEN_HOST);
    // The frame after this accepts the joiner, so that the arrivals queued next belong to a
    // connection.
    wire.peer_waiting = true;
    host.frame();
    // A single byte of the message arrives before the joiner leaves, so the hello is never
    // complete.
    wire.server.arrivals.push_back({"\x06", 0});
    wire.server.arrivals.push_back({"", NET_PEER_LEFT});
    app()->link.client = FAKE_CLIENT;  // a stale client from an earlier join
    host.frames(2);
    ASSERT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "The other player left the game.");
    EXPECT_EQ(app()->link.server, FAKE_SERVER);  // the error screen itself changes nothing
    // The return to the main menu is what releases the handles, the stale client along with the
    // server.
    press(KEY_ESCAPE);
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(app()->link.server, nullptr);
    EXPECT_EQ(app()->link.client, nullptr);
    EXPECT_EQ(wire.server_closes, 1);
    EXPECT_EQ(wire.client.closes, 1);
}

TEST_F(NetScreens, TheHostScreenShowsTheCodeAndWaits)
{
    game_init_default(&app()->game);
    host_start(app(), &host.platform().services);
    host.frames(2);
    ASSERT_EQ(app()->screen, SCREEN_HOST);
    // grey text on the lines of the code (0.3) and of the waiting message (0.7)
    for (float y : {0.3f, 0.7f}) {
        // Counts the pixels of one row that are brighter than 100 and whose channels lie within 8
        // of each other, so coloured pixels do not count as text.
        int lit = 0;
        for (int x = 0; x < host.width(); x++) {
            Rgba p = host.pixel(x, int(y * float(host.height())));
            lit += p.r > 100 && abs(p.r - p.g) < 8 && abs(p.g - p.b) < 8;
        }
        EXPECT_GT(lit, 20) << "y " << y;
    }
    // Saves a picture for looking at by eye only when the variable names a path; otherwise the
    // step is skipped.
    if (const char *path = getenv("ZELKS_SAVE_HOST_SCREEN")) {
        EXPECT_TRUE(host.save_png(path));
    }
}

}  // namespace
