// Two games in one process, each on its own test host, joined over loopback
// the way players join: the host picks a map and shows the code, the joiner
// types it. Accepted, refused for a wrong id or another version, and the
// joiner playing the other player for both draws of the host's side.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "net/net.h"
#include "serial/serial.h"
#include "tests/net/net_support.h"
#include "tests/test_host.h"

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

TEST_F(TwoGames, AnotherVersionIsRefusedAndTheHostKeepsWaiting)
{
    ASSERT_NO_FATAL_FAILURE(host_the_map());
    ASSERT_NO_FATAL_FAILURE(type_code(code()));
    // a joiner of version 3: its hello is written, not yet sent
    ASSERT_TRUE(ticks_until([&] { return joiner()->net.connect_step == CONNECT_SEND_HELLO; }));
    ASSERT_TRUE(joiner()->link.sending);
    joiner()->link.send_buffer[MESSAGE_PREFIX_SIZE + 2] = 3;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(ticks_until([&] { return joiner()->screen == SCREEN_ERROR; }));
    tick();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Version mismatch. They've got 3, but we've got 2.\n");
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

}  // namespace
