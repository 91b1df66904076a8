// The folder services: listing the regular files of a folder and creating one.
#include "host/host.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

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

char **folder_list(const char *path)
{
    DIR *folder = opendir(path);
    if (!folder)
        return nullptr;

    // first pass counts, so the array is allocated once
    size_t capacity = 0;
    while (const struct dirent *entry = readdir(folder))
        capacity += is_regular_file(path, entry);

    char **names = static_cast<char **>(calloc(capacity + 1, sizeof(char *)));
    if (!names) {
        closedir(folder);
        return nullptr;
    }
    rewinddir(folder);
    size_t count = 0;
    while (const struct dirent *entry = readdir(folder)) {
        if (count == capacity)
            break;  // files added between the passes wait for the next listing
        if (!is_regular_file(path, entry))
            continue;
        names[count] = strdup(entry->d_name);
        if (!names[count]) {
            closedir(folder);
            folder_list_free(names);
            return nullptr;
        }
        count++;
    }
    closedir(folder);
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
