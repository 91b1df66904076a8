// The order in which a file replacement reaches the disk, seen through the
// linker's --wrap of fsync and rename.
#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "maplib/maplib.h"
#include "tests/test_host.h"

namespace {

// The wrapped calls in the order they were made; a test clears it before each sequence it
// compares.
std::vector<std::string> disk_calls;
std::string watched_folder;   // paths are logged relative to it
int folder_sync_errno;        // non-zero: syncing a folder fails with it

// The slash is part of the prefix, so with /tmp/a watched, /tmp/a/maps becomes "maps" but
// /tmp/ab/maps stays whole.
std::string relative(const std::string &path)
{
    if (path == watched_folder)
        return ".";
    if (path.compare(0, watched_folder.size() + 1, watched_folder + "/") == 0)
        return path.substr(watched_folder.size() + 1);
    return path;
}

}  // namespace

// With --wrap the linker sends calls of fsync to __wrap_fsync and resolves this name to the
// system's own function.
extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char *from, const char *to);

extern "C" int __wrap_fsync(int fd)
{
    char path[PATH_MAX] = {0};
    // The link in /proc gives the path behind a descriptor. readlink adds no terminator, so the
    // length bounds the string, and a failure logs an empty name.
    ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    disk_calls.push_back("fsync " + relative(std::string(path, size_t(length > 0 ? length : 0))));
    struct stat info;
    // Only folders fail. The temporary file still syncs, so the replacement gets as far as the
    // rename.
    if (folder_sync_errno && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = folder_sync_errno;
        return -1;
    }
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char *from, const char *to)
{
    // Only the target is logged, just as the caller passed it.
    disk_calls.push_back(std::string("rename ") + to);
    return __real_rename(from, to);
}

namespace {

class FileReplace : public testing::Test {
protected:
    void SetUp() override
    {
        char real[PATH_MAX];
        // /proc shows paths with links resolved, so the watched folder must be resolved too or
        // relative() would not match it.
        ASSERT_NE(realpath(folder.path().c_str(), real), nullptr);
        watched_folder = real;
        disk_calls.clear();
        folder_sync_errno = 0;
        ASSERT_EQ(mkdir(folder.path("maps").c_str(), 0777), 0);
    }
    void TearDown() override { folder_sync_errno = 0; }
    std::string file(const char *relative) const
    {
        std::string text;
        EXPECT_TRUE(folder.read_file(relative, &text)) << relative;
        return text;
    }
    TempFolder folder;
};

// The contents are synced before the rename, so the name never leads to unwritten data after a
// crash; syncing the folder then makes the rename itself last.
TEST_F(FileReplace, TheFolderIsSyncedAfterTheRename)
{
    ASSERT_EQ(file_replace("maps/duel", "new", 3), 0);
    const std::vector<std::string> map_calls = {"fsync maps/.duel.saving", "rename maps/duel", "fsync maps"};
    EXPECT_EQ(disk_calls, map_calls);

    disk_calls.clear();
    Settings settings = {};
    ASSERT_TRUE(settings_save(&settings));
    const std::vector<std::string> settings_calls = {"fsync .settings.txt.saving", "rename settings.txt", "fsync ."};
    EXPECT_EQ(disk_calls, settings_calls);
}

TEST_F(FileReplace, AFolderThatCannotBeSyncedIsAFailure)
{
    const struct {
        int error;
        int want;
    } kCases[] = {
        {EIO, EIO},
        {EINVAL, 0},  // a file system without folder syncs
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.error);
        folder_sync_errno = c.error;
        EXPECT_EQ(file_replace("maps/duel", "new", 3), c.want);
        // the name has moved by then: only the disk may not know yet
        EXPECT_EQ(file("maps/duel"), "new");
    }

    // The same failure through settings_save has to show both in its result and in the printed
    // line.
    folder_sync_errno = EIO;
    Settings settings = {};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(settings_save(&settings));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!! Failed to write settings.\n");
}

}  // namespace
