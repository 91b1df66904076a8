// mapmaker: compiles a map described as text into the game's map format.
//
//     mapmaker <description.txt> <output folder>
//
// writes <output folder>/<name>. A description is a few settings and the
// grid, top row first, one character a cell:
//
//     # a comment
//     name Duel
//     points 150          the budget of the first turn
//     increment 25        added after every turn (negative: it dwindles)
//     symmetry mirror     mirror (odd widths), rotate (even widths) or none
//     grid
//     ...
//     a..
//
//     .  a tile        ~  a hole        T  a tile with an object
//     a  a zelk of player 0 on a tile   b  a zelk of player 1 on a tile
//
// A symmetry is checked, not filled in: the whole grid is written out, and
// the map is refused unless each player's side is the other's image. Zelks
// are listed in pairs, a zelk and its image, so that list order favours
// neither player. A map whose zelks cannot all reach one another over tiles
// is refused too.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "maplib/maplib.h"
#include "serial/serial.h"

namespace {

enum class Symmetry { NONE, MIRROR, ROTATE };

struct Description {
    std::string name;
    int points = -1;
    int increment = 0;
    Symmetry symmetry = Symmetry::NONE;
    std::vector<std::string> rows;  // top row first
};

[[noreturn]] void fail(const std::string &source, const std::string &message)
{
    fprintf(stderr, "mapmaker: %s: %s\n", source.c_str(), message.c_str());
    exit(1);
}

Description parse(const std::string &source)
{
    std::ifstream in(source);
    if (!in)
        fail(source, "cannot be read");
    Description d;
    std::string line;
    bool in_grid = false;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (in_grid) {
            if (!line.empty())
                d.rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "grid") {
            in_grid = true;
        } else if (key == "name") {
            std::getline(words >> std::ws, d.name);
        } else if (key == "points") {
            words >> d.points;
        } else if (key == "increment") {
            words >> d.increment;
        } else if (key == "symmetry") {
            std::string kind;
            words >> kind;
            if (kind == "mirror")
                d.symmetry = Symmetry::MIRROR;
            else if (kind == "rotate")
                d.symmetry = Symmetry::ROTATE;
            else if (kind != "none")
                fail(source, "unknown symmetry " + kind);
        } else {
            fail(source, "line " + std::to_string(number) + ": unknown setting " + key);
        }
    }
    if (d.name.empty() || d.name.size() > 15)
        fail(source, "the name must have 1 to 15 characters");
    if (d.points < 0 || d.points > MAX_TURN_POINTS)
        fail(source, "points must lie in 0..10000");
    if (d.increment < -MAX_TURN_POINTS || d.increment > MAX_TURN_POINTS)
        fail(source, "the increment must lie in -10000..10000");
    if (d.rows.empty() || d.rows.size() > MAX_GRID_SIZE)
        fail(source, "the grid must have 1 to 100 rows");
    for (const std::string &row : d.rows)
        if (row.size() != d.rows[0].size() || row.empty() || row.size() > MAX_GRID_SIZE)
            fail(source, "every row must have the same 1 to 100 cells");
    return d;
}

// The cell a player's side sees in place of this one.
char image_of(char cell)
{
    return cell == 'a' ? 'b' : cell == 'b' ? 'a' : cell;
}

struct Grid {
    const Description &d;
    int width() const { return int(d.rows[0].size()); }
    int height() const { return int(d.rows.size()); }
    // x from the left, y from the bottom
    char at(int x, int y) const { return d.rows[size_t(height() - 1 - y)][size_t(x)]; }
    // Where the symmetry takes a cell.
    void image(int x, int y, int *ix, int *iy) const
    {
        *ix = width() - 1 - x;
        *iy = d.symmetry == Symmetry::ROTATE ? height() - 1 - y : y;
    }
};

void check_symmetry(const std::string &source, const Grid &grid)
{
    if (grid.d.symmetry == Symmetry::NONE)
        return;
    // hex columns alternate in height, so a mirror is exact only around a
    // middle column and a half turn only with an even number of columns
    if (grid.d.symmetry == Symmetry::MIRROR && grid.width() % 2 == 0)
        fail(source, "a mirrored map needs an odd width");
    if (grid.d.symmetry == Symmetry::ROTATE && grid.width() % 2 == 1)
        fail(source, "a rotated map needs an even width");
    for (int y = 0; y < grid.height(); y++)
        for (int x = 0; x < grid.width(); x++) {
            int ix, iy;
            grid.image(x, y, &ix, &iy);
            if (grid.at(ix, iy) != image_of(grid.at(x, y)))
                fail(source, "not symmetric at column " + std::to_string(x) + ", row " +
                                 std::to_string(y));
        }
}

