// Scripted peers on raw sockets against a real host and a real joiner on
// the test host. Whatever the other side sends, the game ends in a clear
// message or goes on waiting, and Escape always leads back to the main menu
// with every handle closed.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

#include "net/net.h"
#include "serial/serial.h"
#include "tests/game/rules_support.h"
#include "tests/net/fake_wire.h"
#include "tests/net/net_support.h"
#include "tests/test_host.h"

namespace {

// Bytes that look like nothing the game sends, from a fixed seed.
std::string garbage(size_t size, uint32_t seed)
{
    std::string bytes;
    for (size_t i = 0; i < size; i++) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after a few
        // steps. A fixed seed gives the same bytes on each run, so a failing case can be repeated.
        bytes += char(seed >> 16);
    }
    return bytes;
}

const std::string READY = "READY";
// `host` puts this id in place of the link's own, and a joining game gets it as the last four
// digits of the code typed in.
const uint16_t GAME_ID = 0x1234;

// Whether the game must end in an error screen with this text, or go on
// waiting on the screen it is on.
struct Outcome {
    const char *error;   // null: waiting
    uint32_t screen;     // while waiting
};

// Declared ahead because `run` takes a case while a case's script takes a HostilePeer.
struct HostileCase;

// Public throughout: the scripts of the case tables drive it.
class HostilePeer : public testing::Test {
public:
    void SetUp() override
    {
        game.platform().services = loopback_services();
        game.frame();
    }
    void TearDown() override
    {
        link_release(&app()->link, &game.platform().services);
        // A descriptor that was closed is set to -1, so none is closed twice, which could hit an
        // unrelated file that got the same number. What an aborted script left open is closed
        // here.
        for (int fd : {peer, second, listener})
            if (fd >= 0)
                close(fd);
    }
    AppState *app() { return game.app(); }
    // Frames of `dt` seconds until `done`, at most `count` of them.
    template <typename F> bool frames_until(F done, int count = 600, double dt = 1.0 / 60)
    {
        // The condition is tested after a frame, so at least one runs even if it holds already.
        // The short sleep gives the real sockets time to deliver, while the game's clock moves by
        // `dt` alone: 600 frames at 1/60 are ten seconds for the game but only about 0.12 s of
        // sleep.
        for (int i = 0; i < count; i++) {
            game.frame(dt);
            if (done())
                return true;
            usleep(200);
        }
        return false;
    }
    void frames_for(double seconds, double dt = 0.25) { game.run_for(seconds, dt); }

    // This game hosts the built-in map and plays player 0.
    void host()
    {
        game_init_default(&app()->game);
        host_start(app(), &game.platform().services);
        ASSERT_EQ(app()->screen, SCREEN_HOST) << app()->error.text;
        // Set after host_start, which takes the id from the opened server's address. Replacing it
        // lets a script send a hello that is known beforehand.
        app()->link.link_id = GAME_ID;
        // With the host fixed as player 0 the peer is player 1, and the scripted turns are written
        // for that side.
        app()->game.controlled_player = 0;
    }
    void connect()
    {
        peer = raw_connect(app()->link.local_address.port);
        ASSERT_GE(peer, 0);
        // Waiting for the accept makes a script's bytes and its time limits start from the hello
        // step.
        ASSERT_TRUE(frames_until([&] { return app()->net.host_step == HOST_WAIT_HELLO; }));
    }
    // A peer that joins properly and reads the game.
    void join()
    {
        ASSERT_NO_FATAL_FAILURE(connect());
        ASSERT_TRUE(raw_send(peer, framed(hello_bytes(GAME_ID))));
        ASSERT_TRUE(frames_until([&] { return app()->screen == SCREEN_GAME; }));
        std::string length = raw_receive(peer, 4);
        ASSERT_EQ(length.size(), 4u);
        // Three bytes are enough, since a message has at most 65536 bytes and the fourth byte of
        // its length is zero. The game has to be read to its end here, or host_ready would find
        // the rest of it where it expects "READY".
        uint32_t size = uint8_t(length[0]) | uint8_t(length[1]) << 8 | uint8_t(length[2]) << 16;
        ASSERT_EQ(raw_receive(peer, size).size(), size);
    }
    // The host ends planning; its "READY" reaches the peer.
    void host_ready()
    {
        game.press(KEY_SPACE);
        game.frames(2);
        ASSERT_EQ(app()->game.turn_state, uint32_t(TURN_WAIT_READY));
        // Nine bytes: four of prefix and five of "READY".
        ASSERT_EQ(raw_receive(peer, 9), framed(READY));
    }
    void peer_sends(const std::string &bytes) { ASSERT_TRUE(raw_send(peer, bytes)); }
    // Bytes one by one, a second of the game's time apart, until the other
    // side stops listening.
    void drip(const std::string &bytes)
    {
        // A failed send is an expected end and no error, because the other side may drop a slow
        // peer halfway.
        for (size_t i = 0; i < bytes.size() && raw_send(peer, bytes.substr(i, 1)); i++)
            frames_for(1);
    }

