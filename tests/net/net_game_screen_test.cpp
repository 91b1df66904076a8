// The game screen's network turn on the test host, over a scripted
// connection: "READY", the actions both ways, what is drawn while waiting,
// refusals of the other side's actions, and the result.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "serial/serial.h"
#include "tests/game/rules_support.h"
#include "tests/net/fake_wire.h"
#include "tests/net/net_support.h"
#include "tests/render/gl_spy.h"
#include "tests/test_host.h"

namespace {

// The bare payload; framed() wraps it before it is compared with what went out or queued as an
// arrival.
const std::string READY = "READY";

// Puts the game straight into a network turn, without hosting or joining. Player 0 has zelks at
// (1, 1) and (2, 2), player 1 has one at (3, 3), and the tests play the other machine by queueing
// arrivals on the wire.
class NetworkTurn : public testing::Test {
protected:
    // The order matters: the wire must be in place before the services that use it, and the first
    // frame runs before the game and screen are set by hand. The last frame is needed because
    // click() relies on the hex size and view that it fits.
    void SetUp() override
    {
        fake_wire = &wire;
        host.platform().services = fake_services();
        host.frame();
        Game *g = game();
        set_up_game(g, 4, 4, {{1, 1, 0}, {2, 2, 0}, {3, 3, 1}});
        // At 50 points an action, 150 pays for exactly three; the over-budget case below counts on
        // that.
        g->turn_points = g->points = 150;
        g->mode = MODE_NETWORK;
        g->controlled_player = 0;
        app()->link.client = FAKE_CLIENT;
        app()->screen = SCREEN_GAME;
        host.frame();  // fits the grid
    }
    // The global points into this fixture, so it is cleared before the fixture's members are
    // destroyed.
    void TearDown() override { fake_wire = nullptr; }
    AppState *app() { return host.app(); }
    Game *game() { return &host.app()->game; }
    void frame() { host.frame(); }
    // Finds the window position from the grid's current size and view, so it works only once a
    // frame has fitted the grid. It ends with a frame, so the click has been handled on return.
    void click(uint16_t x, uint16_t y, uint8_t button = MOUSE_LEFT)
    {
        Vec2 p = hex_center(x, y, game()->hex_size, {game()->view_x, game()->view_y});
        host.move(p.x, p.y);
        host.click(p.x, p.y, button);
        frame();
    }
    // The 0 marks an ordinary arrival; net_screens_test puts NET_PEER_LEFT in the same place. The
    // message is picked up by a later frame.
    void peer_sends(const std::string &payload) { wire.client.arrivals.push_back({framed(payload), 0}); }
    // Looks along the middle row, at every second pixel, for a colour within 25 per channel, which
    // lets the blended edges of glyphs differ without failing the test.
    bool result_line_has(int r, int g, int b)
    {
        for (int x = 0; x < host.width(); x += 2) {
            Rgba p = host.pixel(x, host.height() / 2);
            if (abs(p.r - r) <= 25 && abs(p.g - g) <= 25 && abs(p.b - b) <= 25)
                return true;
        }
        return false;
    }

    // Declared before the host so that it is destroyed after it.
    FakeWire wire;
    TestHost host;
};

// Follows one whole turn, checking the state after single frames so that a step taken too early or
// too late shows up.
TEST_F(NetworkTurn, ReadyThenActionsBothWaysThenTheResolution)
{
    // The first click picks the zelk and the second its target, which queues one move.
    click(1, 1);
    click(1, 2);
    ASSERT_EQ(game()->action_counts[0], 1u);
    // Space and the click reach the same frame, so this also checks that planning closes before
    // the click could select the zelk at (2, 2).
    host.press(KEY_SPACE);
    Vec2 p = hex_center(2, 2, game()->hex_size, {game()->view_x, game()->view_y});
    host.click(p.x, p.y);  // after Space: ignored
    frame();
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_WAIT_READY));
    EXPECT_EQ(game()->pending.kind, ACTION_NONE);
    // One more frame lets the link hand the message to the wire; the same holds for the actions
    // further down.
    frame();
    EXPECT_EQ(wire.client.sent, framed(READY));

    peer_sends(READY);
    frame();
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_WAIT_ACTIONS));
    frame();
    EXPECT_EQ(wire.client.sent, framed(READY) + framed(turn_bytes({move(1, 1, 1, 2)})));

    // The attack starts from (3, 2), where the move before it ends, so the actions are only legal
    // in this order.
    peer_sends(turn_bytes({move(3, 3, 3, 2), attack(3, 2, 2, 2)}));
    // A frame of no duration enters the resolution without advancing it, so the step timer can be
    // compared with exactly zero.
    host.frame(0);
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_RESOLVING));
    EXPECT_EQ(game()->step_timer, 0.0f);
    ASSERT_EQ(game()->action_counts[1], 2u);
    EXPECT_EQ(game()->actions[1][1], attack(3, 2, 2, 2));

    host.run_for(5, 0.25);
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_PLANNING));
    EXPECT_EQ(game()->controlled_player, 0);  // still this machine's player
    EXPECT_EQ(game()->points, 150u);
}

