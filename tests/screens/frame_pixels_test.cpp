// Pixels read back from real frames.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/test_host.h"

namespace {

bool is_white(Rgba p)
{
    return p.r > 245 && p.g > 245 && p.b > 245;
}

// Within the title program's sheen of a colour.
void expect_banner_blue(Rgba p)
{
    EXPECT_NEAR(p.r, 0.5 * 255, 0.1 * 255);
    EXPECT_NEAR(p.g, 0.4 * 255, 0.1 * 255);
    EXPECT_GE(p.b, 0.9 * 255);
    EXPECT_GT(p.b, p.r);
    EXPECT_GT(p.r, p.g);
}

// Each window height in a test of its own: the test host's one window takes
// a new size only between processes.
void banner_check(int height)
{
    {
        TestHostOptions options;
        options.height = height;
        options.width = height * 16 / 9;
        TestHost host(options);
        host.move(0.01f, 0.01f);
        host.frame();
        float aspect = host.app()->graphics.aspect;
        int low = int(lroundf(0.85f * float(height))), high = int(lroundf(0.95f * float(height)));
        // away from the title in the middle
        for (float x : {0.02f, 0.3f, aspect - 0.3f, aspect - 0.02f}) {
            SCOPED_TRACE(x);
            int px = int(x * float(height));
            for (int row = low + 1; row < high - 1; row += 7)
                expect_banner_blue(host.pixel(px, row));
            EXPECT_TRUE(is_white(host.pixel(px, low - 1)));
            EXPECT_TRUE(is_white(host.pixel(px, low)));
            EXPECT_TRUE(is_white(host.pixel(px, high - 1)));
            EXPECT_TRUE(is_white(host.pixel(px, high)));
            EXPECT_FALSE(is_white(host.pixel(px, low - 2)));
            EXPECT_FALSE(is_white(host.pixel(px, high + 1)));
            EXPECT_FALSE(is_white(host.pixel(px, low + 1)));
            EXPECT_FALSE(is_white(host.pixel(px, high - 2)));
        }
        // the title is black on the band
        Rgba title = host.pixel_at(aspect / 2 - 0.005f, 0.9f);
        int darkest = std::min(std::min(title.r, title.g), title.b);
        EXPECT_LT(darkest, 120);
    }
}

TEST(FramePixels, BannerAt720)
{
    banner_check(720);
}

TEST(FramePixels, BannerAt1080)
{
    banner_check(1080);
}

TEST(FramePixels, BackgroundGridAtAFifth)
{
    TestHost host;
    host.move(0.01f, 0.01f);
    host.frame();
    // hex centres of the background, below the menu entries (row 0 is below the screen)
    for (int32_t column : {1, 2, 3, 10, 11}) {
        for (int32_t row : {1, 2}) {
            SCOPED_TRACE(testing::Message() << column << "," << row);
            Vec2 centre = hex_center(column, row, 0.1f, Vec2{-0.1f, -0.1f});
            Rgba p = host.pixel_at(centre.x, centre.y);
            const float *tile = TILE_COLORS[tile_color_index(uint32_t(column), uint32_t(row))];
            // a fifth of the tile's colour, give or take the raised look
            EXPECT_NEAR(p.r, 0.2f * tile[0] * 255, 0.2f * tile[0] * 255 * 0.2f + 2);
            EXPECT_NEAR(p.g, 0.2f * tile[1] * 255, 0.2f * tile[1] * 255 * 0.2f + 2);
            EXPECT_NEAR(p.b, 0.2f * tile[2] * 255, 0.2f * tile[2] * 255 * 0.2f + 2);
        }
    }
    // neighbouring hexes differ
    Vec2 a = hex_center(2, 1, 0.1f, Vec2{-0.1f, -0.1f}), b = hex_center(3, 1, 0.1f, Vec2{-0.1f, -0.1f});
    Rgba pa = host.pixel_at(a.x, a.y), pb = host.pixel_at(b.x, b.y);
    EXPECT_TRUE(pa.r != pb.r || pa.g != pb.g || pa.b != pb.b);
}

// Pixels of a horizontal band that are lit, and whether all of them are red.
struct LitPixels {
    int count = 0;
    bool all_red = true;
};

// Pixels brighter than `min_sum` (r + g + b) between two heights.
LitPixels lit_in_band(const TestHost &host, float y0, float y1, int min_sum = 60)
{
    LitPixels out;
    int height = host.height();
    for (int row = int(y0 * float(height)); row < int(y1 * float(height)); row++)
        for (int x = 0; x < host.width(); x += 2) {
            Rgba p = host.pixel(x, row);
            if (p.r + p.g + p.b < min_sum)
                continue;
            out.count++;
            out.all_red = out.all_red && p.g < 0.15 * p.r && p.b < 0.15 * p.r;
        }
    return out;
}

TEST(FramePixels, ErrorScreenTextIsRed)
{
    TestHost host;
    host.frame();
    show_error(host.app(), SCREEN_MAIN_MENU, true, "Couldn't load map %s.", "seaside");
    host.frame();
    for (float y : {0.55f, 0.45f, 0.4f, 0.3f}) {
        SCOPED_TRACE(y);
        LitPixels lit = lit_in_band(host, y - 0.02f, y + 0.02f);
        EXPECT_GT(lit.count, 50);
        EXPECT_TRUE(lit.all_red);
    }
    // without the internal lines the lower two are empty
    show_error(host.app(), SCREEN_MAIN_MENU, false, "Plain.");
    host.frame();
    EXPECT_EQ(lit_in_band(host, 0.38f, 0.42f).count, 0);
    EXPECT_EQ(lit_in_band(host, 0.28f, 0.32f).count, 0);
}

// Rows of lit pixels between two heights, grouped into bands: one band per
// line of text. Rows apart by less than `join` times the least gap between
// lines belong to one band: the dot over an i, or two lines nearly touching.
struct Band {
    int bottom, top;        // rows
    int left, right;        // columns of its lit pixels
};

std::vector<Band> lit_bands(const TestHost &host, float y0, float y1, int min_sum, float join = 0.6f)
{
    std::vector<Rgba> frame = host.frame_pixels();
    std::vector<Band> bands;
    int join_rows = int(join * TEXT_GAP * float(host.height()));
    int last_lit = -1000;
    for (int row = int(y0 * float(host.height())); row < int(y1 * float(host.height())); row++) {
        int left = -1, right = -1;
        for (int x = 0; x < host.width(); x++) {
            Rgba p = frame[size_t(row) * size_t(host.width()) + size_t(x)];
            if (p.r + p.g + p.b >= min_sum) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0)
            continue;
        if (row - last_lit > join_rows)
            bands.push_back(Band{row, row, left, right});
        Band &band = bands.back();
        band.top = row;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        last_lit = row;
    }
    return bands;
}

const char LONG_ERROR[] = "Error loading map: This map was created in a newer version of zelks. "
                          "Try updating to the latest version.";

// The long message broken into centred lines within the window: nothing lit
// near either edge, and each line as wide as its words measure.
void long_error_check(int height, uint8_t text_size)
{
    TestHostOptions options;
    options.height = height;
    options.width = height * 16 / 9;
    TestHost host(options);
    host.frame();
    AppState *app = host.app();
    app->settings.text_size = text_size;
    font_rebake(&app->graphics, &app->scratch, &app->graphics.font, text_size_heights[text_size]);
    show_error(app, SCREEN_MAIN_MENU, false, "%s", LONG_ERROR);
    host.frame();

    // the lines the message breaks into, measured as the screen breaks it
    std::vector<std::string> lines;
    for (const char *p = LONG_ERROR; *p;) {
        size_t n = text_line_fit(&app->graphics.font, p, app->graphics.aspect - 2 * TEXT_MARGIN);
        std::string line(p, n);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
        for (p += n; *p == ' '; p++) {
        }
    }
    ASSERT_GE(lines.size(), 2u);

    // below "Error", down to the Back button
    std::vector<Band> bands = lit_bands(host, 0.08f, 0.5f, 150);
    ASSERT_EQ(bands.size(), lines.size());
    int margin = int(0.04f * float(height));
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(lines[i]);
        // top to bottom
        const Band &band = bands[bands.size() - 1 - i];
        EXPECT_GE(band.left, margin);
        EXPECT_LT(band.right, host.width() - margin);
        // the ink is the advance but for the bearings at either end
        float measured = text_width(&app->graphics.font, lines[i].c_str()) * float(height);
        EXPECT_NEAR(band.right - band.left, measured, 0.3f * app->graphics.font.size * float(height));
        EXPECT_NEAR((band.right + band.left) / 2.0f, host.width() / 2.0f, 0.01f * float(height));
    }
    // the lines keep clear of each other
    for (size_t i = 1; i < bands.size(); i++)
        EXPECT_GT(bands[i].bottom, bands[i - 1].top + 1);
}

