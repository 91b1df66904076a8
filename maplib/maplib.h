// The map library: the `maps` folder, seeded from `starting_maps` on the
// first run; saving and loading map files; the map picker and the map
// selection screen.
//
// A map is one file named after the map, holding the map format. Saving
// never leaves a broken file in place of a good one: the bytes go to a
// hidden temporary file beside the target, which then replaces it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "game/game.h"
#include "host/host.h"

struct AppState;
struct TextBox;

enum {
    MAP_PATH_SIZE = 512,
    MAP_PATH_NAME_MAX = 500,       // characters of a name put into a path
    MAP_FILE_MAX_SIZE = 100000,    // a map file must be smaller to load
    MAP_SAVE_BUFFER_SIZE = 65536,
    MAP_RESULT_NAME_SIZE = 16,     // a chosen name: 15 characters and a NUL
};

// Map storage
// First-frame set-up: creates `maps` and, only when it did not exist, copies
// every regular file of `starting_maps` into it; in a folder that was there,
// removes the saves that a crash left half done.
void map_folders_prepare(AppState *app);
// Writes the game to maps/<name>; failures go to the error screen, which
// returns to the editor. True when the file was written completely.
bool map_save(AppState *app, const char *name, const Game *game);
// Reads maps/<name> into the game: 1 loaded, 0 no such file, -1 an empty name
// or a file that cannot be used (reported when `report` is set, the error
// screen returning to `return_screen`). The game's `mode` is kept.
int map_load(AppState *app, Game *game, const char *name, bool report, uint32_t return_screen);
enum FileReplaceResult { FILE_REPLACED, FILE_OPEN_FAILED, FILE_WRITE_FAILED };
// Replaces the file at `path` by `size` bytes, through a temporary file
// beside it; the old file stays as it was unless the new one is complete.
// FILE_REPLACED once the new file and its name are both on disk.
FileReplaceResult file_replace(const char *path, const void *data, size_t size);
// A name the game can open: 1 to 15 characters that `filter_map_name` takes.
bool map_name_usable(const char *name);
// Whether a name in `maps` is a save of ours that a crash left half done:
// exactly "." + a usable map name + ".saving".
bool is_stale_map_save(const char *name);

// Map picker
enum PickResult : int32_t { PICK_NONE = -1, PICK_EXISTING = 0, PICK_NEW = 1 };

enum {
    MAP_LISTING_NAMES = 4096,
    MAP_LISTING_BYTES = 262144,
    MAP_LISTING_SEARCH_SIZE = 64,
};

// The picker's names of `maps`, filtered by a search text and sorted, kept
// between frames while the folder's stamp and the search text are the
// same; a stamp that was not settled when the folder was listed is never
// trusted, so a change shows on the next frame whatever the file system.
struct MapListing {
    uint8_t reusable;
    uint8_t truncated;           // more names than room: the first ones in order are kept
    FolderStamp stamp;
    char search[MAP_LISTING_SEARCH_SIZE];
    int32_t count;
    uint32_t offsets[MAP_LISTING_NAMES];  // where each name starts in `bytes`
    char bytes[MAP_LISTING_BYTES];
};
// One frame of the list of maps under an optional search box: draws it,
// handles the frame's events, and tells what was chosen (the name, cut to 15
// characters, in `result`). The folder is listed only when it may have changed.
PickResult map_picker(Platform *platform, TextBox *search, float bottom, float top, float width,
                      char result[MAP_RESULT_NAME_SIZE]);
// The map selection screen: a chosen map starts a hot-seat game or hosting.
void map_select_frame(Platform *platform);
