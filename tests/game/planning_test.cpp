// Planning a turn: which actions are valid, what queueing charges and
// refuses, the refunds, the hand-over between players, the end of a turn and
// the winner.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/rules_support.h"

namespace {

// One action to judge against the actions queued before it; `earlier` stands for the player's list
// at that moment.
struct ValidCase {
    const char *name;
    Action action;
    std::vector<Action> earlier;
    bool want;
};

// A 4 x 4 grid with a hole at (2, 2).
const ValidCase kValid[] = {
    {"move to a neighbour", move(1, 1, 1, 2), {}, true},
    {"attack to a neighbour", attack(1, 1, 2, 1), {}, true},
    {"odd column reaches the row above", move(1, 1, 0, 2), {}, true},
    {"even column does not", move(0, 1, 1, 2), {}, false},
    {"no kind", {ACTION_NONE, {1, 1}, {1, 2}}, {}, false},
    {"unknown kind", {3, {1, 1}, {1, 2}}, {}, false},
    {"not adjacent", move(0, 0, 0, 2), {}, false},
    {"to itself", attack(1, 1, 1, 1), {}, false},
    {"from a hole", move(2, 2, 2, 1), {}, false},
    {"into a hole", attack(2, 1, 2, 2), {}, false},
    {"from outside the grid", move(4, 0, 3, 0), {}, false},
    {"to outside the grid", move(3, 3, 3, 4), {}, false},
    {"to the column past the grid", move(3, 0, 4, 0), {}, false},
    {"second move from a cell", move(1, 1, 1, 0), {attack(0, 0, 1, 0), move(1, 1, 1, 2)}, false},
    {"move after an attack from the cell", move(1, 1, 1, 0), {attack(1, 1, 1, 2)}, true},
    {"second attack from a cell", attack(1, 1, 1, 0), {attack(1, 1, 1, 2)}, true},
};

TEST(ActionValid, MatchesTable)
{
    Zeroed<Game> game = zeroed<Game>();
    // No zelks are placed, yet moves and attacks come out valid: validity depends on the tiles,
    // the distance and the earlier actions, not on who stands on the cell.
    set_up_game(game.get(), 4, 4, {});
    // Row 2, column 2 of a grid 4 wide, index 10.
    game->tiles[2 * 4 + 2] = 0;
    for (const ValidCase &c : kValid) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(action_valid(game.get(), &c.action, c.earlier.data(), uint32_t(c.earlier.size())), c.want);
    }
}

// The conflicting move from (1, 1) sits in the second slot, so it counts only when the count is 2.
// Entries past the count may be left over from earlier and must not matter.
TEST(ActionValid, LooksOnlyAtTheFirstCountEntries)
{
    Zeroed<Game> game = zeroed<Game>();
    set_up_game(game.get(), 4, 4, {});
    Action list[2] = {attack(0, 0, 0, 1), move(1, 1, 1, 2)};
    Action again = move(1, 1, 1, 0);
    EXPECT_TRUE(action_valid(game.get(), &again, list, 1));
    EXPECT_FALSE(action_valid(game.get(), &again, list, 2));
}

TEST(ActionCost, FiftyForMovesAndAttacksOnly)
{
    EXPECT_EQ(action_cost(ACTION_MOVE), 50u);
    EXPECT_EQ(action_cost(ACTION_ATTACK), 50u);
    // The largest 32-bit value, a price that no purse in these tests could pay.
    EXPECT_EQ(action_cost(ACTION_NONE), 4294967295u);
    EXPECT_EQ(action_cost(3), 4294967295u);
}

