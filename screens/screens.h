// The screens: the frame function with the game's whole state, the screen
// machine, the overlays drawn over every screen, and the screens themselves.
//
// `AppState` is never constructed: it is the host's zero-filled memory block
// seen as this record, so every member starts as zero (false, none, empty,
// `SCREEN_MAIN_MENU`). It holds no heap memory of its own.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "game/game.h"
#include "host/host.h"
#include "maplib/maplib.h"
#include "net/net.h"
#include "render/render.h"

enum Screen : uint32_t {
    SCREEN_MAIN_MENU = 0,
    SCREEN_SETTINGS = 1,
    SCREEN_VIDEO_SETTINGS = 2,
    SCREEN_ACCESSIBILITY_SETTINGS = 3,
    SCREEN_SELECT_MAP = 4,
    SCREEN_HOST = 5,
    SCREEN_CONNECTING = 6,
    SCREEN_JOIN = 7,
    SCREEN_EDITOR = 8,
    SCREEN_GAME = 9,
    SCREEN_ERROR = 10,
    SCREEN_COUNT = 11,
};

enum EditorTool : int32_t { TOOL_NONE = 0, TOOL_TILES = 1, TOOL_ZELKS = 2, TOOL_OBJECTS = 3 };
enum EditorDialog : int32_t {
    DIALOG_NONE = 0,
    DIALOG_SAVE_AS = 1,
    DIALOG_OPEN = 2,
    DIALOG_UNSAVED = 3,
    DIALOG_OVERWRITE = 4,
};

enum { MENU_MAX_ITEMS = 8 };

// A vertical list of text entries; `selected` survives between frames.
struct Menu {
    const char *items[MENU_MAX_ITEMS];
    int32_t count;
    int32_t selected;
};

enum {
    MAP_NAME_SIZE = 16,      // 15 characters and a NUL
    STATUS_TEXT_SIZE = 256,
    ERROR_TEXT_SIZE = 2048,
};

// The steps of the hosting and the connecting screens.
enum HostStep : uint32_t { HOST_WAIT_PEER = 0, HOST_WAIT_HELLO = 1, HOST_SEND_GAME = 2 };
enum ConnectStep : uint32_t {
    CONNECT_WAIT = 0,
    CONNECT_SEND_HELLO = 1,
    CONNECT_WAIT_ANSWER = 2,
    CONNECT_RECEIVE_GAME = 3,    // the answer was the game's first part; the rest follows
};

// The network screens' own fields; the connection itself is the `Link`.
struct NetScreens {
    HostStep host_step;
    ConnectStep connect_step;
    float hello_time;            // seconds the accepted joiner has spent on its hello
    float connect_time;          // seconds the joiner has waited for the host's answer to begin
    char hosted_map[MAP_NAME_SIZE];
    bool peer_ready;             // the other side's "READY" has come for the turn at hand
    bool ready_sent;             // this side's "READY" is out for the turn at hand
    TextBox join_box;
};

// The map picker's state between frames: where the list is scrolled to, and
// the listing and preview it shows; and the map selection screen's search
// box (the editor's prompts bring a box of their own).
struct PickerState {
    TextBox search_box;
    int32_t scroll;              // the first row shown
    uint8_t dragging;            // the scrollbar's thumb follows the mouse
    MapListing listing;
    Game preview;                // the map under the mouse
};

// The map editor's own fields, in one record so that opening the
// editor resets them all at once.
struct EditorState {
    int32_t tool;                // EditorTool
    uint8_t zelk_player;         // player (0 or 1) of the zelks placed
    uint8_t tile_kind;           // tile painted (1 with the tiles tool)
    uint8_t object_kind;         // object placed (1 with the objects tool)
    int32_t dialog;              // EditorDialog
    TextBox name_box;            // "Map name" of the Save-as and Open prompts
    TextBox turn_points_box;
    TextBox increment_box;
    bool unsaved_changes;        // the "*%s*" marker around the title
    char pending_name[MAP_NAME_SIZE];  // waiting for the overwrite answer
    char map_name[MAP_NAME_SIZE];      // empty while untitled
};

