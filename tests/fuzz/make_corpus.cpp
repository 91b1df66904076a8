// Writes the fuzz targets' seed corpus: valid maps and turns, and one input
// for each way of refusing them. Run from the source tree:
//   build/tests/fuzz/make_fuzz_corpus tests/fuzz/corpus
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/net.h"
#include "render/render.h"
#include "serial/serial.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/render/test_bmp.h"
#include "tests/render/test_font.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Exact upper bound of an encoded map: 18 header bytes and a 4-byte zelk count make the 22, each
// cell takes a tile byte and an object byte, and each zelk takes two bytes for x, two for y and
// one for the player.
enum { ENCODED_MAX = 22 + 2 * MAX_CELLS + 5 * MAX_ZELKS };

// Set once by main before any seeds are written; save() puts a subfolder for each target beneath
// it.
std::filesystem::path out_dir;

// Existing files of the same name are replaced, so a second run refreshes the corpus. A failure
// ends the whole program with status 1, so callers have no result to test.
void save(const char *target, const std::string &name, const Bytes &bytes)
{
    std::filesystem::path folder = out_dir / target;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // A file that could not be opened leaves the stream in a failed state as well, so this one
    // test after the write covers both cases.
    if (!file) {
        fprintf(stderr, "cannot write %s/%s\n", target, name.c_str());
        exit(1);
    }
}

void save_text(const char *target, const std::string &name, const std::string &text)
{
    save(target, name, Bytes(text.begin(), text.end()));
}

// Encodes into a buffer sized for the largest map, then cuts it to the length the writer reached.
// `controlled` goes into the header as the controlled player, whatever the game itself holds.
Bytes map_bytes(const Game *game, uint8_t controlled)
{
    Bytes bytes(ENCODED_MAX);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    game_write(&w, game, controlled);
    bytes.resize(writer_length(&w));
    return bytes;
}

// Low byte first, as the encoded formats have it: 10001 is 0x2711 and becomes 0x11, 0x27. Both
// `at` and `at + 1` must already lie inside `bytes`, as nothing is appended.
void put_u16(Bytes &bytes, size_t at, uint16_t v)
{
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
}

void put_u32(Bytes &bytes, size_t at, uint32_t v)
{
    put_u16(bytes, at, uint16_t(v));
    put_u16(bytes, at + 2, uint16_t(v >> 16));
}

// Clears everything a previous seed left in the shared game, zelks and objects included, then
// makes a full grid of tiles. Zelks must therefore be added after this call, not before it.
void blank_map(Game *game, uint16_t width, uint16_t height)
{
    memset(game, 0, sizeof *game);
    game->width = width;
    game->height = height;
    game->player_count = PLAYER_COUNT;
    game->turn_points = 150;
    game->turn_points_increment = 25;
    memset(game->tiles, 1, size_t(width) * height);
}

// Appends without looking at the grid, the cell or the room left, so that seeds can put zelks on
// holes. Callers keep the count within MAX_ZELKS; the fullest maps here add 100 x 100 = 10000.
void add_zelk(Game *game, uint16_t x, uint16_t y, uint8_t player)
{
    game->zelks[game->zelk_count++] = {{x, y}, {}, player, 0};
}