TEST(FramePixels, ALongErrorFitsAt720WithBigText)
{
    long_error_check(720, TEXT_SIZE_BIG);
}

TEST(FramePixels, ALongErrorFitsAt1080WithMediumText)
{
    long_error_check(1080, TEXT_SIZE_MEDIUM);
}

// At every text size the prompt's lines, and the game-over band's two lines,
// stand apart with dark rows between them.
// A game on a board of holes but for its top row, where both players'
// zelks stand: nothing lit in the middle of the screen but the text.
void top_row_game(Game *game, uint8_t players)
{
    game_init_default(game);
    memset(game->tiles, 0, sizeof game->tiles);
    game->zelk_count = 0;
    for (uint16_t x = 0; x < 5; x++) {
        game->tiles[5 * 5 + x] = 1;
        if (x < 2 * players) {
            Zelk &zelk = game->zelks[game->zelk_count++];
            zelk.pos = {x, 5};
            zelk.player = uint8_t(x % players);
        }
    }
}

// At every text size the prompt's lines, and the game-over band's two lines,
// stand apart with dark rows between them.
TEST(FramePixels, StackedLinesStayApartAtEveryTextSize)
{
    TestHost host;
    host.frame();
    AppState *app = host.app();
    host.move(0.01f, 0.01f);
    for (uint8_t size : {TEXT_SIZE_SMALL, TEXT_SIZE_MEDIUM, TEXT_SIZE_BIG}) {
        SCOPED_TRACE(testing::Message() << "text size " << int(size));
        app->settings.text_size = size;
        font_rebake(&app->graphics, &app->scratch, &app->graphics.font, text_size_heights[size]);
        top_row_game(&app->game, 2);
        for (uint32_t screen : {SCREEN_GAME, SCREEN_EDITOR}) {
            SCOPED_TRACE(screen == SCREEN_GAME ? "game" : "editor");
            // the prompt alone, on black
            app->screen = screen;
            glClear(GL_COLOR_BUFFER_BIT);
            quit_prompt_draw(app);
            glFinish();
            // "Quit?" and two lines, and the line about unsaved changes in the
            // editor, with the glyphs' soft edges too, clear of each other
            std::vector<Band> bands = lit_bands(host, 0.2f, 0.62f, 60, 0.9f);
            EXPECT_EQ(bands.size(), screen == SCREEN_EDITOR ? 4u : 3u);
        }

        top_row_game(&app->game, 1);  // player 2 is gone
        app->screen = SCREEN_GAME;
        host.frame();
        ASSERT_EQ(app->game.turn_state, uint32_t(TURN_GAME_OVER));
        // the result and the line under it, and the band reaches under both
        std::vector<Band> bands = lit_bands(host, 0.2f, 0.62f, 60, 0.9f);
        EXPECT_EQ(bands.size(), 2u);
        if (!bands.empty()) {
            Rgba band = host.pixel(2, bands[0].bottom - 2);
            EXPECT_GT(band.r + band.g + band.b, 0) << "the band reaches under the lower line";
        }
    }
}

