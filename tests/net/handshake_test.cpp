// Hosting and joining step by step over a scripted connection: what each
// side sends, every refusal, the hello's time limit and every error screen.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "net/net.h"
#include "screens/screens.h"
#include "tests/game/rules_support.h"
#include "tests/net/fake_wire.h"
#include "tests/net/net_support.h"

namespace {

class Handshake : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app && map);
        fake_wire = &wire;
        services = fake_services();
        set_up_game(map.get(), 4, 3, {{0, 0, 0}, {3, 2, 1}});
        map->turn_points = map->points = 150;
        memcpy(&app->game, map.get(), sizeof *map);
    }
    void TearDown() override { fake_wire = nullptr; }

    // One frame as the frame function runs it: the pump, then the screen.
    void frame(float dt = 1.0f / 60) { net_tick(app.get(), &services, dt); }
    void frames(int n, float dt = 1.0f / 60)
    {
        for (int i = 0; i < n; i++)
            frame(dt);
    }
    // A joiner connects and its hello arrives.
    void joiner_says(const std::string &hello)
    {
        wire.peer_waiting = true;
        frame();
        ASSERT_EQ(app->net.host_step, HOST_WAIT_HELLO);
        ASSERT_TRUE(app->link.receiving);
        wire.server.arrivals.push_back({framed(hello), 0});
        frame();
    }
    void expect_error(const char *text, uint32_t return_screen, bool internal)
    {
        EXPECT_EQ(app->screen, SCREEN_ERROR);
        EXPECT_STREQ(app->error.text, text);
        EXPECT_EQ(app->error.return_screen, return_screen);
        EXPECT_EQ(app->error.internal, internal);
    }

    Zeroed<AppState> app = zeroed<AppState>();
    PlatformServices services;
    Zeroed<Game> map = zeroed<Game>();
    FakeWire wire;
};

TEST_F(Handshake, HostingReplacesAnyHandleLeftFromBefore)
{
    app->link.server = FAKE_SERVER;
    app->link.client = FAKE_CLIENT;
    app->link.receiving = 1;
    host_start(app.get(), &services);
    EXPECT_EQ(wire.server_closes, 1);
    EXPECT_EQ(wire.client.closes, 1);
    EXPECT_EQ(wire.server_opens, 1);
    EXPECT_EQ(app->link.server, FAKE_SERVER);
    EXPECT_EQ(app->link.client, nullptr);
    EXPECT_FALSE(app->link.receiving);
    EXPECT_EQ(app->screen, SCREEN_HOST);
    EXPECT_EQ(app->net.host_step, HOST_WAIT_PEER);
    EXPECT_EQ(app->link.link_id, wire.address.game_id);
    EXPECT_EQ(app->game.mode, uint32_t(MODE_NETWORK));
    EXPECT_LT(app->game.controlled_player, PLAYER_COUNT);
}

TEST_F(Handshake, HostingWithoutAServerShowsWhy)
{
    wire.open_fails = true;
    host_start(app.get(), &services);
    expect_error("fake failure", SCREEN_MAIN_MENU, false);
    EXPECT_EQ(app->link.server, nullptr);
}

TEST_F(Handshake, TheJoinerGetsTheGameAsTheOtherPlayer)
{
    for (uint8_t host_player = 0; host_player < PLAYER_COUNT; host_player++) {
        SCOPED_TRACE(testing::Message() << "host plays " << int(host_player));
        wire = FakeWire();
        memcpy(&app->game, map.get(), sizeof *map);
        host_start(app.get(), &services);
        app->game.controlled_player = host_player;
        ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
        EXPECT_EQ(app->net.host_step, HOST_SEND_GAME);
        EXPECT_TRUE(app->link.sending);
        frame();
        EXPECT_EQ(app->screen, SCREEN_GAME);
        EXPECT_EQ(app->game.controlled_player, host_player);
        uint8_t joiner = uint8_t(1 - host_player);
        EXPECT_EQ(wire.server.sent, framed(game_bytes(map.get(), joiner)));
        EXPECT_EQ(wire.server.closes, 0);
    }
}

