// Zoom and pan on the game screen: the wheel around the mouse, the arrow
// keys, Home; wherever a hex is drawn, that is the hex a click hits.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "maplib/maplib.h"
#include "tests/render/gl_spy.h"
#include "tests/test_host.h"

namespace {

class BoardViews : public testing::Test {
protected:
    void SetUp() override
    {
        host.frame();
        open(100, 100);
    }
    // A hot-seat game on a grid full of tiles, with points to spend.
    void open(uint16_t width, uint16_t height)
    {
        Game *g = game();
        game_init_default(g);
        g->width = width;
        g->height = height;
        memset(g->tiles, 1, size_t(width) * height);
        g->turn_points = g->points = 1000;
        app()->screen = SCREEN_GAME;
        host.move(0.01f, 0.95f);
        host.frame();
    }
    AppState *app() { return host.app(); }
    Game *game() { return &host.app()->game; }
    Vec2 centre_of(HexPos hex)
    {
        return hex_center(hex.x, hex.y, game()->hex_size, {game()->view_x, game()->view_y});
    }
    void wheel_at(Vec2 at, int notches)
    {
        host.move(at.x, at.y);
        for (int i = 0; i < std::abs(notches); i++)
            host.wheel(notches > 0 ? 1 : -1);
        host.frame();
    }
    // Held for a while, in frames of `dt`.
    void hold_arrow(Key key, double seconds, double dt = 0.1)
    {
        host.hold(key);
        host.run_for(seconds, dt);
        host.release(key);
        host.frame(0);
    }
    GridPlacement fitted() { return grid_placement(game()->width, game()->height, {0, 0}, {app()->graphics.aspect, 0.9f}); }

