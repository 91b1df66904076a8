// Hot-seat play on the test host, driven the way players drive it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "maplib/maplib.h"
#include "serial/serial.h"
#include "tests/test_host.h"

namespace {

struct MapZelk {
    uint16_t x, y;
    uint8_t player;
};

// A map file of a grid full of tiles with the given zelks.
std::string map_file(uint16_t width, uint16_t height, const std::vector<MapZelk> &zelks,
                     uint16_t points = 150, int16_t increment = 25)
{
    std::unique_ptr<Game> game(new Game);
    memset(game.get(), 0, sizeof *game);
    game->width = width;
    game->height = height;
    game->player_count = PLAYER_COUNT;
    game->turn_points = points;
    game->turn_points_increment = increment;
    memset(game->tiles, 1, size_t(width) * height);
    for (const MapZelk &z : zelks) {
        Zelk &zelk = game->zelks[game->zelk_count++];
        zelk.pos = {z.x, z.y};
        zelk.player = z.player;
    }
    std::vector<uint8_t> bytes(MAP_SAVE_BUFFER_SIZE);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    game_write(&w, game.get(), 0);
    return std::string(bytes.begin(), bytes.begin() + long(writer_length(&w)));
}

bool near(Rgba p, int r, int g, int b, int tolerance = 40)
{
    return abs(p.r - r) <= tolerance && abs(p.g - g) <= tolerance && abs(p.b - b) <= tolerance;
}

class HotSeat : public testing::Test {
protected:
    void SetUp() override
    {
        host.frame();  // the first frame makes the maps folder
        ASSERT_TRUE(host.folder().write_file(
            "maps/Corridor", map_file(6, 1, {{0, 0, 0}, {5, 0, 1}})));
    }
    AppState *app() { return host.app(); }
    Game *game() { return &host.app()->game; }
    // The centre of a hex on screen, in window-height units.
    Vec2 at(uint16_t x, uint16_t y)
    {
        return hex_center(x, y, game()->hex_size, {game()->view_x, game()->view_y});
    }
    void frame() { host.frame(); }
    void click(uint16_t x, uint16_t y, uint8_t button = MOUSE_LEFT)
    {
        Vec2 p = at(x, y);
        host.move(p.x, p.y);
        host.click(p.x, p.y, button);
        frame();
    }
    void press(Key key)
    {
        host.press(key);
        frame();
    }
    // The last player's Space, in a frame that takes no time: the
    // resolution's clock starts at 0.
    void start_resolution()
    {
        host.press(KEY_SPACE);
        host.frame(0);
        ASSERT_EQ(game()->turn_state, uint32_t(TURN_RESOLVING));
    }
    // Main menu, "Hotseat", then the map's row: the only map in the list.
    void open_corridor()
    {
        host.click(app()->graphics.aspect / 2, 0.8f);
        frame();
        ASSERT_EQ(app()->screen, SCREEN_SELECT_MAP);
        host.click(app()->graphics.aspect / 2, 0.75f - 0.5f * 1.5f * app()->graphics.font.size);
        frame();
        ASSERT_EQ(app()->screen, SCREEN_GAME);
        frame();  // the first game frame fits the grid
    }
    HexPos zelk_pos(uint32_t i) { return game()->zelks[i].pos; }
    // Is the result line, centred at y = 0.5, drawn in this colour somewhere?
    bool result_line_has(int r, int g, int b)
    {
        for (int x = 0; x < host.width(); x += 2)
            if (near(host.pixel(x, host.height() / 2), r, g, b, 25))
                return true;
        return false;
    }