    // This game joins a scripted host listening on the first game port.
    void join_scripted_host()
    {
        // Port digit 0 in the code typed below means NET_BASE_PORT, so no other port will do for
        // the listener.
        listener = raw_listen(NET_BASE_PORT);
        ASSERT_GE(listener, 0) << "the first game port is taken";
        // This needs the main menu on the screen, and the point has to hit its way to the join
        // screen. After a change to the menu's layout, the assert below is the one that fails.
        game.click(app()->graphics.aspect / 2, 0.6f);
        game.frame();
        ASSERT_EQ(app()->screen, SCREEN_JOIN);
        game.type("7f00000101234");  // 127.0.0.1, port digit 0, game id 1234
        game.press(KEY_ENTER);
        game.frame();
        ASSERT_EQ(app()->screen, SCREEN_CONNECTING);
        peer = raw_accept(listener);
        ASSERT_GE(peer, 0);
        std::string hello;
        // The hello may come in several pieces, so reads are added up to its 10 bytes, 4 of prefix
        // and 6 of hello. The frames run in between are what lets the game connect and send it.
        frames_until([&] { return (hello += raw_receive(peer, 10, 5)).size() >= 10; });
        ASSERT_EQ(hello, framed(hello_bytes(GAME_ID)));
    }

    // The outcome, then Escape as often as it takes, and every handle closed.
    void expect_outcome_and_leave(const Outcome &want)
    {
        // An expected error gets up to 600 frames to show. When the game should go on waiting, the
        // condition is never true and all 60 frames run, a second of its time in which an unwanted
        // error could appear.
        frames_until([&] { return want.error && app()->screen == SCREEN_ERROR; }, want.error ? 600 : 60);
        if (want.error) {
            ASSERT_EQ(app()->screen, SCREEN_ERROR);
            EXPECT_STREQ(app()->error.text, want.error);
        } else {
            EXPECT_EQ(app()->screen, want.screen) << app()->error.text;
        }
        for (int i = 0; i < 4 && app()->screen != SCREEN_MAIN_MENU; i++) {
            game.press(KEY_ESCAPE);
            game.frame();
        }
        EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
        EXPECT_EQ(app()->link.server, nullptr);
        EXPECT_EQ(app()->link.client, nullptr);
        // A script that closed its own end has set `peer` to -1, and then there is no socket left
        // to ask.
        if (peer >= 0) {
            EXPECT_TRUE(raw_closed_by_peer(peer)) << "the other side was never told";
        }
    }

    // One case: its script, then the outcome and the way out.
    void run(const HostileCase &c);
    void against_host(const std::function<void()> &script)
    {
        ASSERT_NO_FATAL_FAILURE(host());
        script();
    }
    // Brings the game to the point where the host has ended its planning and waits for the peer's
    // "READY", so a script's first bytes are read as that message.
    void in_a_turn(const std::function<void()> &script)
    {
        ASSERT_NO_FATAL_FAILURE(host());
        ASSERT_NO_FATAL_FAILURE(join());
        ASSERT_NO_FATAL_FAILURE(host_ready());
        script();
    }

