// Replacing a file whole, or making a new one from a copy: the bytes go to a
// hidden file beside the target, which is renamed to it only once they are
// all on disk; the rename itself is on disk once the folder is synced too.
#include "maplib/maplib.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { TEMP_PATH_SIZE = MAP_PATH_SIZE + 16, COPY_CHUNK = 256 };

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

// The errno of a call that failed, never 0: a short write need not set one.
static int failure(void)
{
    return errno ? errno : EIO;
}

// "maps/duel" gives "maps/.duel.saving": hidden, and beside the target so
// that the rename stays on one file system.
static void temporary_path(char out[TEMP_PATH_SIZE], const char *path)
{
    const char *slash = strrchr(path, '/');
    int folder = slash ? int(slash - path + 1) : 0;
    snprintf(out, TEMP_PATH_SIZE, "%.*s.%s%s", folder, path, path + folder, TEMP_SUFFIX);
}

// Without this, a power cut after the rename can bring the old file back.
// A file system that cannot sync a folder says EINVAL; that is as good as
// it gets there.
static int folder_sync(const char *path)
{
    const char *slash = strrchr(path, '/');
    char folder[TEMP_PATH_SIZE];
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else
        snprintf(folder, sizeof folder, "%.*s", slash == path ? 1 : int(slash - path), path);
    int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return failure();
    int error = fsync(fd) == 0 || errno == EINVAL ? 0 : failure();
    close(fd);
    return error;
}

// The temporary file, written so far with `error` (0: no failure yet), goes
// to disk and takes the target's name; on any failure it goes instead.
static int temporary_commit(FILE *file, const char *temp, const char *path, int error)
{
    if (fflush(file) != 0 && !error)
        error = failure();
    if (fsync(fileno(file)) != 0 && !error)
        error = failure();
    if (fclose(file) != 0 && !error)
        error = failure();
    if (!error && rename(temp, path) != 0)
        error = failure();
    if (error) {
        remove(temp);
        return error;
    }
    return folder_sync(path);
}

int file_replace(const char *path, const void *data, size_t size)
{
    char temp[TEMP_PATH_SIZE];
    temporary_path(temp, path);
    errno = 0;
    FILE *file = fopen(temp, "wb");
    if (!file)
        return failure();
    int error = fwrite(data, 1, size, file) == size ? 0 : failure();
    return temporary_commit(file, temp, path, error);
}

int file_copy_new(const char *from, const char *to)
{
    struct stat info;
    if (lstat(to, &info) == 0)
        return EEXIST;
    errno = 0;
    FILE *source = regular_file_open(from);
    if (!source)
        return failure();
    char temp[TEMP_PATH_SIZE];
    temporary_path(temp, to);
    FILE *target = fopen(temp, "wb");
    if (!target) {
        int error = failure();
        fclose(source);
        return error;
    }
    char chunk[COPY_CHUNK];
    size_t n;
    int error = 0;
    while (!error && (n = fread(chunk, 1, sizeof chunk, source)) > 0)
        error = fwrite(chunk, 1, n, target) == n ? 0 : failure();
    if (!error && ferror(source))
        error = failure();
    fclose(source);
    return temporary_commit(target, temp, to, error);
}
