// The map format: grid, tiles, objects, zelks and point rules, with every
// field checked on the way in.
#include "serial/serial.h"

#include <string.h>

HexPos read_hex_pos(ByteReader *r, uint16_t width, uint16_t height)
{
    uint16_t x = read_u16(r);
    uint16_t y = read_u16(r);
    if (x >= width || y >= height)
        reader_fail(r, "Invalid hex position. Got (%u, %u), but the grid size is %ux%u.", unsigned(x),
                    unsigned(y), unsigned(width), unsigned(height));
    if (r->error)
        return {0, 0};
    return {x, y};
}

void game_write(ByteWriter *w, const Game *game, uint8_t controlled_player)
{
    uint32_t cells = uint32_t(game->width) * game->height;
    write_u32(w, FORMAT_VERSION);
    write_u32(w, FORMAT_VERSION);  // the oldest reader that understands it
    write_u8(w, game->player_count);
    write_u8(w, controlled_player);
    write_u16(w, game->width);
    write_u16(w, game->height);
    write_u16(w, game->turn_points);
    write_u16(w, uint16_t(game->turn_points_increment));
    write_bytes(w, game->tiles, cells);
    write_bytes(w, game->objects, cells);
    write_u32(w, game->zelk_count);
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        write_u16(w, game->zelks[i].pos.x);
        write_u16(w, game->zelks[i].pos.y);
        write_u8(w, game->zelks[i].player);
    }
}

// One byte per cell, each 0 or 1; a bad value clears the whole layer.
static void read_layer(ByteReader *r, uint8_t (&layer)[MAX_CELLS], uint32_t cells, const char *name)
{
    read_bytes(r, layer, cells);
    for (uint32_t i = 0; i < cells; i++)
        if (layer[i] > 1) {
            reader_fail(r, "Invalid %s type: %u.", name, unsigned(layer[i]));
            memset(layer, 0, sizeof layer);
            return;
        }
}

static void check_unique_positions(ByteReader *r, ScratchArena *scratch, const Game *game)
{
    uint32_t top = scratch->top;
    uint8_t *taken = static_cast<uint8_t *>(scratch_alloc(scratch, uint64_t(game->width) * game->height));
    if (!taken) {
        reader_fail(r, "Out of scratch memory.");  // cannot happen with a frame's arena
        return;
    }
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        HexPos pos = game->zelks[i].pos;
        uint8_t *cell = &taken[pos.y * game->width + pos.x];
        if (*cell) {
            reader_fail(r, "Two zelks have the same position, (%u, %u).", unsigned(pos.x), unsigned(pos.y));
            break;
        }
        *cell = 1;
    }
    scratch->top = top;
}

struct MapHeader {
    uint32_t version;
    uint32_t min_version;   // the oldest reader that understands the map
    uint8_t players;
    uint8_t controlled;
    uint16_t width, height;
    uint16_t turn_points;
    int16_t increment;
};

// A header cut short reads its missing fields as 0.
static MapHeader read_header(ByteReader *r)
{
    MapHeader h;
    h.version = read_u32(r);
    h.min_version = read_u32(r);
    h.players = read_u8(r);
    h.controlled = read_u8(r);
    h.width = read_u16(r);
    h.height = read_u16(r);
    h.turn_points = read_u16(r);
    h.increment = int16_t(read_u16(r));
    return h;
}

// Checks the fields in a fixed order, storing each one that passes.
static bool header_valid(ByteReader *r, const MapHeader &h, Game *game)
{
    // before the version, so a newer map says so whatever its version field holds
    if (h.min_version > FORMAT_VERSION) {
        reader_fail(r, "This map was created in a newer version of zelks. Try updating to the latest version.");
        return false;
    }
    if (h.version != FORMAT_VERSION) {
        reader_fail(r, "Version mismatch (%lu, expected %lu).", (unsigned long)h.version,
                    (unsigned long)FORMAT_VERSION);
        return false;
    }
    if (h.players != PLAYER_COUNT) {
        reader_fail(r, "Invalid number of players (%u)!", unsigned(h.players));
        return false;
    }
    game->player_count = h.players;
    if (h.controlled >= h.players) {
        reader_fail(r, "Invalid controlled player (%u)", unsigned(h.controlled));
        return false;
    }
    game->controlled_player = h.controlled;
    if (h.width < 1 || h.width > MAX_GRID_SIZE) {
        reader_fail(r, "Invalid grid width (%u)", unsigned(h.width));
        return false;
    }
    game->width = h.width;
    if (h.height < 1 || h.height > MAX_GRID_SIZE) {
        reader_fail(r, "Invalid grid height (%u)", unsigned(h.height));
        return false;
    }
    game->height = h.height;
    if (h.turn_points > MAX_TURN_POINTS) {
        reader_fail(r, "Starting points too high (%u).", unsigned(h.turn_points));
        return false;
    }
    game->turn_points = h.turn_points;
    if (h.increment < -MAX_TURN_POINTS || h.increment > MAX_TURN_POINTS) {
        reader_fail(r, "Invalid starting points increment (%d).", int(h.increment));
        return false;
    }
    game->turn_points_increment = h.increment;
    return true;
}

static void read_map(ByteReader *r, ScratchArena *scratch, Game *game)
{
    MapHeader header = read_header(r);
    // also clears the view, so the next draw fits the new grid
    memset(game, 0, sizeof *game);
    if (!header_valid(r, header, game) || r->error)
        return;

    uint32_t cells = uint32_t(game->width) * game->height;
    read_layer(r, game->tiles, cells, "tile");
    if (r->error)
        return;
    read_layer(r, game->objects, cells, "object");
    if (r->error)
        return;

    uint32_t zelk_count = read_u32(r);
    if (zelk_count > MAX_ZELKS) {
        reader_fail(r, "Too many zelks!");
        return;
    }
    game->zelk_count = zelk_count;
    // a list cut short reads on as zeros and keeps the first message
    for (uint32_t i = 0; i < zelk_count; i++) {
        Zelk *zelk = &game->zelks[i];
        zelk->pos = read_hex_pos(r, game->width, game->height);
        zelk->player = read_u8(r);
        if (zelk->player >= game->player_count) {
            reader_fail(r, "Invalid zelk player number!");
            return;
        }
    }
    check_unique_positions(r, scratch, game);
}

void game_read(ByteReader *r, ScratchArena *scratch, Game *game)
{
    read_map(r, scratch, game);
    game->points = game->turn_points;
    game->turn_state = TURN_PLANNING;
}
