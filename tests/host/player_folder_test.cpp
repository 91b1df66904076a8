// Where the installed game runs: the player's folder from the environment,
// the installed data from the binary's place, and the folder made ready.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/host.h"
#include "tests/test_host.h"

namespace {

// The last three are null together: a refused case is recognised by its null base, and path and
// variable are then not read.
struct LocateCase {
    const char *name;
    const char *xdg_data_home, *home;  // null: unset
    const char *base, *path, *variable;  // null base: refused
};

// An XDG_DATA_HOME that is unset, empty or relative gives way to HOME, which must itself be
// absolute and gains .local/share. base is the variable's own folder without trailing slashes,
// except that the root keeps its one; path is the game's folder below it, so /srv/data// gives
// /srv/data and /srv/data/zelks.
const LocateCase kLocate[] = {
    {"XDG_DATA_HOME unset", nullptr, "/home/pat", "/home/pat", "/home/pat/.local/share/zelks", "HOME"},
    {"XDG_DATA_HOME empty", "", "/home/pat", "/home/pat", "/home/pat/.local/share/zelks", "HOME"},
    {"XDG_DATA_HOME relative", "data", "/home/pat", "/home/pat", "/home/pat/.local/share/zelks", "HOME"},
    {"XDG_DATA_HOME set", "/srv/data", "/home/pat", "/srv/data", "/srv/data/zelks", "XDG_DATA_HOME"},
    {"XDG_DATA_HOME without HOME", "/srv/data", nullptr, "/srv/data", "/srv/data/zelks", "XDG_DATA_HOME"},
    {"trailing slashes", "/srv/data//", nullptr, "/srv/data", "/srv/data/zelks", "XDG_DATA_HOME"},
    {"the root", "/", nullptr, "/", "/zelks", "XDG_DATA_HOME"},
    {"HOME with a slash", nullptr, "/home/pat/", "/home/pat", "/home/pat/.local/share/zelks", "HOME"},
    {"neither", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"HOME relative", nullptr, "pat", nullptr, nullptr, nullptr},
    {"HOME empty", "", "", nullptr, nullptr, nullptr},
};

TEST(PlayerFolderLocate, FollowsTheXdgRuleOrRefusesWithAReason)
{
    for (const LocateCase &c : kLocate) {
        SCOPED_TRACE(c.name);
        PlayerFolder folder;
        char message[HOST_MESSAGE_SIZE] = "";
        bool found = player_folder_locate(c.xdg_data_home, c.home, &folder, message, sizeof message);
        ASSERT_EQ(found, c.base != nullptr) << message;
        if (!found) {
            // Every refusal in the table ends in this one message, whether HOME is unset, relative
            // or empty.
            EXPECT_STREQ(message, "Neither XDG_DATA_HOME nor HOME names a folder for your maps and settings.");
            continue;
        }
        EXPECT_STREQ(folder.base, c.base);
        EXPECT_STREQ(folder.path, c.path);
        EXPECT_STREQ(folder.base_variable, c.variable);
    }
}

TEST(PlayerFolderLocate, RefusesAPathTooLongToUse)
{
    // One character over HOST_PATH_SIZE, even before the ending zero. HOME is usable here, but an
    // absolute XDG_DATA_HOME that is too long is refused rather than passed over as a relative one
    // is.
    std::string long_path = "/" + std::string(HOST_PATH_SIZE, 'd');
    PlayerFolder folder;
    char message[HOST_MESSAGE_SIZE] = "";
    EXPECT_FALSE(player_folder_locate(long_path.c_str(), "/home/pat", &folder, message, sizeof message));
    EXPECT_STREQ(message, "XDG_DATA_HOME is too long a path.");
}

// A folder of the test's own, holding whatever tree a case builds.
class InstallTree : public testing::Test {
protected:
    std::string at(const char *relative) const { return folder.path(relative); }
    void make_folders(const char *relative) const
    {
        // The path goes through the shell in single quotes, so it may hold spaces but must not
        // hold a single quote. Parents are made as well.
        ASSERT_EQ(system(("mkdir -p '" + at(relative) + "'").c_str()), 0);
    }
    std::string link_target(const char *relative) const
    {
        char target[HOST_PATH_SIZE];
        // readlink writes no ending zero, so the string is built from the returned length. An
        // empty result means that the path could not be read as a link, be it missing or a real
        // folder.
        ssize_t n = readlink(at(relative).c_str(), target, sizeof target - 1);
        return n < 0 ? "" : std::string(target, size_t(n));
    }
    // Follows every link on the way, which the expected path needs because the temporary folder
    // may itself be reached through one. Gives an empty string when the path does not resolve.
    std::string real(const char *relative) const
    {
        char resolved[PATH_MAX];
        return realpath(at(relative).c_str(), resolved) ? resolved : "";
    }

