/*
 * Clicks and key presses go through a test host into the video and accessibility settings screens,
 * and the tests compare what the state in memory, the platform or font and settings.txt say about
 * the same choice. The fixture's host has run one frame before a test starts, open() switches the
 * screen and draws it, and the click helpers run a frame so that the effect can be checked right
 * after them. The text size buttons are found from recorded glyph vertices, because their places
 * depend on the size of the text.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "tests/render/gl_spy.h"
#include "tests/test_host.h"

namespace {

// The box a line of text takes on screen, from the glyph quads drawn.
struct TextBoxOnScreen {
    // Starts inside out, so the first vertex sets both edges of each axis. A box that got no
    // vertex keeps left > right, which the ASSERT_LT in the row test catches.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    void add(const SpyVertex &v)
    {
        left = fminf(left, v.x);
        right = fmaxf(right, v.x);
        bottom = fminf(bottom, v.y);
        top = fmaxf(top, v.y);
    }
};

bool color_is(const SpyVertex &v, float grey)
{
    return fabsf(v.color[0] - grey) < 1e-5f && fabsf(v.color[1] - grey) < 1e-5f &&
           fabsf(v.color[2] - grey) < 1e-5f && v.color[3] == 1;
}

const char DEFAULT_FILE[] = "fullscreen: 1\nlabel zelks: 0\ntext size: 0\npreviews: 1\n";

class SettingsScreens : public testing::Test {
protected:
    void SetUp() override { host.frame(); }
    AppState *app() { return host.app(); }
    std::string file()
    {
        std::string text;
        EXPECT_TRUE(host.folder().read_file("settings.txt", &text));
        return text;
    }
    void open(uint32_t screen)
    {
        app()->screen = screen;
        host.frame();
    }
    // A click a little inside the lower-left corner of a checkbox or button.
    void click_at(float x, float y)
    {
        host.click(x + 0.01f, y + 0.01f);
        host.frame();
    }
    // "Text size:", "Small", "Medium" and "Big" as the accessibility screen
    // draws them, the mouse away: the label in white, then the buttons in
    // their order, grey, the current one darker.
    std::vector<TextBoxOnScreen> text_size_row()
    {
        host.move(0.01f, 0.3f);
        gl_spy_record();
        host.frame();
        gl_spy_stop();
        // Letters in "Small", "Medium" and "Big". A glyph is four vertices, so the grey vertices
        // split as 20, 24 and 12 in drawing order.
        const size_t glyphs[3] = {5, 6, 3};
        std::vector<TextBoxOnScreen> boxes(4);
        size_t button = 0, seen = 0;
        const std::vector<SpyVertex> &v = gl_spy().vertices;
        for (size_t i = 0; i < v.size(); i++) {
            // Only this band of heights counts as the row, so white or grey text elsewhere on the
            // screen does not disturb the count.
            if (v[i].y < 0.65f || v[i].y > 0.78f)
                continue;
            if (color_is(v[i], 1)) {
                boxes[0].add(v[i]);
            } else if (color_is(v[i], 0.8f) || color_is(v[i], 0.3f)) {
                // The step to the next button waits for the next grey vertex: the 21st closes
                // "Small" and is the first of "Medium".
                while (button < 3 && seen == 4 * glyphs[button]) {
                    button++;
                    seen = 0;
                }
                boxes[1 + button].add(v[i]);
                seen++;
            }
        }
        return boxes;
    }
    void click_on(const TextBoxOnScreen &box)
    {
        host.click((box.left + box.right) / 2, (box.bottom + box.top) / 2);
        host.frame();
    }

    TestHost host;
};

TEST_F(SettingsScreens, VideoCheckboxesSaveAtOnce)
{
    open(SCREEN_VIDEO_SETTINGS);
    click_at(0.01f, 0.8f);  // "Fullscreen"
    EXPECT_EQ(host.platform().fullscreen, 0);
    EXPECT_EQ(app()->settings.fullscreen, 0);
    EXPECT_EQ(file(), "fullscreen: 0\nlabel zelks: 0\ntext size: 0\npreviews: 1\n");

    click_at(0.01f, 0.75f);  // "Show map previews"
    EXPECT_EQ(app()->settings.show_previews, 0);
    EXPECT_EQ(file(), "fullscreen: 0\nlabel zelks: 0\ntext size: 0\npreviews: 0\n");
}

TEST_F(SettingsScreens, CtrlFShowsOnTheScreenAndIsSavedWithTheNextChange)
{
    open(SCREEN_VIDEO_SETTINGS);
    host.hold(KEY_LCTRL);
    host.press(KEY_F);
    host.frame();
    host.release(KEY_LCTRL);
    host.frame();
    EXPECT_FALSE(app()->settings.fullscreen_checkbox.checked);
    EXPECT_EQ(file(), DEFAULT_FILE);  // the switch alone is not saved

    // A save writes all four values, so the earlier switch to 0 reaches the file along with the
    // previews.
    click_at(0.01f, 0.75f);
    EXPECT_EQ(file(), "fullscreen: 0\nlabel zelks: 0\ntext size: 0\npreviews: 0\n");
}

TEST_F(SettingsScreens, OnlyTheSquareOfACheckboxReacts)
{
    open(SCREEN_VIDEO_SETTINGS);
    host.click(0.1f, 0.82f);  // on the label "Fullscreen"
    host.frame();
    host.click(0.052f, 0.82f);  // just right of the square
    host.frame();
    EXPECT_EQ(host.platform().fullscreen, 1);
    EXPECT_EQ(file(), DEFAULT_FILE);
}

TEST_F(SettingsScreens, BigTextIsBakedInTheSameFrameAndSaved)
{
    open(SCREEN_ACCESSIBILITY_SETTINGS);
    uint32_t old_texture = app()->graphics.font.texture;
    click_at(0.5f, 0.7f);  // "Big"
    EXPECT_EQ(app()->settings.text_size, TEXT_SIZE_BIG);
    EXPECT_FLOAT_EQ(app()->graphics.font.size, 0.05f);
    // At 720 pixels to the unit, a size of 0.05 is baked 36 pixels high.
    EXPECT_FLOAT_EQ(app()->graphics.font.pixel_height, 0.05f * 720);
    EXPECT_NE(app()->graphics.font.texture, old_texture);
    EXPECT_EQ(file(), "fullscreen: 1\nlabel zelks: 0\ntext size: 2\npreviews: 1\n");

    // greyed from now on, wherever the bigger text put it: a second click
    // changes nothing
    uint32_t texture = app()->graphics.font.texture;
    std::vector<TextBoxOnScreen> row = text_size_row();
    click_on(row[3]);
    EXPECT_EQ(app()->graphics.font.texture, texture);

    // The row measured before still holds, as the click on the greyed button changed nothing.
    click_on(row[1]);  // "Small"
    EXPECT_FLOAT_EQ(app()->graphics.font.size, 0.03f);
    EXPECT_EQ(file(), DEFAULT_FILE);
}

// At every text size a gap stands between "Text size:", "Small", "Medium"
// and "Big", on screen too; where the text leaves room they keep their own
// places.
TEST_F(SettingsScreens, TextSizeRowKeepsItsItemsApart)
{
    open(SCREEN_ACCESSIBILITY_SETTINGS);
    for (uint8_t size : {TEXT_SIZE_SMALL, TEXT_SIZE_MEDIUM, TEXT_SIZE_BIG}) {
        SCOPED_TRACE(testing::Message() << "text size " << int(size));
        app()->settings.text_size = size;
        // No click does the rebake here, so it has to follow the change of size by hand, and come
        // before the row is measured.
        font_rebake(&app()->graphics, &app()->scratch, &app()->graphics.font, text_size_heights[size]);
        std::vector<TextBoxOnScreen> row = text_size_row();
        if (size == TEXT_SIZE_SMALL) {
            const float own[3] = {0.2f, 0.325f, 0.5f};
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(row[1 + i].left, own[i], 0.006f) << i;
        }
        for (int i = 0; i + 1 < 4; i++) {
            SCOPED_TRACE(i);
            ASSERT_LT(row[i].left, row[i].right);
            EXPECT_GE(row[i + 1].left - row[i].right, 0.01f);
            // nothing lit between them
            int from = int(ceilf(row[i].right * 720)) + 1, to = int(floorf(row[i + 1].left * 720)) - 1;
            int lit = 0;
            // x and y both scale by 720. The scan starts and ends at least a pixel clear of the
            // boxes: a right edge at 0.25 gives from = 181, a next left edge at 0.3 gives to =
            // 215.
            for (int x = from; x <= to; x++)
                for (int y = int(row[i].bottom * 720); y <= int(row[i].top * 720); y++) {
                    Rgba p = host.pixel(x, y);
                    // One channel above 70 makes a pixel lit, so a darker background does not
                    // count.
                    lit += p.r > 70 || p.g > 70 || p.b > 70;
                }
            EXPECT_EQ(lit, 0);
        }
    }
}

TEST_F(SettingsScreens, LabelColoursCheckbox)
{
    open(SCREEN_ACCESSIBILITY_SETTINGS);
    click_at(0.01f, 0.8f);
    EXPECT_EQ(app()->settings.label_colors, 1);
    EXPECT_EQ(file(), "fullscreen: 1\nlabel zelks: 1\ntext size: 0\npreviews: 1\n");
}

TEST_F(SettingsScreens, TheLastOfSeveralClicksWins)
{
    open(SCREEN_ACCESSIBILITY_SETTINGS);
    // host.click is used directly because click_at would run a frame in between, and the two
    // clicks would no longer fall into the same one.
    host.click(0.51f, 0.71f);   // "Big"
    host.click(0.335f, 0.71f);  // "Medium"
    host.frame();
    EXPECT_EQ(app()->settings.text_size, TEXT_SIZE_MEDIUM);
    EXPECT_FLOAT_EQ(app()->graphics.font.size, 0.04f);
}

TEST_F(SettingsScreens, ASavedTextSizeIsBakedFromTheFirstFrame)
{
    // A second host is needed: the fixture's has already run its first frame, and the file must be
    // there before that frame.
    TestHost other;
    ASSERT_TRUE(other.folder().write_file("settings.txt", "text size: 1\n"));
    other.frame();
    EXPECT_FLOAT_EQ(other.app()->graphics.font.size, 0.04f);
    EXPECT_FLOAT_EQ(other.app()->graphics.title_font.size, 0.07f);
}

}  // namespace
