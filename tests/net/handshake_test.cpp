// Hosting and joining step by step over a scripted connection: what each
// side sends, every refusal, a stranger's failures, the time limits, the
// game in several messages and every error screen.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "net/net.h"
#include "screens/screens.h"
#include "tests/game/rules_support.h"
#include "tests/net/fake_wire.h"
#include "tests/net/net_support.h"
#include "tests/worst_board.h"

namespace {

// Runs the net code against a FakeWire with no real time passing: a test queues arrivals, `frame`
// runs one net_tick, and the app's state and the wire's counters show what came of it. `map` keeps
// the starting game untouched, to restore from and compare with, since hosting and playing change
// `app->game`.
class Handshake : public testing::Test {
protected:
    void SetUp() override
    {
        // Both are dereferenced below, so a null one has to end the set-up here.
        ASSERT_TRUE(app && map);
        fake_wire = &wire;
        services = fake_services();
        set_up_game(map.get(), 4, 3, {{0, 0, 0}, {3, 2, 1}});
        // TheJoinerPlaysThePlayerTheHostNamed looks for this number again in the game the joiner
        // has read.
        map->turn_points = map->points = 150;
        memcpy(&app->game, map.get(), sizeof *map);
    }
    // `wire` is a member and dies with the fixture, so the global pointer must not outlive it.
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
        // Takes two frames: the first accepts the peer and starts a receive, the second reads the
        // hello and acts on it. The ASSERTs leave only this function, so a caller has to check for
        // a fatal failure itself before going on.
        wire.peer_waiting = true;
        frame();
        ASSERT_EQ(app->net.host_step, HOST_WAIT_HELLO);
        ASSERT_TRUE(app->link.receiving);
        wire.server.arrivals.push_back({framed(hello), 0});
        frame();
    }
    // In this file `internal` is expected with the texts that begin with "Error reading game".
    // Refusals, failed connections and time limits come without it.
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
    // Handles as an earlier game could leave them. host_start has to close both before it hosts,
    // which the two close counts show.
    app->link.server = FAKE_SERVER;
    app->link.client = FAKE_CLIENT;
    app->link.receiving = 1;
    host_start(app.get(), &services, "Duel");
    EXPECT_EQ(wire.server_closes, 1);
    EXPECT_EQ(wire.client.closes, 1);
    EXPECT_EQ(wire.server_opens, 1);
    // The fake returns the same handle for each successful open, so this line alone could not tell
    // the new server from the old; the open and close counts above do that.
    EXPECT_EQ(app->link.server, FAKE_SERVER);
    EXPECT_EQ(app->link.client, nullptr);
    EXPECT_FALSE(app->link.receiving);
    EXPECT_EQ(app->screen, SCREEN_HOST);
    EXPECT_EQ(app->net.host_step, HOST_WAIT_PEER);
    EXPECT_EQ(app->link.link_id, wire.address.game_id);
    EXPECT_EQ(app->game.mode, uint32_t(MODE_NETWORK));
    // Only the range is checked, as no particular player is expected. Tests that need a certain
    // one set it after host_start.
    EXPECT_LT(app->game.controlled_player, PLAYER_COUNT);
}

TEST_F(Handshake, HostingWithoutAServerShowsWhy)
{
    wire.open_fails = true;
    host_start(app.get(), &services, "Duel");
    // The text is the wire's `error`, which reaches the screen through the last_error service.
    expect_error("fake failure", SCREEN_MAIN_MENU, false);
    EXPECT_EQ(app->link.server, nullptr);
}