TEST_F(Handshake, RefusedJoinersLeaveTheHostWaitingForTheNext)
{
    const struct {
        const char *name;
        std::string hello;
        std::string answer;
        const char *console;
    } cases[] = {
        {"wrong game id", hello_bytes(uint16_t(wire.address.game_id + 1), NET_VERSION), le32(0), ""},
        {"empty hello", "", le32(0), ""},
        {"other version", hello_bytes(wire.address.game_id, 3), le32(1) + std::string(1, '\0'),
         "Version mismatch. They've got 3, but we've got 2.\n"},
        {"version cut short", hello_bytes(wire.address.game_id, 2).substr(0, 4), le32(1) + std::string(1, '\0'),
         "Version mismatch. They've got 0, but we've got 2.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wire = FakeWire();
        host_start(app.get(), &services);
        testing::internal::CaptureStdout();
        ASSERT_NO_FATAL_FAILURE(joiner_says(c.hello));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
        EXPECT_EQ(app->screen, SCREEN_HOST);
        EXPECT_EQ(app->net.host_step, HOST_WAIT_PEER);
        EXPECT_EQ(wire.server.sent, c.answer);
        EXPECT_EQ(wire.server.send_calls, 1);
        EXPECT_EQ(wire.server.closes, 1);

        // the same join code serves the next joiner
        wire.server.sent.clear();
        ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
        frame();
        EXPECT_EQ(app->screen, SCREEN_GAME);
    }
}

TEST_F(Handshake, AJoinerSilentForTenSecondsIsDropped)
{
    host_start(app.get(), &services);
    wire.peer_waiting = true;
    frame();
    wire.server.arrivals.push_back({le32(HELLO_SIZE) + "\x01", 0});  // then nothing more
    frames(19, 0.5f);
    EXPECT_EQ(app->net.host_step, HOST_WAIT_HELLO);
    EXPECT_EQ(wire.server.closes, 0);
    frame(0.5f);
    EXPECT_EQ(app->net.host_step, HOST_WAIT_PEER);
    EXPECT_EQ(wire.server.closes, 1);
    EXPECT_FALSE(app->link.receiving);
    EXPECT_EQ(app->link.prefix_count, 0);
    EXPECT_EQ(app->screen, SCREEN_HOST);

    // the half-read hello leaves nothing behind for the next joiner
    ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
    EXPECT_EQ(app->net.host_step, HOST_SEND_GAME);
}

TEST_F(Handshake, AGameTooLargeForAMessageEndsHosting)
{
    set_up_game(&app->game, MAX_GRID_SIZE, MAX_GRID_SIZE, {});
    for (uint32_t i = 0; i < MAX_ZELKS; i++)
        app->game.zelks[app->game.zelk_count++] = {{uint16_t(i % 100), uint16_t(i / 100)}, {}, uint8_t(i % 2), 0};
    host_start(app.get(), &services);
    ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
    EXPECT_EQ(app->screen, SCREEN_ERROR);
    EXPECT_EQ(strncmp(app->error.text, "Error sending game: Ran out of space", 36), 0) << app->error.text;
    EXPECT_TRUE(app->error.internal);
    EXPECT_EQ(app->error.return_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(wire.server_closes, 1);
    EXPECT_EQ(app->link.server, nullptr);
    EXPECT_FALSE(app->link.sending);
}

class Joining : public Handshake {
protected:
    void SetUp() override
    {
        Handshake::SetUp();
        memset(&app->game, 0, sizeof app->game);
        app->link.client = FAKE_CLIENT;
        app->link.link_id = 0x1234;
        app->screen = SCREEN_CONNECTING;
    }
    // Connected, the hello out and the answer awaited.
    void connect()
    {
        wire.connect_result = 0;
        frame();
        EXPECT_EQ(app->net.connect_step, CONNECT_WAIT);
        wire.connect_result = 1;
        frame();
        EXPECT_EQ(app->net.connect_step, CONNECT_SEND_HELLO);
        frame();
        ASSERT_EQ(app->net.connect_step, CONNECT_WAIT_ANSWER);
        ASSERT_TRUE(app->link.receiving);
        EXPECT_EQ(wire.client.sent, framed(hello_bytes(0x1234, NET_VERSION)));
    }
};

TEST_F(Joining, TheJoinerPlaysThePlayerTheHostNamed)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    wire.client.arrivals.push_back({framed(game_bytes(map.get(), 1)), 0});
    frame();
    EXPECT_EQ(app->screen, SCREEN_GAME);
    EXPECT_EQ(app->game.mode, uint32_t(MODE_NETWORK));
    EXPECT_EQ(app->game.controlled_player, 1);
    EXPECT_EQ(app->game.turn_state, uint32_t(TURN_PLANNING));
    EXPECT_EQ(app->game.points, 150u);
    EXPECT_EQ(game_bytes(&app->game, 1), game_bytes(map.get(), 1));
    EXPECT_EQ(app->link.client, FAKE_CLIENT);
}

TEST_F(Joining, EveryAnswerButAGameEndsTheJoin)
{
    std::string newer = game_bytes(map.get(), 0);
    newer[0] = 3;
    std::string nobody = game_bytes(map.get(), 0);
    nobody[9] = char(255);
    const struct {
        const char *name;
        std::string answer;
        const char *text;
        uint32_t return_screen;
        bool internal;
        bool client_kept;
    } cases[] = {
        {"empty", "", "Wrong join code.", SCREEN_JOIN, false, false},
        {"one byte", "?", "You have incompatible versions of the game.", SCREEN_MAIN_MENU, false, false},
        {"two bytes", "ab", "Error reading game: Nothing left to read (reading u32).", SCREEN_MAIN_MENU, true, true},
        {"another format version", newer, "Error reading game: Version mismatch (3, expected 2).",
         SCREEN_MAIN_MENU, true, true},
        {"no player to play", nobody, "Error reading game: Invalid controlled player (255)", SCREEN_MAIN_MENU,
         true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wire = FakeWire();
        app->link.client = FAKE_CLIENT;
        app->screen = SCREEN_CONNECTING;
        app->net.connect_step = CONNECT_WAIT;
        ASSERT_NO_FATAL_FAILURE(connect());
        wire.client.arrivals.push_back({framed(c.answer), 0});
        frame();
        expect_error(c.text, c.return_screen, c.internal);
        // a refusal closes the client; a broken game leaves it to the main menu
        EXPECT_EQ(app->link.client != nullptr, c.client_kept);
        EXPECT_EQ(wire.client.closes, c.client_kept ? 0 : 1);
    }
}

TEST_F(Joining, AFailedConnectReturnsToTheJoinScreen)
{
    wire.connect_result = -1;
    frame();
    expect_error("fake failure", SCREEN_JOIN, false);
    EXPECT_EQ(app->link.client, nullptr);
    EXPECT_EQ(wire.client.closes, 1);
}

}  // namespace
