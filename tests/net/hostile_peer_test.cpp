// Scripted peers on raw sockets against a real host and a real joiner on
// the test host. Whatever the other side sends, the game ends in a clear
// message or goes on waiting; a stranger at the host's door is dropped and
// the same code serves the next joiner; and Escape always leads back to the
// main menu with every handle closed. The game's own limits (10 s, 30 s)
// pass in the test host's frame time.
#include <errno.h>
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
#include "tests/worst_board.h"

namespace {

// Bytes that look like nothing the game sends, from a fixed seed.
std::string garbage(size_t size, uint32_t seed)
{
    std::string bytes;
    for (size_t i = 0; i < size; i++) {
        seed = seed * 1103515245u + 12345u;
        bytes += char(seed >> 16);
    }
    return bytes;
}

const std::string READY = "READY";
const uint16_t GAME_ID = 0x1234;
const char *const LEFT = "The other player left the game.";
const char *const STALLED = "The connection to the other player stalled: nothing moved for 30 seconds.";

// How a case must end: an error screen with this text, or the game waiting
// on a screen. A host left waiting has dropped the stranger, who got
// `answer` first, and takes the next joiner with the same code.
struct Outcome {
    const char *error;   // null: waiting
    uint32_t screen;     // while waiting
    std::string answer;  // host waiting: what the stranger got before it was dropped
};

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
        close_peers();
    }
    void close_peers()
    {
        for (int *fd : {&peer, &listener})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }
    AppState *app() { return game.app(); }
    // Frames of `dt` seconds until `done`, at most `count` of them, each
    // after `pause_us` of real time for the kernel to deliver.
    template <typename F> bool frames_until(F done, int count = 600, double dt = 1.0 / 60, int pause_us = 200)
    {
        for (int i = 0; i < count; i++) {
            game.frame(dt);
            if (done())
                return true;
            usleep(useconds_t(pause_us));
        }
        return false;
    }
    void frames_for(double seconds, double dt = 0.25) { game.run_for(seconds, dt); }
    bool on(uint32_t screen) { return app()->screen == screen; }
    // Short of one of the game's limits: still on `screen`.
    void still_on_after(double seconds, uint32_t screen)
    {
        frames_for(seconds);
        EXPECT_TRUE(on(screen)) << "told too soon: " << app()->error.text;
    }
    uint32_t turn_state() { return app()->game.turn_state; }

    // This game hosts the built-in map and plays player 0.
    void host()
    {
        game_init_default(&app()->game);
        host_start(app(), &game.platform().services, "Duel");
        ASSERT_EQ(app()->screen, SCREEN_HOST) << app()->error.text;
        app()->link.link_id = GAME_ID;
        app()->game.controlled_player = 0;
    }
    uint16_t port() { return app()->link.local_address.port; }
    void connect()
    {
        peer = raw_connect(port());
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(frames_until([&] { return app()->net.host_step == HOST_WAIT_HELLO; }));
    }
    // A peer that joins properly and reads the game, on `fd`.
    void join_on(int fd)
    {
        ASSERT_TRUE(raw_send(fd, framed(hello_bytes(GAME_ID))));
        ASSERT_TRUE(frames_until([&] { return on(SCREEN_GAME) || on(SCREEN_ERROR); }));
        ASSERT_EQ(app()->screen, SCREEN_GAME) << app()->error.text;
        std::string length = raw_receive(fd, 4);
        ASSERT_EQ(length.size(), 4u);
        uint32_t size = le32_at(reinterpret_cast<const uint8_t *>(length.data()));
        ASSERT_EQ(raw_receive(fd, size).size(), size);
    }
    void join()
    {
        ASSERT_NO_FATAL_FAILURE(connect());
        ASSERT_NO_FATAL_FAILURE(join_on(peer));
    }
    // The host ends planning; its "READY" reaches the peer.
    void host_ready()
    {
        game.press(KEY_SPACE);
        game.frames(2);
        ASSERT_EQ(turn_state(), uint32_t(TURN_WAIT_READY));
        ASSERT_EQ(raw_receive(peer, 9), framed(READY));
    }
    void peer_sends(const std::string &bytes) { ASSERT_TRUE(raw_send(peer, bytes)); }
    // More than the kernel may hold for a reader that is not reading: sent
    // a piece at a time while the game runs its frames.
    void peer_sends_while_playing(const std::string &bytes)
    {
        size_t at = 0;
        ASSERT_TRUE(frames_until([&] {
            ssize_t n = send(peer, bytes.data() + at, bytes.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
            at += n > 0 ? size_t(n) : 0;
            return at == bytes.size();
        }));
    }
    // What the game sends the peer while it runs its frames.
    std::string peer_reads(size_t size)
    {
        std::string got;
        frames_until([&] {
            got += raw_receive(peer, size - got.size(), 5);
            return got.size() >= size;
        });
        return got;
    }
    // Bytes one by one, a second of the game's time apart, until the other
    // side stops listening.
    void drip(const std::string &bytes)
    {
        for (size_t i = 0; i < bytes.size() && raw_send(peer, bytes.substr(i, 1)); i++)
            frames_for(1);
    }
    // The peer's last messages of a turn, and the turn resolves.
    void peer_ends_the_turn(const std::string &messages)
    {
        peer_sends(messages);
        ASSERT_TRUE(frames_until([&] { return turn_state() == TURN_RESOLVING; }));
    }
    void peer_leaves()
    {
        close(peer);
        peer = -1;
    }
    // Seen at frames of a sixtieth of a second as a player's machine runs
    // them, without a key: within a second.
    void seen_within_a_second(const char *text)
    {
        ASSERT_TRUE(frames_until([&] { return on(SCREEN_ERROR); }, 60, 1.0 / 60, 16000)) << "not seen in a second";
        EXPECT_STREQ(app()->error.text, text);
    }

    // This game joins a scripted host listening on the first game port.
    void join_scripted_host()
    {
        listener = raw_listen(NET_BASE_PORT);
        ASSERT_GE(listener, 0) << "the first game port is taken";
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
        frames_until([&] { return (hello += raw_receive(peer, 10, 5)).size() >= 10; });
        ASSERT_EQ(hello, framed(hello_bytes(GAME_ID)));
    }
    // ... and receives the built-in map, to play player 1.
    void joined_scripted_host()
    {
        ASSERT_NO_FATAL_FAILURE(join_scripted_host());
        std::vector<Game> map(1);
        game_init_default(&map[0]);
        peer_sends_while_playing(game_answer(game_bytes(&map[0], 1)));
        ASSERT_TRUE(frames_until([&] { return on(SCREEN_GAME) || on(SCREEN_ERROR); }));
        ASSERT_EQ(app()->screen, SCREEN_GAME) << app()->error.text;
    }
    // The largest map there is.
    std::string largest_map()
    {
        std::vector<Game> map(1);
        worst_board_fill(&map[0]);
        return game_bytes(&map[0], 1);
    }

    // The outcome, then Escape as often as it takes, and every handle closed.
    void expect_outcome_and_leave(const Outcome &want)
    {
        frames_until([&] { return want.error && on(SCREEN_ERROR); }, want.error ? 600 : 60);
        if (want.error) {
            ASSERT_EQ(app()->screen, SCREEN_ERROR);
            EXPECT_STREQ(app()->error.text, want.error);
        } else {
            EXPECT_EQ(app()->screen, want.screen) << app()->error.text;
        }
        if (!want.error && want.screen == SCREEN_HOST) {
            ASSERT_NO_FATAL_FAILURE(expect_stranger_dropped(want.answer));
        }
        for (int i = 0; i < 4 && app()->screen != SCREEN_MAIN_MENU; i++) {
            game.press(KEY_ESCAPE);
            game.frame();
        }
        EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
        EXPECT_EQ(app()->link.server, nullptr);
        EXPECT_EQ(app()->link.client, nullptr);
        if (peer >= 0) {
            EXPECT_TRUE(raw_closed_by_peer(peer)) << "the other side was never told";
        }
    }
    // The host waits with the same code, the stranger is gone with its
    // answer, and a proper joiner gets the game.
    void expect_stranger_dropped(const std::string &answer)
    {
        EXPECT_EQ(app()->net.host_step, HOST_WAIT_PEER);
        EXPECT_EQ(app()->link.link_id, GAME_ID);
        if (peer >= 0) {
            frames_until([&] { return false; }, 5);
            EXPECT_EQ(raw_receive(peer, answer.size() + 1), answer);
            EXPECT_TRUE(raw_closed_by_peer(peer, 500)) << "the stranger was not dropped";
            close(peer);
            peer = -1;
        }
        int next = raw_connect(port());
        ASSERT_GE(next, 0) << "the host no longer listens";
        join_on(next);
        close(next);
    }

    // One case: its script, then the outcome and the way out.
    void run(const HostileCase &c);
    void against_host(const std::function<void()> &script)
    {
        ASSERT_NO_FATAL_FAILURE(host());
        script();
    }
    void in_a_game(const std::function<void()> &script)
    {
        ASSERT_NO_FATAL_FAILURE(host());
        ASSERT_NO_FATAL_FAILURE(join());
        script();
    }
    void in_a_turn(const std::function<void()> &script)
    {
        in_a_game([&] {
            ASSERT_NO_FATAL_FAILURE(host_ready());
            script();
        });
    }

    TestHost game;
    int peer = -1, listener = -1;
};