// The four settings settings.txt keeps between runs, and the checkboxes of
// the screens that change them.
struct Settings {
    uint8_t fullscreen;
    uint8_t label_colors;        // zelks carry their player's number
    uint8_t show_previews;       // the map picker shows the map under the mouse
    uint8_t text_size;           // TextSize
    Checkbox fullscreen_checkbox, previews_checkbox, label_colors_checkbox;
};

// The message in the middle of the screen that fades out; empty text: none.
struct StatusLine {
    float time;                  // seconds it has been shown
    float color[4];
    char text[STATUS_TEXT_SIZE];
};

// What the error screen shows, and where Escape or Back leads from it.
struct ErrorScreen {
    char text[ERROR_TEXT_SIZE];
    uint8_t internal;            // with the lines for states the program should never reach
    uint32_t return_screen;      // Screen
};

// The frame's input as the screens read it, copied from the platform at the
// start of every frame.
struct FrameInput {
    Vec2 mouse;                  // window-height units, y from the bottom
    uint32_t mouse_buttons;      // bits 2 left, 4 middle, 8 right
    float dt;                    // seconds since the frame before
    uint8_t modifier_keys_held;  // left, right Ctrl, left, right Shift, a bit each: as the last frame ended
};

struct AppState {
    uint8_t initialized;         // the first frame runs the set-up
    uint32_t screen;             // Screen
    FrameInput input;
    uint8_t quit_prompt;
    uint8_t show_back;
    const char *back_label;      // null: "Back"

    Link link;                   // the network connection
    NetScreens net;
    Settings settings;
    Game game;                   // the current game; also the map being edited
    EditorState editor;          // the map editor
    Menu main_menu, settings_menu;
    PickerState picker;
    ScratchArena scratch;        // top goes back to 0 at the start of every frame
    StatusLine status;
    ErrorScreen error;
    Graphics graphics;           // all that drawing keeps, and the window's size
};
static_assert(sizeof(AppState) <= PLATFORM_MEMORY_SIZE, "AppState must fit the memory block");
static_assert(int(ERROR_TEXT_SIZE) >= int(STATUS_MESSAGE_SIZE), "the error screen shows a status's message whole");

inline AppState *app_state(Platform *platform)
{
    return static_cast<AppState *>(platform->memory);
}

// The frame function: `app_frame` (declared with the host) runs one frame.

// A game's board as the screens show it: zelk labels as the setting says,
// and with `highlight` the hex under the mouse.
BoardScene screen_board_scene(const AppState *app, const Game *game, float alpha, bool highlight);

// Shows the error screen; Escape or Back leads to `return_screen`.
__attribute__((format(printf, 4, 5)))
int show_error(AppState *app, uint32_t return_screen, bool internal, const char *format, ...);
// The error screen for a failed status, with its message and its internal flag.
void show_error_status(AppState *app, uint32_t return_screen, const Status &status);
// A message in the middle of the screen that fades out over 2.5 seconds.
__attribute__((format(printf, 3, 4)))
void show_status(AppState *app, const float color[4], const char *format, ...);
// What Escape and the Back button do on the current screen.
void go_back(Platform *platform);
// Debug output; discards everything.
__attribute__((format(printf, 1, 2)))
void debug_log(const char *format, ...);

constexpr float STATUS_LIFETIME = 2.5f;
extern const float STATUS_RED[4];

// Overlays, drawn over the screens in this order
// Each player's zelk count, with a star for those above the smallest.
void zelk_counts_draw(AppState *app);
// Counts the status message's life, draws it fading and clears it after 2.5 seconds.
void status_line_frame(AppState *app);
void quit_prompt_draw(AppState *app);
// The Back button: a left press on it is what Escape does.
void back_button_frame(Platform *platform);
// The error message in red, with the support lines for internal errors.
void error_screen_draw(AppState *app);