// Planning player 0's turn on a 5 x 5 grid of tiles.
class Planning : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game_);
        set_up_game(game(), 5, 5, {});
        // `turn_points` is the budget of a whole turn, `points` what is left of it. Most tests
        // below follow the purse from 150 in steps of 50.
        game()->turn_points = 150;
        game()->points = 150;
    }
    Game *game() { return game_.get(); }
    // Queues `action` as the pending action; true when it joined the list.
    // What became of it is kept in `result`.
    bool queue(const Action &action)
    {
        // Follows the controlled player, so a test that switches players watches the right list.
        uint32_t *count = &game()->action_counts[game()->controlled_player];
        uint32_t before = *count;
        game()->pending = action;
        result = queue_pending_action(game());
        // The pending action is used up whatever the outcome, so a refused one is not tried again.
        EXPECT_EQ(game()->pending.kind, ACTION_NONE);
        // Ties the result to the list: QUEUE_ADDED exactly when the count grew.
        EXPECT_EQ(result == QUEUE_ADDED, *count > before);
        return *count > before;
    }
    Zeroed<Game> game_ = zeroed<Game>();
    QueueResult result = QUEUE_ADDED;
};

TEST_F(Planning, SameActionTwiceIsChargedOnce)
{
    EXPECT_TRUE(queue(move(1, 1, 1, 2)));
    EXPECT_FALSE(queue(move(1, 1, 1, 2)));  // a second move from the cell
    // A repeated move already breaks the rule of one move per cell, so it is invalid; only a
    // repeated attack gets as far as being called a duplicate.
    EXPECT_EQ(result, QUEUE_INVALID);
    EXPECT_TRUE(queue(attack(1, 1, 2, 1)));
    EXPECT_FALSE(queue(attack(1, 1, 2, 1)));
    EXPECT_EQ(result, QUEUE_DUPLICATE);
    // 150 - 50 - 50: the two refusals cost nothing.
    EXPECT_EQ(game()->points, 50u);
}

// Here the target differs from that of the first move; the shared starting cell is enough to
// refuse it.
TEST_F(Planning, SecondMoveFromACellIsDroppedSilently)
{
    EXPECT_TRUE(queue(move(1, 1, 1, 2)));
    EXPECT_FALSE(queue(move(1, 1, 2, 1)));
    EXPECT_EQ(result, QUEUE_INVALID);
    EXPECT_EQ(game()->points, 100u);
}

TEST_F(Planning, MoveAndAttackFromOneCellAreBothQueued)
{
    EXPECT_TRUE(queue(move(1, 1, 1, 2)));
    EXPECT_TRUE(queue(attack(1, 1, 2, 1)));
    EXPECT_TRUE(queue(attack(1, 1, 1, 2)));  // an attack differs from the move to the same cell
    // Three actions use up the 150 exactly, so an action may take the last points.
    EXPECT_EQ(game()->points, 0u);
    EXPECT_EQ(list_of(game(), 0), (std::vector<Action>{move(1, 1, 1, 2), attack(1, 1, 2, 1), attack(1, 1, 1, 2)}));
    EXPECT_EQ(game()->action_counts[1], 0u);
}

TEST_F(Planning, QueuesIntoTheControlledPlayersList)
{
    game()->controlled_player = 1;
    EXPECT_TRUE(queue(move(1, 1, 1, 2)));
    EXPECT_EQ(game()->action_counts[0], 0u);
    EXPECT_EQ(list_of(game(), 1), (std::vector<Action>{move(1, 1, 1, 2)}));
}

TEST_F(Planning, FullListReportsOnlyValidActions)
{
    // A large purse leaves the full list as the only thing that can refuse a valid action.
    game()->points = 100000;
    game()->action_counts[0] = MAX_ACTIONS;
    // Attacks fill the list, since a move among them could make a new move from its cell invalid
    // and hide the result being tested.
    for (int i = 0; i < MAX_ACTIONS; i++)
        game()->actions[0][i] = attack(0, 0, 0, 1);

    // validity is tested before the count
    EXPECT_FALSE(queue(move(0, 0, 3, 3)));
    EXPECT_EQ(result, QUEUE_INVALID);

    EXPECT_FALSE(queue(move(2, 2, 2, 3)));
    // This move is valid in itself, so the check gets as far as the count; neither the purse nor
    // the list changes.
    EXPECT_EQ(result, QUEUE_FULL);
    EXPECT_EQ(game()->points, 100000u);
    EXPECT_EQ(game()->action_counts[0], uint32_t(MAX_ACTIONS));
}

