// Two games in one process, each on its own test host, joined over loopback
// the way players join: the host picks a map and shows the code, the joiner
// types it. Accepted, refused for a wrong id or an older version, the joiner
// playing the other player for both draws of the host's side, a second
// joiner refused at once, and the largest map played for several turns.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "net/net.h"
#include "serial/serial.h"
#include "tests/game/random_play.h"
#include "tests/net/net_support.h"
#include "tests/test_host.h"
#include "tests/worst_board.h"

namespace {

class TwoGames : public testing::Test {
protected:
    void SetUp() override
    {
        hosting.platform().services = joining.platform().services = loopback_services();
        hosting.frame();
        joining.frame();
        // the later test host's folder is the working folder of both
        std::vector<Game> duel(1);
        game_init_default(&duel[0]);
        ASSERT_TRUE(joining.folder().write_file("maps/Duel", game_bytes(&duel[0])));
    }
    void TearDown() override
    {
        link_release(&host()->link, &hosting.platform().services);
        link_release(&joiner()->link, &joining.platform().services);
    }
    AppState *host() { return hosting.app(); }
    AppState *joiner() { return joining.app(); }
    void tick()
    {
        hosting.frame();
        joining.frame();
    }
    // Frames of both until `done`, bounded by count and time.
    template <typename F> bool ticks_until(F done)
    {
        return eventually([&] {
            tick();
            return done();
        }, 600, 1000);
    }
    // Main menu, "Local Network - Host", a map's name typed and Return.
    void host_the_map_named(const char *name)
    {
        hosting.click(host()->graphics.aspect / 2, 0.7f);
        hosting.frame();
        ASSERT_EQ(host()->screen, SCREEN_SELECT_MAP);
        hosting.type(name);
        hosting.press(KEY_ENTER);
        hosting.frame();
        ASSERT_EQ(host()->screen, SCREEN_HOST) << host()->error.text;
    }
    // Main menu, "Local Network - Host", the map's row.
    void host_the_map()
    {
        hosting.click(host()->graphics.aspect / 2, 0.7f);
        hosting.frame();
        ASSERT_EQ(host()->screen, SCREEN_SELECT_MAP);
        hosting.click(host()->graphics.aspect / 2, 0.75f - 0.5f * 1.5f * host()->graphics.font.size);
        hosting.frame();
        ASSERT_EQ(host()->screen, SCREEN_HOST) << host()->error.text;
    }
    std::string code(int id_change = 0)
    {
        NetAddress a = host()->link.local_address;
        a.game_id = uint16_t(a.game_id + id_change);
        char text[JOIN_CODE_SIZE];
        join_code_format(&a, text);
        return text;
    }
    // "Local Network - Join" from the main menu or the join screen, a code, Return.
    void type_code(const std::string &text)
    {
        if (joiner()->screen == SCREEN_MAIN_MENU) {
            joining.click(joiner()->graphics.aspect / 2, 0.6f);
            joining.frame();
        }
        ASSERT_EQ(joiner()->screen, SCREEN_JOIN);
        joiner()->net.join_box.focused = true;
        joiner()->net.join_box.text[0] = 0;
        joining.type(text.c_str());
        joining.press(KEY_ENTER);
        joining.frame();
        ASSERT_EQ(joiner()->screen, SCREEN_CONNECTING) << joiner()->error.text;
    }
    bool both_playing()
    {
        return host()->screen == SCREEN_GAME && joiner()->screen == SCREEN_GAME;
    }
    void expect_same_game()
    {
        EXPECT_EQ(game_bytes(&host()->game), game_bytes(&joiner()->game));
        EXPECT_EQ(joiner()->game.mode, uint32_t(MODE_NETWORK));
        EXPECT_EQ(joiner()->game.turn_state, uint32_t(TURN_PLANNING));
        EXPECT_EQ(joiner()->game.points, host()->game.points);
    }

