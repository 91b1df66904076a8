#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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
    // starting_maps/ with `count` maps: "Map 1", "Map 2", ...
    void make_starting_maps(int count) const
    {
        make_folder("starting_maps");
        for (int i = 1; i <= count; i++)
            ASSERT_TRUE(folder.write_file(("starting_maps/Map " + std::to_string(i)).c_str(), encode(duel)));
    }
    // Which of the starting maps maps/ holds, as "1 2 ...".
    std::string seeded(int count) const
    {
        std::string held;
        for (int i = 1; i <= count; i++)
            if (exists(("maps/Map " + std::to_string(i)).c_str()))
                held += (held.empty() ? "" : " ") + std::to_string(i);
        return held;
    }
    void prepare() { map_folders_prepare(&services, scratch.get()); }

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

    prepare();
    EXPECT_EQ(file("maps/Duel"), encode(duel));
    EXPECT_EQ(file("maps/Big"), big);
    EXPECT_EQ(file("maps/Empty"), "");
    EXPECT_FALSE(exists("maps/not a map"));
    EXPECT_FALSE(exists(("maps/" + std::string(50, 'n')).c_str()));
    EXPECT_FALSE(exists("maps/.Big.saving"));
    EXPECT_EQ(scratch->top, 0u);
}

TEST_F(MapStorage, ADeletedStartingMapStaysDeleted)
{
    make_starting_maps(2);
    prepare();
    ASSERT_EQ(remove(folder.path("maps/Map 1").c_str()), 0);
    prepare();  // the second run
    EXPECT_EQ(seeded(2), "2");
    ASSERT_EQ(remove(folder.path("maps/Map 2").c_str()), 0);
    prepare();  // and with maps empty
    EXPECT_EQ(seeded(2), "");
}