TEST_F(Planning, OutOfPointsUntilAnUndo)
{
    // One point short of two actions: the first leaves 49, which is less than the 50 the next one
    // costs.
    game()->points = 99;
    EXPECT_TRUE(queue(move(1, 1, 1, 2)));
    EXPECT_EQ(game()->points, 49u);

    EXPECT_FALSE(queue(attack(3, 3, 3, 4)));
    EXPECT_EQ(result, QUEUE_NO_POINTS);
    EXPECT_EQ(game()->points, 49u);

    // Takes the action off the list and gives its 50 points back, 49 + 50 = 99. With an empty list
    // it must not pay anything out.
    undo_last_action(game());
    EXPECT_EQ(game()->points, 99u);
    EXPECT_EQ(game()->action_counts[0], 0u);
    undo_last_action(game());  // nothing left to undo
    EXPECT_EQ(game()->points, 99u);
}

TEST_F(Planning, InvalidActionsAreDroppedSilently)
{
    // In turn: no kind, too far away, an unset target, and a target in row 5 of a grid whose last
    // row is 4.
    const Action invalid[] = {
        {ACTION_NONE, {1, 1}, {1, 2}},
        move(1, 1, 3, 3),
        move(1, 1, HEX_UNSET.x, HEX_UNSET.y),  // a pending action whose target was never chosen
        attack(4, 4, 4, 5),
    };
    game()->points = 0;  // not even the purse is looked at
    for (const Action &a : invalid) {
        SCOPED_TRACE(testing::Message() << a);
        EXPECT_FALSE(queue(a));
        EXPECT_EQ(result, QUEUE_INVALID);
    }
}

TEST_F(Planning, CancelRemovesEveryActionTouchingTheCellByRefund)
{
    ASSERT_TRUE(queue(move(1, 1, 1, 2)));    // ends on (1, 2)
    ASSERT_TRUE(queue(attack(3, 3, 3, 4)));
    ASSERT_TRUE(queue(move(1, 2, 1, 3)));    // starts on (1, 2)
    ASSERT_EQ(game()->points, 0u);

    // The move in slot 0 goes first and the last move takes its place; that one touches (1, 2) too
    // and goes as well. Two refunds of 50 make 100.
    cancel_actions_at(game(), {1, 2});
    EXPECT_EQ(game()->points, 100u);
    // removal by swap: the attack is all that is left
    EXPECT_EQ(list_of(game(), 0), (std::vector<Action>{attack(3, 3, 3, 4)}));

    // No action touches this cell, so nothing is removed or refunded.
    cancel_actions_at(game(), {0, 0});
    EXPECT_EQ(game()->points, 100u);
}

TEST_F(Planning, CancelExaminesTheSwappedInEntry)
{
    game()->points = 1000;
    ASSERT_TRUE(queue(attack(2, 2, 2, 3)));
    ASSERT_TRUE(queue(move(0, 0, 0, 1)));
    ASSERT_TRUE(queue(attack(3, 3, 3, 2)));
    ASSERT_TRUE(queue(move(2, 2, 2, 1)));  // swapped into slot 0, then removed too

    // Four actions left 800 points. Removing slot 0 brings in the move from (2, 2), which must be
    // looked at before going on; removing that brings in the attack from (3, 3). Two refunds give
    // 900.
    cancel_actions_at(game(), {2, 2});
    EXPECT_EQ(game()->points, 900u);
    EXPECT_EQ(list_of(game(), 0), (std::vector<Action>{attack(3, 3, 3, 2), move(0, 0, 0, 1)}));
}

