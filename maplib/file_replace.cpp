// Replacing a file whole: the new bytes go to a hidden file beside the
// target, which is renamed over it only once they are all on disk.
#include "maplib/maplib.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { TEMP_PATH_SIZE = MAP_PATH_SIZE + 16 };

static const char TEMP_SUFFIX[] = ".saving";

bool is_stale_map_save(const char *name)
{
    size_t length = strlen(name);
    size_t suffix = sizeof TEMP_SUFFIX - 1;
    if (name[0] != '.' || length < suffix + 2 || strcmp(name + length - suffix, TEMP_SUFFIX) != 0)
        return false;
    char map[MAP_RESULT_NAME_SIZE + 1] = {0};
    size_t map_length = length - suffix - 1;
    if (map_length > MAP_RESULT_NAME_SIZE - 1)
        return false;
    memcpy(map, name + 1, map_length);
    return map_name_usable(map);
}

// "maps/duel" gives "maps/.duel.saving": hidden, and beside the target so
// that the rename stays on one file system.
static void temporary_path(char out[TEMP_PATH_SIZE], const char *path)
{
    const char *slash = strrchr(path, '/');
    int folder = slash ? int(slash - path + 1) : 0;
    snprintf(out, TEMP_PATH_SIZE, "%.*s.%s%s", folder, path, path + folder, TEMP_SUFFIX);
}

FileReplaceResult file_replace(const char *path, const void *data, size_t size)
{
    char temp[TEMP_PATH_SIZE];
    temporary_path(temp, path);
    FILE *file = fopen(temp, "wb");
    if (!file)
        return FILE_OPEN_FAILED;
    bool written = fwrite(data, 1, size, file) == size;
    written = fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written || rename(temp, path) != 0) {
        remove(temp);
        return FILE_WRITE_FAILED;
    }
    return FILE_REPLACED;
}

