// Which frames tell the host that the picture stays as it is until the next
// input: the menus with nothing going on, and no screen that changes with
// time. A still frame claimed wrongly leaves a stale picture on the screen.
#include <gtest/gtest.h>

#include "tests/test_host.h"

namespace {

class StillFrames : public testing::Test {
protected:
    void SetUp() override { host.frame(); }
    bool still() { return host.platform().still; }
    AppState *app() { return host.app(); }
    TestHost host;
};

TEST_F(StillFrames, TheFirstFrameIsNotStill)
{
    TestHost fresh;
    fresh.frame();
    EXPECT_FALSE(fresh.platform().still);
}

TEST_F(StillFrames, AnIdleMenuIsStillUntilInputComes)
{
    host.frame();
    EXPECT_TRUE(still());
    host.move(0.5f, 0.5f);
    host.frame();
    EXPECT_FALSE(still()) << "the frame with the move";
    host.frame();
    EXPECT_TRUE(still()) << "the frame after it";
}

// A choice changes the screen for the next frame, which is drawn before the
// host may wait.
TEST_F(StillFrames, TheFrameThatChangesTheScreenIsNotStill)
{
    app()->main_menu.selected = 4;  // "Settings"
    host.press(KEY_ENTER);
    host.frame();
    EXPECT_FALSE(still());
    ASSERT_EQ(app()->screen, uint32_t(SCREEN_SETTINGS));
    host.frame();
    EXPECT_TRUE(still());
}

TEST_F(StillFrames, AStatusLineFadingIsNotStill)
{
    host.frame();
    const float RED[4] = {1, 0, 0, 1};
    show_status(app(), RED, "Out of points.");
    host.frame();
    EXPECT_FALSE(still());
    host.run_for(2.4);
    EXPECT_FALSE(still()) << "still fading";
    host.run_for(0.2);
    ASSERT_EQ(app()->status.text[0], 0);
    EXPECT_TRUE(still()) << "gone";
}

struct ScreenCase {
    const char *name;
    uint32_t screen;
    bool want_still;
};
const ScreenCase kScreens[] = {
    {"main menu", SCREEN_MAIN_MENU, true},
    {"settings", SCREEN_SETTINGS, true},
    {"video settings", SCREEN_VIDEO_SETTINGS, true},
    {"accessibility settings", SCREEN_ACCESSIBILITY_SETTINGS, true},
    // the folder may fill without a key being pressed
    {"map selection", SCREEN_SELECT_MAP, false},
    {"join", SCREEN_JOIN, false},
    {"editor", SCREEN_EDITOR, false},
    // steps resolve, the other player answers
    {"game", SCREEN_GAME, false},
    {"error", SCREEN_ERROR, false},
};

TEST_F(StillFrames, OnlyTheMenusAreEverStill)
{
    for (const ScreenCase &c : kScreens) {
        SCOPED_TRACE(c.name);
        game_init_default(&app()->game);
        app()->screen = c.screen;
        host.frames(3);
        ASSERT_EQ(app()->screen, c.screen);
        EXPECT_EQ(bool(still()), c.want_still);
    }
}

}  // namespace