// Menus
// The chosen entry for one event, or -1.
int32_t menu_event(Menu *menu, const AppState *app, const PlatformEvent &event);
// The mouse's entry becomes the selected one; then every entry is drawn.
void menu_draw(Menu *menu, AppState *app);
void main_menu_frame(Platform *platform);
void settings_menu_frame(Platform *platform);

// Settings
// Sets the defaults and reads settings.txt, or writes it when it is missing
// or is no regular file.
void settings_load(Settings *settings);
// Applies the lines of an open settings file over the current values: keys
// in any order, the later of two alike, "#" comments and unknown keys
// skipped; what lies past the first 64 KiB is not read.
void settings_read(Settings *settings, FILE *file);
// Writes settings.txt; false (with a line on standard output) when it could not.
bool settings_save(const Settings *settings);
void video_settings_frame(Platform *platform);
void accessibility_settings_frame(Platform *platform);

// Map picker and map selection
enum PickResult : int32_t { PICK_NONE = -1, PICK_EXISTING = 0, PICK_NEW = 1 };
// One frame of the list of maps under an optional search box: handles the
// frame's events, draws it, and tells what was chosen (the name, cut to 15
// characters, in `result`). The folder is listed only when it may have changed.
PickResult map_picker(Platform *platform, TextBox *search, float bottom, float top, float width,
                      char result[MAP_RESULT_NAME_SIZE]);
// The map selection screen: a chosen map starts a hot-seat game or hosting.
void map_select_frame(Platform *platform);

// Host and join screens
// A loaded map becomes a hosted game: the host's side is drawn at random and
// the server opened, replacing any handle left from before.
void host_start(AppState *app, const PlatformServices *services, const char *map_name);
// One frame of the hosting steps, without drawing.
void host_update(AppState *app, const PlatformServices *services);
// A failure of the link while the host awaits a hello: the connection is a
// stranger's, and it is dropped while the host waits on with the same code.
// False, nothing done, at any other time.
bool host_drop_failed_joiner(AppState *app, const PlatformServices *services, const Status &failure);
void host_screen_frame(Platform *platform);
// The join screen with its box focused and the code typed before selected.
void join_screen_open(AppState *app);
void join_screen_frame(Platform *platform);
// Connecting to the host of a join code, replacing any handle left from before.
void join_start(AppState *app, const PlatformServices *services, const NetAddress *host);
// One frame of the joining steps, without drawing.
void connecting_update(AppState *app, const PlatformServices *services);
void connecting_screen_frame(Platform *platform);

// Game screen
// Plans, resolves and ends the game held in `game`.
void game_screen_frame(Platform *platform);
// From the handshake to the game's end the other side is always listened
// to: a "READY" that comes while this side plans is held, and a peer that
// leaves is seen at once.
void turn_exchange_listen(AppState *app);
// Space in a network game: "READY" goes out and the other side's is awaited.
void turn_exchange_start(AppState *app);
// Every frame of a network game: takes what the other side sent, and moves
// the turn on, the own actions after both "READY"s, the resolution after
// the other side's actions. At the game's end it stops listening.
void turn_exchange_update(AppState *app);
// What a network game's line beside the player square says, or null.
const char *network_turn_line(const Game *game, const NetScreens *net);

// Map editor: edits `game` in place.
// "Create a map": every editor field reset and the built-in 5 x 6 map.
void editor_start(AppState *app);
void editor_frame(Platform *platform);
// The current tool at a pixel position (from the bottom-left) with a held-
// button mask (bits as `mouse_buttons`): left paints, right erases.
void editor_apply_tool(AppState *app, int32_t x, int32_t y, uint32_t buttons);
// Grows or shrinks the grid by one column or row (+1, -1 or 0) on each side;
// nothing changes unless both sizes stay within 1..100.
void editor_resize(AppState *app, int32_t add_left, int32_t add_right, int32_t add_bottom, int32_t add_top);
// The save command: under `map_name`, or the "Save as..." prompt without one.
void editor_save(AppState *app, const PlatformServices *services);
