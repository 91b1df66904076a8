/*
 * Exercises the host's folder listing, creation and change stamps on real files in a temporary
 * folder. The fixture turns short names into paths below that folder, makes empty files there and
 * returns a listing sorted, so a test builds a small tree and compares it with what the host calls
 * report. The last test depends on the order of its table, where a later change works on what an
 * earlier one left behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/test_host.h"

namespace {

class Folders : public testing::Test {
protected:
    std::string at(const char *name) const { return folder.path(name); }
    void touch(const char *name) const
    {
        FILE *f = fopen(at(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    // Names are copied into strings before the list is freed, and sorted because a folder's own
    // order is not specified. A null list records a failure and comes back as an empty vector,
    // since EXPECT_NE does not end the method.
    std::vector<std::string> listed(const char *name) const
    {
        std::vector<std::string> out;
        char **names = folder_list(at(name).c_str());
        EXPECT_NE(names, nullptr);
        for (char **n = names; n && *n; n++)
            out.push_back(*n);
        folder_list_free(names);
        std::sort(out.begin(), out.end());
        return out;
    }

    TempFolder folder;
};

TEST_F(Folders, ListsRegularFilesOnly)
{
    ASSERT_EQ(mkdir(at("maps").c_str(), 0777), 0);
    touch("maps/duel");
    touch("maps/Big Battle");
    touch("maps/.hidden");
    ASSERT_EQ(mkdir(at("maps/sub").c_str(), 0777), 0);
    touch("maps/sub/inner");
    // Link targets are relative to maps, where the links lie. A link counts as what it leads to,
    // so the one to a file is listed and the one to a folder is not.
    ASSERT_EQ(symlink("duel", at("maps/link to duel").c_str()), 0);
    ASSERT_EQ(symlink("sub", at("maps/link to sub").c_str()), 0);

    std::vector<std::string> want = {".hidden", "Big Battle", "duel", "link to duel"};
    EXPECT_EQ(listed("maps"), want);
}

TEST_F(Folders, ListsAThousandFiles)
{
    ASSERT_EQ(mkdir(at("maps").c_str(), 0777), 0);
    std::vector<std::string> want;
    for (int i = 0; i < 1000; i++) {
        // Four digits throughout, 1000 to 1999, keep text order equal to counting order, so want
        // needs no sort.
        want.push_back("map " + std::to_string(1000 + i));
        touch(("maps/" + want.back()).c_str());
    }
    EXPECT_EQ(listed("maps"), want);
}

TEST_F(Folders, EmptyFolderGivesAnEmptyList)
{
    ASSERT_EQ(mkdir(at("empty").c_str(), 0777), 0);
    char **names = folder_list(at("empty").c_str());
    ASSERT_NE(names, nullptr);
    // Empty is a list holding just its end marker; null is kept for failure.
    EXPECT_EQ(names[0], nullptr);
    folder_list_free(names);
}

TEST_F(Folders, MissingFolderGivesNull)
{
    EXPECT_EQ(folder_list(at("nowhere").c_str()), nullptr);
    touch("plain");
    EXPECT_EQ(folder_list(at("plain").c_str()), nullptr);
}

TEST_F(Folders, CreateTellsNewFromExisting)
{
    EXPECT_EQ(folder_create(at("maps").c_str()), 1);
    EXPECT_EQ(folder_create(at("maps").c_str()), 0);
    touch("a file");
    // A plain file in the way is a failure, not an existing folder, and missing parents are not
    // made.
    EXPECT_EQ(folder_create(at("a file").c_str()), -1);
    EXPECT_EQ(folder_create(at("no/such/parent").c_str()), -1);
}

TEST_F(Folders, StampsOnlyFolders)
{
    FolderStamp stamp;
    EXPECT_FALSE(folder_stamp(at("nowhere").c_str(), &stamp));
    touch("plain");
    EXPECT_FALSE(folder_stamp(at("plain").c_str(), &stamp));
    ASSERT_EQ(mkdir(at("maps").c_str(), 0777), 0);
    ASSERT_TRUE(folder_stamp(at("maps").c_str(), &stamp));
    EXPECT_FALSE(stamp.settled) << "a folder made just now may change again within its clock's tick";
}

struct StampChange {
    const char *name;
    std::function<int(const std::string &maps)> apply;  // 0 when done
};

// Once a stamp is settled, whatever happens to the folder's entries gives a
// different one, however soon it follows.
TEST_F(Folders, AnyChangeAfterASettledStampGivesAnother)
{
    ASSERT_EQ(mkdir(at("maps").c_str(), 0777), 0);
    touch("maps/duel");
    const StampChange changes[] = {
        {"a file added",
         [](const std::string &m) {
             FILE *f = fopen((m + "/new").c_str(), "wb");
             return f ? fclose(f) : -1;
         }},
        {"a file renamed", [](const std::string &m) { return rename((m + "/new").c_str(), (m + "/old").c_str()); }},
        {"a file removed", [](const std::string &m) { return remove((m + "/old").c_str()); }},
        {"a folder added", [](const std::string &m) { return mkdir((m + "/sub").c_str(), 0777); }},
    };
    for (const StampChange &c : changes) {
        SCOPED_TRACE(c.name);
        // as if the folder had last changed ten seconds ago
        struct timespec then;
        // Whatever touched the folder last moved its time to now, so each turn sets it back again.
        // The wall clock is used because file times count from it.
        clock_gettime(CLOCK_REALTIME, &then);
        then.tv_sec -= 10;
        const struct timespec times[2] = {then, then};
        ASSERT_EQ(utimensat(AT_FDCWD, at("maps").c_str(), times, 0), 0);
        FolderStamp before, after;
        ASSERT_TRUE(folder_stamp(at("maps").c_str(), &before));
        EXPECT_TRUE(before.settled);
        ASSERT_EQ(c.apply(at("maps")), 0);
        ASSERT_TRUE(folder_stamp(at("maps").c_str(), &after));
        EXPECT_FALSE(folder_stamps_equal(before, after));
        EXPECT_FALSE(after.settled);
    }
}

}  // namespace
