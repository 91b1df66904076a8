#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "maplib/maplib.h"
#include "serial/serial.h"
#include "tests/test_host.h"

namespace {

struct FreeMemory {
    void operator()(void *p) const { free(p); }
};
template <class T>
std::unique_ptr<T, FreeMemory> zeroed()
{
    return std::unique_ptr<T, FreeMemory>(static_cast<T *>(calloc(1, sizeof(T))));
}

std::string encode(const Game &game)
{
    std::vector<uint8_t> bytes(1 << 20);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    game_write(&w, &game, 0);
    EXPECT_FALSE(w.error) << w.message;
    return std::string(bytes.begin(), bytes.begin() + long(writer_length(&w)));
}

class MapStorage : public testing::Test {
protected:
    MapStorage() : services(platform_services()), scratch(zeroed<ScratchArena>()), game(zeroed<Game>())
    {
        game_init_default(&duel);
    }
    std::string file(const char *relative) const
    {
        std::string text;
        EXPECT_TRUE(folder.read_file(relative, &text)) << relative;
        return text;
    }
    bool exists(const char *relative) const
    {
        struct stat info;
        return stat(folder.path(relative).c_str(), &info) == 0;
    }
    void make_folder(const char *relative) const
    {
        ASSERT_EQ(mkdir(folder.path(relative).c_str(), 0777), 0) << relative;
    }

    TempFolder folder;
    PlatformServices services;
    std::unique_ptr<ScratchArena, FreeMemory> scratch;
    std::unique_ptr<Game, FreeMemory> game;
    Game duel;
};

TEST_F(MapStorage, FirstRunCopiesEveryStartingMap)
{
    make_folder("starting_maps");
    make_folder("starting_maps/not a map");
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = char(i * 7 + 3);  // every byte value, more than one chunk
    ASSERT_TRUE(folder.write_file("starting_maps/Duel", encode(duel)));
    ASSERT_TRUE(folder.write_file("starting_maps/Big", big));
    ASSERT_TRUE(folder.write_file("starting_maps/Empty", ""));
    std::string long_name = "starting_maps/" + std::string(50, 'n');  // the path is cut: skipped
    ASSERT_TRUE(folder.write_file(long_name.c_str(), "x"));

    map_folders_prepare(&services);
    EXPECT_EQ(file("maps/Duel"), encode(duel));
    EXPECT_EQ(file("maps/Big"), big);
    EXPECT_EQ(file("maps/Empty"), "");
    EXPECT_FALSE(exists("maps/not a map"));
    EXPECT_FALSE(exists(("maps/" + std::string(50, 'n')).c_str()));
}

TEST_F(MapStorage, AnExistingMapsFolderIsNeverSeeded)
{
    make_folder("starting_maps");
    ASSERT_TRUE(folder.write_file("starting_maps/Duel", encode(duel)));
    map_folders_prepare(&services);
    ASSERT_EQ(remove(folder.path("maps/Duel").c_str()), 0);

    map_folders_prepare(&services);  // the second run, with maps empty
    EXPECT_FALSE(exists("maps/Duel"));
}

// A save that a crash left half done goes at the next start; files of any
// other program, even hidden ones that look alike, stay.
TEST_F(MapStorage, StaleSavesOfOursAreRemovedAtStart)
{
    make_folder("maps");
    const struct {
        const char *name;
        bool removed;
    } kFiles[] = {
        {"duel", false},
        {".duel.saving", true},
        {".Grand Plains.saving", true},
        {".notes~.saving", false},
        {".duel.saving.bak", false},
        {".sixteen chars xy.saving", false},
        {"duel.saving", false},
        {".hidden", false},
    };
    for (const auto &f : kFiles)
        ASSERT_TRUE(folder.write_file(("maps/" + std::string(f.name)).c_str(), "bytes"));
    make_folder("maps/.folder.saving");

    map_folders_prepare(&services);
    for (const auto &f : kFiles)
        EXPECT_EQ(exists(("maps/" + std::string(f.name)).c_str()), !f.removed) << f.name;
    EXPECT_TRUE(exists("maps/.folder.saving"));
}

TEST_F(MapStorage, NoStartingMapsStillMakesTheFolder)
{
    map_folders_prepare(&services);
    EXPECT_TRUE(exists("maps"));
}

struct LoadCase {
    const char *name;
    std::string bytes;
    MapLoad want;
    const char *message;   // why it cannot be used, or null
};

std::vector<LoadCase> load_cases()
{
    Game duel;
    game_init_default(&duel);
    std::string good = encode(duel);
    std::string old_version = good;
    old_version[0] = 1;
    std::vector<LoadCase> cases = {
        {"largest that loads", good + std::string(99999 - good.size(), '\xAA'), MAP_LOADED, nullptr},
        {"one byte too large", good + std::string(100000 - good.size(), '\xAA'), MAP_UNUSABLE,
         "Map too large (size: 100000)."},
        {"empty", "", MAP_UNUSABLE, "Map too small (size: 0)."},
        {"corrupt", old_version, MAP_UNUSABLE, "Error loading map: Version mismatch (1, expected 2)."},
        {"cut short", good.substr(0, 20), MAP_UNUSABLE,
         "Error loading map: Nothing left to read (reading 30 u8s)."},
    };
    return cases;
}

TEST_F(MapStorage, LoadChecksSizeAndContent)
{
    make_folder("maps");
    for (const LoadCase &c : load_cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.write_file("maps/the map", c.bytes));
        game->mode = MODE_NETWORK;
        uint32_t top = scratch->top = 5;
        Status status = status_failed(true, "left from before");
        EXPECT_EQ(map_load(scratch.get(), game.get(), "the map", &status), c.want);
        EXPECT_EQ(scratch->top, top);
        EXPECT_EQ(status.failed, c.message != nullptr);
        EXPECT_FALSE(status.internal);
        EXPECT_STREQ(status.message, c.message ? c.message : "");
        if (c.want == MAP_LOADED) {
            // the file has no mode: the caller's stays
            EXPECT_EQ(game->mode, uint32_t(MODE_NETWORK));
            EXPECT_EQ(game->zelk_count, 8u);
            EXPECT_EQ(game->points, 150u);
        }
    }
}