// A status message too long for one line takes several, inside the
// window, and its band reaches behind all of them.
TEST(FramePixels, ALongStatusMessageWraps)
{
    TestHost host;
    host.frame();
    host.app()->screen = SCREEN_COUNT;  // no screen: black underneath
    show_status(host.app(), STATUS_RED, "The other player has left the game; it is saved as a map of its own.");
    host.frame(0);
    std::vector<Band> lines = lit_bands(host, 0.2f, 0.6f, 150);
    ASSERT_GE(lines.size(), 2u);
    int margin = int(0.04f * 720);
    for (const Band &line : lines) {
        EXPECT_GE(line.left, margin);
        EXPECT_LT(line.right, host.width() - margin);
        for (int row : {line.bottom, line.top})
            EXPECT_NEAR(host.pixel(3, row).r, 255 * 0.2f, 2) << "band at row " << row;
    }
}

TEST(FramePixels, StatusMessageFades)
{
    TestHost host;
    host.frame();
    host.app()->screen = SCREEN_ERROR;  // a black screen underneath
    show_status(host.app(), STATUS_RED, "Not enough points.");
    int previous = 256;
    for (int step = 0; step < 4; step++) {
        host.frame(step == 0 ? 0.0 : 0.6);
        SCOPED_TRACE(host.app()->status.time);
        Rgba band = host.pixel_at(0.05f, 0.5f);
        float k = sqrtf(1 - host.app()->status.time / 2.5f);
        EXPECT_NEAR(band.r, 255 * 0.2f * k, 2);
        EXPECT_EQ(band.g, 0);
        EXPECT_LT(band.r, previous);
        previous = band.r;
    }
    host.frame(0.7);  // 2.5 s have passed
    EXPECT_EQ(host.pixel_at(0.05f, 0.5f).r, 0);
    EXPECT_STREQ(host.app()->status.text, "");
}