TEST_F(Handshake, TheJoinerGetsTheGameAsTheOtherPlayer)
{
    for (uint8_t host_player = 0; host_player < PLAYER_COUNT; host_player++) {
        SCOPED_TRACE(testing::Message() << "host plays " << int(host_player));
        // The round before ended in a running game, so both the wire and the app's game start
        // afresh.
        wire = FakeWire();
        memcpy(&app->game, map.get(), sizeof *map);
        host_start(app.get(), &services, "Duel");
        // Set after host_start, so that it overrides whatever player hosting left there and both
        // seats get tried.
        app->game.controlled_player = host_player;
        ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
        EXPECT_EQ(app->net.host_step, HOST_SEND_GAME);
        EXPECT_TRUE(app->link.sending);
        // the one joiner: nobody else gets in, and it is listened to from here on
        EXPECT_FALSE(wire.listening);
        EXPECT_TRUE(app->link.receiving);
        // No send limit is scripted, so the whole game goes out within this frame.
        frame();
        EXPECT_EQ(app->screen, SCREEN_GAME);
        EXPECT_EQ(app->game.controlled_player, host_player);
        // With two players, host 0 makes the joiner 1 and the reverse. The bytes sent must name
        // the joiner's number while the host's own game keeps the host's.
        uint8_t joiner = uint8_t(1 - host_player);
        EXPECT_EQ(wire.server.sent, game_answer(game_bytes(map.get(), joiner)));
        EXPECT_EQ(wire.server.closes, 0);
    }
}

