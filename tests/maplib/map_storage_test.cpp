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

struct FreeApp {
    void operator()(AppState *app) const { free(app); }
};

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
    MapStorage() : app(static_cast<AppState *>(calloc(1, sizeof(AppState))))
    {
        app->services = platform_services();
        app->screen = SCREEN_SELECT_MAP;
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
    std::unique_ptr<AppState, FreeApp> app;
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

    map_folders_prepare(app.get());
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
    map_folders_prepare(app.get());
    ASSERT_EQ(remove(folder.path("maps/Duel").c_str()), 0);

    map_folders_prepare(app.get());  // the second run, with maps empty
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

    map_folders_prepare(app.get());
    for (const auto &f : kFiles)
        EXPECT_EQ(exists(("maps/" + std::string(f.name)).c_str()), !f.removed) << f.name;
    EXPECT_TRUE(exists("maps/.folder.saving"));
}

TEST_F(MapStorage, NoStartingMapsStillMakesTheFolder)
{
    map_folders_prepare(app.get());
    EXPECT_TRUE(exists("maps"));
}

struct LoadCase {
    const char *name;
    std::string bytes;
    int want;
    const char *message;   // on the error screen, or null for none
};

std::vector<LoadCase> load_cases()
{
    Game duel;
    game_init_default(&duel);
    std::string good = encode(duel);
    std::string old_version = good;
    old_version[0] = 1;
    std::vector<LoadCase> cases = {
        {"largest that loads", good + std::string(99999 - good.size(), '\xAA'), 1, nullptr},
        {"one byte too large", good + std::string(100000 - good.size(), '\xAA'), -1,
         "Map too large (size: 100000)."},
        {"empty", "", -1, "Map too small (size: 0)."},
        {"corrupt", old_version, -1, "Error loading map: Version mismatch (1, expected 2)."},
        {"cut short", good.substr(0, 20), -1, "Error loading map: Nothing left to read (reading 30 u8s)."},
    };
    return cases;
}

TEST_F(MapStorage, LoadChecksSizeAndContent)
{
    make_folder("maps");
    for (const LoadCase &c : load_cases()) {
        for (bool report : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (report ? ", reported" : ", quiet"));
            ASSERT_TRUE(folder.write_file("maps/the map", c.bytes));
            app->screen = SCREEN_SELECT_MAP;
            app->game.mode = MODE_NETWORK;
            uint32_t top = app->scratch.top = 5;
            EXPECT_EQ(map_load(app.get(), &app->game, "the map", report, SCREEN_EDITOR), c.want);
            EXPECT_EQ(app->scratch.top, top);
            if (c.message && report) {
                EXPECT_EQ(app->screen, SCREEN_ERROR);
                EXPECT_EQ(app->error_return_screen, SCREEN_EDITOR);
                EXPECT_FALSE(app->error_internal);
                EXPECT_STREQ(app->error_text, c.message);
            } else {
                EXPECT_EQ(app->screen, SCREEN_SELECT_MAP);
            }
            if (c.want == 1) {
                // the file has no mode: the caller's stays
                EXPECT_EQ(app->game.mode, uint32_t(MODE_NETWORK));
                EXPECT_EQ(app->game.zelk_count, 8u);
                EXPECT_EQ(app->game.points, 150u);
            }
        }
    }
}

TEST_F(MapStorage, MissingOrUnnamedMapsAreNotReported)
{
    make_folder("maps");
    EXPECT_EQ(map_load(app.get(), &app->game, "nowhere", true, SCREEN_EDITOR), 0);
    EXPECT_EQ(map_load(app.get(), &app->game, "", true, SCREEN_EDITOR), -1);
    EXPECT_EQ(app->screen, SCREEN_SELECT_MAP);
}

TEST_F(MapStorage, SaveWritesTheMapFormat)
{
    duel.controlled_player = 1;  // saved maps always start with player 0
    EXPECT_TRUE(map_save(app.get(), "my map", &duel));
    duel.controlled_player = 0;
    EXPECT_EQ(file("maps/my map"), encode(duel));
    EXPECT_FALSE(exists("maps/.my map.saving"));
    EXPECT_EQ(app->screen, SCREEN_SELECT_MAP);
    EXPECT_EQ(app->scratch.top, 0u);
}

TEST_F(MapStorage, AMapTooLargeToSaveKeepsTheOldFile)
{
    ASSERT_TRUE(map_save(app.get(), "keep", &duel));
    std::string before = file("maps/keep");

    std::unique_ptr<Game> huge(new Game);
    memset(huge.get(), 0, sizeof *huge);
    huge->width = huge->height = 100;
    huge->player_count = 2;
    memset(huge->tiles, 1, MAX_CELLS);
    for (uint32_t i = 0; i < MAX_ZELKS; i++)
        huge->zelks[huge->zelk_count++].pos = {uint16_t(i % 100), uint16_t(i / 100)};
    EXPECT_FALSE(map_save(app.get(), "keep", huge.get()));
    EXPECT_EQ(app->screen, SCREEN_ERROR);
    EXPECT_EQ(app->error_return_screen, SCREEN_EDITOR);
    EXPECT_EQ(strncmp(app->error_text, "Error saving map: Ran out of space", 34), 0) << app->error_text;
    EXPECT_EQ(file("maps/keep"), before);
    EXPECT_FALSE(exists("maps/.keep.saving"));
}

TEST_F(MapStorage, SaveFailuresAreReported)
{
    // a file where the folder should be
    ASSERT_TRUE(folder.write_file("maps", "not a folder"));
    EXPECT_FALSE(map_save(app.get(), "duel", &duel));
    EXPECT_STREQ(app->error_text, "Couldn't create the maps folder.");
    ASSERT_EQ(remove(folder.path("maps").c_str()), 0);

    // the temporary file's place is taken: nothing can be opened
    make_folder("maps");
    make_folder("maps/.duel.saving");
    app->screen = SCREEN_EDITOR;
    EXPECT_FALSE(map_save(app.get(), "duel", &duel));
    EXPECT_EQ(app->screen, SCREEN_ERROR);
    EXPECT_STREQ(app->error_text, "Couldn't open maps/duel.");
    EXPECT_FALSE(exists("maps/duel"));

    // a folder where the map should be: the bytes cannot take its place
    make_folder("maps/taken");
    EXPECT_FALSE(map_save(app.get(), "taken", &duel));
    EXPECT_STREQ(app->error_text, "Couldn't write to file maps/taken.");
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