TEST(FramePixels, QuitPromptBox)
{
    TestHost host;
    host.frame();
    game_init_default(&host.app()->game);
    host.app()->screen = SCREEN_GAME;
    host.press(KEY_ESCAPE);
    host.frame();
    ASSERT_TRUE(host.app()->quit_prompt);
    Rgba box = host.pixel_at(0.25f, 0.25f);
    EXPECT_NEAR(box.r, 0.1 * 0.9 * 255, 2);
    EXPECT_EQ(box.g, 0);
    EXPECT_EQ(host.pixel_at(0.15f, 0.25f).r, 0);  // outside it
    // the board shows faintly through the box and the glyphs' soft edges;
    // the text itself is far brighter
    EXPECT_GT(lit_in_band(host, 0.53f, 0.57f, 150).count, 50);  // "Quit?"
    EXPECT_TRUE(lit_in_band(host, 0.43f, 0.47f, 150).all_red);
}

TEST(FramePixels, BackButtonLeavesTheSettingsMenu)
{
    TestHost host;
    host.frame();
    host.app()->screen = SCREEN_SETTINGS;
    host.move(0.5f, 0.02f);
    host.frame();
    // "Back" in light grey at the lower left
    int bright = 0;
    for (int x = 8; x < 60; x++)
        for (int y = 8; y < 25; y++)
            bright += host.pixel(x, y).r > 150;
    EXPECT_GT(bright, 20);
    host.click(0.02f, 0.015f);
    host.frame();
    EXPECT_EQ(host.app()->screen, SCREEN_MAIN_MENU);
    // the main menu has none
    host.app()->screen = SCREEN_MAIN_MENU;
    host.click(0.02f, 0.015f);
    host.frame();
    EXPECT_EQ(host.platform().quit, 0);
}

}  // namespace
