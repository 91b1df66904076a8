#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include "tests/test_host.h"

namespace {

// Fake connection handles: the services only count what was closed, in order.
Connection *const FAKE_SERVER = reinterpret_cast<Connection *>(0x5e);
Connection *const FAKE_CLIENT = reinterpret_cast<Connection *>(0xc1);
std::string closed;

void fake_server_close(Connection *c) { closed += c == FAKE_SERVER ? "server " : "? "; }
void fake_client_close(Connection *c) { closed += c == FAKE_CLIENT ? "client " : "? "; }

class Frame : public testing::Test {
protected:
    void SetUp() override
    {
        closed.clear();
        host.platform().services.server_close = fake_server_close;
        host.platform().services.client_close = fake_client_close;
        host.frame();  // the first frame's set-up
    }
    AppState *app() { return host.app(); }
    void escape()
    {
        host.press(KEY_ESCAPE);
        host.frame();
    }
    // A game in progress: both players have zelks.
    void start_game()
    {
        game_init_default(&app()->game);
        app()->screen = SCREEN_GAME;
    }

    TestHost host;
};

struct BackCase {
    const char *name;
    uint32_t screen;
    void (*prepare)(AppState *app);
    uint32_t want_screen;
    bool want_quit;
    bool want_prompt;
    const char *want_closed;
};

void nothing(AppState *) {}
void with_server(AppState *app) { app->link.server = FAKE_SERVER; }
void with_client(AppState *app) { app->link.client = FAKE_CLIENT; }
void with_dialog(AppState *app)
{
    app->editor.dialog = DIALOG_OPEN;
    app->editor.tool = TOOL_TILES;
    app->editor.unsaved_changes = true;
}
void with_tool(AppState *app)
{
    app->editor.tool = TOOL_ZELKS;
    app->editor.unsaved_changes = true;
}
void with_unsaved(AppState *app) { app->editor.unsaved_changes = true; }
void game_running(AppState *app)
{
    game_init_default(&app->game);
    app->link.server = FAKE_SERVER;
}
void game_won(AppState *app)
{
    game_init_default(&app->game);
    app->game.zelk_count = 4;  // only player 0's zelks are left
    app->link.server = FAKE_SERVER;
    app->link.client = FAKE_CLIENT;
}
void error_to_join(AppState *app) { app->error_return_screen = SCREEN_JOIN; }

const BackCase kBack[] = {
    {"main menu", SCREEN_MAIN_MENU, nothing, SCREEN_MAIN_MENU, true, false, ""},
    {"settings", SCREEN_SETTINGS, nothing, SCREEN_MAIN_MENU, false, false, ""},
    {"video", SCREEN_VIDEO_SETTINGS, nothing, SCREEN_SETTINGS, false, false, ""},
    {"accessibility", SCREEN_ACCESSIBILITY_SETTINGS, nothing, SCREEN_SETTINGS, false, false, ""},
    {"select map", SCREEN_SELECT_MAP, nothing, SCREEN_MAIN_MENU, false, false, ""},
    {"host", SCREEN_HOST, with_server, SCREEN_MAIN_MENU, false, false, "server "},
    {"connecting", SCREEN_CONNECTING, with_client, SCREEN_MAIN_MENU, false, false, "client "},
    {"join", SCREEN_JOIN, nothing, SCREEN_MAIN_MENU, false, false, ""},
    {"editor, dialog open", SCREEN_EDITOR, with_dialog, SCREEN_EDITOR, false, false, ""},
    {"editor, tool chosen", SCREEN_EDITOR, with_tool, SCREEN_EDITOR, false, false, ""},
    {"editor, unsaved", SCREEN_EDITOR, with_unsaved, SCREEN_EDITOR, false, true, ""},
    {"editor, saved", SCREEN_EDITOR, nothing, SCREEN_MAIN_MENU, false, false, ""},
    {"game running", SCREEN_GAME, game_running, SCREEN_GAME, false, true, ""},
    {"game over", SCREEN_GAME, game_won, SCREEN_MAIN_MENU, false, false, "client server "},
    {"error", SCREEN_ERROR, error_to_join, SCREEN_JOIN, false, false, ""},
};

TEST_F(Frame, EscapeOnEveryScreen)
{
    for (const BackCase &c : kBack) {
        SCOPED_TRACE(c.name);
        closed.clear();
        memset(&app()->link, 0, sizeof app()->link);
        app()->editor.dialog = DIALOG_NONE;
        app()->editor.tool = TOOL_NONE;
        app()->editor.unsaved_changes = false;
        app()->quit_prompt = 0;
        app()->game.zelk_count = 0;
        host.platform().quit = 0;
        app()->screen = c.screen;
        c.prepare(app());
        strcpy(app()->status_text, "a message");

        escape();
        EXPECT_EQ(app()->screen, c.want_screen);
        EXPECT_EQ(host.platform().quit != 0, c.want_quit);
        EXPECT_EQ(app()->quit_prompt != 0, c.want_prompt);
        EXPECT_EQ(closed, c.want_closed);
        EXPECT_STREQ(app()->status_text, "");  // Escape clears the status line
    }
    // the editor's first Escape closes the dialog and drops the tool at once
    app()->screen = SCREEN_EDITOR;
    with_dialog(app());
    escape();
    EXPECT_EQ(app()->editor.dialog, DIALOG_NONE);
    EXPECT_EQ(app()->editor.tool, TOOL_NONE);
}

TEST_F(Frame, EscapeTwiceLeavesARunningGame)
{
    start_game();
    app()->link.client = FAKE_CLIENT;
    app()->link.server = FAKE_SERVER;
    escape();
    EXPECT_EQ(app()->screen, SCREEN_GAME);
    EXPECT_TRUE(app()->quit_prompt);
    EXPECT_EQ(closed, "");

    escape();
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    EXPECT_FALSE(app()->quit_prompt);
    EXPECT_EQ(closed, "client server ");
    EXPECT_EQ(app()->link.client, nullptr);
    EXPECT_EQ(app()->link.server, nullptr);
    EXPECT_EQ(host.platform().quit, 0);
}

TEST_F(Frame, AnyOtherKeyClosesThePrompt)
{
    start_game();
    escape();
    ASSERT_TRUE(app()->quit_prompt);
    host.press(KEY_A);
    host.frame();
    EXPECT_FALSE(app()->quit_prompt);
    EXPECT_EQ(app()->screen, SCREEN_GAME);

    // key releases and mouse clicks leave it open
    escape();
    host.key_up(KEY_B);
    host.click(0.5f, 0.5f);
    host.frame();
    EXPECT_TRUE(app()->quit_prompt);
}

TEST_F(Frame, EscapeTwiceFromTheEditorPrompt)
{
    app()->screen = SCREEN_EDITOR;
    app()->editor.unsaved_changes = true;
    escape();
    EXPECT_TRUE(app()->quit_prompt);
    escape();
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
    EXPECT_FALSE(app()->quit_prompt);
}

TEST_F(Frame, CtrlFFlipsTheWindowNotTheSetting)
{
    ASSERT_EQ(host.platform().fullscreen, 1);
    host.press(KEY_F);  // without Ctrl: nothing
    host.frame();
    EXPECT_EQ(host.platform().fullscreen, 1);

    host.hold(KEY_RCTRL);
    host.press(KEY_F);
    host.frame();
    EXPECT_EQ(host.platform().fullscreen, 0);
    EXPECT_EQ(app()->fullscreen, 1);
    host.press(KEY_F);
    host.frame();
    EXPECT_EQ(host.platform().fullscreen, 1);
}

struct ClickCase {
    const char *name;
    Key held[2];
    uint8_t button;    // of a mouse down
    uint8_t buttons;   // of a mouse move
    uint8_t want_button;
    uint8_t want_buttons;
};

const ClickCase kClicks[] = {
    {"plain", {KEY_NONE, KEY_NONE}, MOUSE_LEFT, 2, MOUSE_LEFT, 2},
    {"shift", {KEY_LSHIFT, KEY_NONE}, MOUSE_LEFT, 2, MOUSE_RIGHT, 8},
    {"right shift", {KEY_RSHIFT, KEY_NONE}, MOUSE_LEFT, 2 | 4, MOUSE_RIGHT, 8 | 4},
    {"ctrl", {KEY_LCTRL, KEY_NONE}, MOUSE_LEFT, 2, MOUSE_MIDDLE, 4},
    {"both", {KEY_LSHIFT, KEY_RCTRL}, MOUSE_LEFT, 2, MOUSE_MIDDLE, 4 | 8},
    {"shift, right button", {KEY_LSHIFT, KEY_NONE}, MOUSE_RIGHT, 8, MOUSE_RIGHT, 8},
    {"ctrl, no button", {KEY_LCTRL, KEY_NONE}, MOUSE_MIDDLE, 0, MOUSE_MIDDLE, 0},
};

TEST_F(Frame, ShiftAndCtrlClicksAreRewritten)
{
    for (const ClickCase &c : kClicks) {
        SCOPED_TRACE(c.name);
        for (Key k : c.held)
            if (k != KEY_NONE)
                host.platform().key_down[k] = 1;
        PlatformEvent down = {}, move = {}, up = {};
        down.kind = EVENT_MOUSE_DOWN;
        down.mouse.button = c.button;
        move.kind = EVENT_MOUSE_MOVE;
        move.mouse.buttons = c.buttons;
        up.kind = EVENT_MOUSE_UP;
        up.mouse.button = c.button;
        host.queue(down);
        host.queue(move);
        host.queue(up);
        host.frame();
        const PlatformEvent *seen = host.platform().events;
        EXPECT_EQ(seen[0].mouse.button, c.want_button);
        EXPECT_EQ(seen[1].mouse.buttons, c.want_buttons);
        EXPECT_EQ(seen[2].mouse.button, c.button);  // mouse ups are left alone
        memset(host.platform().key_down, 0, KEY_COUNT);
    }
}

TEST_F(Frame, StatusLineLivesTwoAndAHalfSeconds)
{
    show_status(app(), STATUS_RED, "Out of %s.", "points");
    EXPECT_STREQ(app()->status_text, "Out of points.");
    host.frames(19, 0.125);  // 2.375 s
    EXPECT_STREQ(app()->status_text, "Out of points.");
    host.frame(0.125);
    EXPECT_STREQ(app()->status_text, "");

    show_status(app(), STATUS_RED, "%0300d", 7);  // cut to 255 characters
    EXPECT_EQ(strlen(app()->status_text), 255u);
}

TEST_F(Frame, ErrorScreenReturnsWhereItWasTold)
{
    app()->screen = SCREEN_SELECT_MAP;
    show_error(app(), SCREEN_SELECT_MAP, true, "Map too %s (size: %lu).", "large", 100000ul);
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error_text, "Map too large (size: 100000).");
    EXPECT_TRUE(app()->error_internal);
    host.frame();
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    escape();
    EXPECT_EQ(app()->screen, SCREEN_SELECT_MAP);

    std::string long_text(3000, 'x');
    show_error(app(), SCREEN_MAIN_MENU, false, "%s", long_text.c_str());
    EXPECT_EQ(strlen(app()->error_text), 2047u);
}

TEST_F(Frame, MouseAndWindowAreCopiedInWindowHeightUnits)
{
    host.move(0.5f, 0.25f);
    host.platform().dt = 0.02;
    host.frame(0.02);
    EXPECT_EQ(app()->window_width, 1280);
    EXPECT_EQ(app()->window_height, 720);
    EXPECT_FLOAT_EQ(app()->aspect, 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(app()->mouse_x, 360.0f / 720.0f);
    EXPECT_FLOAT_EQ(app()->mouse_y, 180.0f / 720.0f);
    EXPECT_FLOAT_EQ(app()->dt, 0.02f);
    EXPECT_EQ(app()->scratch.top, 0u);
}

TEST(FrameMemory, TooSmallABlockEndsTheProgram)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            TestHost host;
            dup2(2, 1);  // the message goes to standard output
            host.platform().memory_size = uint32_t(sizeof(AppState) - 1);
            host.frame();
        },
        testing::ExitedWithCode(255), "Didn't get enough memory.");
}

}  // namespace
