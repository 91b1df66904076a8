/*
 * Checks the binary map format in both directions: game_read against inputs spelled by hand,
 * game_write against known bytes, and the two against each other on random games. A map is an
 * 18-byte header, a byte per cell of tiles, the same of objects, a u32 count and five bytes per
 * zelk. The hand-made inputs come from header_bytes and map_bytes, which share no code with
 * game_write. The fixture's read() returns the reader's message, empty on success, and fills the
 * same game on repeated calls, so a read must overwrite what an earlier map left there.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/game/game_invariants.h"
#include "tests/game/rules_support.h"
#include "tests/serial/bytes.h"

namespace {

// 22 is the 18-byte header plus the 4-byte zelk count; a cell takes two bytes and a zelk five.
// MESSAGE_MAX is the room that the last test fills to within 4 bytes.
enum { ENCODED_MAX = 22 + 2 * MAX_CELLS + 5 * MAX_ZELKS, MESSAGE_MAX = 65536 };

// The defaults describe a valid 1x1 map. The small fields are wider here than in the file, and
// header_bytes cuts them to size.
struct Header {
    uint32_t version = 2, min_version = 2;
    uint32_t players = 2, controlled = 0;
    uint32_t width = 1, height = 1;
    uint32_t turn_points = 150;
    int32_t increment = 25;
};

Bytes header_bytes(const Header &h)
{
    Bytes b;
    b.u32(h.version).u32(h.min_version).u8(h.players).u8(h.controlled);
    // A negative increment goes out as its low 16 bits in two's complement: -10001 becomes 55535,
    // the bytes EF D8.
    b.u16(h.width).u16(h.height).u16(h.turn_points).u16(uint32_t(h.increment));
    return b;
}

// A whole map: header, a layer of tiles (all 1) and objects (all 0) and the zelks.
Bytes map_bytes(const Header &h, const std::vector<Placed> &zelks = {})
{
    Bytes b = header_bytes(h);
    // A 2x2 map with one zelk comes to 18 + 4 + 4 + 4 + 5 = 35 bytes.
    b.repeat(h.width * h.height, 1).repeat(h.width * h.height, 0).u32(uint32_t(zelks.size()));
    for (const Placed &z : zelks)
        b.u16(z.x).u16(z.y).u8(z.player);
    return b;
}

class MapFormat : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running with a null pointer.
    void SetUp() override { ASSERT_TRUE(game && scratch); }
    // Reads `in` into `game`; the reader's message, empty on success.
    std::string read(const Bytes &in)
    {
        ByteReader r = in.reader();
        // Compared after failing reads as well, where an early way out could leave the arena's top
        // raised.
        uint32_t top = scratch->top;
        game_read(&r, scratch.get(), game.get());
        EXPECT_EQ(scratch->top, top) << "the duplicate test gives its scratch back";
        // A set error and a non-empty message go together, so returning the message alone loses
        // nothing.
        EXPECT_EQ(r.error, r.message[0] != 0);
        return r.message;
    }
    std::vector<uint8_t> write(const Game *g, uint8_t controlled, uint64_t capacity = ENCODED_MAX)
    {
        std::vector<uint8_t> buffer(capacity);
        ByteWriter w = byte_writer(buffer.data(), capacity);
        game_write(&w, g, controlled);
        EXPECT_FALSE(w.error) << w.message;
        return written(buffer, w);
    }
    Zeroed<Game> game = zeroed<Game>();
    Zeroed<ScratchArena> scratch = zeroed<ScratchArena>();
};

TEST_F(MapFormat, DefaultMapIs122BytesAndReadsBack)
{
    Zeroed<Game> original = zeroed<Game>();
    game_init_default(original.get());
    std::vector<uint8_t> bytes = write(original.get(), 1);
    ASSERT_EQ(bytes.size(), 122u);  // 22 + 2 x 30 cells + 5 x 8 zelks
    // Versions 2 and 2 as u32, two players, player 1 in control, then 5, 6, 150 and 25 as u16.
    const std::vector<uint8_t> head = {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 5, 0, 6, 0, 150, 0, 25, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), head);
    // The layers end at 18 + 2 x 30 = 78. The count 8 follows, then the first zelk: x 0, y 1,
    // player 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 78, bytes.begin() + 87), (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 1, 0, 0}));

    memset(game.get(), 0xCD, sizeof *game);  // everything but the map must be cleared
    ASSERT_EQ(read(Bytes{bytes}), "");
    EXPECT_EQ(game->width, 5);
    EXPECT_EQ(game->height, 6);
    EXPECT_EQ(game->turn_points, 150);
    EXPECT_EQ(game->turn_points_increment, 25);
    EXPECT_EQ(game->points, 150u);
    EXPECT_EQ(game->controlled_player, 1);
    EXPECT_EQ(game->player_count, 2);
    EXPECT_EQ(game->turn_state, uint32_t(TURN_PLANNING));
    EXPECT_EQ(zelks_of(game.get()), zelks_of(original.get()));
    // The whole arrays are compared, so the cells past the 30 in use must have lost their 0xCD
    // too.
    EXPECT_EQ(memcmp(game->tiles, original->tiles, sizeof game->tiles), 0);
    EXPECT_EQ(memcmp(game->objects, original->objects, sizeof game->objects), 0);
    // what the format does not carry starts from zero
    EXPECT_EQ(game->mode, 0u);
    EXPECT_EQ(game->hex_size, 0.0f);
    EXPECT_EQ(game->view_x, 0.0f);
    EXPECT_EQ(game->step_timer, 0.0f);
    EXPECT_EQ(game->step_phase, 0);
    EXPECT_EQ(game->pending.kind, ACTION_NONE);
    EXPECT_EQ(game->action_counts[0] + game->action_counts[1], 0u);
    EXPECT_EQ(game->zelks[0].dest, (HexPos{0, 0}));
    EXPECT_EQ(game->zelks[0].dead, 0);
    EXPECT_EQ(game->zelks[8].pos, (HexPos{0, 0})) << "zelks past the count are cleared";
}

struct RefusedMap {
    std::string name;
    Bytes in;
    std::string message;
};

// Each input is the smallest that gives its message: one byte less and the
// reader runs out of bytes first, since every field is read before it is checked.
std::vector<RefusedMap> refused_maps()
{
    std::vector<RefusedMap> cases;
    // Changes a valid header and adds nothing after it, since the header's checks need no cell
    // bytes.
    auto header_with = [](void (*change)(Header &)) {
        Header h;
        change(h);
        return header_bytes(h);
    };
    cases.push_back({"newer reader needed", header_with([](Header &h) { h.min_version = 3; }),
                     "This map was created in a newer version of zelks. Try updating to the latest version."});
    // min_version is tested before version, so a file with both wrong gets the advice to update.
    cases.push_back({"newer reader needed wins over a bad version",
                     header_with([](Header &h) {
                         h.version = 7;
                         h.min_version = 3;
                     }),
                     "This map was created in a newer version of zelks. Try updating to the latest version."});
    cases.push_back({"old version", header_with([](Header &h) { h.version = 1; }), "Version mismatch (1, expected 2)."});
    // A min_version of 2 does not help here: version itself has to equal 2.
    cases.push_back({"newer version readable by us", header_with([](Header &h) { h.version = 3; }),
                     "Version mismatch (3, expected 2)."});
    cases.push_back({"three players", header_with([](Header &h) { h.players = 3; }), "Invalid number of players (3)!"});
    cases.push_back({"no players", header_with([](Header &h) { h.players = 0; }),
                     "Invalid number of players (0)!"});
    cases.push_back({"controlled player", header_with([](Header &h) { h.controlled = 2; }),
                     "Invalid controlled player (2)"});
    cases.push_back({"width 0", header_with([](Header &h) { h.width = 0; }), "Invalid grid width (0)"});
    cases.push_back({"width 101", header_with([](Header &h) { h.width = 101; }), "Invalid grid width (101)"});
    cases.push_back({"height 0", header_with([](Header &h) { h.height = 0; }), "Invalid grid height (0)"});
    cases.push_back({"height 65535", header_with([](Header &h) { h.height = 65535; }), "Invalid grid height (65535)"});
    cases.push_back({"turn points", header_with([](Header &h) { h.turn_points = 10001; }),
                     "Starting points too high (10001)."});
    cases.push_back({"increment below", header_with([](Header &h) { h.increment = -10001; }),
                     "Invalid starting points increment (-10001)."});
    cases.push_back({"increment above", header_with([](Header &h) { h.increment = 10001; }),
                     "Invalid starting points increment (10001)."});

    Header two_by_two;
    two_by_two.width = two_by_two.height = 2;
    // The layer is read as a block and then checked in order, so the 2 is reported and not the 7
    // after it.
    cases.push_back({"tiles", header_bytes(two_by_two).u8(1).u8(2).u8(7).u8(1), "Invalid tile type: 2."});
    cases.push_back({"objects", header_bytes(two_by_two).repeat(4, 1).u8(0).u8(0).u8(0).u8(9),
                     "Invalid object type: 9."});
    // Two layers of four zeros, then the count, which is refused before any zelk is read.
    cases.push_back({"too many zelks", header_bytes(two_by_two).repeat(8, 0).u32(10001), "Too many zelks!"});
    // a position is checked as soon as it is read, before the zelk's player
    cases.push_back({"zelk one column past the grid", map_bytes(two_by_two, {{2, 0, 0}}).cut_last(),
                     "Invalid hex position. Got (2, 0), but the grid size is 2x2."});
    cases.push_back({"zelk one row past the grid", map_bytes(two_by_two, {{0, 0, 0}, {1, 2, 1}}).cut_last(),
                     "Invalid hex position. Got (1, 2), but the grid size is 2x2."});
    cases.push_back({"zelk player", map_bytes(two_by_two, {{0, 0, 0}, {1, 1, 2}}), "Invalid zelk player number!"});
    // The equal pair is the second and the fourth zelk, so comparing neighbours would miss it. The
    // duplicate is reported after the fourth zelk's player byte is read; without that byte the
    // message is about missing input.
    cases.push_back({"two zelks on a cell", map_bytes(two_by_two, {{0, 1, 0}, {1, 1, 1}, {1, 0, 0}, {1, 1, 0}}),
                     "Two zelks have the same position, (1, 1)."});
    return cases;
}

TEST_F(MapFormat, RefusesEachBadFieldWithItsMessage)
{
    for (const RefusedMap &c : refused_maps()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.in), c.message);
        // rfind with position 0 tests for a prefix. One byte less must end in missing input, which
        // shows that the refusal came as soon as the field was complete.
        EXPECT_EQ(read(c.in.cut_last()).rfind("Nothing left to read", 0), 0u) << "not the smallest input";
    }
}

struct ShortMap {
    std::string name;
    Bytes in;
    std::string message;
};

TEST_F(MapFormat, InputCutShortReportsOnlyTheFirstMissingBytes)
{
    Header h;
    h.width = 3;
    h.height = 2;
    // With 3x2 cells, 18 + 6 + 6 + 4 = 34 bytes come before the first zelk, so the 35 bytes used
    // below leave half of its x.
    const Bytes whole = map_bytes(h, {{0, 0, 0}, {1, 1, 1}, {2, 1, 0}});
    Header newer;
    newer.min_version = 3;
    const ShortMap cases[] = {
        {"empty", Bytes{}, "Nothing left to read (reading u32)."},
        {"inside the version", Bytes{{2, 0}}, "Nothing left to read (reading u32)."},
        // the newer-reader test comes first, but the missing bytes were seen first
        {"header without its last field", header_bytes(newer).cut_last(), "Nothing left to read (reading u16)."},
        {"no tiles", header_bytes(h), "Nothing left to read (reading 6 u8s)."},
        {"tiles cut short", header_bytes(h).repeat(5, 1), "Nothing left to read (reading 6 u8s)."},
        {"objects cut short", header_bytes(h).repeat(6, 1).repeat(5, 0), "Nothing left to read (reading 6 u8s)."},
        {"no zelk count", header_bytes(h).repeat(12, 0), "Nothing left to read (reading u32)."},
        {"inside the first zelk", Bytes{std::vector<uint8_t>(whole.data.begin(), whole.data.begin() + 35)},
         "Nothing left to read (reading u16)."},
        {"before the last zelk's player", whole.cut_last(), "Nothing left to read (reading u8)."},
    };
    for (const ShortMap &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.in), c.message);
    }
    // The same bytes uncut are a valid map, so the failures above come from the cuts.
    ASSERT_EQ(read(whole), "");
}

TEST_F(MapFormat, ListCutMidZelkRunsOnWithZeros)
{
    // the missing zelks read as (0, 0) and collide with each other, but the
    // first message stays
    Header h;
    h.width = h.height = 4;
    Bytes in = map_bytes(h, {{3, 3, 1}}).cut_last();
    // The layers take 2 x 16 = 32 bytes, so this is the low byte of the count. The cut took the
    // player byte of the one zelk present.
    in.data[18 + 32] = 5;  // five zelks announced, one and a bit present
    EXPECT_EQ(read(in), "Nothing left to read (reading u8).");
    // A failed read can leave a game with the announced count in it, so a caller has to look at
    // the error before using the game.
    EXPECT_EQ(game->zelk_count, 5u);
}

TEST_F(MapFormat, AcceptsTheLimitsAndIgnoresTrailingBytes)
{
    Header h;
    h.width = 100;
    h.height = 3;
    h.increment = -10000;
    h.turn_points = 10000;
    h.controlled = 1;
    Bytes in = map_bytes(h, {{99, 2, 1}, {0, 0, 0}});
    in.data[18 + 99] = 0;  // a zelk may stand on a hole
    in.u8(0xEE).u8(0xFF);
    ASSERT_EQ(read(in), "");
    EXPECT_EQ(game->turn_points_increment, -10000);
    EXPECT_EQ(game->points, 10000u);
    EXPECT_EQ(zelks_of(game.get()), (std::vector<Placed>{{99, 2, 1}, {0, 0, 0}}));
    EXPECT_FALSE(tile_at(game.get(), {99, 0}));

    h.increment = 10000;
    h.width = 1;
    h.height = 100;
    // Read into the same game, where the count of two zelks from the map before must drop to 0.
    ASSERT_EQ(read(map_bytes(h)), "");
    EXPECT_EQ(game->turn_points_increment, 10000);
    EXPECT_EQ(game->zelk_count, 0u);
}

TEST_F(MapFormat, BadLayerValueClearsTheWholeLayer)
{
    Header h;
    h.width = h.height = 2;
    // The three valid tiles before the 3 do not survive. The loop runs to MAX_CELLS, so the cells
    // outside the 2x2 grid must be 0 as well.
    EXPECT_EQ(read(header_bytes(h).u8(1).u8(1).u8(1).u8(3)), "Invalid tile type: 3.");
    for (int i = 0; i < MAX_CELLS; i++)
        ASSERT_EQ(game->tiles[i], 0) << i;
    EXPECT_EQ(read(header_bytes(h).repeat(4, 1).u8(1).u8(1).u8(2).u8(1)), "Invalid object type: 2.");
    for (int i = 0; i < MAX_CELLS; i++)
        ASSERT_EQ(game->objects[i], 0) << i;
}

TEST_F(MapFormat, DuplicateTestLeavesTheArenaAsItWas)
{
    // A start other than 0 tells a return to the old top from a reset of the arena.
    scratch->top = 777;
    Header h;
    h.width = h.height = 2;
    EXPECT_EQ(read(map_bytes(h, {{1, 0, 0}, {1, 0, 1}})), "Two zelks have the same position, (1, 0).");
    EXPECT_EQ(scratch->top, 777u);
}

TEST(ReadHexPos, ChecksAgainstTheGivenGrid)
{
    struct Case {
        uint16_t x, y, width, height;
        const char *message;
    };
    const Case cases[] = {
        {0, 0, 1, 1, ""},
        {4, 2, 5, 3, ""},
        {5, 2, 5, 3, "Invalid hex position. Got (5, 2), but the grid size is 5x3."},
        {4, 3, 5, 3, "Invalid hex position. Got (4, 3), but the grid size is 5x3."},
        {65535, 65535, 100, 100, "Invalid hex position. Got (65535, 65535), but the grid size is 100x100."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Bytes in;
        in.u16(c.x).u16(c.y);
        ByteReader r = in.reader();
        HexPos pos = read_hex_pos(&r, c.width, c.height);
        EXPECT_STREQ(r.message, c.message);
        // A refused position comes back as (0, 0) and not as the bad pair, so it lies inside the
        // grid even if the caller runs on before testing the error.
        HexPos want = c.message[0] ? HexPos{0, 0} : HexPos{c.x, c.y};
        EXPECT_EQ(pos, want);
    }

    // With a failure already stored, the call gives (0, 0) and adds no message of its own about
    // missing bytes.
    ByteReader failed = byte_reader(nullptr, 0);
    reader_fail(&failed, "Earlier.");
    EXPECT_EQ(read_hex_pos(&failed, 1, 1), (HexPos{0, 0}));
    EXPECT_STREQ(failed.message, "Earlier.");
}

TEST_F(MapFormat, RandomGamesRoundTrip)
{
    // The fixed seed gives the same 200 games from run to run, so a failing game number can be
    // repeated.
    std::mt19937 rnd(7);
    Zeroed<Game> original = zeroed<Game>();
    for (int i = 0; i < 200; i++) {
        SCOPED_TRACE(testing::Message() << "game " << i);
        uint16_t width = uint16_t(1 + rnd() % 100), height = uint16_t(1 + rnd() % 100);
        set_up_game(original.get(), width, height, {});
        for (int c = 0; c < width * height; c++) {
            original->tiles[c] = rnd() % 4 != 0;
            original->objects[c] = rnd() % 5 == 0;
            // A cell is visited once and gets at most one zelk, so the duplicate test has nothing
            // to refuse. With width 7, cell 16 becomes (2, 2).
            if (rnd() % 3 == 0)
                original->zelks[original->zelk_count++] = {{uint16_t(c % width), uint16_t(c / width)}, {}, uint8_t(rnd() % 2), 0};
        }
        original->turn_points = uint16_t(rnd() % 10001);
        // The cast to int comes before the subtraction because rnd() is unsigned; 0 to 20000 then
        // becomes -10000 to 10000, and the reader accepts both ends.
        original->turn_points_increment = int16_t(int(rnd() % 20001) - 10000);
        uint8_t controlled = uint8_t(rnd() % 2);

        std::vector<uint8_t> bytes = write(original.get(), controlled);
        ASSERT_EQ(bytes.size(), 22u + 2u * width * height + 5u * original->zelk_count);
        ASSERT_EQ(read(Bytes{bytes}), "");
        ASSERT_EQ(game_invariant_problem(game.get()), "");
        EXPECT_EQ(game->controlled_player, controlled);
        EXPECT_EQ(game->turn_points_increment, original->turn_points_increment);
        EXPECT_EQ(zelks_of(game.get()), zelks_of(original.get()));
        // Writing the game just read must give the same bytes, which also covers the tiles,
        // objects and turn points not compared above.
        EXPECT_EQ(write(game.get(), controlled), bytes);
    }
}

TEST_F(MapFormat, LargestMapThatFitsAMessage)
{
    // 22 + 2 x 10000 + 5 x 9102 = 65532 bytes; one zelk more runs out of room
    Zeroed<Game> big = zeroed<Game>();
    set_up_game(big.get(), 100, 100, {});
    // The zelks fill the grid row by row; the last, i = 9101, stands on (1, 91).
    for (uint16_t i = 0; i < 9102; i++)
        big->zelks[big->zelk_count++] = {{uint16_t(i % 100), uint16_t(i / 100)}, {}, uint8_t(i % 2), 0};
    EXPECT_EQ(write(big.get(), 0, MESSAGE_MAX).size(), 65532u);

    // (2, 91) is the next free cell. Its x and y take the 4 bytes left, so the player byte is what
    // finds no room.
    big->zelks[big->zelk_count++] = {{2, 91}, {}, 0, 0};
    std::vector<uint8_t> buffer(MESSAGE_MAX);
    ByteWriter w = byte_writer(buffer.data(), buffer.size());
    game_write(&w, big.get(), 0);
    EXPECT_TRUE(w.error);
    EXPECT_STREQ(w.message, "Ran out of space (writing u8)");

    // The header leaves 82 bytes, and the tile layer is written as one block or not at all. The
    // writes after it do not replace its message.
    ByteWriter tiny = byte_writer(buffer.data(), 100);
    game_write(&tiny, big.get(), 0);
    EXPECT_STREQ(tiny.message, "Ran out of space (writing 10000 u8s)");
}

}  // namespace
