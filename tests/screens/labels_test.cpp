// Zelk labels read back from pixels: each reads on its zelk, stays inside its
// hex, and is left out where a hex is too small to hold a legible digit.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "tests/test_host.h"

namespace {

// A board full of tiles with zelks on every other column and row, so that
// no two zelks are neighbours and a label spilling over would land on a
// hex of its own.
void spread_zelks(Game *game, uint16_t width, uint16_t height)
{
    game_init_default(game);
    game->width = width;
    game->height = height;
    memset(game->tiles, 1, size_t(width) * height);
    game->zelk_count = 0;
    for (uint16_t y = 0; y < height; y += 2)
        for (uint16_t x = 0; x < width; x += 2) {
            Zelk &zelk = game->zelks[game->zelk_count++];
            zelk.pos = {x, y};
            zelk.player = y < height / 2 ? 0 : 1;
        }
}

struct LabelPixel {
    int x, y;
    Rgba with, without;
};

// The game screen drawn twice, with labels and without; the pixels that
// differ are the labels'.
std::vector<LabelPixel> label_pixels(TestHost &host)
{
    AppState *app = host.app();
    app->settings.label_colors = 0;
    host.frame(0);
    std::vector<Rgba> without = host.frame_pixels();
    app->settings.label_colors = 1;
    host.frame(0);
    std::vector<Rgba> with = host.frame_pixels();
    std::vector<LabelPixel> out;
    for (int y = 0; y < host.height(); y++)
        for (int x = 0; x < host.width(); x++) {
            size_t i = size_t(y) * size_t(host.width()) + size_t(x);
            if (memcmp(&with[i], &without[i], sizeof(Rgba)) != 0)
                out.push_back({x, y, with[i], without[i]});
        }
    return out;
}

HexPos hex_of_pixel(const TestHost &host, const Game &game, int x, int y)
{
    float h = float(host.height());
    return hex_at_point({(float(x) + 0.5f) / h, (float(y) + 0.5f) / h}, game.hex_size, {game.view_x, game.view_y});
}

// Relative luminance, as contrast ratios count it.
double luminance(Rgba p)
{
    auto linear = [](uint8_t c) {
        double s = c / 255.0;
        return s <= 0.04045 ? s / 12.92 : pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
}

// The game screen on a spread board, the mouse away from it, zoomed in by
// some notches around the board's lower left.
void open_board(TestHost &host, uint16_t width, uint16_t height, uint8_t text_size, int notches)
{
    host.frame();
    AppState *app = host.app();
    spread_zelks(&app->game, width, height);
    app->settings.text_size = text_size;
    font_rebake(&app->graphics, &app->scratch, &app->graphics.font, text_size_heights[text_size]);
    app->screen = SCREEN_GAME;
    host.move(0.3f, 0.2f);
    for (int i = 0; i < notches; i++)
        host.wheel(1);
    host.frame(0);
    host.move(0.01f, 0.95f);  // off the board: no highlight
}

struct SizeCase {
    uint16_t width, height;
    uint8_t text_size;
    int notches;
    bool shown;
};

const SizeCase kSizes[] = {
    {5, 6, TEXT_SIZE_BIG, 0, true},        // the text font's size fits
    {5, 6, TEXT_SIZE_SMALL, 0, true},
    {100, 100, TEXT_SIZE_BIG, 0, false},   // 4-pixel hexes hold no digit
    {61, 41, TEXT_SIZE_MEDIUM, 0, false},
    {100, 100, TEXT_SIZE_BIG, 5, true},    // zoomed in, about the smallest that read
    {100, 100, TEXT_SIZE_MEDIUM, 30, true},
};

TEST(Labels, StayInsideTheirHexOrAreLeftOut)
{
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", text size " << int(c.text_size)
                                        << ", " << c.notches << " notches");
        TestHost host;
        open_board(host, c.width, c.height, c.text_size, c.notches);
        std::vector<LabelPixel> pixels = label_pixels(host);
        if (!c.shown) {
            EXPECT_TRUE(pixels.empty()) << pixels.size() << " label pixels";
            continue;
        }
        ASSERT_FALSE(pixels.empty());
        int outside = 0;
        for (const LabelPixel &p : pixels) {
            HexPos hex = hex_of_pixel(host, host.app()->game, p.x, p.y);
            outside += !zelk_at(&host.app()->game, hex);
        }
        EXPECT_EQ(outside, 0) << "of " << pixels.size() << " label pixels";
    }
}

