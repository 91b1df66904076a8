/*
 * Drives the main and settings menus with keys, clicks and mouse moves, then checks the selection,
 * the next screen and the state prepared for it. Input is queued on the test host and takes effect
 * when host.frame() runs, after which the results are read from AppState. Mouse and keyboard share
 * one selection, so the keyboard tests first park the pointer in a corner, where it can't pull the
 * highlight back. Some tests set the screen or the selection directly to start at a certain entry.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "tests/test_host.h"

namespace {

class Menus : public testing::Test {
protected:
    void SetUp() override { host.frame(); }
    AppState *app() { return host.app(); }
    float middle() { return app()->graphics.aspect / 2; }
    // The centre of entry i: the first is at 0.8 and each next one 0.1 lower, so "Settings", entry
    // 4, is at 0.4.
    float entry_y(int i) { return 0.8f - 0.1f * float(i); }
    // Gives each key a frame of its own, since a choice ends the menu's input for that frame.
    void key(Key k)
    {
        host.press(k);
        host.frame();
    }
    TestHost host;
};

TEST_F(Menus, KeyboardWrapsBothWays)
{
    host.move(0.02f, 0.02f);  // the mouse off the entries
    EXPECT_EQ(app()->main_menu.selected, 0);
    key(KEY_UP);
    EXPECT_EQ(app()->main_menu.selected, 5);  // from "Hotseat" up to "Quit"
    key(KEY_DOWN);
    EXPECT_EQ(app()->main_menu.selected, 0);
    for (int i = 0; i < 4; i++)
        key(KEY_DOWN);
    EXPECT_EQ(app()->main_menu.selected, 4);
    key(KEY_ENTER);
    EXPECT_EQ(app()->screen, SCREEN_SETTINGS);

    key(KEY_UP);  // two entries: from "Accessibility" up to "Video"
    EXPECT_EQ(app()->settings_menu.selected, 1);
    // Down from the last of the two entries wraps to 0, so Return opens "Accessibility".
    key(KEY_DOWN);
    key(KEY_ENTER);
    EXPECT_EQ(app()->screen, SCREEN_ACCESSIBILITY_SETTINGS);
}

struct ClickCase {
    const char *name;
    float dx, dy;     // from the entry's centre
    bool chosen;
};

// The offsets close in on the strip's edges: 0.69 from the middle still counts and 0.71 doesn't,
// however short the label is. Vertically, 0.05 is halfway to the next entry and must not open
// "Settings".
const ClickCase kClicks[] = {
    {"on the label", 0, 0, true},
    {"far beyond the label", 0.69f, 0, true},
    {"left end of the strip", -0.69f, 0.01f, true},
    {"right of the strip", 0.71f, 0, false},
    {"left of the strip", -0.71f, 0, false},
    {"between entries, above", 0, 0.05f, false},
    {"between entries, below", 0, -0.05f, false},
};

TEST_F(Menus, ClicksChooseWithinTheStrip)
{
    for (const ClickCase &c : kClicks) {
        SCOPED_TRACE(c.name);
        // A case that hits leaves the settings screen open, so each one starts from the main menu
        // again.
        app()->screen = SCREEN_MAIN_MENU;
        host.click(middle() + c.dx, entry_y(4) + c.dy);  // "Settings"
        host.frame();
        EXPECT_EQ(app()->screen, c.chosen ? SCREEN_SETTINGS : SCREEN_MAIN_MENU);
    }
    // the right button chooses nothing
    app()->screen = SCREEN_MAIN_MENU;
    host.click(middle(), entry_y(4), MOUSE_RIGHT);
    host.frame();
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
}

// All five keys arrive in one frame. Down and Return choose entry 1, which ends the menu's turn;
// had the rest been read, two more steps down would have selected entry 3 and opened the editor.
TEST_F(Menus, OneChoicePerFrame)
{
    host.move(0.02f, 0.02f);
    host.press(KEY_DOWN);
    host.press(KEY_ENTER);  // "Local Network - Host"
    host.press(KEY_DOWN);
    host.press(KEY_DOWN);
    host.press(KEY_ENTER);  // would be "Create a map"
    host.frame();
    EXPECT_EQ(app()->screen, SCREEN_SELECT_MAP);
    EXPECT_EQ(app()->game.mode, MODE_NETWORK);
    EXPECT_EQ(app()->main_menu.selected, 1);  // the later keys never reached the menu
}

TEST_F(Menus, HoverSharesTheHighlightWithTheKeyboard)
{
    // The pointer is far right of the label but inside the strip, which reaches 0.7 to each side,
    // so it still highlights the entry.
    host.move(middle() + 0.5f, entry_y(4));
    host.frame();
    EXPECT_EQ(app()->main_menu.selected, 4);
    key(KEY_DOWN);  // the hover puts it back at once
    EXPECT_EQ(app()->main_menu.selected, 4);
    host.move(middle(), entry_y(2));
    host.frame();
    host.move(0.02f, 0.02f);  // off the entries: the highlight stays
    host.frame();
    EXPECT_EQ(app()->main_menu.selected, 2);
    key(KEY_DOWN);
    EXPECT_EQ(app()->main_menu.selected, 3);
}

TEST_F(Menus, EntriesLeadToTheirScreens)
{
    host.move(0.02f, 0.02f);
    // Both boxes start with old text, because they are treated differently: choosing a map begins
    // with an empty search, while the join code stays for another try.
    strcpy(app()->picker.search_box.text, "old search");
    strcpy(app()->net.join_box.text, "c0ffee1");
    app()->main_menu.selected = 0;
    key(KEY_ENTER);
    EXPECT_EQ(app()->screen, SCREEN_SELECT_MAP);
    EXPECT_EQ(app()->game.mode, MODE_HOT_SEAT);
    EXPECT_STREQ(app()->picker.search_box.text, "");
    EXPECT_TRUE(app()->picker.search_box.focused);

    app()->screen = SCREEN_MAIN_MENU;
    app()->main_menu.selected = 2;
    key(KEY_ENTER);
    EXPECT_EQ(app()->screen, SCREEN_JOIN);
    EXPECT_TRUE(app()->net.join_box.focused);
    EXPECT_STREQ(app()->net.join_box.text, "c0ffee1");  // kept

    app()->screen = SCREEN_SETTINGS;
    app()->settings_menu.selected = 1;
    key(KEY_ENTER);
    EXPECT_EQ(app()->screen, SCREEN_VIDEO_SETTINGS);
}

TEST_F(Menus, CreateAMapStartsTheEditorAfresh)
{
    host.move(0.02f, 0.02f);
    // Each of these values differs from that of a fresh editor, so a reset that misses one makes
    // its check fail.
    app()->editor.tool = TOOL_ZELKS;
    app()->editor.dialog = DIALOG_SAVE_AS;
    app()->editor.unsaved_changes = true;
    strcpy(app()->editor.name_box.text, "old");
    strcpy(app()->editor.map_name, "old map");
    app()->game.width = 50;
    app()->game.zelk_count = 0;
    app()->main_menu.selected = 3;
    key(KEY_ENTER);
    EXPECT_EQ(app()->screen, SCREEN_EDITOR);
    EXPECT_EQ(app()->editor.tool, TOOL_NONE);
    EXPECT_EQ(app()->editor.dialog, DIALOG_NONE);
    EXPECT_FALSE(app()->editor.unsaved_changes);
    EXPECT_STREQ(app()->editor.name_box.text, "");
    EXPECT_STREQ(app()->editor.map_name, "");
    EXPECT_EQ(app()->game.width, 5);
    EXPECT_EQ(app()->game.height, 6);
    EXPECT_EQ(app()->game.zelk_count, 8u);
}

TEST_F(Menus, QuitEndsAtOnceWithoutDrawingTheRest)
{
    host.move(0.02f, 0.02f);
    app()->main_menu.selected = 5;
    host.press(KEY_ENTER);
    host.frame();
    // Quitting only raises this flag; the screen stays the main menu, so the screen alone wouldn't
    // show that the entry was chosen.
    EXPECT_EQ(host.platform().quit, 1);
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    // the banner was not drawn: only the faint background is there
    Rgba band = host.pixel_at(0.05f, 0.9f);
    EXPECT_LT(band.b, 80);
}

}  // namespace
