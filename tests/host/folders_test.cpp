#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    EXPECT_EQ(folder_create(at("a file").c_str()), -1);
    EXPECT_EQ(folder_create(at("no/such/parent").c_str()), -1);
}

}  // namespace
