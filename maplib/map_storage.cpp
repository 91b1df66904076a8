// Map files: saving and loading them, and why a `maps` folder cannot hold them.
#include "maplib/maplib.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serial/serial.h"

static void map_path(char out[MAP_PATH_SIZE], const char *name)
{
    snprintf(out, MAP_PATH_SIZE, "maps/%.500s", name);
}

int filter_map_name(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_';
}

bool map_name_usable(const char *name)
{
    size_t length = strnlen(name, MAP_RESULT_NAME_SIZE);
    if (length == 0 || length >= MAP_RESULT_NAME_SIZE)
        return false;
    for (size_t i = 0; i < length; i++)
        if (!filter_map_name(static_cast<signed char>(name[i])))
            return false;
    return true;
}

// What stands at `maps` when it cannot serve as the folder of maps; `error`
// is what the attempt to use it met.
void maps_folder_reason(int error, char *out, size_t size)
{
    char words[128];
    struct stat info;
    if (lstat("maps", &info) != 0) {
        int found = errno;
        if (found == ENOENT && (error == 0 || error == ENOENT))
            snprintf(out, size, "there is no maps folder");
        else
            snprintf(out, size, "%s", file_error_reason(found == ENOENT ? error : found, words, sizeof words));
        return;
    }
    if (S_ISLNK(info.st_mode) && stat("maps", &info) != 0) {
        int found = errno;
        char target[MAP_PATH_SIZE];
        ssize_t length = readlink("maps", target, sizeof target - 1);
        target[length > 0 ? length : 0] = 0;
        if (found == ENOENT)
            snprintf(out, size, "maps is a link to %s, which leads nowhere", target);
        else
            snprintf(out, size, "%s", file_error_reason(found, words, sizeof words));
        return;
    }
    if (!S_ISDIR(info.st_mode))
        snprintf(out, size, "maps is %s, not a folder", S_ISREG(info.st_mode) ? "a file" : "something else");
    else
        snprintf(out, size, "%s", error ? file_error_reason(error, words, sizeof words) : "it can't be read");
}

Status map_save(const PlatformServices *services, ScratchArena *scratch, const char *name, const Game *game)
{
    char path[MAP_PATH_SIZE], reason[MAP_REASON_SIZE];
    map_path(path, name);
    if (services->create_directory("maps") == -1) {
        maps_folder_reason(errno, reason, sizeof reason);
        return status_failed(false, "Couldn't save %s: %s.", name, reason);
    }

    // encoded in full before any file is touched: a map too large for the
    // buffer leaves the old file as it was
    uint32_t top = scratch->top;
    void *buffer = scratch_alloc(scratch, MAP_SAVE_BUFFER_SIZE);
    ByteWriter writer = byte_writer(buffer, buffer ? MAP_SAVE_BUFFER_SIZE : 0);
    game_write(&writer, game, 0);
    Status status = status_ok();
    if (writer.error) {
        status = status_failed(false, "Error saving map: %s", writer.message);
    } else if (int error = file_replace(path, buffer, writer_length(&writer))) {
        status = status_failed(false, "Couldn't save %s: %s.", name, file_error_reason(error, reason, sizeof reason));
    }
    scratch->top = top;
    return status;
}

// Reads a whole map file into scratch memory and decodes it.
static MapLoad map_decode(ScratchArena *scratch, FILE *file, Game *game, Status *status)
{
    fseek(file, 0, SEEK_END);
    unsigned long size = (unsigned long)ftell(file);
    fseek(file, 0, SEEK_SET);
    void *bytes = size < MAP_FILE_MAX_SIZE ? scratch_alloc(scratch, size) : nullptr;
    if (!bytes) {
        *status = status_failed(false, "Map too %s (size: %lu).", size ? "large" : "small", size);
        return MAP_UNUSABLE;
    }
    if (fread(bytes, 1, size, file) != size) {
        *status = status_failed(false, "Error reading map file.");
        return MAP_UNUSABLE;
    }
    // the file does not store the mode: the caller's choice survives the load
    uint32_t mode = game->mode;
    ByteReader reader = byte_reader(bytes, size);
    game_read(&reader, scratch, game);
    if (reader.error) {
        *status = status_failed(false, "Error loading map: %s", reader.message);
        return MAP_UNUSABLE;
    }
    game->mode = mode;
    return MAP_LOADED;
}

MapLoad map_load(ScratchArena *scratch, Game *game, const char *name, Status *status)
{
    *status = status_ok();
    if (!name[0])
        return MAP_UNUSABLE;
    char path[MAP_PATH_SIZE];
    map_path(path, name);
    // a FIFO or a device by a map's name would never be done reading
    FILE *file = regular_file_open(path);
    if (!file)
        return MAP_MISSING;
    uint32_t top = scratch->top;
    MapLoad result = map_decode(scratch, file, game, status);
    scratch->top = top;
    fclose(file);
    return result;
}
