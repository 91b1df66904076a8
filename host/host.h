// The frame interface between the desktop host and the game.
//
// The game never talks to the window system, the folder functions or the
// socket library itself: everything crosses `Platform`, which the host fills
// before every call of `app_frame` and reads back afterwards. This header
// holds no SDL types, so the game's code can include it freely; only the
// host's own sources (input, folders, sockets, main) touch SDL and POSIX.
#pragma once

#include <stddef.h>
#include <stdint.h>

union SDL_Event;
struct SDL_Window;

enum {
    PLATFORM_MEMORY_SIZE = 16777216,  // 16 MiB, zero-filled once
    PLATFORM_MAX_EVENTS = 2048,
    PLATFORM_TEXT_SIZE = 16,          // 15 bytes of typed text and a NUL
};

// The game's own key codes. Events carry the key's meaning in the current
// layout; `key_down` is sampled by physical key.
enum Key : uint16_t {
    KEY_NONE = 0,
    KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_PAGE_DOWN, KEY_PAGE_UP,
    KEY_SPACE, KEY_BACKSPACE, KEY_ESCAPE,
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J,
    KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T,
    KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9,
    KEY_F10, KEY_F11, KEY_F12,
    KEY_LCTRL, KEY_RCTRL, KEY_LSHIFT, KEY_RSHIFT, KEY_ENTER,
    KEY_HOME,
    KEY_COUNT,
};
static_assert(KEY_COUNT == 64, "the key table has 64 codes");

enum EventKind : uint8_t {
    EVENT_KEY_UP = 0,
    EVENT_KEY_DOWN = 1,
    EVENT_MOUSE_UP = 2,
    EVENT_MOUSE_DOWN = 3,
    EVENT_MOUSE_MOVE = 4,
    EVENT_WHEEL = 5,
    EVENT_TEXT = 6,
};

// Button numbers of mouse events; the held-button masks use bit (1 << number).
enum { MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3 };
enum { MOUSE_LEFT_BIT = 2, MOUSE_MIDDLE_BIT = 4, MOUSE_RIGHT_BIT = 8 };

struct PlatformMouse {
    int32_t x, y;      // pixels from the bottom-left corner
    uint8_t button;    // mouse up / down: 1 to 3, 0 for any other button
    uint8_t buttons;   // mouse move: held-button mask as in `mouse_buttons`
};

// Modifiers held at an event, as the game's pre-pass counts them walking the
// queue in order; the host leaves them 0.
enum { MOD_CTRL = 1, MOD_SHIFT = 2 };

struct PlatformEvent {
    uint8_t kind;      // EventKind
    uint8_t modifiers; // MOD_CTRL | MOD_SHIFT; set by the game, not the host
    union {            // 16 bytes; what a kind does not use stays zero
        uint16_t key;
        PlatformMouse mouse;
        int32_t wheel_y;   // positive away from the user
        char text[PLATFORM_TEXT_SIZE];
    };
};

// What a call that can fail tells its caller. Nothing below the screens
// shows an error itself: the screen that made the call decides what the
// player sees.
enum { STATUS_MESSAGE_SIZE = 1024 };
struct Status {
    bool failed;
    bool internal;           // a state the program should never reach, such as a malformed message
    char message[STATUS_MESSAGE_SIZE];  // what the player reads; empty unless failed
};
Status status_ok(void);
// A failure with its printf-style message, cut to fit.
__attribute__((format(printf, 2, 3))) Status status_failed(bool internal, const char *format, ...);

struct NetAddress {
    uint32_t address;  // the four octets in network order, first octet lowest
    uint16_t port;     // host byte order
    uint16_t game_id;
};

// A server or client handle of the socket services; opaque to the game.
struct Connection;

// What a folder's metadata says of its last change. Adding, removing or
// renaming an entry moves the modification time; whether a second change
// moves it again depends on the file system's clock (whole seconds on some,
// two on FAT), so a stamp is only `settled` once that time lies far enough
// in the past that any later change must give a different stamp.
enum { FOLDER_SETTLE_SECONDS = 2 };
struct FolderStamp {
    uint64_t device, inode;      // a folder replaced by another is another
    int64_t modified_ns;         // nanoseconds since the epoch
    int64_t changed_ns;          // status change: moves as well when a tool resets the time
    uint8_t settled;
};

// Two stamps of the same folder state; `settled` plays no part.
inline bool folder_stamps_equal(const FolderStamp &a, const FolderStamp &b)
{
    return a.device == b.device && a.inode == b.inode && a.modified_ns == b.modified_ns &&
           a.changed_ns == b.changed_ns;
}