// A copy that fails is tried again at the next start, and only that one.
// Each case spoils the first start; the second is an ordinary one.
TEST_F(MapStorage, ACopyThatFailedIsTriedAgainAtTheNextStart)
{
    struct Case {
        const char *name;
        void (*spoil)(const TempFolder &folder);  // before the first start
        void (*mend)(const TempFolder &folder);   // after it
        const char *first;                // the maps the first start copies
    };
    const Case cases[] = {
        {"a full disk for Map 2",  // its temporary file writes into /dev/full
         [](const TempFolder &f) { ASSERT_EQ(symlink("/dev/full", f.path("maps/.Map 2.saving").c_str()), 0); },
         nullptr, "1 3"},
        {"Map 3 gone while the folder was listed",  // a FIFO now, as if swapped for a start
         [](const TempFolder &f) {
             ASSERT_EQ(rename(f.path("starting_maps/Map 3").c_str(), f.path("aside").c_str()), 0);
             ASSERT_EQ(mkfifo(f.path("starting_maps/Map 3").c_str(), 0600), 0);
         },
         [](const TempFolder &f) {
             ASSERT_EQ(rename(f.path("aside").c_str(), f.path("starting_maps/Map 3").c_str()), 0);
         },
         "1 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path("maps"));
        std::filesystem::remove_all(folder.path("starting_maps"));
        remove(folder.path("seeded_maps.txt").c_str());
        make_starting_maps(3);
        // as the first start finds maps/, empty and without a record
        make_folder("maps");
        ASSERT_TRUE(folder.write_file("seeded_maps.txt", "# nothing yet\n"));
        c.spoil(folder);
        prepare();
        EXPECT_EQ(seeded(3), c.first);
        EXPECT_FALSE(exists("maps/.Map 2.saving"));
        if (c.mend)
            c.mend(folder);
        prepare();
        EXPECT_EQ(seeded(3), "1 2 3");
        EXPECT_EQ(file("maps/Map 2"), encode(duel));
    }
}

// Nine starting maps, with as few file handles as leave one free: each copy
// needs two at once, so the first start copies none.
TEST_F(MapStorage, TooFewFileHandlesLeaveSeedingToTheNextStart)
{
    make_starting_maps(9);
    int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    struct rlimit usual;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    struct rlimit few = usual;
    few.rlim_cur = rlim_t(lowest_free + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    prepare();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
    EXPECT_TRUE(exists("maps"));
    EXPECT_EQ(seeded(9), "");

    prepare();
    EXPECT_EQ(seeded(9), "1 2 3 4 5 6 7 8 9");
    ASSERT_EQ(remove(folder.path("maps/Map 4").c_str()), 0);
    prepare();
    EXPECT_EQ(seeded(9), "1 2 3 5 6 7 8 9");
}

// A maps/ made by an earlier version, without the record: it was seeded
// then, so a starting map missing from it was deleted and stays so.
TEST_F(MapStorage, AFolderFromBeforeTheRecordCountsAsSeeded)
{
    make_starting_maps(2);
    make_folder("maps");
    ASSERT_TRUE(folder.write_file("maps/Map 1", "the player's own"));
    prepare();
    EXPECT_EQ(seeded(2), "1");
    EXPECT_EQ(file("maps/Map 1"), "the player's own");
    prepare();
    EXPECT_EQ(seeded(2), "1");
    EXPECT_EQ(file("seeded_maps.txt").find("Map 2\n") != std::string::npos, true);
}

// A file by a starting map's name that is not the copy is the player's.
TEST_F(MapStorage, SeedingNeverOverwritesAMapOfThatName)
{
    make_starting_maps(2);
    make_folder("maps");
    ASSERT_TRUE(folder.write_file("seeded_maps.txt", "Map 1\n"));
    ASSERT_TRUE(folder.write_file("maps/Map 2", "the player's own"));
    prepare();
    EXPECT_EQ(seeded(2), "2");
    EXPECT_EQ(file("maps/Map 2"), "the player's own");
}

// Whatever stands at seeded_maps.txt, the start goes on at once; what cannot
// be read as a record is taken as no record and replaced by one.
TEST_F(MapStorage, ARecordThatIsNoFileDoesNotStopTheStart)
{
    make_starting_maps(1);
    make_folder("maps");
    for (const OddFile &odd : ODD_FILES) {
        SCOPED_TRACE(odd.name);
        remove(folder.path("seeded_maps.txt").c_str());
        ASSERT_TRUE(odd.make(folder.path("seeded_maps.txt").c_str()));
        prepare();
        EXPECT_EQ(seeded(1), "");  // a folder from before the record
        struct stat info;
        ASSERT_EQ(lstat(folder.path("seeded_maps.txt").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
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

    map_folders_prepare(&services, scratch.get());
    for (const auto &f : kFiles)
        EXPECT_EQ(exists(("maps/" + std::string(f.name)).c_str()), !f.removed) << f.name;
    EXPECT_TRUE(exists("maps/.folder.saving"));
}

TEST_F(MapStorage, NoStartingMapsStillMakesTheFolder)
{
    map_folders_prepare(&services, scratch.get());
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

// Each failure says why, with the name the player gave, and leaves the map
// that was there (if any) as it was.
TEST_F(MapStorage, SaveFailuresSayWhy)
{
    struct Case {
        const char *name;
        void (*make)(const TempFolder &folder);
        const char *message;
    };
    const Case cases[] = {
        {"maps a file", [](const TempFolder &f) { ASSERT_TRUE(f.write_file("maps", "not a folder")); },
         "Couldn't save Big: maps is a file, not a folder."},
        {"maps a dangling link", [](const TempFolder &f) { ASSERT_EQ(symlink("gone", f.path("maps").c_str()), 0); },
         "Couldn't save Big: maps is a link to gone, which leads nowhere."},
        {"a full disk",  // the temporary file writes into /dev/full
         [](const TempFolder &f) {
             ASSERT_EQ(mkdir(f.path("maps").c_str(), 0777), 0);
             ASSERT_TRUE(f.write_file("maps/Big", "the old map"));
             ASSERT_EQ(symlink("/dev/full", f.path("maps/.Big.saving").c_str()), 0);
         },
         "Couldn't save Big: no space left on the disk."},
        {"a folder in the map's place",
         [](const TempFolder &f) {
             ASSERT_EQ(mkdir(f.path("maps").c_str(), 0777), 0);
             ASSERT_EQ(mkdir(f.path("maps/Big").c_str(), 0777), 0);
         },
         "Couldn't save Big: a folder is in the way."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path("maps"));
        c.make(folder);
        std::string before;
        bool had_map = folder.read_file("maps/Big", &before);
        Status status = map_save(&services, scratch.get(), "Big", &duel);
        EXPECT_TRUE(status.failed);
        EXPECT_FALSE(status.internal);
        EXPECT_STREQ(status.message, c.message);
        std::string after;
        EXPECT_EQ(folder.read_file("maps/Big", &after), had_map);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(exists("maps/.Big.saving"));
        EXPECT_EQ(scratch->top, 0u);
    }
}

// A FIFO or a device by a map's name is no map, and never waited on.
TEST_F(MapStorage, OnlyRegularFilesLoad)
{
    make_folder("maps");
    for (const OddFile &odd : ODD_FILES) {
        SCOPED_TRACE(odd.name);
        ASSERT_TRUE(odd.make(folder.path("maps/odd").c_str()));
        Status status;
        EXPECT_EQ(map_load(scratch.get(), game.get(), "odd", &status), MAP_MISSING);
        EXPECT_FALSE(status.failed);
        std::filesystem::remove_all(folder.path("maps"));
        make_folder("maps");
    }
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
