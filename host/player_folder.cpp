// The installed game's working folder: the player's own folder under the XDG
// data home, with `assets` and `starting_maps` linked to the installed data,
// so that an upgrade brings new data while maps/ and settings.txt stay.
#include "host/host.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

__attribute__((format(printf, 3, 4))) static bool say(char *message, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(message, size, format, args);
    va_end(args);
    return false;
}

static bool is_folder(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// `first` + `second` into `out`; false when it does not fit.
static bool join(char *out, size_t size, const char *first, const char *second)
{
    int n = snprintf(out, size, "%s%s", first, second);
    return n >= 0 && size_t(n) < size;
}

bool installed_data_folder(const char *binary_path, const char *data_from_binary, char *out, size_t size)
{
    const char *slash = strrchr(binary_path, '/');
    if (!slash)
        return false;
    char guess[HOST_PATH_SIZE];
    int n = snprintf(guess, sizeof guess, "%.*s/%s", int(slash - binary_path), binary_path, data_from_binary);
    char resolved[PATH_MAX];
    if (n < 0 || size_t(n) >= sizeof guess || !realpath(guess, resolved))
        return false;
    char assets[HOST_PATH_SIZE];
    return join(assets, sizeof assets, resolved, "/assets") && is_folder(assets) &&
           join(out, size, resolved, "");
}

// The XDG rule: an unset, empty or relative XDG_DATA_HOME counts as unset.
bool player_folder_locate(const char *xdg_data_home, const char *home, PlayerFolder *out, char *message,
                          size_t size)
{
    const char *base = home, *tail = "/.local/share/zelks";
    out->base_variable = "HOME";
    if (xdg_data_home && xdg_data_home[0] == '/') {
        base = xdg_data_home;
        tail = "/zelks";
        out->base_variable = "XDG_DATA_HOME";
    } else if (!home || home[0] != '/') {
        return say(message, size, "Neither XDG_DATA_HOME nor HOME names a folder for your maps and settings.");
    }
    size_t length = strlen(base);
    while (length > 1 && base[length - 1] == '/')
        length--;
    int n = snprintf(out->base, sizeof out->base, "%.*s", int(length), base);
    if (n < 0 || size_t(n) >= sizeof out->base || !join(out->path, sizeof out->path, length == 1 ? "" : out->base, tail))
        return say(message, size, "%s is too long a path.", out->base_variable);
    return true;
}

// The folders between the base, which must exist, and the player's folder;
// new ones are private to the player, as the XDG rule asks.
static bool create_below_base(const PlayerFolder *folder, char *message, size_t size)
{
    char partial[HOST_PATH_SIZE];
    size_t base_length = strlen(folder->base) == 1 ? 0 : strlen(folder->base);
    for (size_t i = base_length + 1; ; i++) {
        char c = folder->path[i];
        if (c != '/' && c != 0)
            continue;
        snprintf(partial, sizeof partial, "%.*s", int(i), folder->path);
        int failure = mkdir(partial, 0700) == 0 ? 0 : errno;
        if (failure == EEXIST)
            failure = is_folder(partial) ? 0 : ENOTDIR;
        if (failure)
            return say(message, size, "Couldn't create the folder %s: %s.", partial, strerror(failure));
        if (c == 0)
            return true;
    }
}

// Points `name` in the player's folder at the installed copy. A link is
// replaced in one step, so a failed start never leaves it missing; anything
// else of that name is the player's, and is left alone.
static bool link_data(const PlayerFolder *folder, const char *data_folder, const char *name, char *message,
                      size_t size)
{
    char link[HOST_PATH_SIZE], target[HOST_PATH_SIZE], temporary[HOST_PATH_SIZE];
    if (snprintf(link, sizeof link, "%s/%s", folder->path, name) >= int(sizeof link) ||
        snprintf(target, sizeof target, "%s/%s", data_folder, name) >= int(sizeof target) ||
        snprintf(temporary, sizeof temporary, "%s/.%s.linking", folder->path, name) >= int(sizeof temporary))
        return say(message, size, "The path of %s is too long.", folder->path);

    struct stat info;
    if (lstat(link, &info) == 0 && !S_ISLNK(info.st_mode)) {
        printf("Keeping %s: it is not a link to the game's data.\n", link);
        return true;
    }
    char current[HOST_PATH_SIZE];
    ssize_t length = readlink(link, current, sizeof current - 1);
    if (length >= 0) {
        current[length] = 0;
        if (strcmp(current, target) == 0)
            return true;
    }
    unlink(temporary);
    if (symlink(target, temporary) != 0 || rename(temporary, link) != 0) {
        int failure = errno;
        unlink(temporary);
        return say(message, size, "Couldn't link %s to %s: %s.", link, target, strerror(failure));
    }
    return true;
}

// Whether `path` is `folder` or lies inside it, both resolved.
static bool within(const char *path, const char *folder)
{
    char real_path[PATH_MAX], real_folder[PATH_MAX];
    if (!realpath(path, real_path) || !realpath(folder, real_folder))
        return false;
    size_t length = strlen(real_folder);
    return strncmp(real_path, real_folder, length) == 0 &&
           (real_path[length] == 0 || real_path[length] == '/' || length == 1);
}

bool player_folder_prepare(const PlayerFolder *folder, const char *data_folder, char *message, size_t size)
{
    if (!is_folder(folder->base))
        return say(message, size, "%s is %s, which is not a folder.", folder->base_variable, folder->base);
    if (!create_below_base(folder, message, size))
        return false;
    // maps and settings among the installed files would go with the next
    // uninstall or upgrade
    if (within(folder->path, data_folder))
        return say(message, size, "%s puts your folder at %s, inside the game's installed data in %s.",
                   folder->base_variable, folder->path, data_folder);
    if (access(folder->path, W_OK | X_OK) != 0)
        return say(message, size, "Can't write to the folder %s: %s.", folder->path, strerror(errno));
    return link_data(folder, data_folder, "assets", message, size) &&
           link_data(folder, data_folder, "starting_maps", message, size);
}

PlayerFolderResult player_folder_enter(char *message, size_t size)
{
    char binary[HOST_PATH_SIZE], data[HOST_PATH_SIZE];
    ssize_t length = readlink("/proc/self/exe", binary, sizeof binary - 1);
    if (length < 0)
        return PLAYER_FOLDER_NOT_INSTALLED;
    binary[length] = 0;
    if (!installed_data_folder(binary, ZELKS_DATA_FROM_BINARY, data, sizeof data))
        return PLAYER_FOLDER_NOT_INSTALLED;

    PlayerFolder folder;
    if (!player_folder_locate(getenv("XDG_DATA_HOME"), getenv("HOME"), &folder, message, size) ||
        !player_folder_prepare(&folder, data, message, size))
        return PLAYER_FOLDER_FAILED;
    if (chdir(folder.path) != 0) {
        say(message, size, "Couldn't enter the folder %s: %s.", folder.path, strerror(errno));
        return PLAYER_FOLDER_FAILED;
    }
    return PLAYER_FOLDER_ENTERED;
}
