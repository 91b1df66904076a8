// The first-frame set-up of `maps`: the saves a crash left half done go, and
// the starting maps are copied in, each once. seeded_maps.txt names those
// already copied, so that a copy that failed (too few file handles, a full
// disk) is tried again at the next start, while a starting map the player
// deleted stays deleted.
#include "maplib/maplib.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char SEED_RECORD[] = "seeded_maps.txt";
static const char SEED_RECORD_HEADING[] =
    "# The starting maps once copied into maps/; a name here is not copied again.\n";

enum { COPY_PATH_SIZE = 64, SEED_RECORD_MAX = 65536 };

// The record's text, one name a line, in scratch memory.
struct SeedRecord {
    char *text;
    size_t length;
    bool changed;
};

// Only names of exactly our own form: another program's files stay.
static void stale_saves_remove(const PlatformServices *services)
{
    char **names = services->list_directory("maps");
    if (!names)
        return;
    for (char **name = names; *name; name++) {
        if (is_stale_map_save(*name)) {
            char path[MAP_PATH_SIZE];
            snprintf(path, sizeof path, "maps/%.500s", *name);
            remove(path);
        }
    }
    folder_list_free(names);
}

// False when there is no record to read (or no room for it). A record
// larger than the bound is read as far as the bound.
static bool seed_record_read(SeedRecord *record)
{
    FILE *file = regular_file_open(SEED_RECORD);
    if (!file)
        return false;
    record->length = fread(record->text, 1, SEED_RECORD_MAX - 1, file);
    fclose(file);
    record->text[record->length] = 0;
    return true;
}

static bool seed_record_has(const SeedRecord *record, const char *name)
{
    size_t length = strlen(name);
    for (const char *line = record->text; *line;) {
        const char *end = strchr(line, '\n');
        size_t line_length = end ? size_t(end - line) : strlen(line);
        if (line[0] != '#' && line_length == length && memcmp(line, name, length) == 0)
            return true;
        line += line_length + (end ? 1 : 0);
    }
    return false;
}

// A name that does not fit on a line of its own, or in the bound, is not
// kept; finding its copy in maps/ at the next start keeps it seeded anyway.
static void seed_record_add(SeedRecord *record, const char *name)
{
    size_t length = strlen(name);
    if (strchr(name, '\n') || record->length + length + 2 > SEED_RECORD_MAX)
        return;
    memcpy(record->text + record->length, name, length);
    record->length += length;
    record->text[record->length++] = '\n';
    record->text[record->length] = 0;
    record->changed = true;
}

static bool seed_record_write(const SeedRecord *record)
{
    return file_replace(SEED_RECORD, record->text, record->length) == 0;
}

// One starting map into maps/, unless the record or a file of that name
// says it is there already.
static void seed_one(SeedRecord *record, const char *name)
{
    if (seed_record_has(record, name))
        return;
    char from[COPY_PATH_SIZE], to[COPY_PATH_SIZE];
    snprintf(from, sizeof from, "starting_maps/%s", name);
    snprintf(to, sizeof to, "maps/%s", name);
    int error = file_copy_new(from, to);
    if (error == 0 || error == EEXIST)
        seed_record_add(record, name);
}

void map_folders_prepare(const PlatformServices *services, ScratchArena *scratch)
{
    int created = services->create_directory("maps");
    if (created == -1)
        return;
    if (created == 0)
        stale_saves_remove(services);

    uint32_t top = scratch->top;
    SeedRecord record = {static_cast<char *>(scratch_alloc(scratch, SEED_RECORD_MAX)), 0, false};
    if (!record.text)
        return;
    bool recorded = created == 0 && seed_record_read(&record);
    if (!recorded) {
        record.length = sizeof SEED_RECORD_HEADING - 1;
        memcpy(record.text, SEED_RECORD_HEADING, record.length + 1);
    }
    // a new folder is noted before anything is copied: without the note the
    // next start would take it for a folder of an earlier version; one that
    // cannot be noted goes again, so that the next start is a first one
    if (created == 1 && !seed_record_write(&record)) {
        rmdir("maps");
        scratch->top = top;
        return;
    }

    // a folder from before the record was seeded once already, as the game
    // then did: every starting map counts as seeded
    bool earlier = created == 0 && !recorded;
    char **names = services->list_directory("starting_maps");
    for (char **name = names; name && *name; name++) {
        if (earlier)
            seed_record_add(&record, *name);
        else
            seed_one(&record, *name);
    }
    if (names && (record.changed || earlier))
        seed_record_write(&record);
    folder_list_free(names);
    scratch->top = top;
}