// Overwrites `game` again and again: each map is encoded before the next one is set up in the same
// memory.
void map_seeds(Game *game)
{
    game_init_default(game);
    save("game_read", "default_map", map_bytes(game, 0));

    blank_map(game, 1, 1);
    add_zelk(game, 0, 0, 1);
    save("game_read", "one_cell", map_bytes(game, 1));

    blank_map(game, 100, 1);
    add_zelk(game, 0, 0, 0);
    add_zelk(game, 99, 0, 1);
    save("game_read", "widest_row", map_bytes(game, 0));
    blank_map(game, 1, 100);
    add_zelk(game, 0, 99, 0);
    save("game_read", "tallest_column", map_bytes(game, 0));

    // 3 x 2 with holes, objects, a zelk on a hole and a negative increment;
    // its fields sit at: header 0..17, tiles 18, objects 24, count 30, zelks 34
    blank_map(game, 3, 2);
    // Cells are numbered row by row, y * width + x: tile 1 is the hole at (1, 0), where the first
    // zelk goes, and object 4 lies at (1, 1).
    game->tiles[1] = 0;
    game->objects[4] = 1;
    game->turn_points = 0;
    game->turn_points_increment = -10000;
    add_zelk(game, 1, 0, 0);
    add_zelk(game, 2, 1, 1);
    add_zelk(game, 0, 1, 0);
    // The order of the three add_zelk calls matters to the patches below: 5 bytes each from offset
    // 34 puts the second zelk at 39 and the third at 44, and the whole map is 49 bytes long.
    const Bytes base = map_bytes(game, 1);
    Bytes trailing = base;
    trailing.insert(trailing.end(), {0xDE, 0xAD});
    save("game_read", "holes_objects_trailing_bytes", trailing);

    // One field of the base map to overwrite: `size` is 1, 2 or 4 bytes, and `at` is the field's
    // offset in the encoded bytes.
    struct Patch {
        const char *name;
        size_t at;
        int size;
        uint32_t value;
    };
    // Most limits are passed by the smallest step, such as width 101 or x = 3 on a grid 3 wide.
    // The increment -10001 is stored as the 16-bit value 55535. The last patch moves the third
    // zelk from (0, 1) to (2, 1), where the second one stands.
    const Patch patches[] = {
        {"newer_reader", 4, 4, 3},
        {"version_mismatch", 0, 4, 1},
        {"player_count", 8, 1, 3},
        {"controlled_player", 9, 1, 2},
        {"width_zero", 10, 2, 0},
        {"width_101", 10, 2, 101},
        {"height_101", 12, 2, 101},
        {"turn_points", 14, 2, 10001},
        {"increment", 16, 2, uint16_t(-10001)},
        {"tile_type", 20, 1, 2},
        {"object_type", 27, 1, 5},
        {"too_many_zelks", 30, 4, 10001},
        {"zelk_off_grid", 39, 2, 3},
        {"zelk_player", 43, 1, 2},
        {"two_zelks_one_cell", 44, 2, 2},
    };
    for (const Patch &p : patches) {
        // A fresh copy each time, so that every seed differs from the valid map in one field and
        // has one cause for its refusal.
        Bytes bytes = base;
        if (p.size == 1)
            bytes[p.at] = uint8_t(p.value);
        else if (p.size == 2)
            put_u16(bytes, p.at, uint16_t(p.value));
        else
            put_u32(bytes, p.at, p.value);
        save("game_read", p.name, bytes);
    }
    // 49 - 7 = 42 bytes: the second zelk, which starts at 39, keeps its x and only the low byte of
    // its y.
    save("game_read", "cut_mid_zelk", Bytes(base.begin(), base.end() - 7));
    save("game_read", "empty", {});

    // the largest map there is: every cell of 100 x 100 a tile with a zelk
    blank_map(game, MAX_GRID_SIZE, MAX_GRID_SIZE);
    for (uint16_t y = 0; y < MAX_GRID_SIZE; y++)
        for (uint16_t x = 0; x < MAX_GRID_SIZE; x++) {
            // The comparison stores 0 or 1, the two valid object values, in a scattered pattern:
            // (0, 0) gets an object, and so does (3, 1), as 3 * 7 + 1 = 22.
            game->objects[y * MAX_GRID_SIZE + x] = (x * 7 + y) % 11 == 0;
            add_zelk(game, x, y, uint8_t((x + y) % 2));
        }
    game->turn_points = MAX_TURN_POINTS;
    // This map fills the encoding buffer: 22 + 2 * 10000 + 5 * 10000 = 70022 bytes.
    save("game_read", "largest_map", map_bytes(game, 1));
}

