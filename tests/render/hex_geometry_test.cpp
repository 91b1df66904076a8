#include <gtest/gtest.h>
#include <math.h>

#include "render/render.h"

namespace {

float distance(Vec2 a, Vec2 b)
{
    return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// A picked hex as signed numbers: 65535 is column or row -1.
int32_t signed_coord(uint16_t value)
{
    return int16_t(value);
}

// Inside the drawn hexagon of `centre`, flat-topped, circumradius r, with
// `slack` of tolerance on every edge.
bool in_drawn_hexagon(Vec2 point, Vec2 centre, float r, float slack)
{
    float dx = fabsf(point.x - centre.x), dy = fabsf(point.y - centre.y);
    return dy <= HEX_HALF_HEIGHT * r + slack && HEX_SQRT3 * dx + dy <= HEX_SQRT3 * r + 2 * slack;
}

// A fixed sequence of numbers in [0, 1): the same points on every run.
struct Lcg {
    uint32_t state;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    }
};

struct GridCase {
    float r;
    Vec2 origin;
};

const GridCase kGrids[] = {
    {1.0f, {0, 0}},
    {0.1f, {-0.1f, -0.1f}},          // the menu background
    {0.0799f, {0.52f, 0.0f}},        // the default map on a 16:9 screen
    {0.004f, {0.3f, 0.05f}},         // a 100 x 100 grid
    {2.5f, {-7.0f, 3.25f}},
};

TEST(HexAtPoint, IsTheNearestCentreAndInsideItsDrawnHexagon)
{
    for (const GridCase &g : kGrids) {
        SCOPED_TRACE(testing::Message() << "r " << g.r << " origin " << g.origin.x << "," << g.origin.y);
        Lcg random = {12345};
        // a region reaching three hexes beyond column 0, row 0 and the left edge
        float left = g.origin.x - 3 * g.r, bottom = g.origin.y - 3 * g.r;
        float span = 16 * g.r;
        for (int i = 0; i < 4000; i++) {
            Vec2 p = {left + random.next() * span, bottom + random.next() * span};
            HexPos hex = hex_at_point(p, g.r, g.origin);
            int32_t column = signed_coord(hex.x), row = signed_coord(hex.y);
            Vec2 picked = hex_center(column, row, g.r, g.origin);

            float nearest = 1e30f;
            for (int32_t c = -5; c < 14; c++)
                for (int32_t w = -5; w < 14; w++)
                    nearest = fminf(nearest, distance(p, hex_center(c, w, g.r, g.origin)));
            SCOPED_TRACE(testing::Message() << "point " << p.x << "," << p.y << " -> " << column << "," << row);
            // equal but for float rounding on exact boundaries
            ASSERT_LE(distance(p, picked), nearest + 1e-5f * g.r);
            ASSERT_TRUE(in_drawn_hexagon(p, picked, g.r, 1e-5f * g.r));
        }
    }
}

TEST(HexAtPoint, UpperLeftSliverOfColumnZeroStaysInColumnZero)
{
    // inside the drawn hex (0, 0), left of the column strip's start
    HexPos hex = hex_at_point(Vec2{0.2f, 1.0f}, 1, Vec2{0, 0});
    EXPECT_EQ(hex.x, 0);
    EXPECT_EQ(hex.y, 0);
    // the same sliver in every row of column 0
    for (int32_t row = 0; row < 10; row++) {
        Vec2 centre = hex_center(0, row, 1, Vec2{0, 0});
        HexPos h = hex_at_point(Vec2{centre.x - 0.8f, centre.y + 0.1f}, 1, Vec2{0, 0});
        EXPECT_EQ(h.x, 0) << "row " << row;
        EXPECT_EQ(h.y, row) << "row " << row;
    }
}

TEST(HexAtPoint, ACornerOfThreeHexesGoesToOneOfThem)
{
    // shared by (1, 2), (1, 3) and (2, 3); (2, 4) is twice as far
    Vec2 corner = {3.0f, 6.0621777f};
    HexPos hex = hex_at_point(corner, 1, Vec2{0, 0});
    Vec2 picked = hex_center(hex.x, hex.y, 1, Vec2{0, 0});
    EXPECT_NEAR(distance(corner, picked), 1.0f, 1e-4f) << hex.x << "," << hex.y;
}

TEST(HexAtPoint, CentresEdgesAndNoGrid)
{
    for (int32_t c = 0; c < 8; c++)
        for (int32_t w = 0; w < 8; w++) {
            HexPos hex = hex_at_point(hex_center(c, w, 0.3f, Vec2{0.1f, 0.2f}), 0.3f, Vec2{0.1f, 0.2f});
            EXPECT_EQ(hex.x, c);
            EXPECT_EQ(hex.y, w);
        }
    // just below row 0 of an even column: row -1, which callers reject
    HexPos below = hex_at_point(Vec2{1.0f, -0.01f}, 1, Vec2{0, 0});
    EXPECT_EQ(below.x, 0);
    EXPECT_EQ(below.y, 65535);
    // left of the grid: column -1
    HexPos left = hex_at_point(Vec2{-0.5f, 0.5f}, 1, Vec2{0, 0});
    EXPECT_EQ(left.x, 65535);

    HexPos none = hex_at_point(Vec2{0.5f, 0.5f}, 0, Vec2{0, 0});
    EXPECT_EQ(none, HEX_NONE);
}

TEST(HexCenter, OddColumnsSitHalfAHexHigher)
{
    float r = 0.5f, h = r * HEX_HALF_HEIGHT;
    Vec2 origin = {1, 2};
    Vec2 c00 = hex_center(0, 0, r, origin);
    EXPECT_FLOAT_EQ(c00.x, 1 + r);
    EXPECT_FLOAT_EQ(c00.y, 2 + h);
    EXPECT_FLOAT_EQ(hex_center(1, 0, r, origin).y, c00.y + h);
    EXPECT_FLOAT_EQ(hex_center(1, 0, r, origin).x, c00.x + 1.5f * r);
    EXPECT_FLOAT_EQ(hex_center(2, 0, r, origin).y, c00.y);
    EXPECT_FLOAT_EQ(hex_center(0, 3, r, origin).y, c00.y + 6 * h);
    // column -1 follows the same parity rule as picking
    EXPECT_FLOAT_EQ(hex_center(-1, 0, r, origin).y, c00.y + h);
    EXPECT_FLOAT_EQ(hex_center(-2, 0, r, origin).y, c00.y);
}

struct FitCase {
    uint16_t width, height;
    Vec2 lower_left, upper_right;
    float want_r;
};

const FitCase kFits[] = {
    // 5 x 6 on a 16:9 screen: the height decides, 0.9 / 13 x 1.1547005
    {5, 6, {0, 0}, {1.7778f, 0.9f}, 0.0799416f},
    // a tall rectangle: the width decides, 2 x 0.5 / 16
    {5, 6, {0.2f, 0.1f}, {0.7f, 0.9f}, 0.0625f},
    {100, 100, {0, 0}, {1.7778f, 1}, 1.0f / 201 * 1.1547005f},
    {1, 1, {0, 0}, {1, 1}, 1.0f / 3 * 1.1547005f},
    {1, 1, {0, 0}, {1, 2}, 0.5f},
};

TEST(GridFit, AsLargeAsFitsAndCentred)
{
    for (const FitCase &c : kFits) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Game game = {};
        game.width = c.width;
        game.height = c.height;
        grid_fit(&game, c.lower_left, c.upper_right);
        float r = game.hex_size;
        EXPECT_NEAR(r, c.want_r, 1e-6f);
        float grid_w = r * (3 * c.width + 1) / 2, grid_h = r * HEX_HALF_HEIGHT * (2 * c.height + 1);
        EXPECT_NEAR(game.view_x + grid_w / 2, (c.lower_left.x + c.upper_right.x) / 2, 1e-5f);
        EXPECT_NEAR(game.view_y + grid_h / 2, (c.lower_left.y + c.upper_right.y) / 2, 1e-5f);
        EXPECT_GE(game.view_x, c.lower_left.x - 1e-5f);
        EXPECT_GE(game.view_y, c.lower_left.y - 1e-5f);
    }
}

TEST(TileColoring, NeighboursNeverShareAColour)
{
    const HexPos offsets[] = {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 2}};
    int pairs = 0;
    for (uint16_t x = 0; x < 30; x++)
        for (uint16_t y = 0; y < 30; y++)
            for (HexPos o : offsets) {
                HexPos a = {x, y};
                for (HexPos b : {HexPos{uint16_t(x + o.x), uint16_t(y + o.y)},
                                 HexPos{uint16_t(x + o.x), uint16_t(y - o.y)}}) {
                    if (b.x >= 30 || b.y >= 30 || !hex_adjacent(a, b))
                        continue;
                    pairs++;
                    ASSERT_NE(tile_color_index(a.x, a.y), tile_color_index(b.x, b.y))
                        << a.x << "," << a.y << " ~ " << b.x << "," << b.y;
                }
            }
    EXPECT_GT(pairs, 30 * 29 * 2);
}

}  // namespace