void add_zelk(Game *game, int x, int y, uint8_t player)
{
    Zelk &zelk = game->zelks[game->zelk_count++];
    zelk.pos = {uint16_t(x), uint16_t(y)};
    zelk.player = player;
}

void build(const std::string &source, const Grid &grid, Game *game)
{
    memset(game, 0, sizeof *game);
    game->width = uint16_t(grid.width());
    game->height = uint16_t(grid.height());
    game->player_count = PLAYER_COUNT;
    game->turn_points = uint16_t(grid.d.points);
    game->turn_points_increment = int16_t(grid.d.increment);
    for (int y = 0; y < grid.height(); y++)
        for (int x = 0; x < grid.width(); x++) {
            char cell = grid.at(x, y);
            if (!strchr(".~Tab", cell))
                fail(source, std::string("unknown cell '") + cell + "'");
            int index = y * grid.width() + x;
            game->tiles[index] = cell != '~';
            game->objects[index] = cell == 'T';
        }
    for (int y = 0; y < grid.height(); y++)
        for (int x = 0; x < grid.width(); x++) {
            char cell = grid.at(x, y);
            if (game->zelk_count >= MAX_ZELKS)
                fail(source, "too many zelks");
            if (cell == 'a' || (cell == 'b' && grid.d.symmetry == Symmetry::NONE)) {
                add_zelk(game, x, y, cell == 'a' ? 0 : 1);
                if (cell == 'a' && grid.d.symmetry != Symmetry::NONE) {
                    int ix, iy;
                    grid.image(x, y, &ix, &iy);
                    add_zelk(game, ix, iy, 1);
                }
            }
        }
}

// Every zelk's cell must be reachable from the first zelk's over tiles.
void check_connected(const std::string &source, const Game *game)
{
    if (game->zelk_count == 0)
        return;
    std::vector<bool> seen(MAX_CELLS, false);
    std::vector<HexPos> queue = {game->zelks[0].pos};
    seen[game->zelks[0].pos.y * game->width + game->zelks[0].pos.x] = true;
    for (size_t next = 0; next < queue.size(); next++) {
        HexPos at = queue[next];
        for (int dx = -1; dx <= 1; dx++)
            for (int dy = -1; dy <= 1; dy++) {
                HexPos to = {uint16_t(at.x + dx), uint16_t(at.y + dy)};
                size_t index = size_t(to.y) * game->width + to.x;
                if (hex_adjacent(at, to) && tile_at(game, to) && !seen[index]) {
                    seen[index] = true;
                    queue.push_back(to);
                }
            }
    }
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        HexPos pos = game->zelks[i].pos;
        if (!seen[pos.y * game->width + pos.x])
            fail(source, "the zelk at column " + std::to_string(pos.x) + ", row " +
                             std::to_string(pos.y) + " cannot reach the others");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mapmaker <description.txt> <output folder>\n");
        return 2;
    }
    std::string source = argv[1];
    Description description = parse(source);
    Grid grid = {description};
    check_symmetry(source, grid);

    std::unique_ptr<Game> game(new Game);
    build(source, grid, game.get());
    check_connected(source, game.get());
    std::vector<uint8_t> bytes(MAP_SAVE_BUFFER_SIZE);
    ByteWriter writer = byte_writer(bytes.data(), bytes.size());
    game_write(&writer, game.get(), 0);
    if (writer.error)
        fail(source, std::string("does not fit a map file: ") + writer.message);

    // what the game will read back, it must accept
    std::unique_ptr<ScratchArena> scratch(new ScratchArena);
    scratch->top = 0;
    std::unique_ptr<Game> check(new Game);
    ByteReader reader = byte_reader(bytes.data(), writer_length(&writer));
    game_read(&reader, scratch.get(), check.get());
    if (reader.error)
        fail(source, std::string("the game refuses it: ") + reader.message);

    std::string path = std::string(argv[2]) + "/" + description.name;
    if (file_replace(path.c_str(), bytes.data(), writer_length(&writer)) != 0)
        fail(source, "cannot write " + path);
    printf("%s: %dx%d, %u zelks, %llu bytes\n", description.name.c_str(), grid.width(), grid.height(),
           game->zelk_count, (unsigned long long)writer_length(&writer));
    return 0;
}
