// What the board and the overlays emit, seen through the GL spy.
#include <gtest/gtest.h>
#include <math.h>

#include "tests/render/gl_spy.h"
#include "tests/test_host.h"

namespace {

// Compares all four channels, alpha included, so the same colour at another opacity counts as
// different. The tolerance absorbs rounding in blended colours.
bool same_color(const float *a, const float *b)
{
    for (int i = 0; i < 4; i++)
        if (fabsf(a[i] - b[i]) > 1e-5f)
            return false;
    return true;
}

// The recorded vertices drawn in `color`.
std::vector<SpyVertex> in_color(const float *color)
{
    // The vertices keep the order in which they were recorded. The tests rely on this: each quad
    // gives four in a row, and vertices 0 and 2 are opposite corners.
    std::vector<SpyVertex> out;
    for (const SpyVertex &v : gl_spy().vertices)
        if (same_color(v.color, color))
            out.push_back(v);
    return out;
}

// Those of the count line at the top, right of the game screen's player
// square: the board's zelks and the square share the players' colours.
std::vector<SpyVertex> count_line_in_color(const float *color)
{
    std::vector<SpyVertex> out;
    for (const SpyVertex &v : in_color(color))
        if (v.x > 0.12f && v.y > 0.92f)
            out.push_back(v);
    return out;
}

// Renders real frames or single draw calls while the GL spy records, then finds the parts by their
// vertex colour. It starts from the default game, a 5 by 6 board with four zelks for each player.
class Overlays : public testing::Test {
protected:
    void SetUp() override
    {
        host.frame();
        game_init_default(&game());
    }
    AppState *app() { return host.app(); }
    Game &game() { return host.app()->game; }
    // Replaces the zelks, filling the five-wide board row by row with player 0's first: index 7
    // goes to (2, 1). The 5 by 6 board has room for 30 in all.
    void set_zelks(uint32_t player0, uint32_t player1)
    {
        game().zelk_count = 0;
        for (uint32_t i = 0; i < player0 + player1; i++) {
            Zelk &z = game().zelks[game().zelk_count++];
            z.pos = HexPos{uint16_t(i % 5), uint16_t(i / 5)};
            z.player = i < player0 ? 0 : 1;
        }
    }
    void recorded_frame()
    {
        gl_spy_record();
        host.frame();
        gl_spy_stop();
    }
    TestHost host;
};

// Each glyph is a quad of four vertices, so the counts reveal the text: 12 to 0 gives "12*" and
// "0", three glyphs and one. A tie gets no star on either side.
TEST_F(Overlays, ZelkCountsStarTheLargerBand)
{
    const struct {
        uint32_t counts[2];
        size_t glyphs[2];   // "3" and "5*"
    } kCases[] = {{{3, 5}, {1, 2}}, {{4, 4}, {1, 1}}, {{12, 0}, {3, 1}}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.counts[0] << " : " << c.counts[1]);
        app()->screen = SCREEN_GAME;
        set_zelks(c.counts[0], c.counts[1]);
        recorded_frame();
        std::vector<SpyVertex> first = count_line_in_color(PLAYER_COLORS[0]);
        std::vector<SpyVertex> second = count_line_in_color(PLAYER_COLORS[1]);
        ASSERT_EQ(first.size(), 4 * c.glyphs[0]);
        ASSERT_EQ(second.size(), 4 * c.glyphs[1]);
        char text[16];
        // Rebuilds the first count as it should appear, star included, because its width decides
        // where the second begins. The tolerance of 0.01 leaves room for the gap between the pen
        // and a glyph's edge.
        snprintf(text, sizeof text, "%u%s", c.counts[0], c.counts[0] > c.counts[1] ? "*" : "");
        // the second starts 0.03 after the first one's pen
        float pen = 0.15f + text_width(&app()->graphics.font, text) + 0.03f;
        EXPECT_NEAR(second[0].x, pen, 0.01f);
        EXPECT_NEAR(first[0].x, 0.15f, 0.01f);
    }
    // not on the menus
    app()->screen = SCREEN_SETTINGS;
    recorded_frame();
    EXPECT_TRUE(in_color(PLAYER_COLORS[1]).empty());
}

// A label's colour: its player's lightened 30 %, at the board's alpha.
void label_fill(uint8_t player, float alpha, float out[4])
{
    for (int k = 0; k < 4; k++)
        out[k] = PLAYER_COLORS[player][k] + (1 - PLAYER_COLORS[player][k]) * 0.3f;
    out[3] *= alpha;
}