    TestHost host;
};

struct ViewCase {
    const char *name;
    Vec2 wheel_at;
    int notches;
    Key arrow;         // held afterwards, or KEY_NONE
    double seconds;
    int taps;          // of the same arrow, each within one frame
};

const ViewCase kViews[] = {
    {"fitted", {0.9f, 0.45f}, 0, KEY_NONE, 0, 0},
    {"two notches at the middle", {0.9f, 0.45f}, 2, KEY_NONE, 0, 0},
    {"six notches near a corner", {0.1f, 0.1f}, 6, KEY_NONE, 0, 0},
    {"deepest, top right", {1.7f, 0.85f}, 30, KEY_NONE, 0, 0},
    {"zoomed, panned right", {0.9f, 0.45f}, 5, KEY_RIGHT, 0.7, 0},
    {"zoomed, panned down", {0.9f, 0.45f}, 8, KEY_DOWN, 1.3, 0},
    {"zoomed, left by taps", {0.9f, 0.45f}, 8, KEY_LEFT, 0, 3},
    {"zoomed, up by taps", {0.9f, 0.45f}, 8, KEY_UP, 0, 2},
};

// Hexes spread over what shows of the grid, each found by its drawn centre:
// the highlight lights there and a click there starts a move from it.
TEST_F(BoardViews, ClicksHitTheHexDrawnUnderThem)
{
    // fractions of the part of the grid inside the board's area
    const Vec2 probes[] = {{0.1f, 0.1f}, {0.5f, 0.5f}, {0.85f, 0.8f}, {0.05f, 0.95f}, {0.95f, 0.05f}};
    for (const ViewCase &c : kViews) {
        SCOPED_TRACE(c.name);
        open(100, 100);
        if (c.notches)
            wheel_at(c.wheel_at, c.notches);
        if (c.arrow != KEY_NONE && c.seconds > 0)
            hold_arrow(c.arrow, c.seconds);
        for (int i = 0; i < c.taps; i++) {
            host.press(c.arrow);
            host.frame();
        }
        float r = game()->hex_size;
        float left = fmaxf(0, game()->view_x), bottom = fmaxf(0, game()->view_y);
        float right = fminf(app()->graphics.aspect, game()->view_x + r * (3 * 100 + 1) / 2);
        float top = fminf(0.9f, game()->view_y + r * HEX_HALF_HEIGHT * (2 * 100 + 1));
        for (Vec2 f : probes) {
            Vec2 probe = {left + f.x * (right - left), bottom + f.y * (top - bottom)};
            SCOPED_TRACE(testing::Message() << "near " << probe.x << ", " << probe.y);
            HexPos hex = hex_at_point(probe, r, {game()->view_x, game()->view_y});
            ASSERT_LT(hex.x, 100);
            ASSERT_LT(hex.y, 100);
            Vec2 at = centre_of(hex);
            if (at.y >= 0.9f || at.x >= app()->graphics.aspect || at.x < 0 || at.y < 0)
                continue;  // its centre is cut off at the area's edge
            host.move(at.x, at.y);
            host.frame();
            Rgba lit = host.pixel_at(at.x, at.y);
            EXPECT_GT(lit.g, lit.r + 30) << "the highlight is where the hex is drawn";
            EXPECT_GT(lit.g, lit.b + 30);
            host.click(at.x, at.y);
            host.frame();
            EXPECT_EQ(game()->pending.kind, ACTION_MOVE);
            EXPECT_EQ(game()->pending.from, hex);
            game()->pending.kind = ACTION_NONE;
        }
    }
}

// Each notch keeps the grid point under the mouse where it is, at the
// grid's corner too.
TEST_F(BoardViews, TheWheelZoomsAroundTheMouse)
{
    Vec2 corner = centre_of({2, 2});
    host.move(corner.x, corner.y);
    host.frame();
    // where the game has the mouse: on whole pixels
    Vec2 mouse = {app()->input.mouse.x, app()->input.mouse.y};
    for (int notch = 0; notch < 10; notch++) {
        SCOPED_TRACE(notch);
        // the grid point under the mouse, in hex sizes, stays under it
        Vec2 before = {(mouse.x - game()->view_x) / game()->hex_size, (mouse.y - game()->view_y) / game()->hex_size};
        float r = game()->hex_size;
        wheel_at(mouse, 1);
        EXPECT_NEAR(game()->hex_size, r * VIEW_ZOOM_STEP, 1e-6f);
        Vec2 after = {(mouse.x - game()->view_x) / game()->hex_size, (mouse.y - game()->view_y) / game()->hex_size};
        EXPECT_NEAR(after.x, before.x, 1e-3f);
        EXPECT_NEAR(after.y, before.y, 1e-3f);
    }
    EXPECT_EQ(hex_at_point(mouse, game()->hex_size, {game()->view_x, game()->view_y}), (HexPos{2, 2}));
}

TEST_F(BoardViews, ZoomStaysBetweenTheFittedViewAndATenthOfTheWindow)
{
    GridPlacement fit = fitted();
    // out past the fitted view: nothing moves
    wheel_at({0.4f, 0.4f}, -3);
    EXPECT_FLOAT_EQ(game()->hex_size, fit.hex_size);
    EXPECT_FLOAT_EQ(game()->view_x, fit.origin.x);
    EXPECT_FLOAT_EQ(game()->view_y, fit.origin.y);
    // arrows do nothing to the fitted view
    hold_arrow(KEY_LEFT, 0.5);
    EXPECT_FLOAT_EQ(game()->view_x, fit.origin.x);

    // in as far as it goes: a hex a tenth of the window high, and no further
    wheel_at({0.4f, 0.4f}, 40);
    EXPECT_NEAR(HEX_SQRT3 * game()->hex_size, VIEW_DEEPEST_HEX_HEIGHT, 1e-5f);
    wheel_at({0.4f, 0.4f}, 1);
    EXPECT_NEAR(HEX_SQRT3 * game()->hex_size, VIEW_DEEPEST_HEX_HEIGHT, 1e-5f);
    // a turn of the wheel back out gives the step back
    wheel_at({0.4f, 0.4f}, -1);
    EXPECT_NEAR(HEX_SQRT3 * game()->hex_size, VIEW_DEEPEST_HEX_HEIGHT / VIEW_ZOOM_STEP, 1e-5f);

    // Home: the fitted view again
    host.press(KEY_HOME);
    host.frame();
    EXPECT_FLOAT_EQ(game()->hex_size, fit.hex_size);
    EXPECT_FLOAT_EQ(game()->view_x, fit.origin.x);
    EXPECT_FLOAT_EQ(game()->view_y, fit.origin.y);

    // a small map's hexes are already that large: it does not zoom
    open(5, 6);
    GridPlacement small = fitted();
    wheel_at({0.9f, 0.45f}, 5);
    EXPECT_FLOAT_EQ(game()->hex_size, small.hex_size);
}

// However far the arrows go, the middle of the board's area stays on the
// grid: an edge stops there.
TEST_F(BoardViews, PanningStopsWithAnEdgeAtTheMiddle)
{
    wheel_at({0.9f, 0.45f}, 10);
    float width = game()->hex_size * (3 * 100 + 1) / 2;
    float height = game()->hex_size * HEX_HALF_HEIGHT * (2 * 100 + 1);
    float middle_x = app()->graphics.aspect / 2, middle_y = 0.45f;
    const struct {
        Key key;
        float want_x, want_y;   // the grid's lower-left corner, or NAN: any
    } kEdges[] = {
        {KEY_LEFT, middle_x, NAN},
        {KEY_DOWN, NAN, middle_y},
        {KEY_RIGHT, middle_x - width, NAN},
        {KEY_UP, NAN, middle_y - height},
    };
    for (const auto &edge : kEdges) {
        SCOPED_TRACE(edge.key);
        hold_arrow(edge.key, 10, 0.5);
        if (!isnan(edge.want_x)) {
            EXPECT_NEAR(game()->view_x, edge.want_x, 1e-4f);
        }
        if (!isnan(edge.want_y)) {
            EXPECT_NEAR(game()->view_y, edge.want_y, 1e-4f);
        }
    }
}

// Dragging a zelk's move across hexes of the zoomed view queues one move a
// step, and the arrows are drawn from centre to centre of that view.
TEST_F(BoardViews, DragsAndArrowsFollowTheZoom)
{
    wheel_at({0.9f, 0.45f}, 9);
    HexPos a = hex_at_point({0.9f, 0.45f}, game()->hex_size, {game()->view_x, game()->view_y});
    HexPos b = {uint16_t(a.x + 1), a.y}, c = {uint16_t(a.x + 2), a.y};
    if (a.x % 2)  // from an odd column the neighbour on the right stands lower
        b.y = uint16_t(a.y + 1);
    ASSERT_TRUE(hex_adjacent(a, b));
    c.y = b.x % 2 ? b.y : uint16_t(b.y - 1);
    ASSERT_TRUE(hex_adjacent(b, c));
    Vec2 pa = centre_of(a), pb = centre_of(b), pc = centre_of(c);
    host.move(pa.x, pa.y);
    host.mouse_down(pa.x, pa.y);
    host.frame();
    host.move(pb.x, pb.y);
    host.frame();
    host.move(pc.x, pc.y);
    host.frame();
    host.mouse_up(pc.x, pc.y);
    host.frame();
    ASSERT_EQ(game()->action_counts[0], 2u);
    EXPECT_EQ(game()->actions[0][0].from, a);
    EXPECT_EQ(game()->actions[0][0].to, b);
    EXPECT_EQ(game()->actions[0][1].from, b);
    EXPECT_EQ(game()->actions[0][1].to, c);

    gl_spy_record();
    host.frame();
    gl_spy_stop();
    // the queued arrows: sprite quads in the queued colour, paled
    const float queued[4] = {0.75f, 0.75f, 0.75f, 0.85f};
    std::vector<SpyVertex> arrows;
    for (const SpyVertex &v : gl_spy().vertices)
        if (fabsf(v.color[0] - queued[0]) < 1e-4f && fabsf(v.color[3] - queued[3]) < 1e-4f)
            arrows.push_back(v);
    ASSERT_EQ(arrows.size(), 8u);
    EXPECT_NEAR((arrows[0].x + arrows[1].x) / 2, pa.x, 1e-4f);
    EXPECT_NEAR((arrows[0].y + arrows[1].y) / 2, pa.y, 1e-4f);
    EXPECT_NEAR((arrows[2].x + arrows[3].x) / 2, pb.x, 1e-4f);
}

// Over the points and the counts the zoomed board is cut off: nothing there
// is hit, and nothing of the board is drawn.
TEST_F(BoardViews, AboveTheBoardNothingIsHitOrDrawn)
{
    wheel_at({0.9f, 0.85f}, 12);
    host.move(1.0f, 0.95f);
    host.click(1.0f, 0.95f);
    host.frame();
    EXPECT_EQ(game()->pending.kind, ACTION_NONE);
    Rgba above = host.pixel_at(1.0f, 0.93f);
    EXPECT_EQ(above.r + above.g + above.b, 0);
    Rgba below = host.pixel_at(1.0f, 0.85f);
    EXPECT_GT(below.r + below.g + below.b, 100);
}

// The view is never saved, and a map read afresh starts fitted.
TEST_F(BoardViews, TheViewIsNotSavedAndANewGameStartsFitted)
{
    ASSERT_TRUE(!map_save(&host.platform().services, &app()->scratch, "fitted", game()).failed);
    wheel_at({0.9f, 0.45f}, 5);
    hold_arrow(KEY_LEFT, 0.3);
    ASSERT_GT(game()->view.zoom, 1);
    ASSERT_TRUE(!map_save(&host.platform().services, &app()->scratch, "zoomed", game()).failed);
    std::string fitted_file, zoomed_file;
    ASSERT_TRUE(host.folder().read_file("maps/fitted", &fitted_file));
    ASSERT_TRUE(host.folder().read_file("maps/zoomed", &zoomed_file));
    EXPECT_EQ(zoomed_file, fitted_file);

    Status status;
    ASSERT_EQ(map_load(&app()->scratch, game(), "zoomed", &status), MAP_LOADED);
    host.frame();
    GridPlacement fit = fitted();
    EXPECT_FLOAT_EQ(game()->hex_size, fit.hex_size);
    EXPECT_FLOAT_EQ(game()->view_x, fit.origin.x);
}

}  // namespace