TEST_F(Handshake, RefusedJoinersLeaveTheHostWaitingForTheNext)
{
    // Each case gives the hello's payload, the raw bytes of the answer and what the host prints. A
    // wrong or missing id is answered with an empty message, 00 00 00 00, and a wrong version with
    // a message of one byte, 01 00 00 00 00; the joining side tells the two refusals apart by that
    // length. The hello cut to four bytes keeps its id but only part of its version, which then
    // counts as 0.
    const struct {
        const char *name;
        std::string hello;
        std::string answer;
        const char *console;
    } cases[] = {
        {"wrong game id", hello_bytes(uint16_t(wire.address.game_id + 1), NET_VERSION), le32(0), ""},
        {"empty hello", "", le32(0), ""},
        {"an older game, version 2", hello_bytes(wire.address.game_id, 2), le32(1) + std::string(1, '\0'),
         "Version mismatch. They've got 2, but we've got 3.\n"},
        {"a newer game", hello_bytes(wire.address.game_id, 4), le32(1) + std::string(1, '\0'),
         "Version mismatch. They've got 4, but we've got 3.\n"},
        {"version cut short", hello_bytes(wire.address.game_id).substr(0, 4), le32(1) + std::string(1, '\0'),
         "Version mismatch. They've got 0, but we've got 3.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new FakeWire has the same default address, so the ids built into the cases above still
        // fit.
        wire = FakeWire();
        host_start(app.get(), &services, "Duel");
        // the capture's file goes whatever the hello does
        testing::internal::CaptureStdout();
        joiner_says(c.hello);
        std::string console = testing::internal::GetCapturedStdout();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(console, c.console);
        EXPECT_EQ(app->screen, SCREEN_HOST);
        EXPECT_EQ(app->net.host_step, HOST_WAIT_PEER);
        EXPECT_EQ(wire.server.sent, c.answer);
        // The prefix and payload go out in a single call. The peer is already closed when this
        // frame ends, so no part of the answer can wait for a later one.
        EXPECT_EQ(wire.server.send_calls, 1);
        EXPECT_EQ(wire.server.closes, 1);
        EXPECT_TRUE(wire.listening);

        // the same join code serves the next joiner
        wire.server.sent.clear();
        ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
        frame();
        EXPECT_EQ(app->screen, SCREEN_GAME);
    }
}

TEST_F(Handshake, AJoinerSilentForTenSecondsIsDropped)
{
    host_start(app.get(), &services, "Duel");
    wire.peer_waiting = true;
    frame();
    // The prefix announces HELLO_SIZE bytes and one follows, which leaves the receive half done.
    wire.server.arrivals.push_back({le32(HELLO_SIZE) + "\x01", 0});  // then nothing more
    // These 19 half seconds make 9.5 s, still under the limit; the frame after the checks brings
    // it to 10. Halves add up exactly in a float, so the border is sharp.
    frames(19, 0.5f);
    EXPECT_EQ(app->net.host_step, HOST_WAIT_HELLO);
    EXPECT_EQ(wire.server.closes, 0);
    frame(0.5f);
    EXPECT_EQ(app->net.host_step, HOST_WAIT_PEER);
    EXPECT_EQ(wire.server.closes, 1);
    EXPECT_FALSE(app->link.receiving);
    // The four bytes of the prefix had been read. They must be forgotten, or the next joiner's
    // message would not be read from its own start.
    EXPECT_EQ(app->link.prefix_count, 0);
    EXPECT_EQ(app->screen, SCREEN_HOST);

    // the half-read hello leaves nothing behind for the next joiner
    ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
    EXPECT_EQ(app->net.host_step, HOST_SEND_GAME);
}

// Whatever goes wrong with a connection before its hello was accepted, it is
// a stranger's: it is dropped, standard output says why, and the same code
// serves the next joiner.
TEST_F(Handshake, AStrangersFailureDropsItAndTheHostWaitsOn)
{
    // The size in the last text is the start of the HTTP request read as a length: "GET " is 47 45
    // 54 20, in little-endian order 0x20544547, or 542393671.
    const struct {
        const char *name;
        FakeArrival arrival;
        const char *console;
    } cases[] = {
        {"it closes", {"", NET_PEER_LEFT}, "Dropped a joiner before its hello: The other player left the game.\n"},
        {"its connection fails", {"", -1}, "Dropped a joiner before its hello: fake failure\n"},
        {"it speaks another protocol", {"GET / HTTP/1.1\r\n", 0},
         "Dropped a joiner before its hello: Error receiving data: size of 542393671 exceeds maximum receive "
         "size of 65536\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wire = FakeWire();
        host_start(app.get(), &services, "Duel");
        wire.peer_waiting = true;
        frame();
        wire.server.arrivals.push_back(c.arrival);
        testing::internal::CaptureStdout();
        frame();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
        EXPECT_EQ(app->screen, SCREEN_HOST) << app->error.text;
        EXPECT_EQ(app->net.host_step, HOST_WAIT_PEER);
        EXPECT_EQ(wire.server.closes, 1);
        EXPECT_EQ(wire.server.sent, "");  // a stranger gets no answer
        EXPECT_TRUE(wire.listening);

        ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
        frame();
        EXPECT_EQ(app->screen, SCREEN_GAME);
    }
}

TEST_F(Handshake, TheLargestGameGoesInTwoFullMessages)
{
    worst_board_fill(&app->game);
    std::vector<Game> sent(1);
    // Saved before hosting touches the game, because the joiner should get exactly this state with
    // player 1 in control.
    memcpy(&sent[0], &app->game, sizeof app->game);
    host_start(app.get(), &services, "Big");
    app->game.controlled_player = 0;
    // the system takes a little at a time
    wire.server.send_limits = std::deque<int32_t>(40, 4000);
    ASSERT_NO_FATAL_FAILURE(joiner_says(hello_bytes(wire.address.game_id, NET_VERSION)));
    // The loop stops as soon as the screen changes; the bound of 60 is there to end a send that
    // never finishes.
    for (int i = 0; i < 60 && app->screen == SCREEN_HOST; i++) {
        EXPECT_EQ(app->net.host_step, HOST_SEND_GAME);
        frame();
    }
    EXPECT_EQ(app->screen, SCREEN_GAME);
    std::string game = game_bytes(&sent[0], 1);
    ASSERT_EQ(game.size(), size_t(MAP_FORMAT_MAX_SIZE));
    std::string stream = le32(uint32_t(game.size())) + game;
    // The game's length and bytes form one stream of 70026 bytes, cut at 65536, so the second
    // message carries 4490. The cut is written out here and then compared with game_answer, which
    // other tests rely on to build their answers.
    EXPECT_EQ(wire.server.sent, framed(stream.substr(0, MAX_MESSAGE_SIZE)) + framed(stream.substr(MAX_MESSAGE_SIZE)));
    EXPECT_EQ(wire.server.sent, game_answer(game));
}

// Turns the fixture to the joining side. The base set-up still provides the wire, the services and
// `map`, but the app's game is then cleared, so whatever it holds at the end of a test has come
// over the wire.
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
    // A fresh joiner on the connecting screen, the connect under way.
    void start_connecting()
    {
        wire = FakeWire();
        // The reset comes before the handle is set, so that the fake client is in place whatever
        // the reset does to handles. The link id from SetUp has to survive it, since `connect`
        // still expects 0x1234 in the hello.
        link_reset(&app->link);
        app->link.client = FAKE_CLIENT;
        app->screen = SCREEN_CONNECTING;
        app->net.connect_step = CONNECT_WAIT;
        app->net.connect_time = 0;
    }
    // Connected, the hello out and the answer awaited.
    void connect()
    {
        // A connect result of 0 keeps the step where it is and 1 completes it. The hello leaves in
        // a frame of its own, so the three frames end in CONNECT_WAIT, CONNECT_SEND_HELLO and
        // CONNECT_WAIT_ANSWER.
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
    wire.client.arrivals.push_back({game_answer(game_bytes(map.get(), 1)), 0});
    frame();
    EXPECT_EQ(app->screen, SCREEN_GAME);
    EXPECT_EQ(app->game.mode, uint32_t(MODE_NETWORK));
    EXPECT_EQ(app->game.controlled_player, 1);
    EXPECT_EQ(app->game.turn_state, uint32_t(TURN_PLANNING));
    EXPECT_EQ(app->game.points, 150u);
    // Written out again for the same player, the game must give the very bytes that were sent,
    // which also covers what the lines above don't check one by one.
    EXPECT_EQ(game_bytes(&app->game, 1), game_bytes(map.get(), 1));
    EXPECT_EQ(app->link.client, FAKE_CLIENT);
    EXPECT_TRUE(app->link.receiving);  // listening from here to the game's end
}

// The largest map, its parts arriving a few bytes a frame: the joiner waits
// on the connecting screen until the last one is in.
TEST_F(Joining, TheLargestGameArrivesInItsParts)
{
    std::vector<Game> big(1);
    worst_board_fill(&big[0]);
    std::string stream = game_answer(game_bytes(&big[0], 0));
    ASSERT_NO_FATAL_FAILURE(connect());
    // Pieces of 3000 pay no heed to the border between the messages. The first message ends at
    // byte 65540, inside the piece that starts at 63000, so one arrival holds the end of one part
    // and the start of the next.
    for (size_t at = 0; at < stream.size(); at += 3000)
        wire.client.arrivals.push_back({stream.substr(at, 3000), 0});
    bool second_part_awaited = false;
    for (int i = 0; i < 200 && app->screen == SCREEN_CONNECTING; i++) {
        frame();
        // The state looked for lies between the two parts and is gone when the loop ends, so a
        // sighting in any frame is kept.
        second_part_awaited |= app->net.connect_step == CONNECT_RECEIVE_GAME && app->link.continues;
    }
    EXPECT_TRUE(second_part_awaited);
    ASSERT_EQ(app->screen, SCREEN_GAME) << app->error.text;
    EXPECT_EQ(game_bytes(&app->game, 0), game_bytes(&big[0], 0));
}

TEST_F(Joining, EveryAnswerButAGameEndsTheJoin)
{
    std::string newer = game_bytes(map.get(), 0);
    // Byte 0 holds the format version, where 2 is expected, and byte 9 the controlled player. The
    // rest stays valid, so each copy fails for its one reason.
    newer[0] = 3;
    std::string nobody = game_bytes(map.get(), 0);
    nobody[9] = char(255);
    std::string small = game_bytes(map.get(), 0);
    std::string whole = le32(uint32_t(small.size())) + small;
    std::string largest = std::string(MAP_FORMAT_MAX_SIZE, '\0');
    // Both streams are a length followed by the game. `whole` is 4 + 52 = 56 bytes and `two_parts`
    // is 4 + 70022 = 70026, which leaves 4490 for the second message. One byte too many gives the
    // 57 and 4491 in the texts below.
    std::string two_parts = le32(MAP_FORMAT_MAX_SIZE) + largest;
    // The length of the answer decides first: nothing means a wrong code and one byte a version
    // refusal. From two bytes on it is read as the start of a game, so "ab" fails because it is
    // too short for the game's length.
    const struct {
        const char *name;
        std::string answer;  // as it comes on the wire
        const char *text;
        uint32_t return_screen;
        bool internal;
        bool client_kept;
    } cases[] = {
        {"empty", framed(""), "Wrong join code.", SCREEN_JOIN, false, false},
        {"one byte", framed("?"), "You have incompatible versions of the game.", SCREEN_MAIN_MENU, false, false},
        {"two bytes", framed("ab"), "Error reading game: Nothing left to read (reading u32).", SCREEN_MAIN_MENU,
         true, true},
        {"a game larger than any map", framed(le32(MAP_FORMAT_MAX_SIZE + 1) + small),
         "Error reading game: a game of 70023 bytes is larger than any map (70022).", SCREEN_MAIN_MENU, true, true},
        {"a first part longer than the game", framed(whole + "x"),
         "Error reading game: a part of 57 bytes came where 56 were due.", SCREEN_MAIN_MENU, true, true},
        {"a second part longer than the rest", framed(two_parts.substr(0, MAX_MESSAGE_SIZE)) +
                                                   framed(two_parts.substr(MAX_MESSAGE_SIZE) + "x"),
         "Error reading game: a part of 4491 bytes came where 4490 were due.", SCREEN_MAIN_MENU, true, true},
        {"an empty game", framed(le32(0)), "Error reading game: Nothing left to read (reading u32).",
         SCREEN_MAIN_MENU, true, true},
        {"another format version", game_answer(newer), "Error reading game: Version mismatch (3, expected 2).",
         SCREEN_MAIN_MENU, true, true},
        {"no player to play", game_answer(nobody), "Error reading game: Invalid controlled player (255)",
         SCREEN_MAIN_MENU, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start_connecting();
        ASSERT_NO_FATAL_FAILURE(connect());
        wire.client.arrivals.push_back({c.answer, 0});
        // Three frames leave room for the answer that comes in two messages.
        frames(3);
        expect_error(c.text, c.return_screen, c.internal);
        // a refusal closes the client; a broken game leaves it to the main menu
        EXPECT_EQ(app->link.client != nullptr, c.client_kept);
        EXPECT_EQ(wire.client.closes, c.client_kept ? 0 : 1);
    }
}

TEST_F(Joining, AFailedConnectReturnsToTheJoinScreen)
{
    // A negative result ends the join in the same frame, and the client is closed once.
    wire.connect_result = -1;
    frame();
    expect_error("fake failure", SCREEN_JOIN, false);
    EXPECT_EQ(app->link.client, nullptr);
    EXPECT_EQ(wire.client.closes, 1);
}

// No machine at the address, or none that answers the hello: ten seconds of
// the game's time, then the join screen again. Once the answer has begun,
// only a stall ends the wait.
TEST_F(Joining, NoAnswerInTenSecondsGivesUp)
{
    const struct {
        const char *name;
        int32_t connect_result;
        std::string answer_begun;
    } cases[] = {
        {"the connect never completes", 0, ""},
        {"the hello is never answered", 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start_connecting();
        wire.connect_result = c.connect_result;
        // The ten seconds cover the connect and the wait for an answer together. In the second
        // case the first frame already connects, yet the limit still falls on the twentieth frame,
        // so connecting must not restart the clock.
        frames(19, 0.5f);
        EXPECT_EQ(app->screen, SCREEN_CONNECTING);
        frame(0.5f);
        expect_error("No game answered at that code.", SCREEN_JOIN, false);
        EXPECT_EQ(app->link.client, nullptr);
        EXPECT_EQ(wire.client.closes, 1);
        // The focus has to be back in the box, as the player is expected to enter another code.
        EXPECT_TRUE(app->net.join_box.focused);
    }
}

TEST_F(Joining, AnAnswerBegunIsWaitedForUntilItStalls)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // A length of 100 with a single byte behind it: the answer has begun, which lifts the
    // ten-second limit, but it can never be completed.
    wire.client.arrivals.push_back({le32(100) + "\x10", 0});
    frame();
    // The stall is counted from the frame that read those bytes: 59 half seconds make 29.5 s, and
    // one more reaches 30.
    frames(59, 0.5f);  // far past the ten seconds
    EXPECT_EQ(app->screen, SCREEN_CONNECTING);
    frame(0.5f);
    expect_error("The connection to the other player stalled: nothing moved for 30 seconds.", SCREEN_MAIN_MENU,
                 false);
}

}  // namespace