struct PlatformServices {
    void *(*gl_get_proc_address)(const char *name);
    // Names of the regular files in a folder, each heap-allocated, in a
    // heap-allocated array ended by null; the caller frees both. Null when
    // the folder cannot be read.
    char **(*list_directory)(const char *path);
    // 1 created, 0 already there, -1 any other failure.
    int (*create_directory)(const char *path);
    // False when the path is no folder that can be examined.
    bool (*folder_stamp)(const char *path, FolderStamp *stamp);
    Connection *(*server_open)(NetAddress *out);
    bool (*server_accept)(Connection *server);
    // Sends and receives: bytes moved, 0 when the call would block, -1 on an
    // error (message set), NET_PEER_LEFT once the other side has gone.
    int32_t (*server_send)(Connection *server, const void *data, int32_t count);
    int32_t (*server_receive)(Connection *server, void *buffer, int32_t capacity);
    void (*server_close_peer)(Connection *server);
    // Closes the listening socket and keeps the peer: later joiners are
    // refused by the system at once.
    void (*server_stop_listening)(Connection *server);
    void (*server_close)(Connection *server);
    Connection *(*client_open)(const NetAddress *address);
    int32_t (*client_poll_connect)(Connection *client);
    int32_t (*client_send)(Connection *client, const void *data, int32_t count);
    int32_t (*client_receive)(Connection *client, void *buffer, int32_t capacity);
    void (*client_close)(Connection *client);
    const char *(*last_error)(void);
};

struct Platform {
    int32_t window_width;
    int32_t window_height;
    uint32_t memory_size;
    void *memory;
    PlatformServices services;

    // The per-frame input part, from `window_focused` to `events`: zeroed by
    // the host at the start of every frame.
    uint8_t window_focused;
    int32_t mouse_x;
    int32_t mouse_y;           // from the bottom edge
    uint8_t mouse_buttons;
    uint8_t close_requested;
    uint16_t event_count;
    uint8_t key_down[KEY_COUNT];
    PlatformEvent events[PLATFORM_MAX_EVENTS];

    uint8_t quit;              // in/out: the game sets 1 to end the program
    uint8_t fullscreen;        // in/out: the game's wish
    uint8_t still;             // out: the picture stays as it is until the next input
    double dt;                 // seconds since the previous frame
};

inline bool event_ctrl(const PlatformEvent &event)
{
    return event.modifiers & MOD_CTRL;
}
inline bool event_shift(const PlatformEvent &event)
{
    return event.modifiers & MOD_SHIFT;
}

// The game's single entry point, defined by the screens.
void app_frame(Platform *platform);

// Input gathering, kept apart from the window so that it can be tested.
void platform_clear_input(Platform *platform);
// Appends an event; drops it when the queue is full.
void platform_queue_event(Platform *platform, const PlatformEvent &event);
// Turns one SDL event into the platform's terms (queued events, close
// request, focus flag). `window_height` must already hold this frame's value.
void platform_translate_event(Platform *platform, uint8_t *focus_flag, const SDL_Event &event);
Key key_from_sdl_keycode(int32_t keycode);
int32_t key_scancode(Key key);
uint8_t mouse_mask_from_sdl(uint32_t sdl_state);
// Seconds between two millisecond tick counts; 0 unless `now` is later.
double frame_dt(uint32_t previous_ticks, uint32_t now_ticks);

// Pacing where the swap does not wait for the display (a virtual display, a
// driver without vertical sync): each frame lasts at least a 60th of a second.
enum : int64_t { FRAME_PERIOD_NS = 16666667 };
struct FramePacer {
    int64_t deadline_ns;  // when the current frame may end, on the monotonic clock
};
void frame_pacer_start(FramePacer *pacer, int64_t now_ns);
// Nanoseconds to wait at `now_ns`, when a frame's work is done; 0 for a frame
// that took a full period or more.
int64_t frame_pacer_wait(FramePacer *pacer, int64_t now_ns);
int64_t monotonic_ns(void);
void sleep_ns(int64_t duration_ns);

// Start-up without a display: the values of DISPLAY and WAYLAND_DISPLAY
// (null when unset) name none, or SDL chose a driver that shows nothing.
bool display_named(const char *x11_display, const char *wayland_display);
bool video_driver_windowless(const char *driver);
// The size in pixels of what the window's GL context draws to.
void drawable_size(SDL_Window *window, int32_t *width, int32_t *height);

