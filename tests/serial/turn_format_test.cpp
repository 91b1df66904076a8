/*
 * Checks the byte form of a turn message in both directions. The first tests compare what
 * turn_message_write produces with literal bytes and sizes. The TurnRead tests build good, cut-off
 * and illegal messages, pass them to turn_message_read with a prepared 5 x 5 game, and compare the
 * action count and the exact refusal text. The game matters as much as the bytes: its grid, its
 * tiles and its turn points decide which well-formed messages are accepted.
 */
#include <gtest/gtest.h>

#include "tests/game/rules_support.h"
#include "tests/serial/bytes.h"

namespace {

std::vector<uint8_t> turn_bytes(const std::vector<Action> &actions)
{
    // Room for the count and the largest legal turn, so a list of up to MAX_ACTIONS entries cannot
    // run out of space here.
    std::vector<uint8_t> buffer(4 + TURN_MESSAGE_ACTION_SIZE * MAX_ACTIONS);
    ByteWriter w = byte_writer(buffer.data(), buffer.size());
    turn_message_write(&w, actions.data(), uint32_t(actions.size()));
    EXPECT_FALSE(w.error) << w.message;
    return written(buffer, w);
}

TEST(TurnMessage, EmptyTurnIsFourZeroBytes)
{
    EXPECT_EQ(turn_bytes({}), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(TurnMessage, OneMoveIsThirteenBytes)
{
    // Four bytes of count, then nine per action: one for the kind and two for each of the four
    // coordinates, low byte first.
    EXPECT_EQ(turn_bytes({move(2, 3, 3, 3)}), (std::vector<uint8_t>{1, 0, 0, 0, 1, 2, 0, 3, 0, 3, 0, 3, 0}));
    // 258 is 1 * 256 + 2 and so becomes the bytes 2, 1. The writer takes coordinates no grid here
    // would hold; only the reader checks them.
    EXPECT_EQ(turn_bytes({attack(258, 1, 0, 65535)}), (std::vector<uint8_t>{1, 0, 0, 0, 2, 2, 1, 1, 0, 0, 0, 255, 255}));
}

TEST(TurnMessage, ReadyIsFiveLettersWithoutTerminator)
{
    ASSERT_EQ(READY_MESSAGE_SIZE, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(READY_MESSAGE), READY_MESSAGE_SIZE), "READY");
}

TEST(TurnMessage, FullTurnIs904BytesAndWritingOverflowIsTheWritersOwn)
{
    std::vector<Action> full(MAX_ACTIONS, attack(1, 1, 1, 2));
    // 4 + 100 * 9 = 904.
    EXPECT_EQ(turn_bytes(full).size(), 904u);

    // The count takes 4 bytes, the first kind 1 and three coordinates 6, which makes 11. The
    // fourth coordinate needs two bytes and finds one, so the failure names a u16.
    uint8_t buffer[12];
    ByteWriter w = byte_writer(buffer, sizeof buffer);
    turn_message_write(&w, full.data(), 2);
    EXPECT_STREQ(w.message, "Ran out of space (writing u16)");
}

// The receiver's game: 5 x 5 with a hole at (2, 2).
class TurnRead : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game);
        set_up_game(game.get(), 5, 5, {});
        // Both coordinates of the hole are 2, so index 12 is the same cell whichever of them
        // counts the rows.
        game->tiles[2 * 5 + 2] = 0;
        game->turn_points = 150;
        // A non-zero pattern keeps entries the reader never wrote from passing for zeroed actions.
        memset(list, 0xEE, sizeof list);
    }
    // Reads `in` into `list`; the reader's message, empty on success.
    std::string read(const Bytes &in)
    {
        ByteReader r = in.reader();
        count = turn_message_read(&r, game.get(), list);
        // The error flag and the message text must agree, so callers may test either one.
        EXPECT_EQ(r.error, r.message[0] != 0);
        if (r.error) {
            EXPECT_EQ(count, 0u) << "a refused message reads as no actions";
        }
        return r.message;
    }
    Bytes message(const std::vector<Action> &actions) { return Bytes{turn_bytes(actions)}; }
    Zeroed<Game> game = zeroed<Game>();
    Action list[MAX_ACTIONS];
    uint32_t count = 0;
};