// The first `count` valid actions of `kind` between zelks' cells and their
// neighbours above, in the receiving game made from `setup`.
std::vector<Action> valid_actions(const uint8_t setup[RECEIVER_SETUP_SIZE], Game *game, ActionKind kind,
                                  uint32_t count)
{
    // Rebuilds `game` from the setup and leaves it that way, so a caller that needs another grid
    // afterwards has to set it up again.
    receiver_game(game, setup);
    std::vector<Action> list;
    for (uint32_t i = 0; i < game->zelk_count && list.size() < count; i++) {
        Action action = {kind, game->zelks[i].pos, {game->zelks[i].pos.x, uint16_t(game->zelks[i].pos.y + 1)}};
        // The actions found so far are passed along, so the list as a whole stays valid and not
        // just each action alone. A target above the top row is refused here and its zelk skipped.
        if (action_valid(game, &action, list.data(), uint32_t(list.size())))
            list.push_back(action);
    }
    // turn_seeds() indexes the list up to the count it asked for, so a shorter list must stop the
    // program here.
    if (list.size() < count) {
        fprintf(stderr, "only %zu valid actions\n", list.size());
        exit(1);
    }
    return list;
}

// Lays out an input as the turn target reads it: the setup bytes, then the message with its 4-byte
// action count. The actions are not checked, which is what lets the refused turns below be
// encoded.
Bytes turn_bytes(const uint8_t setup[RECEIVER_SETUP_SIZE], const std::vector<Action> &actions)
{
    Bytes bytes(RECEIVER_SETUP_SIZE + 4 + TURN_MESSAGE_ACTION_SIZE * MAX_ACTIONS);
    memcpy(bytes.data(), setup, RECEIVER_SETUP_SIZE);
    ByteWriter w = byte_writer(bytes.data() + RECEIVER_SETUP_SIZE, bytes.size() - RECEIVER_SETUP_SIZE);
    turn_message_write(&w, actions.data(), uint32_t(actions.size()));
    bytes.resize(RECEIVER_SETUP_SIZE + writer_length(&w));
    return bytes;
}

