// The map editor's frame read back from pixels: the grid's outline, the
// grid-size buttons, the tool preview and the title's marker.
#include <stdlib.h>

#include <algorithm>

#include "tests/screens/editor_fixture.h"

namespace {

int brightness(Rgba p)
{
    return p.r + p.g + p.b;
}

class EditorPixels : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        rest_mouse();
    }
    // The mouse where it lights nothing up.
    void rest_mouse()
    {
        host.move(0.02f, 0.3f);
        frame();
    }
    int px(float units) { return int(units * float(host.height())); }
    // Summed over a square of 9 x 9 pixels around a point.
    long channel_sum(Vec2 p, int channel)
    {
        long sum = 0;
        for (int dy = -4; dy <= 4; dy++)
            for (int dx = -4; dx <= 4; dx++) {
                Rgba c = host.pixel(px(p.x) + dx, px(p.y) + dy);
                sum += channel == 0 ? c.r : channel == 1 ? c.g : c.b;
            }
        return sum;
    }
};

TEST_F(EditorPixels, TheGridsOutlineIsOnePixelEitherSideAndNoCornerTwice)
{
    float r = game()->hex_size, h = r * HEX_HALF_HEIGHT;
    float left = game()->view_x, bottom = game()->view_y;
    float right = left + float(5 * 3 + 1) * r / 2, top = bottom + 6.5f * r * HEX_SQRT3;
    // half-transparent white over black, only where hexes leave the edge bare
    auto grey_band = [](Rgba p) { return abs(p.r - 128) <= 12 && p.r == p.g && p.g == p.b; };
    auto across = [&](int x, int y, bool vertical) {
        int lit = 0;
        for (int d = -3; d <= 3; d++)
            lit += grey_band(vertical ? host.pixel(x + d, y) : host.pixel(x, y + d));
        return lit;
    };
    float between_rows = bottom + 6 * h;  // column 0 and column 4 are narrow there
    EXPECT_EQ(across(px(left), px(between_rows), true), 2);
    EXPECT_EQ(across(px(right), px(between_rows), true), 2);
    // even columns stop half a hex below the top, odd ones half a hex above the bottom
    float even_column = left + r + 3 * r, odd_column = left + r + 1.5f * r;
    EXPECT_EQ(across(px(even_column), px(top), false), 2);
    EXPECT_EQ(across(px(odd_column), px(bottom), false), 2);
    EXPECT_LT(brightness(host.pixel(px(left) - 4, px(between_rows))), 10);
    EXPECT_LT(brightness(host.pixel(px(even_column), px(top) + 4)), 10);

    // a corner covered twice would show at three quarters of white
    for (Vec2 corner : {Vec2{left, bottom}, Vec2{right, bottom}, Vec2{left, top}, Vec2{right, top}}) {
        SCOPED_TRACE(testing::Message() << corner.x << "," << corner.y);
        int lit = 0;
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++) {
                Rgba p = host.pixel(px(corner.x) + dx, px(corner.y) + dy);
                EXPECT_LE(p.r, 140);
                lit += grey_band(p);
            }
        EXPECT_GE(lit, 3);
    }
}

TEST_F(EditorPixels, GridButtonsAreGreenToAddRedToRemoveAndPointTheirWay)
{
    const struct {
        float anchor, dx, y;
        bool add;
        int x_way, y_way;  // where the arrow's head is
    } buttons[] = {
        {0, 0.05f, 0.47f, true, -1, 0},      {0, 0.05f, 0.53f, false, 1, 0},
        {1, -0.05f, 0.47f, true, 1, 0},      {1, -0.05f, 0.53f, false, -1, 0},
        {0.5f, -0.03f, 0.1f, true, 0, -1},   {0.5f, 0.03f, 0.1f, false, 0, 1},
        {0.5f, -0.03f, 0.9f, true, 0, 1},    {0.5f, 0.03f, 0.9f, false, 0, -1},
    };
    for (const auto &b : buttons) {
        Vec2 centre = {b.anchor * app()->graphics.aspect + b.dx, b.y};
        SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y);
        Rgba c = host.pixel_at(centre.x, centre.y);
        if (b.add) {
            EXPECT_GT(c.g, c.r + 60);
            EXPECT_GT(c.g, c.b + 60);
        } else {
            EXPECT_GT(c.r, c.g + 60);
            EXPECT_GT(c.r, c.b + 60);
        }
        // only the head reaches out a quarter of the button's size from the axis
        int half = px(0.025f) - 1, reach = px(0.0125f), cx = px(centre.x), cy = px(centre.y);
        int head_side = 0, tail_side = 0;
        for (int along = -half; along <= half; along++)
            for (int across = -half; across <= half; across++) {
                Rgba p = b.x_way ? host.pixel(cx + along, cy + across) : host.pixel(cx + across, cy + along);
                int way = along * (b.x_way + b.y_way);
                // the head's base lies on the centre line, its rim a little beyond
                if (abs(across) > reach && brightness(p) > 150 && (way > 0 || way < -3))
                    (way > 0 ? head_side : tail_side)++;
            }
        EXPECT_GT(head_side, 12);
        EXPECT_EQ(tail_side, 0);
    }
}

