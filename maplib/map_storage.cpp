// Map files: the first-run seeding of `maps`, saving and loading.
#include "maplib/maplib.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "serial/serial.h"

enum { COPY_PATH_SIZE = 64, COPY_CHUNK = 256 };

static void map_path(char out[MAP_PATH_SIZE], const char *name)
{
    snprintf(out, MAP_PATH_SIZE, "maps/%.500s", name);
}

// Copies one file in chunks; a copy that fails on the way is removed.
static void copy_file(const char *from, const char *to)
{
    FILE *source = fopen(from, "rb");
    if (!source)
        return;
    FILE *target = fopen(to, "wb");
    if (!target) {
        fclose(source);
        return;
    }
    char chunk[COPY_CHUNK];
    size_t n;
    bool failed = false;
    while (!failed && (n = fread(chunk, 1, sizeof chunk, source)) > 0)
        failed = fwrite(chunk, 1, n, target) != n;
    failed |= ferror(source) != 0;
    failed |= fclose(target) != 0;
    fclose(source);
    if (failed)
        remove(to);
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

// Only names of exactly our own form: another program's files stay.
static void stale_saves_remove(const PlatformServices *services)
{
    char **names = services->list_directory("maps");
    if (!names)
        return;
    for (char **name = names; *name; name++) {
        if (is_stale_map_save(*name)) {
            char path[MAP_PATH_SIZE];
            map_path(path, *name);
            remove(path);
        }
    }
    folder_list_free(names);
}

void map_folders_prepare(const PlatformServices *services)
{
    // an existing folder is never seeded again, even when it is empty
    int created = services->create_directory("maps");
    if (created == 0)
        stale_saves_remove(services);
    if (created != 1)
        return;
    char **names = services->list_directory("starting_maps");
    if (!names)
        return;
    for (char **name = names; *name; name++) {
        char from[COPY_PATH_SIZE], to[COPY_PATH_SIZE];
        snprintf(from, sizeof from, "starting_maps/%s", *name);
        snprintf(to, sizeof to, "maps/%s", *name);
        copy_file(from, to);
    }
    folder_list_free(names);
}

Status map_save(const PlatformServices *services, ScratchArena *scratch, const char *name, const Game *game)
{
    char path[MAP_PATH_SIZE];
    map_path(path, name);
    if (services->create_directory("maps") == -1)
        return status_failed(false, "Couldn't create the maps folder.");

    // encoded in full before any file is touched: a map too large for the
    // buffer leaves the old file as it was
    uint32_t top = scratch->top;
    void *buffer = scratch_alloc(scratch, MAP_SAVE_BUFFER_SIZE);
    ByteWriter writer = byte_writer(buffer, buffer ? MAP_SAVE_BUFFER_SIZE : 0);
    game_write(&writer, game, 0);
    Status status = status_ok();
    if (writer.error) {
        status = status_failed(false, "Error saving map: %s", writer.message);
    } else {
        switch (file_replace(path, buffer, writer_length(&writer))) {
        case FILE_REPLACED:
            break;
        case FILE_OPEN_FAILED:
            status = status_failed(false, "Couldn't open %s.", path);
            break;
        case FILE_WRITE_FAILED:
            status = status_failed(false, "Couldn't write to file %s.", path);
            break;
        }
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
    FILE *file = fopen(path, "rb");
    if (!file)
        return MAP_MISSING;
    uint32_t top = scratch->top;
    MapLoad result = map_decode(scratch, file, game, status);
    scratch->top = top;
    fclose(file);
    return result;
}