// A new move from a cell replaces the old one: only that move is refunded.
TEST_F(Planning, CancelMoveFromTakesOnlyTheMoveFromTheCell)
{
    ASSERT_TRUE(queue(move(1, 1, 1, 2)));
    ASSERT_TRUE(queue(attack(1, 1, 2, 1)));   // from the cell, but an attack
    ASSERT_TRUE(queue(move(2, 1, 1, 1)));     // into the cell
    ASSERT_EQ(game()->points, 0u);

    cancel_move_from(game(), {1, 1});
    EXPECT_EQ(game()->points, 50u);
    // The move into the cell was last and fills the gap in slot 0, which is why it now stands
    // before the attack.
    EXPECT_EQ(list_of(game(), 0), (std::vector<Action>{move(2, 1, 1, 1), attack(1, 1, 2, 1)}));

    cancel_move_from(game(), {1, 1});  // nothing left to take
    EXPECT_EQ(game()->points, 50u);
}

TEST_F(Planning, ClearGivesTheWholeBudgetBack)
{
    ASSERT_TRUE(queue(move(1, 1, 1, 2)));
    // Refunding the one action would give 57; the expected 150 shows that the purse is set to
    // `turn_points` instead.
    game()->points = 7;  // whatever was spent
    clear_actions(game());
    EXPECT_EQ(game()->action_counts[0], 0u);
    EXPECT_EQ(game()->points, 150u);
}

TEST(EndPlanning, HandsOverThenStartsTheResolution)
{
    Zeroed<Game> game = zeroed<Game>();
    set_up_game(game.get(), 5, 5, {});
    game->turn_points = 150;
    game->points = 20;
    // A value other than zero, so that the reset at the start of the resolution can be seen.
    game->step_timer = 0.7f;
    game->pending = move(1, 1, 1, 2);

    // Player 0 is done: player 1 takes over with a full purse of 150 in place of the 20 left, and
    // the action still pending is dropped.
    end_planning(game.get());
    EXPECT_EQ(game->controlled_player, 1);
    EXPECT_EQ(game->points, 150u);
    EXPECT_EQ(game->turn_state, uint32_t(TURN_PLANNING));
    EXPECT_EQ(game->pending.kind, ACTION_NONE);

    game->points = 0;
    game->pending = attack(1, 1, 1, 2);
    // The last player is done, so nobody controls the game while the turn resolves. The purse
    // stays at 0; finish_turn() is what fills it again.
    end_planning(game.get());
    EXPECT_EQ(game->controlled_player, NO_PLAYER);
    EXPECT_EQ(game->turn_state, uint32_t(TURN_RESOLVING));
    EXPECT_EQ(game->step_timer, 0.0f);
    EXPECT_EQ(game->pending.kind, ACTION_NONE);
    EXPECT_EQ(game->points, 0u);
}

// The budget before the turn ends, the change applied to it, and the budget expected afterwards.
struct TurnPointsCase {
    uint16_t points;
    int16_t increment;
    uint16_t want;
};

// Results are held within 0..10000. The sum has to be made in a wider type than the 16-bit field:
// 10 - 25 would wrap to 65521 there instead of ending at 0.
const TurnPointsCase kTurnPoints[] = {
    {150, 25, 175},
    {9990, 25, 10000},   // 10 below the maximum
    {9975, 25, 10000},   // exactly reaches it
    {9974, 25, 9999},
    {10000, 10000, 10000},
    {10, -25, 0},
    {25, -25, 0},
    {26, -25, 1},
    {0, -10000, 0},
    {10000, -10000, 0},
    {300, 0, 300},
};

TEST(FinishTurn, GrowsThePointsWithinTheLimits)
{
    Zeroed<Game> game = zeroed<Game>();
    for (const TurnPointsCase &c : kTurnPoints) {
        SCOPED_TRACE(testing::Message() << c.points << " + " << c.increment);
        // Each player has an action queued, so the check that both lists are empty afterwards
        // proves something. Setting up again for each row also undoes what the previous one
        // changed.
        set_up_game(game.get(), 3, 3, {}, {move(0, 0, 0, 1)}, {attack(1, 1, 1, 2)});
        game->turn_points = c.points;
        game->turn_points_increment = c.increment;
        game->turn_state = TURN_RESOLVING;
        // The state a hot-seat resolution leaves behind, from which planning must return to player
        // 0.
        game->controlled_player = NO_PLAYER;
        finish_turn(game.get());
        EXPECT_EQ(game->turn_points, c.want);
        EXPECT_EQ(game->points, c.want);
        EXPECT_EQ(game->turn_state, uint32_t(TURN_PLANNING));
        EXPECT_EQ(game->action_counts[0] + game->action_counts[1], 0u);
        EXPECT_EQ(game->controlled_player, 0);
    }
}