TEST_F(EditorPixels, TheToolPreviewIsAFaintPictureOnTheHoveredHex)
{
    game()->tiles[2 * 5 + 2] = 0;  // (2, 2) a hole: the preview shows on black
    Vec2 hole = at(2, 2);
    frame();
    Rgba bare = host.pixel_at(hole.x, hole.y);
    EXPECT_LT(brightness(bare), 10);

    // the tile: white at 0.4, the raised top bright as far as white goes
    key(KEY_T);
    host.move(hole.x, hole.y);
    frame();
    Rgba tile = host.pixel_at(hole.x, hole.y);
    EXPECT_NEAR(tile.r, 0.4 * 255, 3);
    EXPECT_EQ(tile.r, tile.g);
    EXPECT_EQ(tile.g, tile.b);

    // a zelk and an object at half the alpha of the real ones on the same hex
    struct Piece {
        Key key;
        bool object;
    };
    for (Piece piece : {Piece{KEY_1, false}, Piece{KEY_2, false}, Piece{KEY_B, true}}) {
        SCOPED_TRACE(int(piece.key));
        uint8_t player = piece.key == KEY_2 ? 1 : 0;
        if (piece.object)
            game()->objects[2 * 5 + 2] = 1;
        else
            game()->zelks[game()->zelk_count++] = Zelk{{2, 2}, {0, 0}, player, 0};
        host.press(KEY_ESCAPE);  // no tool: only the real piece
        frame();
        long real[3] = {channel_sum(hole, 0), channel_sum(hole, 1), channel_sum(hole, 2)};
        if (piece.object)
            game()->objects[2 * 5 + 2] = 0;
        else
            remove_zelk_at(game(), HexPos{2, 2});
        key(piece.key);
        EXPECT_GT(real[0] + real[1] + real[2], 81 * 100);  // the real piece is lit
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(double(channel_sum(hole, k)), double(real[k]) / 2, 81 * 1.5) << k;
    }
}

TEST_F(EditorPixels, NoPreviewOffTheGridOrUnderAPrompt)
{
    game()->tiles[2 * 5 + 2] = 0;
    Vec2 hole = at(2, 2), off = {game()->view_x - 0.03f, 0.5f};
    for (Vec2 p : {hole, off}) {
        host.move(p.x, p.y);
        frame();
    }
    Rgba bare_off = host.pixel_at(off.x, off.y);
    key(KEY_T);
    EXPECT_EQ(brightness(host.pixel_at(off.x, off.y)), brightness(bare_off));

    // under the open prompt the hole looks the same with the tool or without
    chord(KEY_O);
    host.move(hole.x, hole.y);
    frame();
    Rgba with_tool = host.pixel_at(hole.x, hole.y);
    editor()->tool = TOOL_NONE;
    frame();
    Rgba without = host.pixel_at(hole.x, hole.y);
    EXPECT_EQ(brightness(with_tool), brightness(without));
    EXPECT_LT(brightness(without), 60);
}

// Leftmost and rightmost lit columns of the title's band, in window units.
struct Extent {
    float left = 1e9f, right = -1e9f;
};

TEST_F(EditorPixels, TheTitleCarriesTheMarkerWhileThereAreChanges)
{
    auto title_extent = [&] {
        Extent e;
        int from = px(app()->graphics.aspect / 2 - 0.5f), to = px(app()->graphics.aspect / 2 + 0.5f);
        for (int y = px(0.94f); y < host.height(); y++)
            for (int x = from; x < to; x++)
                if (brightness(host.pixel(x, y)) > 400) {
                    e.left = std::min(e.left, float(x) / float(host.height()));
                    e.right = std::max(e.right, float(x + 1) / float(host.height()));
                }
        return e;
    };
    const struct {
        const char *name;
        bool unsaved;
        const char *shown;
    } cases[] = {
        {"", false, "Untitled"}, {"", true, "*Untitled*"}, {"Corridor", false, "Corridor"},
        {"Corridor", true, "*Corridor*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        strcpy(editor()->map_name, c.name);
        editor()->unsaved_changes = c.unsaved;
        frame();
        Extent e = title_extent();
        float width = text_width(&app()->graphics.title_font, c.shown);
        EXPECT_NEAR(e.right - e.left, width, 0.012f);
        EXPECT_NEAR((e.left + e.right) / 2, app()->graphics.aspect / 2, 0.01f);
    }
    // a painted hex shows the marker
    editor()->unsaved_changes = false;
    strcpy(editor()->map_name, "");
    key(KEY_T);
    click_hex(1, 1, MOUSE_RIGHT);
    rest_mouse();
    Extent e = title_extent();
    EXPECT_NEAR(e.right - e.left, text_width(&app()->graphics.title_font, "*Untitled*"), 0.012f);
}

}  // namespace
