#include <gtest/gtest.h>

#include <string>

#include "tests/test_host.h"

namespace {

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

    TestHost host;
};

TEST_F(SettingsScreens, VideoCheckboxesSaveAtOnce)
{
    open(SCREEN_VIDEO_SETTINGS);
    click_at(0.01f, 0.8f);  // "Fullscreen"
    EXPECT_EQ(host.platform().fullscreen, 0);
    EXPECT_EQ(app()->fullscreen, 0);
    EXPECT_EQ(file(), "fullscreen: 0\nlabel zelks: 0\ntext size: 0\npreviews: 1\n");

    click_at(0.01f, 0.75f);  // "Show map previews"
    EXPECT_EQ(app()->show_previews, 0);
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
    EXPECT_FALSE(app()->fullscreen_checkbox.checked);
    EXPECT_EQ(file(), DEFAULT_FILE);  // the switch alone is not saved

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
    uint32_t old_texture = app()->font.texture;
    click_at(0.5f, 0.7f);  // "Big"
    EXPECT_EQ(app()->text_size, TEXT_SIZE_BIG);
    EXPECT_FLOAT_EQ(app()->font.size, 0.05f);
    EXPECT_FLOAT_EQ(app()->font.pixel_height, 0.05f * 720);
    EXPECT_NE(app()->font.texture, old_texture);
    EXPECT_EQ(file(), "fullscreen: 1\nlabel zelks: 0\ntext size: 2\npreviews: 1\n");

    // greyed from now on: a second click changes nothing
    uint32_t texture = app()->font.texture;
    click_at(0.5f, 0.7f);
    EXPECT_EQ(app()->font.texture, texture);

    click_at(0.2f, 0.7f);  // "Small"
    EXPECT_FLOAT_EQ(app()->font.size, 0.03f);
    EXPECT_EQ(file(), DEFAULT_FILE);
}

TEST_F(SettingsScreens, LabelColoursCheckbox)
{
    open(SCREEN_ACCESSIBILITY_SETTINGS);
    click_at(0.01f, 0.8f);
    EXPECT_EQ(app()->label_colors, 1);
    EXPECT_EQ(file(), "fullscreen: 1\nlabel zelks: 1\ntext size: 0\npreviews: 1\n");
}

TEST_F(SettingsScreens, TheLastOfSeveralClicksWins)
{
    open(SCREEN_ACCESSIBILITY_SETTINGS);
    host.click(0.51f, 0.71f);   // "Big"
    host.click(0.335f, 0.71f);  // "Medium"
    host.frame();
    EXPECT_EQ(app()->text_size, TEXT_SIZE_MEDIUM);
    EXPECT_FLOAT_EQ(app()->font.size, 0.04f);
}

TEST_F(SettingsScreens, ASavedTextSizeIsBakedFromTheFirstFrame)
{
    TestHost other;
    ASSERT_TRUE(other.folder().write_file("settings.txt", "text size: 1\n"));
    other.frame();
    EXPECT_FLOAT_EQ(other.app()->font.size, 0.04f);
    EXPECT_FLOAT_EQ(other.app()->title_font.size, 0.07f);
}

}  // namespace