    TempFolder folder;
};

TEST_F(InstallTree, AnInstalledBinaryFindsItsDataAndABuiltOneDoesNot)
{
    // prefix is a full install, build has assets but no share folder, and half lacks the assets.
    // No binary is made in any of them, so the answer has to come from the folder the binary would
    // lie in.
    make_folders("prefix/games");
    make_folders("prefix/share/games/zelks/assets");
    make_folders("prefix/share/games/zelks/starting_maps");
    make_folders("build/assets");
    make_folders("half/games");
    make_folders("half/share/games/zelks/starting_maps");
    // Taken as text, linked/../share would be a folder beside linked, where nothing lies; the link
    // has to be followed to prefix/games first.
    ASSERT_EQ(symlink(at("prefix/games").c_str(), at("linked").c_str()), 0);

    struct Case {
        const char *binary;
        bool installed;
    };
    const Case cases[] = {
        {"prefix/games/zelks", true},
        {"linked/zelks", true},  // the data lies beside the real folder
        {"build/zelks", false},
        {"half/games/zelks", false},  // no assets: not an installed tree
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.binary);
        char data[HOST_PATH_SIZE] = "";
        EXPECT_EQ(installed_data_folder(at(c.binary).c_str(), "../share/games/zelks", data, sizeof data), c.installed);
        if (c.installed) {
            EXPECT_EQ(data, real("prefix/share/games/zelks"));
        }
    }
}

class PreparedFolder : public InstallTree {
protected:
    void SetUp() override
    {
        make_folders("data/assets");
        make_folders("data/starting_maps");
        make_folders("home");
        char message[HOST_MESSAGE_SIZE] = "";
        // With XDG_DATA_HOME null the player's folder is home/.local/share/zelks. Only home is
        // made here, so that prepare() has the three levels below it to make.
        ASSERT_TRUE(player_folder_locate(nullptr, at("home").c_str(), &player, message, sizeof message));
    }
    bool prepare()
    {
        // Emptied so that a failed check does not print the reason of an earlier call.
        message[0] = 0;
        return player_folder_prepare(&player, at("data").c_str(), message, sizeof message);
    }
    std::string in_player(const char *name) const { return std::string(player.path) + "/" + name; }

    PlayerFolder player;
    char message[HOST_MESSAGE_SIZE];
};

