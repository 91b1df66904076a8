// The map library: the `maps` folder, seeded from `starting_maps` on the
// first run; saving and loading map files; and the sorted listing of the
// maps a search text finds.
//
// A map is one file named after the map, holding the map format. Saving
// never leaves a broken file in place of a good one: the bytes go to a
// hidden temporary file beside the target, which then replaces it.
//
// It reaches the folders through the platform's services and the files
// through the C library. It draws nothing and shows nothing: a failure comes
// back as a status, and the screen that asked decides what the player sees.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "game/game.h"
#include "host/host.h"

enum {
    MAP_PATH_SIZE = 512,
    MAP_PATH_NAME_MAX = 500,       // characters of a name put into a path
    MAP_FILE_MAX_SIZE = 100000,    // a map file must be smaller to load
    MAP_SAVE_BUFFER_SIZE = 65536,
    MAP_RESULT_NAME_SIZE = 16,     // a chosen name: 15 characters and a NUL
    MAP_REASON_SIZE = 640,         // why a file or the folder could not be used
};

// Map storage
// First-frame set-up: creates `maps`; in a folder that was there, removes
// the saves that a crash left half done; and copies in each regular file of
// `starting_maps` that seeded_maps.txt (in the working folder) does not name
// yet, naming each one copied or already there. A failed copy is thus tried
// again at the next start, a starting map the player deleted never comes
// back, and a `maps` from before the record counts as seeded in full.
void map_folders_prepare(const PlatformServices *services, ScratchArena *scratch);
// Writes the game to maps/<name>, encoding it in scratch memory first; the
// status says why it was not written completely ("Couldn't save Big: no
// space left on the disk.").
Status map_save(const PlatformServices *services, ScratchArena *scratch, const char *name, const Game *game);
// Why `maps` cannot serve as the folder of maps, in the player's words and
// without a full stop ("maps is a file, not a folder"); `error` is what the
// attempt to use it met, 0 when unknown.
void maps_folder_reason(int error, char *out, size_t size);
enum MapLoad { MAP_LOADED, MAP_MISSING, MAP_UNUSABLE };
// Reads maps/<name> into the game; the game's `mode` is kept. A file that
// cannot be used says why in `status`; an empty name is unusable too, with
// nothing to tell.
MapLoad map_load(ScratchArena *scratch, Game *game, const char *name, Status *status);
// Replaces the file at `path` by `size` bytes, through a temporary file
// beside it; the old file stays as it was unless the new one is complete.
// 0 once the new file and its name are both on disk, else the errno of the
// step that failed.
int file_replace(const char *path, const void *data, size_t size);
// Copies the regular file `from` to `to`, which must not exist yet (EEXIST
// otherwise), the same way: `to` appears only complete. 0 or an errno.
int file_copy_new(const char *from, const char *to);
// Opens a regular file for reading and nothing else: a FIFO, a device or a
// folder by that name gives null at once, where fopen could wait forever or
// read without end.
FILE *regular_file_open(const char *path);
// An errno in the player's words, without a full stop ("no space left on
// the disk"); `buffer` holds the words of the errors without words of
// their own.
const char *file_error_reason(int error, char *buffer, size_t size);
// The characters of a map name: letters, digits, space, '-' and '_'. A
// character filter for text boxes: the character arrives sign-extended.
int filter_map_name(int c);
// A name the game can open: 1 to 15 characters that `filter_map_name` takes.
bool map_name_usable(const char *name);
// Whether a name in `maps` is a save of ours that a crash left half done:
// exactly "." + a usable map name + ".saving".
bool is_stale_map_save(const char *name);

// Map listing
enum {
    MAP_LISTING_NAMES = 4096,
    MAP_LISTING_BYTES = 262144,
    MAP_LISTING_SEARCH_SIZE = 64,
};

// The names of `maps` that can be opened and hold a search text, sorted
// ignoring case, kept between frames while the folder's stamp and the search
// text are the same; a stamp that was not settled when the folder was listed
// is never trusted, so a change shows on the next frame whatever the file
// system.
struct MapListing {
    uint8_t reusable;
    uint8_t truncated;           // more names than room: the first ones in order are kept
    char problem[MAP_REASON_SIZE];  // why `maps` could not be listed; empty when it was
    FolderStamp stamp;
    char search[MAP_LISTING_SEARCH_SIZE];
    int32_t count;
    uint32_t offsets[MAP_LISTING_NAMES];  // where each name starts in `bytes`
    char bytes[MAP_LISTING_BYTES];
};
// Lists the folder again only when it may have changed or the search text
// differs; a search of up to 63 characters.
void map_listing_update(MapListing *listing, const PlatformServices *services, const char *search);
const char *map_listing_name(const MapListing *listing, int32_t index);
bool map_listing_has(const MapListing *listing, const char *name);