TEST_F(MapStorage, MissingOrUnnamedMapsHaveNothingToTell)
{
    make_folder("maps");
    Status status;
    EXPECT_EQ(map_load(scratch.get(), game.get(), "nowhere", &status), MAP_MISSING);
    EXPECT_FALSE(status.failed);
    EXPECT_EQ(map_load(scratch.get(), game.get(), "", &status), MAP_UNUSABLE);
    EXPECT_FALSE(status.failed);
}

TEST_F(MapStorage, SaveWritesTheMapFormat)
{
    duel.controlled_player = 1;  // saved maps always start with player 0
    Status status = map_save(&services, scratch.get(), "my map", &duel);
    EXPECT_FALSE(status.failed) << status.message;
    duel.controlled_player = 0;
    EXPECT_EQ(file("maps/my map"), encode(duel));
    EXPECT_FALSE(exists("maps/.my map.saving"));
    EXPECT_EQ(scratch->top, 0u);
}

TEST_F(MapStorage, AMapTooLargeToSaveKeepsTheOldFile)
{
    ASSERT_FALSE(map_save(&services, scratch.get(), "keep", &duel).failed);
    std::string before = file("maps/keep");

    std::unique_ptr<Game> huge(new Game);
    memset(huge.get(), 0, sizeof *huge);
    huge->width = huge->height = 100;
    huge->player_count = 2;
    memset(huge->tiles, 1, MAX_CELLS);
    for (uint32_t i = 0; i < MAX_ZELKS; i++)
        huge->zelks[huge->zelk_count++].pos = {uint16_t(i % 100), uint16_t(i / 100)};
    Status status = map_save(&services, scratch.get(), "keep", huge.get());
    EXPECT_TRUE(status.failed);
    EXPECT_FALSE(status.internal);
    EXPECT_EQ(strncmp(status.message, "Error saving map: Ran out of space", 34), 0) << status.message;
    EXPECT_EQ(file("maps/keep"), before);
    EXPECT_FALSE(exists("maps/.keep.saving"));
}

TEST_F(MapStorage, SaveFailuresAreReported)
{
    // a file where the folder should be
    ASSERT_TRUE(folder.write_file("maps", "not a folder"));
    Status status = map_save(&services, scratch.get(), "duel", &duel);
    EXPECT_TRUE(status.failed);
    EXPECT_STREQ(status.message, "Couldn't create the maps folder.");
    ASSERT_EQ(remove(folder.path("maps").c_str()), 0);

    // the temporary file's place is taken: nothing can be opened
    make_folder("maps");
    make_folder("maps/.duel.saving");
    status = map_save(&services, scratch.get(), "duel", &duel);
    EXPECT_TRUE(status.failed);
    EXPECT_STREQ(status.message, "Couldn't open maps/duel.");
    EXPECT_FALSE(exists("maps/duel"));

    // a folder where the map should be: the bytes cannot take its place
    make_folder("maps/taken");
    status = map_save(&services, scratch.get(), "taken", &duel);
    EXPECT_TRUE(status.failed);
    EXPECT_STREQ(status.message, "Couldn't write to file maps/taken.");
    EXPECT_FALSE(exists("maps/.taken.saving"));
}

TEST(StaleSaves, OnlyOurOwnExactFormCounts)
{
    const struct { const char *name; bool want; } cases[] = {
        {".duel.saving", true}, {". .saving", true}, {".Grand Plains.saving", true},
        {".fifteen chars x.saving", true}, {".sixteen chars xy.saving", false},
        {"..saving", false}, {".saving", false}, {"duel.saving", false}, {".duel", false},
        {"duel", false}, {".duel.saving2", false}, {".a.b.saving", false}, {".notes~.saving", false},
        {".caf\xc3\xa9.saving", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_stale_map_save(c.name), c.want) << c.name;
}

}  // namespace
