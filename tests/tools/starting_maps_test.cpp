// The starting maps: compiled from their descriptions, current, and playable.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "serial/serial.h"
#include "tests/test_host.h"

namespace {

// A folder that cannot be opened gives an empty list, the same as an empty one, so callers must
// check the count themselves. Names starting with a dot are skipped, "." and ".." among them. The
// order is whatever readdir gives, so the tests match files by name and not by position.
std::vector<std::string> files_in(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (struct dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

// Runs mapmaker and returns its exit status; what it printed goes to `output`.
int mapmaker(const std::string &description, const std::string &folder, std::string *output)
{
    // The quotes keep paths with spaces whole, and 2>&1 brings the error messages into the same
    // pipe as the normal output.
    std::string command = std::string(MAPMAKER) + " '" + description + "' '" + folder + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char chunk[512];
    size_t n;
    output->clear();
    // Read to the end before pclose, so that the tool is never cut off while it is still printing.
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output->append(chunk, n);
    // Waits for the tool to end and gives its wait status, which is decoded as for system().
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string descriptions() { return std::string(source_folder()) + "/tools/mapmaker/maps"; }
std::string starting_maps() { return std::string(source_folder()) + "/starting_maps"; }

TEST(StartingMaps, AreWhatTheirDescriptionsCompileTo)
{
    TempFolder folder;
    std::vector<std::string> sources = files_in(descriptions());
    // Without a lowest count, a missing folder would give no sources and the loops would pass
    // without checking anything.
    ASSERT_GE(sources.size(), 8u);
    for (const std::string &source : sources) {
        std::string output;
        EXPECT_EQ(mapmaker(descriptions() + "/" + source, folder.path(), &output), 0) << output;
    }
    std::vector<std::string> compiled = files_in(folder.path());
    std::vector<std::string> committed = files_in(starting_maps());
    // Each file is named after the map's own name, so two descriptions with the same name would
    // overwrite one another and leave fewer files than sources.
    ASSERT_EQ(compiled.size(), sources.size());
    // The loop below visits compiled maps alone; the equal count is what reveals an extra
    // committed one.
    EXPECT_EQ(committed.size(), compiled.size()) << "starting_maps/ holds a map without a description";
    for (const std::string &name : compiled) {
        SCOPED_TRACE(name);
        EXPECT_EQ(file_content(folder.path(name.c_str())), file_content(starting_maps() + "/" + name))
            << "starting_maps/ is stale: cmake --build build --target starting_maps";
    }
}

TEST(StartingMaps, ReadAsFairGamesFromTheDuelToTheLargestField)
{
    std::unique_ptr<ScratchArena> scratch(new ScratchArena);
    std::unique_ptr<Game> game(new Game);
    bool duel = false, largest = false, hundreds = false;
    for (const std::string &name : files_in(starting_maps())) {
        SCOPED_TRACE(name);
        std::string bytes = file_content(starting_maps() + "/" + name);
        EXPECT_LE(name.size(), 15u);  // shown whole in the picker
        EXPECT_LE(bytes.size(), 65536u);  // it can be sent to a joiner
        // One arena serves all the maps, so its use goes back to zero before each read.
        scratch->top = 0;
        ByteReader reader = byte_reader(bytes.data(), bytes.size());
        game_read(&reader, scratch.get(), game.get());
        ASSERT_FALSE(reader.error) << reader.message;
        uint32_t counts[2] = {0, 0};
        for (uint32_t i = 0; i < game->zelk_count; i++) {
            counts[game->zelks[i].player]++;
            EXPECT_TRUE(tile_at(game.get(), game->zelks[i].pos));
        }
        EXPECT_EQ(counts[0], counts[1]);
        EXPECT_GT(counts[0], 0u);
        EXPECT_GT(game->turn_points, 0);
        // The three flags gather over all the maps: each feature must occur in at least one, no
        // matter which.
        duel |= game->width == 5 && game->height == 6;
        largest |= game->width == 100 && game->height == 100;
        // Per side, so at least 400 zelks on the board, as the sides are equal.
        hundreds |= counts[0] >= 200;
    }
    // These also fail when the folder is empty, as the loop then never sets them.
    EXPECT_TRUE(duel);
    EXPECT_TRUE(largest);
    EXPECT_TRUE(hundreds);
}

struct RefusedCase {
    const char *name;
    const char *description;
    // Looked for anywhere in the output, since mapmaker puts its own name and the source's path in
    // front.
    const char *message;
};

// Each description passes the checks that run before the one it is meant to fail. In the first,
// column 2 of 5 is its own mirror image, so an 'a' there would have to be a 'b' as well. In the
// fourth, the search starts at column 0 and the hole stops it at column 1, so the zelk at column 4
// is never reached.
const RefusedCase kRefused[] = {
    {"not symmetric", "name X\npoints 50\nsymmetry mirror\ngrid\na...b\n.....\n..a..\n",
     "not symmetric at column 2, row 0"},
    {"mirror of an even width", "name X\npoints 50\nsymmetry mirror\ngrid\nab\n",
     "a mirrored map needs an odd width"},
    {"rotation of an odd width", "name X\npoints 50\nsymmetry rotate\ngrid\na.b\n",
     "a rotated map needs an even width"},
    {"cut off by holes", "name X\npoints 50\nsymmetry mirror\ngrid\na.~.b\n",
     "the zelk at column 4, row 0 cannot reach the others"},
    {"unknown cell", "name X\npoints 50\ngrid\na?b\n", "unknown cell '?'"},
    {"ragged rows", "name X\npoints 50\ngrid\nab\nabc\n", "every row must have the same 1 to 100 cells"},
    {"no name", "points 50\ngrid\nab\n", "the name must have 1 to 15 characters"},
    {"name too long", "name Sixteen letters!\npoints 50\ngrid\nab\n", "the name must have 1 to 15 characters"},
    {"points too high", "name X\npoints 10001\ngrid\nab\n", "points must lie in 0..10000"},
    {"unknown setting", "name X\npoints 5\ncolour red\ngrid\nab\n", "line 3: unknown setting colour"},
};

TEST(Mapmaker, RefusesBadDescriptionsAndWritesNothing)
{
    TempFolder folder;
    // A folder of its own for the output, because map.txt lies in the outer one and would keep it
    // from being empty.
    ASSERT_EQ(system(("mkdir -p '" + folder.path() + "/out'").c_str()), 0);
    for (const RefusedCase &c : kRefused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.write_file("map.txt", c.description));
        std::string output;
        EXPECT_EQ(mapmaker(folder.path("map.txt"), folder.path("out"), &output), 1);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_TRUE(files_in(folder.path("out")).empty());
    }
}

TEST(Mapmaker, PairsEachZelkWithItsImage)
{
    TempFolder folder;
    // The top row comes first, so the last row, ".a..", is row 0. A half turn of this 4 x 4 grid
    // takes (x, y) to (3 - x, 3 - y).
    ASSERT_TRUE(folder.write_file("map.txt", "name Pairs\npoints 50\nsymmetry rotate\ngrid\n..b.\na..b\na..b\n.a..\n"));
    std::string output;
    ASSERT_EQ(mapmaker(folder.path("map.txt"), folder.path(), &output), 0) << output;
    std::string bytes = file_content(folder.path("Pairs"));
    std::unique_ptr<ScratchArena> scratch(new ScratchArena);
    scratch->top = 0;
    std::unique_ptr<Game> game(new Game);
    ByteReader reader = byte_reader(bytes.data(), bytes.size());
    game_read(&reader, scratch.get(), game.get());
    ASSERT_FALSE(reader.error) << reader.message;
    // Must hold before the loop reads six entries.
    ASSERT_EQ(game->zelk_count, 6u);
    // bottom row first: (1, 0) and its image (2, 3), then row 1, then row 2
    const HexPos want[6] = {{1, 0}, {2, 3}, {0, 1}, {3, 2}, {0, 2}, {3, 1}};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(game->zelks[i].pos, want[i]) << i;
        // Each 'a' is followed at once by its image, so even places are player 0's and odd ones
        // player 1's.
        EXPECT_EQ(game->zelks[i].player, i % 2) << i;
    }
    EXPECT_EQ(game->turn_points, 50);
    // The description has no increment line, so the default of 0 must come through.
    EXPECT_EQ(game->turn_points_increment, 0);
}

}  // namespace