struct HostileCase {
    const char *name;
    std::function<void(HostilePeer &)> script;
    Outcome outcome;
};

// Failures that ended a script or a check, so far in this test.
int fatal_failures()
{
    const testing::TestResult *result = testing::UnitTest::GetInstance()->current_test_info()->result();
    int count = 0;
    for (int i = 0; i < result->total_part_count(); i++)
        count += result->GetTestPartResult(i).fatally_failed();
    return count;
}

// Each case from the main menu, whatever the one before left behind.
void HostilePeer::run(const HostileCase &c)
{
    SCOPED_TRACE(c.name);
    int failures = fatal_failures();
    c.script(*this);
    if (fatal_failures() == failures)
        expect_outcome_and_leave(c.outcome);
    close_peers();
    for (int i = 0; i < 4 && app()->screen != SCREEN_MAIN_MENU; i++) {
        game.press(KEY_ESCAPE);
        game.frame();
    }
}

Outcome host_waits(const std::string &answer)
{
    return {nullptr, SCREEN_HOST, answer};
}
const Outcome GAME_GOES_ON = {nullptr, SCREEN_GAME, ""};
const Outcome OVER_BUDGET = {"Error reading actions: Other player did more actions than they can afford!", 0, ""};

std::vector<HostileCase> stranger_cases()
{
    using S = HostilePeer;
    const std::string wrong_id = le32(0), wrong_version = le32(1) + std::string(1, '\0');
    return {
        {"closes before saying anything",
         [](S &s) { s.against_host([&] { s.connect(); shutdown(s.peer, SHUT_WR); }); }, host_waits("")},
        {"leaves in the middle of its hello",
         [](S &s) {
             s.against_host([&] {
                 s.connect();
                 s.peer_sends(le32(HELLO_SIZE) + "\x34");
                 shutdown(s.peer, SHUT_WR);
             });
         },
         host_waits("")},
        {"a web browser",
         [](S &s) { s.against_host([&] { s.connect(); s.peer_sends("GET / HTTP/1.1\r\nHost: zelks\r\n\r\n"); }); },
         host_waits("")},
        {"a prefix longer than any message",
         [](S &s) { s.against_host([&] { s.connect(); s.peer_sends(le32(MAX_MESSAGE_SIZE + 1)); }); },
         host_waits("")},
        {"an empty hello", [](S &s) { s.against_host([&] { s.connect(); s.peer_sends(le32(0)); }); },
         host_waits(wrong_id)},
        {"the hello of another game",
         [](S &s) { s.against_host([&] { s.connect(); s.peer_sends(framed(hello_bytes(uint16_t(GAME_ID + 1)))); }); },
         host_waits(wrong_id)},
        {"an older game's hello, version 2",
         [](S &s) { s.against_host([&] { s.connect(); s.peer_sends(framed(hello_bytes(GAME_ID, 2))); }); },
         host_waits(wrong_version)},
        {"connects and never says hello",
         [](S &s) { s.against_host([&] { s.connect(); s.frames_for(10.5); }); }, host_waits("")},
        {"a hello dripped a byte a second",
         [](S &s) {
             s.against_host([&] {
                 s.connect();
                 s.drip(framed(hello_bytes(GAME_ID) + std::string(10, '\0')));
             });
         },
         host_waits("")},
    };
}