    TestHost host;
};

TEST_F(HotSeat, AWholeGameFromTheMainMenu)
{
    ASSERT_NO_FATAL_FAILURE(open_corridor());
    EXPECT_EQ(game()->mode, uint32_t(MODE_HOT_SEAT));
    EXPECT_EQ(game()->controlled_player, 0);
    EXPECT_EQ(game()->points, 150u);

    // player 0: one move by two clicks, then a path of two by dragging
    click(0, 0);
    click(1, 0);
    Vec2 p1 = at(1, 0), p2 = at(2, 0), p3 = at(3, 0);
    host.move(p1.x, p1.y);
    host.mouse_down(p1.x, p1.y);
    frame();
    host.move(p2.x, p2.y);
    frame();
    host.move(p3.x, p3.y);
    frame();
    host.mouse_up(p3.x, p3.y);
    frame();
    ASSERT_EQ(game()->action_counts[0], 3u);
    EXPECT_EQ(game()->points, 0u);

    press(KEY_SPACE);
    EXPECT_EQ(game()->controlled_player, 1);
    EXPECT_EQ(game()->points, 150u);
    ASSERT_NO_FATAL_FAILURE(start_resolution());
    EXPECT_EQ(game()->controlled_player, NO_PLAYER);

    // the first step comes one second after the resolution begins
    host.frames(4, 0.25);
    EXPECT_EQ(zelk_pos(0), (HexPos{0, 0}));
    host.frame(0.25);
    EXPECT_EQ(zelk_pos(0), (HexPos{1, 0}));
    host.frames(4, 0.25);
    EXPECT_EQ(zelk_pos(0), (HexPos{1, 0}));
    host.frame(0.25);
    EXPECT_EQ(zelk_pos(0), (HexPos{2, 0}));
    host.run_for(1.25, 0.25);
    EXPECT_EQ(zelk_pos(0), (HexPos{3, 0}));
    // one interval after the last change the turn is over, with more points
    host.run_for(1.25, 0.25);
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_PLANNING));
    EXPECT_EQ(game()->controlled_player, 0);
    EXPECT_EQ(game()->points, 175u);

    // player 0 moves next to the enemy and attacks it with a right click
    click(3, 0);
    click(4, 0);
    click(4, 0, MOUSE_RIGHT);
    click(5, 0);
    EXPECT_EQ(game()->action_counts[0], 2u);
    press(KEY_SPACE);
    ASSERT_NO_FATAL_FAILURE(start_resolution());
    host.run_for(2.5, 0.25);  // the move, then the attack a second later
    EXPECT_EQ(game()->zelk_count, 1u);
    frame();  // the winner is known from the next frame on
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_GAME_OVER));
    EXPECT_EQ(game_winner(game()), 0);
    EXPECT_TRUE(result_line_has(128, 102, 255));  // "Player 1 won!" in player 0's colour

    // the game is over: Escape goes straight back to the main menu
    press(KEY_ESCAPE);
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    EXPECT_FALSE(app()->quit_prompt);
}

TEST_F(HotSeat, MutualKillIsATie)
{
    ASSERT_TRUE(host.folder().write_file("maps/Corridor", map_file(2, 1, {{0, 0, 0}, {1, 0, 1}})));
    ASSERT_NO_FATAL_FAILURE(open_corridor());
    click(0, 0, MOUSE_RIGHT);
    click(1, 0);  // any button queues the pending attack
    press(KEY_SPACE);
    // player 1 attacks back with Shift and the left button
    host.hold(KEY_LSHIFT);
    click(1, 0);
    click(0, 0);
    host.release(KEY_LSHIFT);
    EXPECT_EQ(game()->action_counts[1], 1u);
    EXPECT_EQ(game()->actions[1][0].kind, ACTION_ATTACK);
    ASSERT_NO_FATAL_FAILURE(start_resolution());
    host.run_for(1.25, 0.25);
    EXPECT_EQ(game()->zelk_count, 0u);
    frame();
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_GAME_OVER));
    EXPECT_TRUE(result_line_has(153, 153, 153));  // "Tie" in grey
}

TEST_F(HotSeat, EscapeDuringPlayAsksFirst)
{
    ASSERT_NO_FATAL_FAILURE(open_corridor());
    press(KEY_ESCAPE);
    EXPECT_EQ(app()->screen, SCREEN_GAME);
    EXPECT_TRUE(app()->quit_prompt);
    press(KEY_ESCAPE);
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
}

TEST_F(HotSeat, TheBackButtonReadsQuit)
{
    ASSERT_NO_FATAL_FAILURE(open_corridor());
    EXPECT_STREQ(app()->back_label, "Quit");
}

class Planning : public HotSeat {
protected:
    void SetUp() override
    {
        HotSeat::SetUp();
        ASSERT_TRUE(host.folder().write_file(
            "maps/Corridor", map_file(4, 4, {{1, 1, 0}, {2, 2, 0}, {3, 3, 1}})));
        ASSERT_NO_FATAL_FAILURE(open_corridor());
    }
};

TEST_F(Planning, ReleasingOverANonNeighbourDiscards)
{
    Vec2 from = at(1, 1), far = at(3, 1);
    host.move(from.x, from.y);
    host.mouse_down(from.x, from.y);
    frame();
    EXPECT_EQ(game()->pending.kind, ACTION_MOVE);
    host.move(far.x, far.y);
    frame();
    host.mouse_up(far.x, far.y);
    frame();
    EXPECT_EQ(game()->pending.kind, ACTION_NONE);
    EXPECT_EQ(game()->action_counts[0], 0u);
    EXPECT_EQ(game()->points, 150u);
}