// Behind the map selection, labels fade with the preview, and a big map's
// tiny hexes get none.
TEST(Labels, InThePreviewOnlyWhereTheyFit)
{
    TestHostOptions options;
    options.starting_maps = true;
    TestHost host(options);
    host.frame();
    AppState *app = host.app();
    app->screen = SCREEN_SELECT_MAP;
    app->settings.text_size = TEXT_SIZE_BIG;
    font_rebake(&app->graphics, &app->scratch, &app->graphics.font, text_size_heights[TEXT_SIZE_BIG]);
    const struct {
        const char *name;
        int row;   // in the sorted list
        bool shown;
    } kMaps[] = {{"Duel", 2, true}, {"Grand Plains", 5, false}};
    for (const auto &c : kMaps) {
        SCOPED_TRACE(c.name);
        host.move(app->graphics.aspect / 2, 0.75f - (float(c.row) + 0.5f) * 1.5f * app->graphics.font.size);
        host.frame(0);
        std::vector<LabelPixel> pixels = label_pixels(host);
        ASSERT_EQ(app->picker.preview.width, strcmp(c.name, "Duel") == 0 ? 5 : 100);
        if (!c.shown) {
            EXPECT_TRUE(pixels.empty()) << pixels.size() << " label pixels";
            continue;
        }
        ASSERT_FALSE(pixels.empty());
        int outside = 0, bright = 0;
        for (const LabelPixel &p : pixels) {
            outside += !zelk_at(&app->picker.preview, hex_of_pixel(host, app->picker.preview, p.x, p.y));
            bright += p.with.r > 200 || p.with.g > 200 || p.with.b > 200;
        }
        EXPECT_EQ(outside, 0);
        // at 0.3 of their colour, nothing of them is near full strength
        EXPECT_EQ(bright, 0);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A light digit with a dark rim around it: at least 4.5 : 1 between the
// digit and what borders it, on a zelk of the label's own colour.
void expect_labels_read(uint8_t text_size)
{
    TestHost host;
    open_board(host, 5, 6, text_size, 0);
    std::vector<LabelPixel> pixels = label_pixels(host);
    std::vector<Rgba> frame = host.frame_pixels();
    int width = host.width();
    for (uint8_t player = 0; player < 2; player++) {
        SCOPED_TRACE(testing::Message() << "player " << player + 1);
        // the digit: the label's lightest pixels on this player's zelks
        double lightest = 0;
        for (const LabelPixel &p : pixels) {
            const Zelk *zelk = zelk_at(&host.app()->game, hex_of_pixel(host, host.app()->game, p.x, p.y));
            if (zelk && zelk->player == player)
                lightest = fmax(lightest, luminance(p.with));
        }
        std::vector<bool> digit(frame.size(), false);
        std::vector<double> digit_luminance;
        for (const LabelPixel &p : pixels) {
            const Zelk *zelk = zelk_at(&host.app()->game, hex_of_pixel(host, host.app()->game, p.x, p.y));
            if (zelk && zelk->player == player && luminance(p.with) >= 0.8 * lightest) {
                digit[size_t(p.y * width + p.x)] = true;
                digit_luminance.push_back(luminance(p.with));
            }
        }
        ASSERT_GT(digit_luminance.size(), 50u);
        // what borders it: the pixels two away from the digit that are not part of it
        std::vector<double> border;
        for (int y = 2; y < host.height() - 2; y++)
            for (int x = 2; x < width - 2; x++) {
                if (digit[size_t(y * width + x)])
                    continue;
                bool near = false;
                for (int d = 0; d < 4 && !near; d++) {
                    int nx = x + (d == 0 ? 2 : d == 1 ? -2 : 0), ny = y + (d == 2 ? 2 : d == 3 ? -2 : 0);
                    near = digit[size_t(ny * width + nx)];
                }
                if (near)
                    border.push_back(luminance(frame[size_t(y * width + x)]));
            }
        double ratio = (median(digit_luminance) + 0.05) / (median(border) + 0.05);
        EXPECT_GE(ratio, 4.5);
    }
}

TEST(Labels, ReadOnTheirZelk)
{
    for (uint8_t text_size : {TEXT_SIZE_SMALL, TEXT_SIZE_BIG}) {
        SCOPED_TRACE(testing::Message() << "text size " << int(text_size));
        expect_labels_read(text_size);
    }
}

}  // namespace