// Tries a longer, a shorter, a lower-case and an empty payload, so a comparison by prefix or
// without regard to case would fail here.
TEST_F(NetworkTurn, AnythingButReadyLeavesTheScreenWaiting)
{
    for (const std::string &other : {std::string("READY!"), std::string("READ"), std::string("ready"),
                                     std::string()}) {
        SCOPED_TRACE(other);
        // A new end of the wire empties what was sent and received; otherwise the READY of earlier
        // passes would pile up in the comparison below.
        wire.client = FakeEnd();
        game()->turn_state = TURN_PLANNING;
        app()->screen = SCREEN_GAME;
        host.press(KEY_SPACE);
        frame();
        peer_sends(other);
        host.frames(30);
        EXPECT_EQ(app()->screen, SCREEN_GAME);
        EXPECT_EQ(game()->turn_state, uint32_t(TURN_WAIT_READY));
        EXPECT_EQ(wire.client.sent, framed(READY));  // no actions went out
    }
    // Escape leaves all the same, through the prompt
    host.press(KEY_ESCAPE);
    // The first Escape only opens the prompt; the second confirms it and closes the connection.
    frame();
    host.press(KEY_ESCAPE);
    frame();
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(wire.client.closes, 1);
}

// Each case goes through the full exchange up to the actions, then sends one bad message and
// expects its own error text.
TEST_F(NetworkTurn, RefusedActionsEndTheGame)
{
    // The budget case has four actions, 200 points against 150. On a 4x4 grid the coordinates end
    // at 3, so (4, 3) is outside. Actions count from 0, so the second move from the vacated (3, 3)
    // is #1. The message of 101 actions carries 101 * 9 = 909 bytes, so the count is refused and
    // not a lack of data. Three bytes cannot fill the u32 of the count.
    const struct {
        const char *name;
        std::string actions;
        const char *text;
    } cases[] = {
        {"over budget", turn_bytes({move(3, 3, 3, 2), move(3, 2, 3, 1), attack(3, 1, 2, 1), move(0, 0, 0, 1)}),
         "Error reading actions: Other player did more actions than they can afford!"},
        {"outside the grid", turn_bytes({move(3, 3, 4, 3)}),
         "Error reading actions: Invalid hex position. Got (4, 3), but the grid size is 4x4."},
        {"the same cell moved twice", turn_bytes({move(3, 3, 3, 2), move(3, 3, 2, 3)}),
         "Error reading actions: Illegal action (action #1)."},
        {"a kind of its own", turn_bytes({{3, {3, 3}, {3, 2}}}),
         "Error reading actions: Other player did more actions than they can afford!"},
        {"too many", le32(101) + std::string(909, '\0'), "Error reading actions: Too many actions (101)."},
        {"cut short", std::string("\x01\0\0", 3), "Error reading actions: Nothing left to read (reading u32)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the error screen up, so screen and turn state are put back by
        // hand before Space can start a new exchange.
        app()->screen = SCREEN_GAME;
        game()->turn_state = TURN_PLANNING;
        host.press(KEY_SPACE);
        frame();
        peer_sends(READY);
        frame();
        peer_sends(c.actions);
        frame();
        EXPECT_EQ(app()->screen, SCREEN_ERROR);
        EXPECT_STREQ(app()->error.text, c.text);
        EXPECT_TRUE(app()->error.internal);
        EXPECT_EQ(app()->error.return_screen, SCREEN_MAIN_MENU);
    }
}

// Draws the queued action alone to learn its exact colour, then counts the vertices of that colour
// in a real frame.
TEST_F(NetworkTurn, WhileWaitingTheOwnActionsShowInTheOwnColour)
{
    game()->controlled_player = 1;
    click(3, 3);
    click(3, 2);
    // Copied while planning, before Space changes the turn state.
    Action queued = game()->actions[1][0];
    gl_spy_record();
    Graphics *g = &app()->graphics;
    textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
    action_draw(g, game(), &queued, PLAYER_COLORS[1]);
    textured_batch_end(&g->vertices);
    gl_spy_stop();
    ASSERT_FALSE(gl_spy().vertices.empty());
    const float *want = gl_spy().vertices[0].color;
    // Copied out because the pointer leads into the spy's vertices and the spy records again
    // below.
    float colour[4] = {want[0], want[1], want[2], want[3]};

    host.press(KEY_SPACE);
    gl_spy_record();
    frame();
    gl_spy_stop();
    ASSERT_EQ(game()->turn_state, uint32_t(TURN_WAIT_READY));
    int arrows = 0;
    for (const SpyVertex &v : gl_spy().vertices)
        arrows += memcmp(v.color, colour, sizeof colour) == 0;
    EXPECT_EQ(arrows, 4);  // one quad
    // Player 1 makes this telling: its square has a red of 255 when not greyed, as the result test
    // shows, while player 0's is 128 anyway.
    EXPECT_EQ(host.pixel_at(0.05f, 0.95f).r, 128);  // the player square greys while waiting
}

// With player 1 left without zelks, the first frame ends the game and player 0 has won, whichever
// side this machine plays.
TEST_F(NetworkTurn, TheResultSaysWhoWonHere)
{
    // The two text colours differ by 127 in red and in green, far more than the tolerance of 25,
    // so one cannot pass for the other.
    const struct {
        uint8_t controlled;
        int r, g, b;
    } cases[] = {{0, 128, 255, 128}, {1, 255, 128, 128}};  // "You won!", "You lost!"
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.controlled));
        set_up_game(game(), 4, 4, {{1, 1, 0}});
        game()->mode = MODE_NETWORK;
        game()->controlled_player = c.controlled;
        app()->screen = SCREEN_GAME;
        frame();
        EXPECT_EQ(game()->turn_state, uint32_t(TURN_GAME_OVER));
        EXPECT_EQ(game()->controlled_player, c.controlled);  // kept, for the square
        EXPECT_TRUE(result_line_has(c.r, c.g, c.b));
        Rgba square = host.pixel_at(0.05f, 0.95f);
        EXPECT_EQ(square.r, c.controlled == 0 ? 128 : 255);
    }
}

}  // namespace