void turn_seeds(Game *game)
{
    // In these setups the first two bytes are one less than the width and height, and the last two
    // are the points, low byte first: 0x10, 0x27 is 0x2710 = 10000.
    const uint8_t small[RECEIVER_SETUP_SIZE] = {5, 5, 150, 0};       // 6 x 6, 150 points
    const uint8_t large[RECEIVER_SETUP_SIZE] = {99, 99, 0x10, 0x27};  // 100 x 100, 10000 points
    std::vector<Action> moves = valid_actions(small, game, ACTION_MOVE, 3);
    std::vector<Action> attacks = valid_actions(small, game, ACTION_ATTACK, 3);

    save("turn_message_read", "empty", turn_bytes(small, {}));
    save("turn_message_read", "one_move", turn_bytes(small, {moves[0]}));
    save("turn_message_read", "move_attack_move", turn_bytes(small, {moves[0], attacks[1], moves[2]}));
    std::vector<Action> full = valid_actions(large, game, ACTION_MOVE, 60);
    std::vector<Action> more = valid_actions(large, game, ACTION_ATTACK, 40);
    // 60 moves and 40 attacks make 100 actions, the most a turn may hold. At 50 points each they
    // cost 5000, well within the 10000 of the large setup.
    full.insert(full.end(), more.begin(), more.end());
    save("turn_message_read", "full_turn_large_grid", turn_bytes(large, full));

    Bytes too_many = turn_bytes(small, {});
    // The action count comes right after the setup bytes. No actions follow it here, so the count
    // alone has to be refused.
    put_u32(too_many, RECEIVER_SETUP_SIZE, 101);
    save("turn_message_read", "too_many_actions", too_many);
    Action kind_zero = moves[0];
    kind_zero.kind = ACTION_NONE;
    save("turn_message_read", "kind_zero", turn_bytes(small, {kind_zero}));
    Action off_grid = moves[0];
    // Columns of the small grid run from 0 to 5, so 6 is the first one outside.
    off_grid.to.x = 6;
    save("turn_message_read", "off_grid", turn_bytes(small, {off_grid}));
    Action far = moves[0];
    far.to.y = uint16_t(far.from.y + 2);
    save("turn_message_read", "not_adjacent", turn_bytes(small, {far}));
    Action again = moves[0];
    // The same row of the next column is a neighbour from even and odd columns alike, so this
    // works for whichever zelk made the first move.
    again.to.x = uint16_t(again.from.x + 1);
    again.to.y = again.from.y;
    // The shared game still holds the large grid from the full turn, so the small one is set up
    // again before the check.
    receiver_game(game, small);
    // Shows that the second move is fine alone; the seed is then refused for repeating a move from
    // one cell and for no other reason.
    if (!action_valid(game, &again, nullptr, 0)) {
        fprintf(stderr, "the second move is not valid on its own\n");
        exit(1);
    }
    save("turn_message_read", "second_move_from_cell", turn_bytes(small, {moves[0], again}));
    // 120 points pay for two moves at 50 each but not for the third, which brings the cost to 150.
    const uint8_t poor[RECEIVER_SETUP_SIZE] = {5, 5, 120, 0};
    save("turn_message_read", "over_budget", turn_bytes(poor, {moves[0], moves[1], moves[2]}));
    Bytes cut = turn_bytes(small, {moves[0]});
    // Keeps the 4-byte count, which still promises one action, and the first byte of that action,
    // its kind.
    cut.resize(RECEIVER_SETUP_SIZE + 5);
    save("turn_message_read", "cut_after_kind", cut);
}

void settings_seeds()
{
    // By the target's reading rules, "values" gives text size 1 (257 mod 256), fullscreen 255,
    // label 12 and previews 0. A leading space or a missing space after the colon makes a
    // fullscreen line count for nothing, and the last text size of 9 falls back to the first size.
    const struct {
        const char *name, *text;
    } seeds[] = {
        {"written", "fullscreen: 1\nlabel zelks: 0\ntext size: 0\npreviews: 1\n"},
        {"any_order_comments_unknown_keys",
         "# a comment: 0\npreviews: 7\nvolume: 3\ntext size: 2\n fullscreen: 0\nfullscreen:0\nlabel zelks: 1"},
        {"values", "text size: 257\nfullscreen: -1\nlabel zelks:   +12 apples\npreviews: \n"},
        {"twice_and_no_line_feed", "text size: 1\ntext size: 2\ntext size: 9"},
        {"crlf", "fullscreen: 0\r\nprevious: 1\r\n"},
    };
    for (const auto &seed : seeds)
        save_text("settings_read", seed.name, std::string(seed.text));
    // a line of 300 characters comes in two pieces; a NUL ends a piece's text
    save_text("settings_read", "long_line", std::string(253, '#') + "\nfullscreen: 0" + std::string(280, ' ') + "\n");
    // The length has to be given, as the string would otherwise end at the NUL: 11 + 1 + 12 + 15 =
    // 39 characters.
    save_text("settings_read", "nul", std::string("previews: 0\0previews: 1\nlabel zelks: 5\n", 39));
    // Far more digits than an integer type holds. The expected value is 255, from the last eight
    // digits: 99999999 mod 256.
    save_text("settings_read", "many_digits", "previews: " + std::string(40, '9') + "\n");
}

// Sets only the size; the other fields keep TestBmp's defaults until a seed changes one of them.
TestBmp bmp(int32_t width, int32_t height)
{
    TestBmp b;
    b.width = width;
    b.height = height;
    return b;
}