    TestHost hosting;
    TestHost joining;
};

TEST_F(TwoGames, TheJoinerPlaysTheOtherSideForBothDraws)
{
    for (uint8_t host_player = 0; host_player < PLAYER_COUNT; host_player++) {
        SCOPED_TRACE(testing::Message() << "the host plays " << int(host_player));
        ASSERT_NO_FATAL_FAILURE(host_the_map());
        host()->game.controlled_player = host_player;  // the draw, made for the test
        ASSERT_NO_FATAL_FAILURE(type_code(code()));
        ASSERT_TRUE(ticks_until([&] { return both_playing(); }))
            << host()->screen << " " << joiner()->screen << " " << joiner()->error.text;
        EXPECT_EQ(host()->game.controlled_player, host_player);
        EXPECT_EQ(joiner()->game.controlled_player, 1 - host_player);
        expect_same_game();

        // both leave through the prompt; the ports are free for the next game
        for (TestHost *side : {&hosting, &joining}) {
            side->press(KEY_ESCAPE);
            side->frame();
            side->press(KEY_ESCAPE);
            side->frame();
        }
        ASSERT_EQ(host()->screen, SCREEN_MAIN_MENU);
        ASSERT_EQ(joiner()->screen, SCREEN_MAIN_MENU);
        EXPECT_EQ(host()->link.server, nullptr);
        EXPECT_EQ(joiner()->link.client, nullptr);
    }
}

TEST_F(TwoGames, AWrongIdIsRefusedAndTheHostTakesTheNextJoiner)
{
    ASSERT_NO_FATAL_FAILURE(host_the_map());
    ASSERT_NO_FATAL_FAILURE(type_code(code(1)));
    ASSERT_TRUE(ticks_until([&] { return joiner()->screen == SCREEN_ERROR; }));
    EXPECT_STREQ(joiner()->error.text, "Wrong join code.");
    EXPECT_EQ(joiner()->error.return_screen, SCREEN_JOIN);
    tick();
    EXPECT_EQ(host()->screen, SCREEN_HOST);
    EXPECT_EQ(host()->net.host_step, HOST_WAIT_PEER);

    joining.press(KEY_ESCAPE);  // back to the join screen, to type it right
    joining.frame();
    ASSERT_NO_FATAL_FAILURE(type_code(code()));
    ASSERT_TRUE(ticks_until([&] { return both_playing(); }));
    expect_same_game();
}

TEST_F(TwoGames, AnOlderVersionIsRefusedAndTheHostKeepsWaiting)
{
    ASSERT_NO_FATAL_FAILURE(host_the_map());
    ASSERT_NO_FATAL_FAILURE(type_code(code()));
    // a joiner of version 2, the game in one message: its hello is written, not yet sent
    ASSERT_TRUE(ticks_until([&] { return joiner()->net.connect_step == CONNECT_SEND_HELLO; }));
    ASSERT_TRUE(joiner()->link.sending);
    joiner()->link.send_buffer[MESSAGE_PREFIX_SIZE + 2] = 2;
    // the capture's file goes whatever the wait comes to
    testing::internal::CaptureStdout();
    bool refused = ticks_until([&] { return joiner()->screen == SCREEN_ERROR; });
    tick();
    std::string console = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(refused);
    EXPECT_EQ(console, "Version mismatch. They've got 2, but we've got 3.\n");
    EXPECT_STREQ(joiner()->error.text, "You have incompatible versions of the game.");
    EXPECT_EQ(joiner()->error.return_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(host()->screen, SCREEN_HOST);
    EXPECT_EQ(host()->net.host_step, HOST_WAIT_PEER);

    joining.press(KEY_ESCAPE);
    joining.frame();
    ASSERT_NO_FATAL_FAILURE(type_code(code()));
    ASSERT_TRUE(ticks_until([&] { return both_playing(); }));
    expect_same_game();
}

// A third machine with the code, once the game runs: the system refuses it
// at once, and it says so on the way back to the join screen.
TEST_F(TwoGames, ASecondJoinerIsRefusedAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(host_the_map());
    ASSERT_NO_FATAL_FAILURE(type_code(code()));
    ASSERT_TRUE(ticks_until([&] { return both_playing(); }));

    TestHost late;
    late.platform().services = loopback_services();
    late.frame();
    late.click(late.app()->graphics.aspect / 2, 0.6f);
    late.frame();
    ASSERT_EQ(late.app()->screen, SCREEN_JOIN);
    late.type(code().c_str());
    late.press(KEY_ENTER);
    late.frame();
    ASSERT_TRUE(eventually([&] {
        late.frame();
        return late.app()->screen != SCREEN_CONNECTING;
    }, 200, 5000));
    EXPECT_EQ(late.app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(late.app()->error.text, "Couldn't reach a game at that code: Connection refused.");
    EXPECT_EQ(late.app()->error.return_screen, SCREEN_JOIN);
    late.press(KEY_ESCAPE);
    late.frame();
    EXPECT_EQ(late.app()->screen, SCREEN_JOIN);
    EXPECT_TRUE(late.app()->net.join_box.focused);
    EXPECT_TRUE(late.app()->net.join_box.selected);  // typing gives a new code at once

    // the game itself goes on undisturbed
    tick();
    EXPECT_TRUE(both_playing());
}

// Every map the editor can make can be played over the network: the largest,
// each of its cells a tile with a zelk, goes over in two messages, and the
// two machines keep the same board turn after turn.
TEST_F(TwoGames, TheLargestMapPlaysTheSameOnBothMachines)
{
    std::vector<Game> big(1);
    worst_board_fill(&big[0]);
    big[0].turn_points = 1000;  // twenty actions a side
    std::string bytes = game_bytes(&big[0]);
    ASSERT_GT(bytes.size(), size_t(MAX_MESSAGE_SIZE));
    ASSERT_TRUE(joining.folder().write_file("maps/Big", bytes));

    ASSERT_NO_FATAL_FAILURE(host_the_map_named("Big"));
    ASSERT_NO_FATAL_FAILURE(type_code(code()));
    ASSERT_TRUE(ticks_until([&] { return both_playing() || joiner()->screen == SCREEN_ERROR; }));
    ASSERT_TRUE(both_playing()) << joiner()->error.text;
    expect_same_game();
    EXPECT_EQ(joiner()->game.zelk_count, uint32_t(MAX_ZELKS));

    Random rnd(18);
    for (int turn = 0; turn < 3; turn++) {
        SCOPED_TRACE(testing::Message() << "turn " << turn);
        for (TestHost *side : {&hosting, &joining}) {
            ASSERT_NO_FATAL_FAILURE(plan_randomly(rnd, &side->app()->game));
            side->press(KEY_SPACE);
        }
        ASSERT_TRUE(ticks_until([&] {
            return host()->game.turn_state == TURN_RESOLVING && joiner()->game.turn_state == TURN_RESOLVING;
        })) << host()->error.text << joiner()->error.text;
        for (int p = 0; p < PLAYER_COUNT; p++)
            EXPECT_GT(host()->game.action_counts[p], 0u);
        // a second of the game's time a frame: a step each
        for (int i = 0; i < 400 && host()->game.turn_state == TURN_RESOLVING; i++) {
            hosting.frame(1.0);
            joining.frame(1.0);
        }
        ASSERT_EQ(host()->game.turn_state, uint32_t(TURN_PLANNING));
        ASSERT_EQ(joiner()->game.turn_state, uint32_t(TURN_PLANNING));
        expect_same_game();
    }
    EXPECT_LT(host()->game.zelk_count, uint32_t(MAX_ZELKS)) << "the turns changed nothing";
}

}  // namespace