std::vector<HostileCase> in_game_cases()
{
    using S = HostilePeer;
    return {
        {"leaves while the host plans, no key pressed",
         [](S &s) {
             s.in_a_game([&] {
                 s.frames_for(30);  // a long think
                 ASSERT_TRUE(s.on(SCREEN_GAME));
                 s.peer_leaves();
                 s.seen_within_a_second(LEFT);
             });
         },
         {LEFT, 0, ""}},
        {"says \"READY\" while the host plans: held for the host's Space",
         [](S &s) {
             s.in_a_game([&] {
                 s.peer_sends(framed(READY));
                 s.frames_until([&] { return s.app()->net.peer_ready; }, 60);
                 EXPECT_STREQ(network_turn_line(&s.app()->game, &s.app()->net), "The other player is ready.");
                 EXPECT_EQ(s.turn_state(), uint32_t(TURN_PLANNING));
                 s.game.press(KEY_SPACE);
                 EXPECT_EQ(s.peer_reads(9 + 8), framed(READY) + framed(turn_bytes({})));
                 s.peer_ends_the_turn(framed(turn_bytes({move(4, 1, 3, 1)})));
             });
         },
         GAME_GOES_ON},
        {"a second joiner while the game runs is refused at once",
         [](S &s) {
             s.in_a_turn([&] {
                 errno = 0;
                 EXPECT_LT(raw_connect(s.port()), 0);
                 EXPECT_EQ(errno, ECONNREFUSED);
                 s.peer_ends_the_turn(framed(READY) + framed(turn_bytes({move(4, 1, 3, 1)})));
             });
         },
         GAME_GOES_ON},
        {"other messages where \"READY\" is due are set aside",
         [](S &s) {
             s.in_a_turn([&] {
                 s.peer_sends(framed("READY?") + framed("ready") + framed(""));
                 s.frames_for(2);
                 EXPECT_EQ(s.turn_state(), uint32_t(TURN_WAIT_READY));
                 s.peer_sends(framed(READY));
                 EXPECT_EQ(s.peer_reads(8), framed(turn_bytes({})));
                 EXPECT_EQ(s.turn_state(), uint32_t(TURN_WAIT_ACTIONS));
                 s.peer_ends_the_turn(framed(turn_bytes({move(4, 1, 3, 1)})));
             });
         },
         GAME_GOES_ON},
        {"a \"READY\" dripped a byte a second",
         [](S &s) {
             s.in_a_turn([&] {
                 s.drip(framed(READY));
                 s.frames_until([&] { return s.turn_state() == TURN_WAIT_ACTIONS; });
             });
         },
         GAME_GOES_ON},
        {"a message begun and never finished",
         [](S &s) {
             s.in_a_turn([&] {
                 s.peer_sends(le32(200) + garbage(60, 7));
                 s.still_on_after(29, SCREEN_GAME);
             });
         },
         {STALLED, 0, ""}},
        {"a prefix longer than any message",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(std::string(4, '\xff') + garbage(60, 8)); }); },
         {"Error receiving data: size of 4294967295 exceeds maximum receive size of 65536", 0, ""}},
        {"an over-budget action list",
         [](S &s) {
             s.in_a_turn([&] {
                 s.peer_sends(framed(READY) +
                              framed(turn_bytes({move(4, 1, 3, 1), move(4, 2, 3, 2), move(4, 3, 3, 3),
                                                 move(4, 4, 3, 4)})));
             });
         },
         OVER_BUDGET},
        {"an action outside the grid",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(framed(READY) + framed(turn_bytes({move(4, 5, 4, 6)}))); }); },
         {"Error reading actions: Invalid hex position. Got (4, 6), but the grid size is 5x6.", 0, ""}},
        {"a duplicate move",
         [](S &s) {
             s.in_a_turn([&] {
                 s.peer_sends(framed(READY) + framed(turn_bytes({move(4, 1, 3, 1), move(4, 1, 4, 2)})));
             });
         },
         {"Error reading actions: Illegal action (action #1).", 0, ""}},
        {"a kind other than a move or an attack",
         [](S &s) { s.in_a_turn([&] { s.peer_sends(framed(READY) + framed(turn_bytes({{7, {4, 1}, {3, 1}}}))); }); },
         OVER_BUDGET},
        {"closes mid-turn",
         [](S &s) {
             s.in_a_turn([&] {
                 s.peer_sends(framed(READY));
                 s.peer_leaves();
             });
         },
         {LEFT, 0, ""}},
    };
}