    TestHost game;
    int peer = -1, second = -1, listener = -1;
};

// The script gets the fixture as an argument because the tables are built by free functions that
// have none to capture.
struct HostileCase {
    const char *name;
    std::function<void(HostilePeer &)> script;
    Outcome outcome;
};

void HostilePeer::run(const HostileCase &c)
{
    SCOPED_TRACE(c.name);
    c.script(*this);
    // The cases of a table share one running game, so each has to end on the main menu for the
    // next to start from. After a fatal failure the outcome means nothing, but the sockets below
    // are still closed.
    if (!HasFatalFailure())
        expect_outcome_and_leave(c.outcome);
    for (int *fd : {&peer, &second, &listener})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

const Outcome HOST_WAITING = {nullptr, SCREEN_HOST};
const Outcome GAME_WAITING = {nullptr, SCREEN_GAME};
const Outcome OVER_BUDGET = {"Error reading actions: Other player did more actions than they can afford!", 0};

std::vector<HostileCase> host_cases()
{
    using S = HostilePeer;
    return {
        {"a hello longer than a message",
         [](S &s) { s.against_host([&] { s.connect(); s.peer_sends(le32(MAX_MESSAGE_SIZE + 1)); }); },
         {"Error receiving data: size of 65537 exceeds maximum receive size of 65536", 0}},
        {"an empty hello", [](S &s) { s.against_host([&] { s.connect(); s.peer_sends(le32(0)); }); },
         HOST_WAITING},
        {"connects and never says hello",
         [](S &s) { s.against_host([&] { s.connect(); s.frames_for(10.5); }); }, HOST_WAITING},
        {"a hello dripped a byte a second",
         [](S &s) {
             s.against_host([&] {
                 s.connect();
                 // Prefix and payload make 20 bytes, so at one a second the ten-second limit falls
                 // about halfway. No single pause is long, which shows that the limit is on the
                 // whole hello and not on the gap between bytes.
                 s.drip(framed(hello_bytes(GAME_ID) + std::string(10, '\0')));
             });
         },
         HOST_WAITING},
        {"leaves in the middle of its hello",
         [](S &s) {
             s.against_host([&] {
                 s.connect();
                 s.peer_sends(le32(HELLO_SIZE) + "\x34");
                 shutdown(s.peer, SHUT_WR);
             });
         },
         {"The other player left the game.", 0}},
        {"garbage after the handshake, announcing a short message",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(le32(200) + garbage(60, 7)); }); }, GAME_WAITING},
        {"garbage after the handshake, announcing a huge message",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(std::string(4, '\xff') + garbage(60, 8)); }); },
         {"Error receiving data: size of 4294967295 exceeds maximum receive size of 65536", 0}},
        {"a \"READY\" of the wrong length",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(framed("READY?")); }); }, GAME_WAITING},
        {"a \"READY\" dripped a byte a second",
         [](S &s) {
             s.in_a_turn([&] {
                 // The message is whole after nine bytes, nine seconds of the game's time, and
                 // only then can the host go on to wait for the actions.
                 s.drip(framed(READY));
                 s.frames_until([&] { return s.app()->game.turn_state == TURN_WAIT_ACTIONS; });
             });
         },
         GAME_WAITING},
        {"an over-budget action list",
         [](S &s) {
             s.in_a_turn([&] {
                 // "READY" and the actions go out together, so the host may have the second
                 // message at hand before it asks for it and must keep the two apart. One such
                 // move is accepted in the case of the second joiner; here four of them exceed the
                 // budget.
                 s.peer_sends(framed(READY) +
                              framed(turn_bytes({move(4, 1, 3, 1), move(4, 2, 3, 2), move(4, 3, 3, 3),
                                                 move(4, 4, 3, 4)})));
             });
         },
         OVER_BUDGET},
        {"an action outside the grid",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(framed(READY) + framed(turn_bytes({move(4, 5, 4, 6)}))); }); },
         {"Error reading actions: Invalid hex position. Got (4, 6), but the grid size is 5x6.", 0}},
        {"a duplicate move",
         [](S &s) {
             s.in_a_turn([&] {
                 // Both moves start from (4, 1). Actions are counted from 0, so the text's #1 is
                 // the second one.
                 s.peer_sends(framed(READY) + framed(turn_bytes({move(4, 1, 3, 1), move(4, 1, 4, 2)})));
             });
         },
         {"Error reading actions: Illegal action (action #1).", 0}},
        {"a kind other than a move or an attack",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(framed(READY) + framed(turn_bytes({{7, {4, 1}, {3, 1}}}))); }); },
         OVER_BUDGET},
        {"closes mid-turn",
         [](S &s) {
             s.in_a_turn([&] {
                 s.peer_sends(framed(READY));
                 close(s.peer);
                 // Keeps expect_outcome_and_leave and the closing loop in `run` away from a
                 // descriptor that is no longer open.
                 s.peer = -1;
             });
         },
         {"The other player left the game.", 0}},
        {"a second joiner while a game runs",
         [](S &s) {
             s.in_a_turn([&] {
                 s.second = raw_connect(s.app()->link.local_address.port);
                 ASSERT_GE(s.second, 0);
                 ASSERT_TRUE(raw_send(s.second, framed(hello_bytes(GAME_ID))));
                 // The first peer's turn must go through to TURN_RESOLVING with the second one
                 // connected, so the newcomer's hello must not end up in the game's stream.
                 s.peer_sends(framed(READY) + framed(turn_bytes({move(4, 1, 3, 1)})));
                 ASSERT_TRUE(s.frames_until([&] { return s.app()->game.turn_state == TURN_RESOLVING; }));
                 // Read only after the frames above, which gave the host its chance to answer.
                 EXPECT_EQ(raw_receive(s.second, 1, 200), "");  // never answered
             });
         },
         GAME_WAITING},
    };
}

