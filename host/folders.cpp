// The folder services: listing the regular files of a folder, telling when
// it last changed, and creating one.
#include "host/host.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

static bool is_regular_file(const char *folder, const struct dirent *entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return false;
    // some file systems leave the type open, and a link may lead to a file
    char path[4096];
    int n = snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
    if (n < 0 || size_t(n) >= sizeof path)
        return false;
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

void folder_list_free(char **names)
{
    if (!names)
        return;
    for (char **name = names; *name; name++)
        free(*name);
    free(names);
}

// One pass over the folder: the map picker lists it every frame, and a
// folder of a thousand maps costs the kernel more to read than the rest of
// the frame's own work.
char **folder_list(const char *path)
{
    DIR *folder = opendir(path);
    if (!folder)
        return nullptr;
    // the array always has room for the names and the null that ends them
    size_t count = 0, capacity = 16;
    char **names = static_cast<char **>(calloc(capacity + 1, sizeof(char *)));
    bool failed = !names;
    while (const struct dirent *entry = failed ? nullptr : readdir(folder)) {
        if (!is_regular_file(path, entry))
            continue;
        if (count == capacity) {
            char **grown = static_cast<char **>(realloc(names, (2 * capacity + 1) * sizeof(char *)));
            failed = !grown;
            if (failed)
                break;
            names = grown;
            capacity *= 2;
        }
        char *name = strdup(entry->d_name);
        failed = !name;
        if (failed)
            break;
        names[count++] = name;
        names[count] = nullptr;
    }
    closedir(folder);
    if (failed) {
        folder_list_free(names);
        return nullptr;
    }
    return names;
}

int folder_create(const char *path)
{
    if (mkdir(path, 0777) == 0)
        return 1;
    if (errno == EEXIST) {
        struct stat info;
        if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
            return 0;
    }
    return -1;
}

static int64_t nanoseconds(const struct timespec &t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool folder_stamp(const char *path, FolderStamp *stamp)
{
    struct stat info;
    struct timespec now;
    if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode) || clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->modified_ns = nanoseconds(info.st_mtim);
    stamp->changed_ns = nanoseconds(info.st_ctim);
    // a time in the future (another machine's clock, or ours set back) is never settled
    int64_t age = nanoseconds(now) - stamp->modified_ns;
    stamp->settled = age >= int64_t(FOLDER_SETTLE_SECONDS) * 1000000000;
    return true;
}
