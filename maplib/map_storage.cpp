// Map files: the first-run seeding of `maps`, saving and loading.
#include "maplib/maplib.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "screens/screens.h"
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

bool map_name_usable(const char *name)
{
    size_t length = strnlen(name, MAP_RESULT_NAME_SIZE);
    return length > 0 && length < MAP_RESULT_NAME_SIZE && all_chars_pass(name, filter_map_name);
}

// Only names of exactly our own form: another program's files stay.
static void stale_saves_remove(AppState *app)
{
    char **names = app->services.list_directory("maps");
    if (!names)
        return;
    for (char **name = names; *name; name++) {
        if (is_stale_map_save(*name)) {
            char path[MAP_PATH_SIZE];
            map_path(path, *name);
            remove(path);
        }
        free(*name);
    }
    free(names);
}

void map_folders_prepare(AppState *app)
{
    // an existing folder is never seeded again, even when it is empty
    int created = app->services.create_directory("maps");
    if (created == 0)
        stale_saves_remove(app);
    if (created != 1)
        return;
    char **names = app->services.list_directory("starting_maps");
    if (!names)
        return;
    for (char **name = names; *name; name++) {
        char from[COPY_PATH_SIZE], to[COPY_PATH_SIZE];
        snprintf(from, sizeof from, "starting_maps/%s", *name);
        snprintf(to, sizeof to, "maps/%s", *name);
        debug_log("Copying map %s => %s\n", from, to);
        copy_file(from, to);
        free(*name);
    }
    free(names);
}

bool map_save(AppState *app, const char *name, const Game *game)
{
    char path[MAP_PATH_SIZE];
    map_path(path, name);
    if (app->services.create_directory("maps") == -1) {
        show_error(app, SCREEN_EDITOR, false, "Couldn't create the maps folder.");
        return false;
    }

    // encoded in full before any file is touched: a map too large for the
    // buffer leaves the old file as it was
    uint32_t top = app->scratch.top;
    void *buffer = scratch_alloc(&app->scratch, MAP_SAVE_BUFFER_SIZE);
    ByteWriter writer = byte_writer(buffer, buffer ? MAP_SAVE_BUFFER_SIZE : 0);
    game_write(&writer, game, 0);
    bool saved = false;
    if (writer.error) {
        show_error(app, SCREEN_EDITOR, false, "Error saving map: %s", writer.message);
    } else {
        switch (file_replace(path, buffer, writer_length(&writer))) {
        case FILE_REPLACED:
            saved = true;
            break;
        case FILE_OPEN_FAILED:
            show_error(app, SCREEN_EDITOR, false, "Couldn't open %s.", path);
            break;
        case FILE_WRITE_FAILED:
            show_error(app, SCREEN_EDITOR, false, "Couldn't write to file %s.", path);
            break;
        }
    }
    app->scratch.top = top;
    return saved;
}

// Reads a whole map file into scratch memory and decodes it.
static int map_decode(AppState *app, FILE *file, Game *game, bool report, uint32_t return_screen)
{
    fseek(file, 0, SEEK_END);
    unsigned long size = (unsigned long)ftell(file);
    fseek(file, 0, SEEK_SET);
    void *bytes = size < MAP_FILE_MAX_SIZE ? scratch_alloc(&app->scratch, size) : nullptr;
    if (!bytes) {
        if (report)
            show_error(app, return_screen, false, "Map too %s (size: %lu).", size ? "large" : "small", size);
        return -1;
    }
    if (fread(bytes, 1, size, file) != size) {
        if (report)
            show_error(app, return_screen, false, "Error reading map file.");
        return -1;
    }
    // the file does not store the mode: the caller's choice survives the load
    uint32_t mode = game->mode;
    ByteReader reader = byte_reader(bytes, size);
    game_read(&reader, &app->scratch, game);
    if (reader.error) {
        if (report)
            show_error(app, return_screen, false, "Error loading map: %s", reader.message);
        return -1;
    }
    game->mode = mode;
    return 1;
}

int map_load(AppState *app, Game *game, const char *name, bool report, uint32_t return_screen)
{
    if (!name[0])
        return -1;
    char path[MAP_PATH_SIZE];
    map_path(path, name);
    FILE *file = fopen(path, "rb");
    if (!file)
        return 0;
    uint32_t top = app->scratch.top;
    int result = map_decode(app, file, game, report, return_screen);
    app->scratch.top = top;
    fclose(file);
    return result;
}