std::vector<HostileCase> joiner_cases()
{
    using S = HostilePeer;
    return {
        {"an empty answer where the game is expected",
         [](S &s) { s.join_scripted_host(); s.peer_sends(le32(0)); }, {"Wrong join code.", 0}},
        {"garbage where the game is expected",
         [](S &s) { s.join_scripted_host(); s.peer_sends(framed("garbage!")); },
         {"Error reading game: Nothing left to read (reading u8).", 0}},
        {"a game cut short", [](S &s) { s.join_scripted_host(); s.peer_sends(le32(40) + garbage(10, 3)); },
         {nullptr, SCREEN_CONNECTING}},
        {"a host that closes before answering",
         [](S &s) {
             s.join_scripted_host();
             // The hello has been read in full by now. Closing with unread bytes could reset the
             // connection, and the game would see a failure instead of the other side leaving.
             close(s.peer);
             s.peer = -1;
         },
         {"The other player left the game.", 0}},
    };
}

TEST_F(HostilePeer, AgainstTheHost)
{
    for (const HostileCase &c : host_cases())
        run(c);
}

TEST_F(HostilePeer, AgainstTheJoiner)
{
    for (const HostileCase &c : joiner_cases())
        run(c);
}

}  // namespace

namespace {

TEST_F(HostilePeer, GamesLeftThroughTheErrorScreenGiveTheirPortsBack)
{
    // more games than there are ports, each ended by an error and Escape
    for (int i = 0; i < 2 * NET_PORT_TRIES; i++) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(host());
        ASSERT_NO_FATAL_FAILURE(connect());
        peer_sends(le32(MAX_MESSAGE_SIZE + 1));
        ASSERT_TRUE(frames_until([&] { return app()->screen == SCREEN_ERROR; }));
        game.press(KEY_ESCAPE);
        game.frame();
        ASSERT_EQ(app()->screen, SCREEN_MAIN_MENU);
        // Asked while this end is still open, as the answer can only be read from a live socket.
        EXPECT_TRUE(raw_closed_by_peer(peer));
        close(peer);
        peer = -1;
    }
}

}  // namespace
