// Pixels read back from real frames.
#include <gtest/gtest.h>
#include <math.h>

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
        float aspect = host.app()->aspect;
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

TEST(FramePixels, StatusMessageFades)
{
    TestHost host;
    host.frame();
    host.app()->screen = SCREEN_ERROR;  // a black screen underneath
    show_status(host.app(), STATUS_RED, "Not enough points.");
    int previous = 256;
    for (int step = 0; step < 4; step++) {
        host.frame(step == 0 ? 0.0 : 0.6);
        SCOPED_TRACE(host.app()->status_time);
        Rgba band = host.pixel_at(0.05f, 0.5f);
        float k = sqrtf(1 - host.app()->status_time / 2.5f);
        EXPECT_NEAR(band.r, 255 * 0.2f * k, 2);
        EXPECT_EQ(band.g, 0);
        EXPECT_LT(band.r, previous);
        previous = band.r;
    }
    host.frame(0.7);  // 2.5 s have passed
    EXPECT_EQ(host.pixel_at(0.05f, 0.5f).r, 0);
    EXPECT_STREQ(host.app()->status_text, "");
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