void bmp_seeds()
{
    save_text("bmp_read", "one_pixel", test_bmp_bytes(bmp(1, 1)));
    save_text("bmp_read", "three_by_two", test_bmp_bytes(bmp(3, 2)));
    TestBmp offset = bmp(4, 4);
    offset.data_offset = 138;
    save_text("bmp_read", "pixels_at_138", test_bmp_bytes(offset));
    TestBmp bits = bmp(2, 2);
    bits.bits = 24;
    save_text("bmp_read", "24_bits", test_bmp_bytes(bits));
    // A negative height in a BMP means that rows are stored from the top down. There are still two
    // rows, so the pixel bytes are given as 2 * 2 * 4 = 16.
    TestBmp top_down = bmp(2, -2);
    top_down.pixel_bytes = 2 * 2 * 4;
    save_text("bmp_read", "top_down", test_bmp_bytes(top_down));
    TestBmp short_pixels = bmp(8, 8);
    // One byte less than the 256 that 8 x 8 pixels need.
    short_pixels.pixel_bytes = 8 * 8 * 4 - 1;
    save_text("bmp_read", "short_pixels", test_bmp_bytes(short_pixels));
    save_text("bmp_read", "cut_in_header", test_bmp_bytes(bmp(1, 1)).substr(0, 29));
    // The header promises 4 MiB of pixels at 4 bytes each, while only 16 bytes are there.
    TestBmp largest = bmp(1024, 1024);
    largest.pixel_bytes = 16;
    save_text("bmp_read", "larger_than_its_bytes", test_bmp_bytes(largest));
    save_text("bmp_read", "not_bmp", std::string("PNG"));
}

void font_seeds()
{
    // Covers five cmap formats; the last two rows also vary the width of the loca offsets and drop
    // the maxp table.
    const struct {
        const char *name;
        uint16_t format;
        bool long_loca, maxp;
    } fonts[] = {
        {"format_4", 4, false, true},  {"format_0", 0, false, true},   {"format_6", 6, false, true},
        {"format_12_long_loca", 12, true, true}, {"format_13_no_maxp", 13, false, false},
    };
    for (const auto &f : fonts) {
        TestFont options;
        options.cmap_format = f.format;
        options.long_loca = f.long_loca;
        options.maxp = f.maxp;
        save_text("font_bake", f.name, test_font(options).bytes);
    }
}