// The service table of this host: SDL's GL lookup, the folder services and
// the socket services.
PlatformServices platform_services(void);

// Folder services (POSIX).
char **folder_list(const char *path);
int folder_create(const char *path);
bool folder_stamp(const char *path, FolderStamp *stamp);
void folder_list_free(char **names);

// Socket services (BSD sockets, non-blocking, IPv4).
enum { NET_BASE_PORT = 4912, NET_PORT_TRIES = 16, NET_ERROR_SIZE = 256 };
// What a send or receive returns once the other side has closed or reset the
// connection: unlike 0, it will never turn into data.
enum { NET_PEER_LEFT = -2 };

// One network adapter as far as the address search cares.
enum { NET_ADAPTER_NAME_SIZE = 16 };
struct NetAdapter {
    char name[NET_ADAPTER_NAME_SIZE];
    uint32_t address;    // first IPv4 unicast address, as in `NetAddress`
    bool up;
    bool running;        // has a link: a bridge that is up without one reaches nobody
    bool loopback;
    bool tunnel;         // a VPN's or other tunnel: it leads to one far network, not to the machines around
    bool default_route;  // the route to the rest of the world leaves by it
};

// The machine's IPv4 adapters in the system's order; false when the list
// cannot be had. At most `capacity` are written.
typedef bool (*NetAdapterSource)(NetAdapter *adapters, int32_t capacity, int32_t *count);
bool net_system_adapters(NetAdapter *adapters, int32_t capacity, int32_t *count);
// The address the join code names: of the adapters that are up, running and
// neither loopback nor a tunnel, the one the default route leaves by, else
// one with a private address, else any; among equals the last listed. False
// when none counts.
bool net_pick_local_address(const NetAdapter *adapters, int32_t count, uint32_t *address);

Connection *server_open(NetAddress *out);
// `server_open` with the adapter list taken from `source`.
Connection *server_open_from(NetAddress *out, NetAdapterSource source);
bool server_accept(Connection *server);
int32_t server_send(Connection *server, const void *data, int32_t count);
int32_t server_receive(Connection *server, void *buffer, int32_t capacity);
void server_close_peer(Connection *server);
void server_stop_listening(Connection *server);
void server_close(Connection *server);
Connection *client_open(const NetAddress *address);
int32_t client_poll_connect(Connection *client);
int32_t client_send(Connection *client, const void *data, int32_t count);
int32_t client_receive(Connection *client, void *buffer, int32_t capacity);
void client_close(Connection *client);
const char *net_last_error(void);

// Start-up of the installed command, before the window opens.
enum { HOST_PATH_SIZE = 4096, HOST_MESSAGE_SIZE = 1024 };

enum CommandLineRequest {
    COMMAND_LINE_START,
    COMMAND_LINE_HELP,
    COMMAND_LINE_VERSION,
    COMMAND_LINE_REFUSED,
    COMMAND_LINE_UNWRITTEN,  // the usage or version asked for could not be written
};
// Reads the arguments and prints what they ask for: the usage, the version,
// or (on standard error) the refused argument and the usage.
CommandLineRequest command_line_handle(int argc, char **argv);

// The player's own folder, where the installed game runs.
struct PlayerFolder {
    const char *base_variable;  // "XDG_DATA_HOME" or "HOME"
    char base[HOST_PATH_SIZE];  // must exist already; the folders below it are made
    char path[HOST_PATH_SIZE];  // base + "/zelks", or base + "/.local/share/zelks"
};

// The read-only data folder the binary was installed with (it holds
// assets/), `data_from_binary` away from the binary's folder; false when the
// binary runs from a build folder.
bool installed_data_folder(const char *binary_path, const char *data_from_binary, char *out, size_t size);
// From the values of XDG_DATA_HOME and HOME (null when unset); false, with
// the reason in `message`, when they name no usable folder.
bool player_folder_locate(const char *xdg_data_home, const char *home, PlayerFolder *out, char *message,
                          size_t size);
// Creates the folder when needed and points its `assets` and `starting_maps`
// at the data folder; false, with the reason in `message`, when it can't.
bool player_folder_prepare(const PlayerFolder *folder, const char *data_folder, char *message, size_t size);

enum PlayerFolderResult { PLAYER_FOLDER_NOT_INSTALLED, PLAYER_FOLDER_ENTERED, PLAYER_FOLDER_FAILED };
// An installed binary prepares the player's folder and makes it the working
// folder; one run from a build folder keeps the working folder it was given.
PlayerFolderResult player_folder_enter(char *message, size_t size);
