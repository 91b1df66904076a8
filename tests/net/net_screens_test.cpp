// The hosting and joining screens on the test host, over a scripted
// connection: the join box and its refusals, and that no connection
// outlives a return to the main menu.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

#include "tests/net/fake_wire.h"
#include "tests/net/net_support.h"
#include "tests/test_host.h"

namespace {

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
    void press(Key key)
    {
        host.press(key);
        host.frame();
    }
    // Main menu, "Local Network - Join", a code and Return.
    void submit_code(const char *code)
    {
        host.click(app()->graphics.aspect / 2, 0.6f);
        host.frame();
        ASSERT_EQ(app()->screen, SCREEN_JOIN);
        ASSERT_TRUE(app()->net.join_box.focused);
        app()->net.join_box.text[0] = 0;
        host.type(code);
        press(KEY_ENTER);
    }

    FakeWire wire;
    TestHost host;
};

TEST_F(NetScreens, CodesOfAnyOtherLengthAreRefused)
{
    for (const char *code : {"25300f", "25300ff0", ""}) {
        SCOPED_TRACE(code);
        ASSERT_NO_FATAL_FAILURE(submit_code(code));
        EXPECT_EQ(app()->screen, SCREEN_ERROR);
        EXPECT_STREQ(app()->error.text, "Invalid join code. It should be 7 or 13 digits long.");
        EXPECT_FALSE(app()->error.internal);
        press(KEY_ESCAPE);
        EXPECT_EQ(app()->screen, SCREEN_JOIN);
        EXPECT_STREQ(app()->net.join_box.text, code);  // the text stays for mending
        press(KEY_ESCAPE);
        EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    }
    EXPECT_EQ(wire.client_opens, 0);
}

// Back on the join screen the code typed before is kept, and selected:
// typing replaces it; Backspace, the arrows or a click in the box edit it.
TEST_F(NetScreens, TheCodeTypedBeforeComesBackSelected)
{
    const struct {
        const char *name;
        std::function<void(TestHost &, AppState *)> act;
        const char *text;
    } cases[] = {
        {"a digit typed replaces it", [](TestHost &h, AppState *) { h.type("7"); }, "7"},
        {"Backspace takes its last digit", [](TestHost &h, AppState *) { h.press(KEY_BACKSPACE); }, "25300f"},
        {"an arrow, then a digit added", [](TestHost &h, AppState *) { h.press(KEY_LEFT); h.type("a"); }, "25300ffa"},
        {"a click in the box, then a digit added",
         [](TestHost &h, AppState *a) {
             h.click(a->graphics.aspect / 2, 0.4f);
             h.type("1");
         },
         "25300ff1"},
        {"a character the box refuses", [](TestHost &h, AppState *) { h.type("x"); }, "25300ff"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(submit_code("25300ff"));
        ASSERT_EQ(app()->screen, SCREEN_CONNECTING);
        press(KEY_ESCAPE);
        host.click(app()->graphics.aspect / 2, 0.6f);
        host.frame();
        ASSERT_EQ(app()->screen, SCREEN_JOIN);
        EXPECT_TRUE(app()->net.join_box.focused);
        EXPECT_TRUE(app()->net.join_box.selected);
        EXPECT_STREQ(app()->net.join_box.text, "25300ff");
        c.act(host, app());
        host.frame();
        EXPECT_STREQ(app()->net.join_box.text, c.text);
        press(KEY_ESCAPE);
    }
}

// After a refused code the box has the focus again, the code selected.
TEST_F(NetScreens, ARefusedCodeCanBeTypedOverAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(submit_code("25300f"));
    ASSERT_EQ(app()->screen, SCREEN_ERROR);
    press(KEY_ESCAPE);
    ASSERT_EQ(app()->screen, SCREEN_JOIN);
    EXPECT_TRUE(app()->net.join_box.focused);
    EXPECT_TRUE(app()->net.join_box.selected);
    if (const char *path = getenv("ZELKS_SAVE_JOIN_SCREEN")) {
        EXPECT_TRUE(host.save_png(path));
    }
    host.type("25300ff");
    press(KEY_ENTER);
    EXPECT_EQ(app()->screen, SCREEN_CONNECTING);
    EXPECT_EQ(wire.client_address.port, NET_BASE_PORT + 3);
}

TEST_F(NetScreens, TheBoxTakesHexadecimalDigitsOnly)
{
    host.click(app()->graphics.aspect / 2, 0.6f);
    host.frame();
    for (const char *typed : {"2", "5", "G", "3", "x", "0", "0", "F", "f", "f", "-"})
        host.type(typed);
    host.frame();
    EXPECT_STREQ(app()->net.join_box.text, "25300ff");
    for (int i = 0; i < 10; i++)
        host.type("a");
    host.frame();
    EXPECT_STREQ(app()->net.join_box.text, "25300ffaaaaaa");  // 13 at most
}

TEST_F(NetScreens, AShortAndALongCodeConnect)
{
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
    EXPECT_EQ(wire.client.closes, 2);
}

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
    // hosting, a joiner that gets the game and goes away, the error, Escape
    game_init_default(&app()->game);
    host_start(app(), &host.platform().services, "Duel");
    host.frame();
    ASSERT_EQ(app()->screen, SCREEN_HOST);
    wire.peer_waiting = true;
    host.frame();
    wire.server.arrivals.push_back({framed(hello_bytes(wire.address.game_id)), 0});
    host.frames(2);
    ASSERT_EQ(app()->screen, SCREEN_GAME);
    wire.server.arrivals.push_back({"", NET_PEER_LEFT});
    app()->link.client = FAKE_CLIENT;  // a stale client from an earlier join
    host.frame();
    ASSERT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "The other player left the game.");
    EXPECT_EQ(app()->link.server, FAKE_SERVER);  // the error screen itself changes nothing
    press(KEY_ESCAPE);
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(app()->link.server, nullptr);
    EXPECT_EQ(app()->link.client, nullptr);
    EXPECT_EQ(wire.server_closes, 1);
    EXPECT_EQ(wire.client.closes, 1);
}

// At every text size: the map, the waiting message, the code and what the
// other player does, each in grey text on its line, none cut at the edges.
TEST_F(NetScreens, TheHostScreenShowsTheCodeAndWaits)
{
    game_init_default(&app()->game);
    host_start(app(), &host.platform().services, "Duel");
    host.frames(2);
    ASSERT_EQ(app()->screen, SCREEN_HOST);
    EXPECT_STREQ(app()->net.hosted_map, "Duel");
    Graphics *g = &app()->graphics;
    for (uint8_t size : {TEXT_SIZE_SMALL, TEXT_SIZE_MEDIUM, TEXT_SIZE_BIG}) {
        SCOPED_TRACE(int(size));
        font_rebake(g, &app()->scratch, &g->font, text_size_heights[size]);
        host.frame();
        for (float y : {0.8f, 0.7f, 0.3f, 0.2f}) {
            int lit = 0, at_edges = 0;
            for (int x = 0; x < host.width(); x++) {
                Rgba p = host.pixel(x, int(y * float(host.height())));
                bool grey = p.r > 100 && abs(p.r - p.g) < 8 && abs(p.g - p.b) < 8;
                lit += grey;
                at_edges += grey && (x < 8 || x >= host.width() - 8);
            }
            EXPECT_GT(lit, 20) << "y " << y;
            EXPECT_EQ(at_edges, 0) << "y " << y;
        }
        if (const char *path = getenv("ZELKS_SAVE_HOST_SCREEN")) {
            EXPECT_TRUE(host.save_png((std::string(path) + char('0' + size) + ".png").c_str()));
        }
    }
}

}  // namespace