// Puts a 4-byte length, low byte first, before the payload. The length does not count itself:
// "READY" becomes 5, 0, 0, 0 and its five letters.
Bytes framed(const Bytes &payload)
{
    Bytes bytes(4);
    put_u32(bytes, 0, uint32_t(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes &part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// The link's input starts with the seed of its piece sizes; the hello's is
// the payload alone, for a host whose game id is 0x1234.
void net_seeds()
{
    const Bytes ready = {'R', 'E', 'A', 'D', 'Y'};
    // The game id 0x1234 low byte first, then the version as four bytes.
    const Bytes hello = {0x34, 0x12, NET_VERSION, 0, 0, 0};
    Bytes too_long(4);
    // Only the prefix is too large; the five bytes that follow are far fewer than it promises, so
    // the length must be judged before the payload is there.
    put_u32(too_long, 0, MAX_MESSAGE_SIZE + 1);
    save("link_receive", "ready_then_hello", joined({{7}, framed(ready), framed(hello)}));
    save("link_receive", "empty_message", joined({{1}, framed({})}));
    save("link_receive", "too_long", joined({{3}, too_long, ready}));
    // After the seed byte 9 come only two of the four length bytes.
    save("link_receive", "cut_mid_prefix", {9, 5, 0});
    save("link_receive", "cut_mid_payload", {200, 5, 0, 0, 0, 'R', 'E'});

    save("hello", "right", hello);
    save("hello", "wrong_id", {0x35, 0x12, NET_VERSION, 0, 0, 0});
    save("hello", "older_version", {0x34, 0x12, 2, 0, 0, 0});
    save("hello", "version_cut_short", {0x34, 0x12, NET_VERSION, 0});
    save("hello", "trailing_bytes", joined({hello, ready}));
    save("hello", "empty", {});
}

// The host's answer as its messages go on the wire: the game's size and
// its bytes, cut into messages as full as the framing allows.
Bytes game_answer(const Bytes &game)
{
    Bytes stream(4);
    put_u32(stream, 0, uint32_t(game.size()));
    stream.insert(stream.end(), game.begin(), game.end());
    Bytes messages;
    // The 4-byte size counts towards the first message, which thus carries that much less of the
    // game. The stream is never empty, so at least one message results, and the last is as short
    // as what remains.
    for (size_t at = 0; at < stream.size(); at += MAX_MESSAGE_SIZE) {
        size_t end = at + MAX_MESSAGE_SIZE < stream.size() ? at + MAX_MESSAGE_SIZE : stream.size();
        Bytes part = framed(Bytes(stream.begin() + long(at), stream.begin() + long(end)));
        messages.insert(messages.end(), part.begin(), part.end());
    }
    return messages;
}

// The joiner's input starts with the seed of its piece sizes.
void transfer_seeds(Game *game)
{
    game_init_default(game);
    const Bytes small = map_bytes(game, 1);
    save("game_transfer", "small_map", joined({{5}, game_answer(small)}));
    blank_map(game, MAX_GRID_SIZE, MAX_GRID_SIZE);
    for (uint16_t y = 0; y < MAX_GRID_SIZE; y++)
        for (uint16_t x = 0; x < MAX_GRID_SIZE; x++)
            add_zelk(game, x, y, uint8_t((x * 3 + y) % 2));
    const Bytes largest = game_answer(map_bytes(game, 0));
    save("game_transfer", "largest_map", joined({{77}, largest}));
    // The last 100 bytes are missing, while the lengths written ahead of them still count them.
    save("game_transfer", "largest_map_cut_in_its_second_part",
         joined({{13}, Bytes(largest.begin(), largest.end() - 100)}));
    // Behind the seed byte this is a message of length 0, and the next seed is a message of one
    // zero byte.
    save("game_transfer", "wrong_id", {1, 0, 0, 0, 0});
    save("game_transfer", "other_version", {2, 1, 0, 0, 0, 0});
    save("game_transfer", "empty_game", joined({{3}, framed({0, 0, 0, 0})}));
    Bytes too_large = framed(joined({{0, 0, 0, 0}, small}));
    // Offset 4 is just past the message's own length prefix, where the game's size stands; the
    // placeholder zeros become a size one above the limit.
    put_u32(too_large, 4, MAP_FORMAT_MAX_SIZE + 1);
    save("game_transfer", "larger_than_any_map", joined({{4}, too_large}));
    Bytes short_part = game_answer(small);
    short_part.pop_back();
    // The prefix is lowered to match the byte removed, so the framing stays whole and only the
    // announced game size, 122 bytes for the default map, is one more than what arrives. This
    // relies on the small map fitting in one message.
    put_u32(short_part, 0, uint32_t(short_part.size() - 4));
    save("game_transfer", "part_shorter_than_due", joined({{6}, short_part}));
    Bytes broken_game = small;
    // The width's high byte is already 0, so changing the low byte is enough; the transfer itself
    // stays complete and only reading the map can fail.
    broken_game[10] = 101;  // width
    save("game_transfer", "game_that_does_not_read", joined({{8}, game_answer(broken_game)}));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    out_dir = argv[1];
    // One zeroed game serves all the seed functions that need one; each sets it up anew before
    // using it, so their order does not matter.
    Game *game = static_cast<Game *>(calloc(1, sizeof(Game)));
    map_seeds(game);
    turn_seeds(game);
    settings_seeds();
    bmp_seeds();
    font_seeds();
    net_seeds();
    transfer_seeds(game);
    free(game);
    return 0;
}
