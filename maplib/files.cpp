// Opening the files the game reads, and saying in the player's words why a
// file could not be written.
#include "maplib/maplib.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Opened without waiting, then looked at: a FIFO would block the open until
// a writer came, and a device may never end.
FILE *regular_file_open(const char *path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    FILE *file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

struct ErrorWords {
    int error;
    const char *words;
};

// The failures a player meets with files; the rest as the system says them.
static const ErrorWords ERROR_WORDS[] = {
    {ENOSPC, "no space left on the disk"},
    {EDQUOT, "your share of the disk is used up"},
    {EROFS, "the disk is read-only"},
    {EACCES, "permission denied"},
    {EPERM, "permission denied"},
    {EIO, "the disk failed"},
    {EISDIR, "a folder is in the way"},
};

const char *file_error_reason(int error, char *buffer, size_t size)
{
    for (const ErrorWords &w : ERROR_WORDS)
        if (w.error == error)
            return w.words;
    snprintf(buffer, size, "%s", strerror(error));
    buffer[0] = char(tolower((unsigned char)buffer[0]));
    return buffer;
}