TEST_F(Overlays, LabelsCountFromOneAndFadeWithTheBoard)
{
    // The fit comes before any drawing, since the label centres further down are worked out from
    // the game's hex size and view offset.
    grid_fit(&game(), Vec2{0, 0}, Vec2{app()->graphics.aspect, 1});
    // as the banner counts them: "Player 1" is the first
    EXPECT_EQ(label_digit(0), 1u);
    EXPECT_EQ(label_digit(1), 2u);
    for (float alpha : {1.0f, 0.3f}) {
        for (bool labels : {false, true}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << (labels ? ", labels" : ""));
            app()->settings.label_colors = labels;
            gl_spy_record();
            board_draw(&app()->graphics, &app()->scratch, screen_board_scene(app(), &game(), alpha, false));
            gl_spy_stop();
            // four zelks each: one quad apiece, the digit on its rim
            for (uint8_t player = 0; player < 2; player++) {
                float fill[4];
                label_fill(player, alpha, fill);
                std::vector<SpyVertex> quads = in_color(fill);
                // Four zelks with one quad each make 16 vertices. With the setting off, the
                // lightened colour must not occur at all.
                ASSERT_EQ(quads.size(), labels ? 16u : 0u);
                if (!labels)
                    continue;
                const LabelCell &cell = app()->graphics.label_atlas.digits[label_digit(player)];
                EXPECT_FLOAT_EQ(quads[0].u, cell.u0);
                EXPECT_FLOAT_EQ(quads[0].v, cell.v0);
                EXPECT_FLOAT_EQ(quads[2].u, cell.u1);
            }
            if (labels) {
                // Tile (0, 1) holds the first of player 0's zelks to be drawn. The middle between
                // two opposite corners of its label must be the middle of the tile.
                Vec2 centre = hex_center(0, 1, game().hex_size, Vec2{game().view_x, game().view_y});
                float fill[4];
                label_fill(0, alpha, fill);
                EXPECT_NEAR((in_color(fill)[0].x + in_color(fill)[2].x) / 2, centre.x, 0.005f);
                EXPECT_NEAR((in_color(fill)[0].y + in_color(fill)[2].y) / 2, centre.y, 0.005f);
            }
            // the zelks themselves are faded by the board's alpha
            const float faded[4] = {PLAYER_COLORS[1][0], PLAYER_COLORS[1][1], PLAYER_COLORS[1][2], alpha};
            EXPECT_EQ(in_color(faded).size(), 16u);
        }
    }
}

// An action that can't be carried out is still drawn, in red, as long as both ends lie on the
// grid. An end outside it, or no action, draws nothing, and `want` is then unused.
struct ActionCase {
    const char *name;
    Action action;
    bool drawn;
    float want[4];
};

// Paling averages each channel with grey (0.5, 0.5, 0.5, 1): blue goes from 1 to 0.75 and alpha
// from 0.5 to 0.75. The attack then keeps 80 % and adds 20 % of (1, 0.4, 0, 1), so red is 0.25 *
// 0.8 + 0.2 = 0.4 and green 0.25 * 0.8 + 0.08 = 0.28.
const float BLUE[4] = {0, 0, 1, 0.5f};
// blue paled halfway toward grey: (0.25, 0.25, 0.75, 0.75); an attack then 20 % toward orange
const ActionCase kActions[] = {
    {"move", {ACTION_MOVE, {1, 1}, {1, 2}}, true, {0.25f, 0.25f, 0.75f, 0.75f}},
    {"attack", {ACTION_ATTACK, {1, 1}, {2, 1}}, true, {0.4f, 0.28f, 0.6f, 0.8f}},
    {"not adjacent", {ACTION_MOVE, {1, 1}, {3, 1}}, true, {1, 0, 0, 0.6f}},
    {"target without a tile", {ACTION_MOVE, {1, 1}, {1, 0}}, true, {1, 0, 0, 0.6f}},
    {"no target yet", {ACTION_MOVE, {1, 1}, {65535, 65535}}, false, {0, 0, 0, 0}},
    {"outside the grid", {ACTION_ATTACK, {4, 5}, {5, 5}}, false, {0, 0, 0, 0}},
    {"no action", {ACTION_NONE, {1, 1}, {1, 2}}, false, {0, 0, 0, 0}},
};

TEST_F(Overlays, ActionArrows)
{
    grid_fit(&game(), Vec2{0, 0}, Vec2{app()->graphics.aspect, 1});
    // Tiles are stored row by row, so the index is y * width + x. The hole is the target of the
    // case "target without a tile".
    game().tiles[0 * 5 + 1] = 0;  // (1, 0) is a hole
    float r = game().hex_size;
    for (const ActionCase &c : kActions) {
        SCOPED_TRACE(c.name);
        gl_spy_record();
        Graphics *g = &app()->graphics;
        // action_draw adds to a batch that is already open, so the test opens and closes it. The
        // spy stops after the batch has ended, to catch the vertices sent at that point.
        textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
        action_draw(g, &game(), &c.action, BLUE);
        textured_batch_end(&g->vertices);
        gl_spy_stop();
        const std::vector<SpyVertex> &v = gl_spy().vertices;
        if (!c.drawn) {
            EXPECT_TRUE(v.empty());
            continue;
        }
        ASSERT_EQ(v.size(), 4u);
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(v[0].color[k], c.want[k], 1e-5f) << k;
        // from centre to centre, 0.6 r wide
        Vec2 from = hex_center(c.action.from.x, c.action.from.y, r, Vec2{game().view_x, game().view_y});
        // Vertices 0 and 1 form the arrow's tail edge. Their midpoint must be the centre of the
        // starting tile, and their distance is the arrow's width.
        EXPECT_NEAR((v[0].x + v[1].x) / 2, from.x, 1e-5f);
        EXPECT_NEAR((v[0].y + v[1].y) / 2, from.y, 1e-5f);
        EXPECT_NEAR(hypotf(v[0].x - v[1].x, v[0].y - v[1].y), 0.6f * r, 1e-5f);
    }
}

}  // namespace
