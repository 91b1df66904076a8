/*
 * Runs whole application frames and checks what each does with its input, the window's size and
 * the time passed. A test sets fields of AppState or the platform directly, queues events, runs a
 * frame and reads the state back. Key events and the platform's `key_down` table are separate
 * inputs: the events say what happened within a frame, the table what is held. Tests that loop
 * over cases share one application, so they put back what the previous case changed. Closing a
 * connection goes through the platform's services, where fakes write to the shared string
 * `closed`.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/test_host.h"

namespace {

// Fake connection handles: the services only count what was closed, in order.
Connection *const FAKE_SERVER = reinterpret_cast<Connection *>(0x5e);
// The two values only have to be distinct and not null, since the fakes compare them and never
// follow them.
Connection *const FAKE_CLIENT = reinterpret_cast<Connection *>(0xc1);
// A log in the order of the calls: "client server " means that the client was closed first.
std::string closed;

// A handle that reaches the wrong service shows up as "? " in the log and fails the comparison
// there.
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

// `prepare` runs after the common reset and after the screen is set, so it only adds what its case
// needs. `want_closed` is the exact log, which checks the order of closing as well.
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
// Unsaved changes are set too, so the case shows that an open dialog takes the Escape before the
// prompt can come up.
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
// The server is there to show that raising the prompt closes nothing: the table wants an empty
// log.
void game_running(AppState *app)
{
    game_init_default(&app->game);
    app->link.server = FAKE_SERVER;
}
// Cutting the list to four drops the other player's zelks and ends the game, so Escape leaves
// without asking and closes both connections.
void game_won(AppState *app)
{
    game_init_default(&app->game);
    app->game.zelk_count = 4;  // only player 0's zelks are left
    app->link.server = FAKE_SERVER;
    app->link.client = FAKE_CLIENT;
}
// A screen other than the main menu, so the case can tell that `return_screen` was followed.
void error_to_join(AppState *app) { app->error.return_screen = SCREEN_JOIN; }

// In the editor Escape peels off one layer at a time: first the dialog or the tool, then the
// prompt for unsaved changes, and the main menu only when none of these is left. A game asks while
// it runs and leaves at once when it is over. Only the main menu ends the program.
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
        // Fake handles left from the case before would otherwise be closed again and appear in
        // this case's log.
        memset(&app()->link, 0, sizeof app()->link);
        app()->editor.dialog = DIALOG_NONE;
        app()->editor.tool = TOOL_NONE;
        app()->editor.unsaved_changes = false;
        app()->quit_prompt = 0;
        app()->game.zelk_count = 0;
        // The main menu's case sets this, and the cases after it want it to be 0.
        host.platform().quit = 0;
        app()->screen = c.screen;
        c.prepare(app());
        strcpy(app()->status.text, "a message");

        escape();
        EXPECT_EQ(app()->screen, c.want_screen);
        EXPECT_EQ(host.platform().quit != 0, c.want_quit);
        EXPECT_EQ(app()->quit_prompt != 0, c.want_prompt);
        EXPECT_EQ(closed, c.want_closed);
        EXPECT_STREQ(app()->status.text, "");  // Escape clears the status line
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
    // The handles are nulled as well as closed, so a later way out can't close them a second time.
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
    // Both go into the same frame, and neither counts as a key press.
    host.key_up(KEY_B);
    host.click(0.5f, 0.5f);
    host.frame();
    EXPECT_TRUE(app()->quit_prompt);
}

// The key that closes the prompt does nothing else: the game underneath
// keeps its planning and its actions.
struct PromptKeyCase {
    const char *name;
    std::vector<Key> downs;   // pressed and released in this order, in one frame
};

// Space would hand planning to player 1 and Ctrl+R would empty the list of actions, so a key that
// got through to the game would change a field checked below.
const PromptKeyCase kPromptKeys[] = {
    {"Space", {KEY_SPACE}},
    {"Z", {KEY_Z}},
    {"Ctrl+R", {KEY_LCTRL, KEY_R}},
    {"Shift+Space", {KEY_RSHIFT, KEY_SPACE}},
    {"an unknown key", {KEY_NONE}},
};

TEST_F(Frame, TheKeyThatClosesThePromptDoesOnlyThat)
{
    for (const PromptKeyCase &c : kPromptKeys) {
        SCOPED_TRACE(c.name);
        start_game();
        // One queued action and a known number of points give a key that gets through something to
        // change.
        app()->game.actions[0][0] = {ACTION_MOVE, {0, 1}, {1, 1}};
        app()->game.action_counts[0] = 1;
        app()->game.points = 100;
        escape();
        ASSERT_TRUE(app()->quit_prompt);
        for (Key k : c.downs)
            host.key_down(k);
        // Released in reverse, so a modifier spans its key: Ctrl down, R down, R up, Ctrl up.
        for (auto k = c.downs.rbegin(); k != c.downs.rend(); ++k)
            host.key_up(*k);
        host.frame();
        EXPECT_FALSE(app()->quit_prompt);
        EXPECT_EQ(app()->game.turn_state, uint32_t(TURN_PLANNING));
        EXPECT_EQ(app()->game.controlled_player, 0);
        EXPECT_EQ(app()->game.action_counts[0], 1u);
        EXPECT_EQ(app()->game.points, 100u);
    }
    // once closed, keys reach the game again
    host.press(KEY_SPACE);
    host.frame();
    EXPECT_EQ(app()->game.controlled_player, 1);
}

TEST_F(Frame, TheTextOfTheClosingKeyIsNotTyped)
{
    app()->screen = SCREEN_SELECT_MAP;
    app()->picker.search_box.focused = true;
    app()->quit_prompt = 1;
    // The key and its text are separate events in one frame. The prompt has to swallow both, or
    // the "a" would land in the focused search box behind it.
    host.key_down(KEY_A);
    host.type("a");
    host.key_up(KEY_A);
    host.frame();
    EXPECT_FALSE(app()->quit_prompt);
    EXPECT_STREQ(app()->picker.search_box.text, "");
    // The same three events with no prompt open do type, so the empty box above was not for want
    // of focus.
    host.key_down(KEY_B);
    host.type("b");
    host.key_up(KEY_B);
    host.frame();
    EXPECT_STREQ(app()->picker.search_box.text, "b");
}

TEST_F(Frame, EscapeTwiceFromTheEditorPrompt)
{
    app()->screen = SCREEN_EDITOR;
    app()->editor.unsaved_changes = true;
    escape();
    EXPECT_TRUE(app()->quit_prompt);
    // `unsaved_changes` is still set here; with the prompt already open, Escape leaves without
    // asking again.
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
    // The window and the setting part ways here: Ctrl+F changes only the platform's flag, and the
    // player's stored choice stays at 1.
    EXPECT_EQ(app()->settings.fullscreen, 1);
    // Ctrl is still held from above, so a second F alone flips the window back.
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

// In the `buttons` mask 2 goes with the left button, 4 with the middle and 8 with the right. A
// modifier replaces only the left bit, so with Shift 2 | 4 becomes 8 | 4. A press can name only
// one button, and with both modifiers Ctrl wins; the mask of a move then gets both bits, 4 | 8.
// Input without the left button passes unchanged.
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
        // The frame rewrites the events in place in the platform's array, where they can still be
        // read afterwards. The indices follow the order of queueing, so nothing else may be queued
        // in this frame.
        const PlatformEvent *seen = host.platform().events;
        EXPECT_EQ(seen[0].mouse.button, c.want_button);
        EXPECT_EQ(seen[1].mouse.buttons, c.want_buttons);
        EXPECT_EQ(seen[2].mouse.button, c.button);  // mouse ups are left alone
        // The table keeps its keys from frame to frame, so without this the next case would
        // inherit these modifiers.
        memset(host.platform().key_down, 0, KEY_COUNT);
    }
}

// Ctrl and Shift count from where they stand in the frame's events, as a
// fast typist or a script delivers them within one frame; keys held with no
// event this frame count throughout.
struct OrderCase {
    const char *name;
    uint8_t held_before;            // Ctrl held in the frame before
    std::vector<PlatformEvent> events;
    uint8_t held_after;             // Ctrl held as the frame ends
    bool want_switch;               // Ctrl+F switched the window
    uint8_t want_button;            // of the frame's mouse down, if any
};

PlatformEvent key_event(uint8_t kind, Key key)
{
    PlatformEvent ev = {};
    ev.kind = kind;
    ev.key = key;
    return ev;
}
PlatformEvent down(Key key) { return key_event(EVENT_KEY_DOWN, key); }
PlatformEvent up(Key key) { return key_event(EVENT_KEY_UP, key); }
PlatformEvent left_press()
{
    PlatformEvent ev = {};
    ev.kind = EVENT_MOUSE_DOWN;
    ev.mouse.button = MOUSE_LEFT;
    return ev;
}

// In the first case Ctrl is up both before and after the frame, so only a walk through the events
// in order finds it down at F. "Ctrl let go before F" is the reverse: Ctrl is down as the frame
// starts but no longer counts when F arrives. The repeating case sends a second Ctrl down with no
// up between, which must leave Ctrl held.
const OrderCase kOrder[] = {
    {"Ctrl, F, F up, Ctrl up", 0, {down(KEY_LCTRL), down(KEY_F), up(KEY_F), up(KEY_LCTRL)}, 0, true, 0},
    {"F before Ctrl", 0, {down(KEY_F), up(KEY_F), down(KEY_RCTRL), up(KEY_RCTRL)}, 0, false, 0},
    {"Ctrl let go before F", 1, {up(KEY_LCTRL), down(KEY_F), up(KEY_F)}, 0, false, 0},
    {"Ctrl held all along", 1, {down(KEY_F), up(KEY_F)}, 1, true, 0},
    {"Ctrl repeating while held", 1, {down(KEY_LCTRL), down(KEY_F)}, 1, true, 0},
    {"Shift, click, Shift up", 0, {down(KEY_LSHIFT), left_press(), up(KEY_LSHIFT)}, 0, false, MOUSE_RIGHT},
    {"click, then Shift", 0, {left_press(), down(KEY_RSHIFT)}, 0, false, MOUSE_LEFT},
    {"Ctrl, click, Ctrl up", 0, {down(KEY_RCTRL), left_press(), up(KEY_RCTRL)}, 0, false, MOUSE_MIDDLE},
};

TEST_F(Frame, ModifiersCountWhereTheyStandInTheQueue)
{
    for (const OrderCase &c : kOrder) {
        SCOPED_TRACE(c.name);
        // the frame before ends with Ctrl as the case says
        host.platform().key_down[KEY_LCTRL] = c.held_before;
        // A frame without events, which makes the application remember the case's starting
        // modifiers for the next one to build on.
        host.frame();
        // Cases that switch leave the window in the other mode, so each compares with the state it
        // found, not with a fixed value.
        uint8_t before = host.platform().fullscreen;
        for (const PlatformEvent &ev : c.events)
            host.queue(ev);
        // The table is set to how the frame ends, while the queued events tell how it got there.
        // The two have to agree, or the check on `modifier_keys_held` below would mean nothing.
        host.platform().key_down[KEY_LCTRL] = c.held_after;
        // True only for "click, then Shift", the one case that ends with Shift still down.
        host.platform().key_down[KEY_RSHIFT] = c.events.back().kind == EVENT_KEY_DOWN &&
                                               c.events.back().key == KEY_RSHIFT;
        host.frame();
        EXPECT_EQ(host.platform().fullscreen != before, c.want_switch);
        for (size_t i = 0; i < c.events.size(); i++) {
            // The press stands at a different index from case to case, so it is looked up by kind;
            // a `want_button` of 0 skips the check.
            if (c.want_button && host.platform().events[i].kind == EVENT_MOUSE_DOWN) {
                EXPECT_EQ(host.platform().events[i].mouse.button, c.want_button);
            }
        }
        // the modifiers the next frame starts from say how it ended
        EXPECT_EQ((app()->input.modifier_keys_held & 3) != 0, c.held_after);
        // All keys go up and an empty frame passes, so that a Shift held by this case can't reach
        // the next one.
        memset(host.platform().key_down, 0, KEY_COUNT);
        host.frame();
    }
}

TEST_F(Frame, AScreenAsksWhetherCtrlWasHeldAtItsEvent)
{
    start_game();
    Game *game = &app()->game;
    const struct {
        const char *name;
        std::vector<PlatformEvent> events;
        bool cleared;
    } kCases[] = {
        {"Ctrl+R within the frame", {down(KEY_LCTRL), down(KEY_R), up(KEY_R), up(KEY_LCTRL)}, true},
        {"R, then Ctrl", {down(KEY_R), up(KEY_R), down(KEY_LCTRL), up(KEY_LCTRL)}, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // Queued anew for each case, because Ctrl+R in the first one empties the list. In both
        // cases Ctrl is up again when the frame ends, so only its place in the queue tells them
        // apart.
        game->actions[0][0] = {ACTION_MOVE, {0, 1}, {1, 1}};
        game->action_counts[0] = 1;
        for (const PlatformEvent &ev : c.events)
            host.queue(ev);
        host.frame();
        EXPECT_EQ(game->action_counts[0], c.cleared ? 0u : 1u);
    }
}

// Minimised, or a passing size of 0: nothing is drawn and nothing moves on;
// the next real frame goes on where the last one stopped.
TEST_F(Frame, AWindowWithoutHeightWaits)
{
    start_game();
    host.frame();
    show_status(app(), STATUS_RED, "Out of points.");
    // One ordinary frame first, so that the noted time belongs to a message already ageing.
    host.frame(0.5);
    float status_time = app()->status.time;
    float baked = app()->graphics.font.baked_height;
    // Each of these frames carries half a second and two keys that would show if handled: Space
    // would pass the turn and Escape would raise the prompt.
    for (int height : {0, 0, 0}) {
        host.report_window_size(1280, height);
        host.press(KEY_SPACE);
        host.press(KEY_ESCAPE);
        host.frame(0.5);
    }
    // No width is treated like no height, even with the height in order.
    host.report_window_size(0, 720);
    host.frame(0.5);
    EXPECT_FLOAT_EQ(app()->status.time, status_time);
    EXPECT_FLOAT_EQ(app()->graphics.font.baked_height, baked);
    EXPECT_EQ(app()->game.controlled_player, 0);
    EXPECT_FALSE(app()->quit_prompt);
    EXPECT_EQ(app()->screen, SCREEN_GAME);

    host.report_window_size(1280, 720);
    host.frame(0.5);
    // Only this frame's half second is added. The four skipped frames, 2 s in all, are not made up
    // for; together they would have brought the message close to its end.
    EXPECT_FLOAT_EQ(app()->status.time, status_time + 0.5f);
    EXPECT_GT(host.pixel_at(0.05f, 0.95f).b, 200) << "player 1's square is drawn again";
}

TEST(FrameFirst, AFirstFrameWithoutHeightLeavesTheSetUpForLater)
{
    TestHost host;
    host.report_window_size(1280, 0);
    host.frame();
    EXPECT_FALSE(host.app()->initialized);
    host.report_window_size(1280, 720);
    host.frame();
    EXPECT_TRUE(host.app()->initialized);
    // The font is baked for the window's height, so the set-up can't run before there is one.
    EXPECT_FLOAT_EQ(host.app()->graphics.font.baked_height, 720);
}

// settings.txt that never ends or never opens: the first frame is drawn
// all the same, with the default settings.
TEST(FrameFirst, ASettingsFileThatNeverEndsLeavesTheDefaults)
{
    // A new host for each kind of file, because the set-up runs only in an application's first
    // frame.
    for (const OddFile &odd : ODD_FILES) {
        SCOPED_TRACE(odd.name);
        TestHost host;
        ASSERT_TRUE(odd.make(host.folder().path("settings.txt").c_str()));
        host.frame();
        ASSERT_TRUE(host.app()->initialized);
        const ::Settings &settings = host.app()->settings;
        EXPECT_EQ(settings.fullscreen, 1);
        EXPECT_EQ(settings.label_colors, 0);
        EXPECT_EQ(settings.text_size, TEXT_SIZE_SMALL);
        EXPECT_EQ(settings.show_previews, 1);
        // the title banner of the main menu
        EXPECT_GT(host.pixel_at(0.05f, 0.9f).b, 150);
    }
}

TEST_F(Frame, StatusLineLivesTwoAndAHalfSeconds)
{
    show_status(app(), STATUS_RED, "Out of %s.", "points");
    EXPECT_STREQ(app()->status.text, "Out of points.");
    host.frames(19, 0.125);  // 2.375 s
    EXPECT_STREQ(app()->status.text, "Out of points.");
    // The twentieth step reaches 20 * 0.125 = 2.5 s. 0.125 is exact in binary, so the sum has no
    // rounding that could move the end by a frame.
    host.frame(0.125);
    EXPECT_STREQ(app()->status.text, "");

    // The format asks for 300 digits, more than the status line keeps.
    show_status(app(), STATUS_RED, "%0300d", 7);  // cut to 255 characters
    EXPECT_EQ(strlen(app()->status.text), 255u);
}

TEST_F(Frame, ErrorScreenReturnsWhereItWasTold)
{
    app()->screen = SCREEN_SELECT_MAP;
    show_error(app(), SCREEN_SELECT_MAP, true, "Map too %s (size: %lu).", "large", 100000ul);
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "Map too large (size: 100000).");
    EXPECT_TRUE(app()->error.internal);
    host.frame();
    // An ordinary frame leaves the error standing; only the Escape below goes back.
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    escape();
    EXPECT_EQ(app()->screen, SCREEN_SELECT_MAP);

    std::string long_text(3000, 'x');
    show_error(app(), SCREEN_MAIN_MENU, false, "%s", long_text.c_str());
    EXPECT_EQ(strlen(app()->error.text), 2047u);
}

TEST_F(Frame, MouseAndWindowAreCopiedInWindowHeightUnits)
{
    host.move(0.5f, 0.25f);
    host.platform().dt = 0.02;
    host.frame(0.02);
    EXPECT_EQ(app()->graphics.window_width, 1280);
    EXPECT_EQ(app()->graphics.window_height, 720);
    EXPECT_FLOAT_EQ(app()->graphics.aspect, 1280.0f / 720.0f);
    // Both axes are divided by the height, so x runs from 0 to about 1.78 in this window and a
    // distance means the same in either direction. The 0.5 given to `move` is 360 of the 1280
    // pixels.
    EXPECT_FLOAT_EQ(app()->input.mouse.x, 360.0f / 720.0f);
    EXPECT_FLOAT_EQ(app()->input.mouse.y, 180.0f / 720.0f);
    EXPECT_FLOAT_EQ(app()->input.dt, 0.02f);
    // Whatever a frame takes from the scratch memory has to be given back by its end.
    EXPECT_EQ(app()->scratch.top, 0u);
}

TEST(FrameMemory, TooSmallABlockEndsTheProgram)
{
    // This style starts the test program afresh for the child and does not carry on from a fork of
    // the running one, which may already have threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The host is made inside the statement, so it exists only in the child. The memory is one
    // byte short of AppState, the largest size that must fail. The message is matched against
    // standard error only, hence the redirection.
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