TEST_F(TurnRead, AcceptsAValidListAndIgnoresTrailingBytes)
{
    const std::vector<Action> sent = {move(1, 1, 1, 2), attack(1, 1, 1, 2), move(1, 2, 1, 3)};
    // Five extra bytes follow the third action; the count alone decides where reading stops.
    ASSERT_EQ(read(message(sent).u8(0xFF).u32(77)), "");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::vector<Action>(list, list + count), sent);

    ASSERT_EQ(read(message({})), "");
    EXPECT_EQ(count, 0u);
}

TEST_F(TurnRead, BudgetIsTheReceiversTurnPoints)
{
    const std::vector<Action> three = {move(0, 0, 0, 1), move(1, 1, 1, 2), attack(3, 3, 3, 4)};
    game->turn_points = 150;
    EXPECT_EQ(read(message(three)), "");
    // The three actions together cost more than 120 and at most 150, while the two moves alone fit
    // into 120.
    game->turn_points = 120;
    EXPECT_EQ(read(message(three)), "Other player did more actions than they can afford!");
    EXPECT_EQ(read(message({three[0], three[1]})), "");
    game->turn_points = 0;
    // An empty turn costs nothing, so it passes even with no points.
    EXPECT_EQ(read(message({})), "");
}

struct RefusedTurn {
    std::string name;
    Bytes in;
    std::string message;
};

TEST_F(TurnRead, RefusesEachProblemWithItsMessage)
{
    Bytes hundred_and_one;
    // All 101 actions are really present, so the refusal must come from the count and not from
    // missing data.
    hundred_and_one.u32(101);
    for (int i = 0; i < 101; i++)
        hundred_and_one.u8(ACTION_ATTACK).u16(1).u16(1).u16(1).u16(2);
    // The cases go from cut-off data through bad positions to broken rules. Unknown kinds are
    // refused with the budget message although 150 points are available. Rule failures name the
    // zero-based index of the offending action: the second move from (3, 3) is #2.
    const RefusedTurn cases[] = {
        {"three bytes", Bytes{{0, 0, 0}}, "Nothing left to read (reading u32)."},
        {"count of 101", hundred_and_one, "Too many actions (101)."},
        {"count of 4294967295", Bytes{}.u32(0xFFFFFFFF), "Too many actions (4294967295)."},
        {"no first action", Bytes{}.u32(1), "Nothing left to read (reading u8)."},
        {"ends after the kind", Bytes{}.u32(1).u8(ACTION_MOVE), "Nothing left to read (reading u16)."},
        {"ends inside the target", Bytes{}.u32(1).u8(ACTION_MOVE).u16(1).u16(1).u16(1).u8(2),
         "Nothing left to read (reading u16)."},
        {"ends before the second action", Bytes{}.u32(2).u8(ACTION_MOVE).u16(1).u16(1).u16(1).u16(2),
         "Nothing left to read (reading u8)."},
        {"start outside the grid", Bytes{}.u32(1).u8(ACTION_MOVE).u16(5).u16(0).u16(4).u16(0),
         "Invalid hex position. Got (5, 0), but the grid size is 5x5."},
        {"target outside the grid", Bytes{}.u32(1).u8(ACTION_ATTACK).u16(4).u16(4).u16(4).u16(5),
         "Invalid hex position. Got (4, 5), but the grid size is 5x5."},
        {"kind 0", Bytes{}.u32(1).u8(ACTION_NONE).u16(1).u16(1).u16(1).u16(2),
         "Other player did more actions than they can afford!"},
        {"kind 3", Bytes{}.u32(1).u8(3).u16(1).u16(1).u16(1).u16(2),
         "Other player did more actions than they can afford!"},
        {"not adjacent", message({move(0, 0, 0, 2)}), "Illegal action (action #0)."},
        {"into the hole", message({move(1, 1, 1, 2), attack(2, 1, 2, 2)}), "Illegal action (action #1)."},
        {"second move from a cell", message({move(3, 3, 3, 4), attack(0, 0, 0, 1), move(3, 3, 3, 2)}),
         "Illegal action (action #2)."},
    };
    for (const RefusedTurn &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.in), c.message);
    }
}

TEST_F(TurnRead, BadPositionIsRefusedEvenWhenItReadsAsAValidAction)
{
    // the bad target reads as (0, 0), which neighbours (0, 1): the message is refused all the same
    Bytes in;
    // The start (0, 1) is inside the grid, so only the target can cause the refusal.
    in.u32(1).u8(ACTION_ATTACK).u16(0).u16(1).u16(7).u16(7);
    EXPECT_EQ(read(in), "Invalid hex position. Got (7, 7), but the grid size is 5x5.");
}

}  // namespace