std::vector<HostileCase> joiner_cases()
{
    using S = HostilePeer;
    return {
        {"an empty answer where the game is expected",
         [](S &s) { s.join_scripted_host(); s.peer_sends(le32(0)); }, {"Wrong join code.", 0, ""}},
        {"an older host's one-byte answer",
         [](S &s) { s.join_scripted_host(); s.peer_sends(le32(1) + std::string(1, '\0')); },
         {"You have incompatible versions of the game.", 0, ""}},
        {"garbage where the game is expected",
         [](S &s) { s.join_scripted_host(); s.peer_sends(framed("garbage!")); },
         {"Error reading game: a game of 1651663207 bytes is larger than any map (70022).", 0, ""}},
        {"a part shorter than due",
         [](S &s) {
             s.join_scripted_host();
             std::string answer = game_answer(std::string(122, '\0'));
             s.peer_sends(framed(answer.substr(4, answer.size() - 5)));
         },
         {"Error reading game: a part of 121 bytes came where 122 were due.", 0, ""}},
        {"a host that accepts and never answers",
         [](S &s) {
             s.join_scripted_host();
             s.still_on_after(9.5, SCREEN_CONNECTING);
         },
         {"No game answered at that code.", 0, ""}},
        {"a game cut short",
         [](S &s) {
             s.join_scripted_host();
             s.peer_sends(le32(40) + garbage(10, 3));
             s.still_on_after(29, SCREEN_CONNECTING);
         },
         {STALLED, 0, ""}},
        {"a host that stalls between the parts of a large map",
         [](S &s) {
             s.join_scripted_host();
             std::string answer = game_answer(s.largest_map());
             s.peer_sends_while_playing(answer.substr(0, MESSAGE_PREFIX_SIZE + MAX_MESSAGE_SIZE));
             ASSERT_TRUE(s.frames_until([&] { return s.app()->net.connect_step == CONNECT_RECEIVE_GAME; }));
             s.still_on_after(29, SCREEN_CONNECTING);
         },
         {STALLED, 0, ""}},
        {"a host that closes before answering",
         [](S &s) {
             s.join_scripted_host();
             s.peer_leaves();
         },
         {LEFT, 0, ""}},
        {"a host that leaves while the joiner plans",
         [](S &s) {
             s.joined_scripted_host();
             s.frames_for(30);
             s.peer_leaves();
             s.seen_within_a_second(LEFT);
         },
         {LEFT, 0, ""}},
        {"other messages where \"READY\" is due are set aside",
         [](S &s) {
             s.joined_scripted_host();
             s.game.press(KEY_SPACE);
             EXPECT_EQ(s.peer_reads(9), framed(READY));
             s.peer_sends(framed("READY!") + framed(READY));
             EXPECT_EQ(s.peer_reads(8), framed(turn_bytes({})));
             s.peer_ends_the_turn(framed(turn_bytes({move(0, 1, 1, 1)})));
         },
         GAME_GOES_ON},
    };
}

TEST_F(HostilePeer, StrangersAtTheHostsDoor)
{
    for (const HostileCase &c : stranger_cases())
        run(c);
}

TEST_F(HostilePeer, AJoinerDuringTheGame)
{
    for (const HostileCase &c : in_game_cases())
        run(c);
}

TEST_F(HostilePeer, AHostAgainstTheJoiner)
{
    for (const HostileCase &c : joiner_cases())
        run(c);
}

TEST_F(HostilePeer, GamesLeftThroughTheErrorScreenGiveTheirPortsBack)
{
    // more games than there are ports, each ended by an error and Escape
    for (int i = 0; i < 2 * NET_PORT_TRIES; i++) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(host());
        ASSERT_NO_FATAL_FAILURE(join());
        peer_sends(le32(MAX_MESSAGE_SIZE + 1));
        ASSERT_TRUE(frames_until([&] { return app()->screen == SCREEN_ERROR; }));
        game.press(KEY_ESCAPE);
        game.frame();
        ASSERT_EQ(app()->screen, SCREEN_MAIN_MENU);
        EXPECT_TRUE(raw_closed_by_peer(peer));
        close(peer);
        peer = -1;
    }
}

}  // namespace