// In a network game each side plans for one player only, so control does not go back to player 0
// after a turn.
TEST(FinishTurn, NetworkGameKeepsTheLocalPlayer)
{
    Zeroed<Game> game = zeroed<Game>();
    set_up_game(game.get(), 3, 3, {});
    game->mode = MODE_NETWORK;
    game->controlled_player = 1;
    finish_turn(game.get());
    EXPECT_EQ(game->controlled_player, 1);
}

TEST(FinishTurn, PointsRunningOutMakeTheArmiesCount)
{
    Zeroed<Game> game = zeroed<Game>();
    set_up_game(game.get(), 3, 3, {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}});
    game->turn_points = 10;
    game->turn_points_increment = -25;
    // 10 points are still there this turn, so the larger army does not win yet. After
    // finish_turn() 10 - 25 is held at 0 and cannot grow again, and player 1 wins by two zelks to
    // one.
    EXPECT_EQ(game_winner(game.get()), WINNER_NONE);
    finish_turn(game.get());
    EXPECT_EQ(game->turn_points, 0);
    EXPECT_EQ(game_winner(game.get()), 1);
}

// Army sizes, points and increment, with the winner expected: a player's number, WINNER_DRAW or
// WINNER_NONE.
struct WinnerCase {
    uint32_t zelks0, zelks1;
    uint16_t turn_points;
    int16_t increment;
    uint8_t want;
};

const WinnerCase kWinner[] = {
    // points still to come: only the last player standing wins
    {3, 2, 150, 25, WINNER_NONE},
    {3, 0, 150, 25, 0},
    {0, 1, 150, 25, 1},
    {0, 0, 150, 25, WINNER_DRAW},
    {2, 5, 0, 25, WINNER_NONE},      // empty now, but points grow again
    {2, 5, 10, -25, WINNER_NONE},    // still points this turn
    // no points ever again: the larger army wins
    {3, 2, 0, 0, 0},
    {2, 3, 0, 0, 1},
    {2, 2, 0, 0, WINNER_DRAW},
    {0, 0, 0, -25, WINNER_DRAW},
    {0, 1, 0, -10000, 1},
};

TEST(GameWinner, MatchesTable)
{
    Zeroed<Game> game = zeroed<Game>();
    for (const WinnerCase &c : kWinner) {
        SCOPED_TRACE(testing::Message() << c.zelks0 << " vs " << c.zelks1 << ", " << c.turn_points << " + "
                                        << c.increment);
        // the players' zelks alternate in the list while both have some left
        std::vector<Placed> zelks;
        uint32_t left[PLAYER_COUNT] = {c.zelks0, c.zelks1};
        for (uint16_t x = 0; left[0] + left[1] > 0; x++) {
            // Even columns go to player 0 and odd ones to player 1 until one side runs out, then
            // the other takes the rest: 2 against 5 gives 0, 1, 0, 1, 1, 1, 1. Mixing them keeps
            // the count from relying on the players' zelks being grouped.
            uint8_t p = (x % 2 == 0 && left[0] > 0) || left[1] == 0 ? 0 : 1;
            left[p]--;
            zelks.push_back({x, 0, p});
        }
        // A single row of 10 is wide enough, as the largest case places 7 zelks, each in its own
        // column.
        set_up_game(game.get(), 10, 1, zelks);
        game->turn_points = c.turn_points;
        game->turn_points_increment = c.increment;
        EXPECT_EQ(game_winner(game.get()), c.want);
    }
}

}  // namespace