TEST_F(PreparedFolder, AFreshHomeGetsPrivateFoldersAndLinksToTheData)
{
    ASSERT_TRUE(prepare()) << message;
    for (const char *made : {"home/.local", "home/.local/share", "home/.local/share/zelks"}) {
        SCOPED_TRACE(made);
        struct stat info;
        ASSERT_EQ(stat(at(made).c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Owner-only at each level made, not just the last; the mask strips the file-type bits.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // The links hold the data folders' full paths, and link_target reads that text without
    // following it.
    EXPECT_EQ(link_target("home/.local/share/zelks/assets"), at("data/assets"));
    EXPECT_EQ(link_target("home/.local/share/zelks/starting_maps"), at("data/starting_maps"));
}

TEST_F(PreparedFolder, AnUpgradeRepointsTheLinksAndKeepsThePlayersFiles)
{
    make_folders("home/.local/share/zelks/maps");
    ASSERT_TRUE(folder.write_file("home/.local/share/zelks/maps/Mine", "map"));
    ASSERT_TRUE(folder.write_file("home/.local/share/zelks/settings.txt", "fullscreen: 0\n"));
    // where earlier versions kept the installed data
    ASSERT_EQ(symlink("/usr/share/zelks/assets", in_player("assets").c_str()), 0);
    ASSERT_EQ(symlink("/usr/share/zelks/starting_maps", in_player("starting_maps").c_str()), 0);

    ASSERT_TRUE(prepare()) << message;
    ASSERT_TRUE(prepare()) << message;  // and again, when nothing has changed
    EXPECT_EQ(link_target("home/.local/share/zelks/assets"), at("data/assets"));
    EXPECT_EQ(link_target("home/.local/share/zelks/starting_maps"), at("data/starting_maps"));
    std::string content;
    EXPECT_TRUE(folder.read_file("home/.local/share/zelks/maps/Mine", &content));
    EXPECT_TRUE(folder.read_file("home/.local/share/zelks/settings.txt", &content));
    EXPECT_EQ(content, "fullscreen: 0\n");
    // No entry of this name may be left behind once the links are in place.
    EXPECT_NE(access(in_player(".assets.linking").c_str(), F_OK), 0);
}

TEST_F(PreparedFolder, AFolderThePlayerPutInPlaceOfTheDataIsLeftAlone)
{
    make_folders("home/.local/share/zelks/assets");
    ASSERT_TRUE(folder.write_file("home/.local/share/zelks/assets/font.ttf", "my own font"));
    ASSERT_TRUE(prepare()) << message;
    std::string content;
    EXPECT_TRUE(folder.read_file("home/.local/share/zelks/assets/font.ttf", &content));
    EXPECT_EQ(content, "my own font");
    // Each name is decided by itself: keeping the player's own assets does not stop starting_maps
    // from being linked.
    EXPECT_EQ(link_target("home/.local/share/zelks/starting_maps"), at("data/starting_maps"));
}

TEST_F(PreparedFolder, RefusesWithAReasonAndWritesNothingWhereItCannotGo)
{
    struct Case {
        const char *name;
        const char *xdg_data_home;  // below the test folder
        const char *in_the_way;     // a file made there first
        const char *message;        // "@" stands for the test folder
    };
    // All three pass player_folder_locate, which does not ask whether the folder exists; the
    // refusal comes from player_folder_prepare, which does. The cases share one test folder, so a
    // file made for one is still there for the next.
    const Case cases[] = {
        {"a missing XDG_DATA_HOME", "missing", nullptr, "XDG_DATA_HOME is @/missing, which is not a folder."},
        {"XDG_DATA_HOME a file", "file", "file", "XDG_DATA_HOME is @/file, which is not a folder."},
        {"a file named zelks", "home", "home/zelks", "Couldn't create the folder @/home/zelks: Not a directory."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.in_the_way) {
            ASSERT_TRUE(folder.write_file(c.in_the_way, "in the way"));
        }
        PlayerFolder xdg;
        char reason[HOST_MESSAGE_SIZE] = "";
        ASSERT_TRUE(player_folder_locate(at(c.xdg_data_home).c_str(), at("home").c_str(), &xdg, reason,
                                         sizeof reason));
        EXPECT_FALSE(player_folder_prepare(&xdg, at("data").c_str(), reason, sizeof reason));
        std::string want = c.message;
        // The test folder's name is known only at run time, so it is put in here. Each message
        // needs its @, or replace would throw.
        want.replace(want.find('@'), 1, folder.path());
        EXPECT_EQ(reason, want);
        // A refusal neither makes the missing folder nor falls back to HOME, which would show as
        // home/.local.
        EXPECT_NE(access(at("missing").c_str(), F_OK), 0);
        EXPECT_NE(access(at("home/.local").c_str(), F_OK), 0);
    }
}

// Installed for oneself (a prefix of ~/.local), the data and the player's
// folder are neighbours; an XDG_DATA_HOME that makes them one is refused
// before anything of the player's can land among the installed files.
TEST_F(InstallTree, APlayersFolderInsideTheInstalledDataIsRefused)
{
    make_folders("local/share/games/zelks/assets");
    make_folders("local/share/games/zelks/starting_maps");
    make_folders("home");
    struct Case {
        const char *xdg_data_home;
        const char *player;
    };
    // The first makes the player's folder the data folder itself; the second puts it two levels
    // below, inside assets.
    const Case cases[] = {
        {"local/share/games", "local/share/games/zelks"},
        {"local/share/games/zelks/assets", "local/share/games/zelks/assets/zelks"},
    };
    std::string data = at("local/share/games/zelks");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xdg_data_home);
        PlayerFolder player;
        char message[HOST_MESSAGE_SIZE] = "";
        ASSERT_TRUE(player_folder_locate(at(c.xdg_data_home).c_str(), at("home").c_str(), &player, message,
                                         sizeof message));
        EXPECT_FALSE(player_folder_prepare(&player, data.c_str(), message, sizeof message));
        EXPECT_EQ(message, "XDG_DATA_HOME puts your folder at " + at(c.player) +
                               ", inside the game's installed data in " + data + ".");
        // Looks for links dropped inside the data's own folders; an empty target means none.
        EXPECT_EQ(link_target("local/share/games/zelks/assets/assets"), "");
        EXPECT_EQ(link_target("local/share/games/zelks/starting_maps/starting_maps"), "");
    }

    // beside it, as the XDG data home of a ~/.local install puts it, is fine
    PlayerFolder player;
    char message[HOST_MESSAGE_SIZE] = "";
    // This gives local/share/zelks, next to the games folder that holds the data. Neither folder
    // contains the other, so a shared parent alone must not lead to a refusal.
    ASSERT_TRUE(player_folder_locate(at("local/share").c_str(), at("home").c_str(), &player, message,
                                     sizeof message));
    EXPECT_TRUE(player_folder_prepare(&player, data.c_str(), message, sizeof message)) << message;
    EXPECT_EQ(link_target("local/share/zelks/assets"), data + "/assets");
}

}  // namespace