TEST_F(Planning, AClickOnTheSameHexKeepsTheMovePending)
{
    click(1, 1);
    EXPECT_EQ(game()->pending.kind, ACTION_MOVE);
    EXPECT_EQ(game()->pending.from, (HexPos{1, 1}));
    click(1, 2);
    EXPECT_EQ(game()->pending.kind, ACTION_NONE);
    ASSERT_EQ(game()->action_counts[0], 1u);
    EXPECT_EQ(game()->actions[0][0].to, (HexPos{1, 2}));
}

TEST_F(Planning, OutOfPointsUnlessTheHexsMoveIsRefunded)
{
    click(1, 1);
    click(1, 2);
    click(2, 2);
    click(2, 1);
    EXPECT_EQ(game()->points, 50u);
    game()->points = 40;

    click(0, 0);  // a tile without a queued move
    EXPECT_EQ(game()->pending.kind, ACTION_NONE);
    EXPECT_STREQ(app()->status.text, "Out of points.");

    click(1, 1);  // its move is taken back first: 90 points, enough to start again
    EXPECT_EQ(game()->pending.kind, ACTION_MOVE);
    EXPECT_EQ(game()->points, 90u);
    EXPECT_EQ(game()->action_counts[0], 1u);
}

// The rules refuse a hundred and first action; the status line says why.
TEST_F(Planning, AFullListIsToldOnTheStatusLine)
{
    game()->points = 10000;
    for (uint32_t i = 0; i < MAX_ACTIONS; i++)
        game()->actions[0][i] = {ACTION_ATTACK, {2, 2}, {2, 3}};
    game()->action_counts[0] = MAX_ACTIONS;
    click(1, 1);
    click(1, 2);
    EXPECT_EQ(game()->action_counts[0], uint32_t(MAX_ACTIONS));
    EXPECT_EQ(game()->points, 10000u);
    EXPECT_STREQ(app()->status.text, "Reached maximum actions (100).");
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(app()->status.color[i], STATUS_RED[i]) << i;
}

TEST_F(Planning, ClearUndoAndCancel)
{
    click(1, 1);
    click(1, 2);
    click(2, 2, MOUSE_RIGHT);
    click(1, 2);
    ASSERT_EQ(game()->action_counts[0], 2u);
    EXPECT_EQ(game()->points, 50u);

    // a middle click on a hex cancels both actions that touch it
    click(1, 2, MOUSE_MIDDLE);
    EXPECT_EQ(game()->action_counts[0], 0u);
    EXPECT_EQ(game()->points, 150u);

    click(1, 1);
    click(1, 2);
    click(2, 2);
    click(2, 1);
    press(KEY_Z);
    EXPECT_EQ(game()->action_counts[0], 1u);
    EXPECT_EQ(game()->points, 100u);
    press(KEY_R);  // without Ctrl: nothing
    EXPECT_EQ(game()->action_counts[0], 1u);
    host.hold(KEY_LCTRL);
    press(KEY_R);
    host.release(KEY_LCTRL);
    EXPECT_EQ(game()->action_counts[0], 0u);
    EXPECT_EQ(game()->points, 150u);
}

TEST_F(Planning, AMiddleClickDropsThePendingAction)
{
    click(1, 1);
    ASSERT_EQ(game()->pending.kind, ACTION_MOVE);
    click(3, 3, MOUSE_MIDDLE);
    EXPECT_EQ(game()->pending.kind, ACTION_NONE);
}

TEST_F(Planning, ThePlayerSquareShowsWhoPlans)
{
    frame();
    EXPECT_TRUE(near(host.pixel_at(0.05f, 0.95f), 128, 102, 255, 8));
    press(KEY_SPACE);
    EXPECT_TRUE(near(host.pixel_at(0.05f, 0.95f), 255, 128, 102, 8));
    press(KEY_SPACE);
    EXPECT_TRUE(near(host.pixel_at(0.05f, 0.95f), 128, 128, 128, 8));
}

TEST_F(Planning, EventsAfterTheLastSpaceAreIgnored)
{
    Vec2 p = at(1, 1);
    host.move(p.x, p.y);
    host.press(KEY_SPACE);
    host.click(p.x, p.y);  // player 1 plans next: the click is theirs
    frame();
    EXPECT_EQ(game()->controlled_player, 1);
    EXPECT_EQ(game()->pending.kind, ACTION_MOVE);

    host.press(KEY_SPACE);  // the last player: the rest of the frame is ignored
    host.click(p.x, p.y);
    frame();
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_RESOLVING));
    EXPECT_EQ(game()->pending.kind, ACTION_NONE);
    EXPECT_EQ(game()->action_counts[1], 0u);
}

}  // namespace
