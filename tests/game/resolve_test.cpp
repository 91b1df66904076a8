// Resolving a turn: single move and attack steps, whole turns, and the pace
// of the steps against the frame time.
#include <gtest/gtest.h>

#include "tests/game/rules_support.h"

namespace {

// Every case plays on an 8 x 8 grid of tiles. Zelks and lists are given in
// list order, and so are the expectations, which makes swap removal visible.
struct StepCase {
    const char *name;
    // Cell and player of each zelk before the step, in list order.
    std::vector<Placed> zelks;
    // The queued actions of player 0 and of player 1. A step works on them in place, so their
    // order decides which claim counts as the first.
    std::vector<Action> list0, list1;
    std::vector<Placed> want_zelks;
    // What is still queued afterwards. An action that found no zelk to carry it out stays, while a
    // refused move is gone just like one that succeeded.
    std::vector<Action> want_list0, want_list1;
    // The expected result of the step: whether a zelk moved or died. Using up a refused move is
    // not a change, so a case can empty its lists and still expect false.
    bool want_changed;
};

// Plays prepared boards through the real resolution. Each test gets its own zeroed game and arena,
// but the table tests run all their cases on one game, so a case must be set up in full before it
// is stepped and compared.
class Resolve : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use both pointers
    // without checking them again.
    void SetUp() override { ASSERT_TRUE(game && scratch); }
    void set_up(const StepCase &c) { set_up_game(game.get(), 8, 8, c.zelks, c.list0, c.list1); }
    // Compares in list order, without sorting. A step that leaves the right zelks or actions in
    // another order fails, since that order decides later ties.
    void expect_outcome(const StepCase &c)
    {
        EXPECT_EQ(zelks_of(game.get()), c.want_zelks);
        EXPECT_EQ(list_of(game.get(), 0), c.want_list0);
        EXPECT_EQ(list_of(game.get(), 1), c.want_list1);
    }
    // Picks the phase by hand, so one step can be tested without timers or the step that would
    // come before it. The check for an empty arena holds only if the arena was empty at the start;
    // a test with a part-used arena has to call resolve_step itself.
    bool step(uint8_t phase)
    {
        game->step_phase = phase;
        bool changed = resolve_step(game.get(), scratch.get());
        EXPECT_EQ(scratch->top, 0u) << "the step gives its scratch back";
        return changed;
    }
    // Resolves from the start of the resolution to the next planning phase.
    void resolve_turn()
    {
        // Enters the resolution directly instead of ending the planning of both players, so the
        // lists are resolved exactly as the test wrote them.
        game->turn_state = TURN_RESOLVING;
        game->step_timer = 0;
        // A frame of 1.5 s is longer than the 1 s interval, so no call merely waits. The bound of
        // 1000 calls turns a turn that never ends into a failure instead of a hang.
        for (int i = 0; i < 1000 && game->turn_state == TURN_RESOLVING; i++)
            resolve_update(game.get(), scratch.get(), 1.5f);
        ASSERT_EQ(game->turn_state, uint32_t(TURN_PLANNING));
    }
    Zeroed<Game> game = zeroed<Game>();
    Zeroed<ScratchArena> scratch = zeroed<ScratchArena>();
};

// Neighbours used below: (x, y) and (x, y +- 1) always; in an even column x
// also (x +- 1, y - 1) and (x +- 1, y); in an odd column (x +- 1, y) and (x +- 1, y + 1).
const StepCase kMoveSteps[] = {
    {"a lone zelk moves one cell",
     {{1, 1, 0}}, {move(1, 1, 1, 2)}, {},
     {{1, 2, 0}}, {}, {}, true},
    {"each player moves only its own zelks; a move without one stays queued",
     {{1, 1, 1}, {3, 3, 0}}, {move(1, 1, 1, 2), move(5, 5, 5, 6)}, {move(3, 3, 3, 4)},
     {{1, 1, 1}, {3, 3, 0}}, {move(1, 1, 1, 2), move(5, 5, 5, 6)}, {move(3, 3, 3, 4)}, false},
    {"attacks are left to the attack step",
     {{1, 1, 0}}, {attack(1, 1, 1, 2), move(1, 1, 2, 1)}, {},
     {{2, 1, 0}}, {attack(1, 1, 1, 2)}, {}, true},
    {"a chain follows its head into the cell it leaves",
     {{2, 1, 0}, {2, 2, 1}, {2, 3, 0}}, {move(2, 1, 2, 2), move(2, 3, 2, 4)}, {move(2, 2, 2, 3)},
     {{2, 2, 0}, {2, 3, 1}, {2, 4, 0}}, {}, {}, true},
    {"a chain queued tail first moves all the same",
     {{2, 1, 0}, {2, 2, 0}, {2, 3, 0}}, {move(2, 3, 2, 4), move(2, 2, 2, 3), move(2, 1, 2, 2)}, {},
     {{2, 2, 0}, {2, 3, 0}, {2, 4, 0}}, {}, {}, true},
    {"two zelks swap cells",
     {{2, 2, 0}, {2, 3, 1}}, {move(2, 2, 2, 3)}, {move(2, 3, 2, 2)},
     {{2, 3, 0}, {2, 2, 1}}, {}, {}, true},
    {"three zelks rotate",
     {{2, 2, 0}, {3, 2, 1}, {2, 3, 0}}, {move(2, 2, 3, 2), move(2, 3, 2, 2)}, {move(3, 2, 2, 3)},
     {{3, 2, 0}, {2, 3, 1}, {2, 2, 0}}, {}, {}, true},
    {"a zelk without a move refuses the way in, and the queue behind it waits",
     {{3, 4, 1}, {3, 3, 0}, {3, 2, 0}, {3, 1, 1}, {5, 5, 0}},
     {move(3, 3, 3, 4), move(3, 2, 3, 3), move(5, 5, 5, 6)}, {move(3, 1, 3, 2)},
     {{3, 4, 1}, {3, 3, 0}, {3, 2, 0}, {3, 1, 1}, {5, 6, 0}}, {}, {}, true},
    {"a refused move is used up",
     {{3, 4, 1}, {3, 3, 0}}, {move(3, 3, 3, 4)}, {},
     {{3, 4, 1}, {3, 3, 0}}, {}, {}, false},
    {"three-way contest: both claims stay, and the cell stays closed to a third",
     {{1, 1, 0}, {1, 3, 1}, {0, 2, 1}}, {move(1, 1, 1, 2)}, {move(1, 3, 1, 2), move(0, 2, 1, 2)},
     {{1, 1, 0}, {1, 3, 1}, {0, 2, 1}}, {}, {}, false},
    {"a contest holds whoever queued behind either claimant",
     {{1, 1, 0}, {1, 3, 1}, {1, 0, 0}, {1, 4, 1}},
     {move(1, 1, 1, 2), move(1, 0, 1, 1)}, {move(1, 4, 1, 3), move(1, 3, 1, 2)},
     {{1, 1, 0}, {1, 3, 1}, {1, 0, 0}, {1, 4, 1}}, {}, {}, false},
    {"D into B's cell while B heads for a cell A claimed first: all stay",
     {{4, 5, 0}, {4, 3, 1}, {4, 2, 0}}, {move(4, 5, 4, 4), move(4, 2, 4, 3)}, {move(4, 3, 4, 4)},
     {{4, 5, 0}, {4, 3, 1}, {4, 2, 0}}, {}, {}, false},
    {"the occupant's refusal in a contest blocks the zelk moving in",
     {{5, 2, 0}, {5, 4, 1}, {5, 1, 0}}, {move(5, 2, 5, 3), move(5, 1, 5, 2)}, {move(5, 4, 5, 3)},
     {{5, 2, 0}, {5, 4, 1}, {5, 1, 0}}, {}, {}, false},
    {"a claim after the occupant lost a contest is refused as well",
     {{5, 2, 0}, {5, 4, 1}, {5, 1, 1}}, {move(5, 2, 5, 3)}, {move(5, 4, 5, 3), move(5, 1, 5, 2)},
     {{5, 2, 0}, {5, 4, 1}, {5, 1, 1}}, {}, {}, false},
    {"a path of two moves takes one cell; the second waits for the zelk",
     {{1, 1, 0}}, {move(1, 2, 1, 3), move(1, 1, 1, 2)}, {},
     {{1, 2, 0}}, {move(1, 2, 1, 3)}, {}, true},
    {"the same path queued in order: the swapped-in move is examined and kept",
     {{1, 1, 0}}, {move(1, 1, 1, 2), move(1, 2, 1, 3)}, {},
     {{1, 2, 0}}, {move(1, 2, 1, 3)}, {}, true},
    {"used moves leave the list by swap",
     {{1, 1, 0}, {6, 1, 0}}, {move(1, 1, 1, 2), move(4, 4, 4, 5), move(6, 6, 6, 7), move(6, 1, 6, 2)}, {},
     {{1, 2, 0}, {6, 2, 0}}, {move(6, 6, 6, 7), move(4, 4, 4, 5)}, {}, true},
};

// The list expectations depend on swap removal. In the last case the first move is used up and the
// fourth takes its slot, is examined there and used up too; then the third takes the slot and
// stays. That leaves the move from (6, 6) ahead of the one from (4, 4), the reverse of how they
// were queued.
TEST_F(Resolve, MoveStepMatchesTable)
{
    for (const StepCase &c : kMoveSteps) {
        SCOPED_TRACE(c.name);
        set_up(c);
        // A wrong result here is not fatal, so the board and lists of the same case are still
        // compared and the remaining cases still run.
        EXPECT_EQ(step(STEP_MOVE), c.want_changed);
        expect_outcome(c);
    }
}

// The last case removes three dead of six. The zelk at (0, 0) is replaced by the last one, from
// (2, 1), which is dead too and is replaced by the one at (0, 1). The one at (5, 0) is by then the
// last and just drops off, which leaves (0, 1), (2, 0), (4, 0).
const StepCase kAttackSteps[] = {
    {"an attack kills its target",
     {{1, 1, 0}, {1, 2, 1}}, {attack(1, 1, 1, 2)}, {},
     {{1, 1, 0}}, {}, {}, true},
    {"two zelks attacking each other both die",
     {{1, 1, 0}, {1, 2, 1}, {5, 5, 0}}, {attack(1, 1, 1, 2)}, {attack(1, 2, 1, 1)},
     {{5, 5, 0}}, {}, {}, true},
    {"a zelk killed in the step still strikes",
     {{1, 1, 0}, {1, 2, 1}, {1, 3, 0}}, {attack(1, 1, 1, 2)}, {attack(1, 2, 1, 3)},
     {{1, 1, 0}}, {}, {}, true},
    {"a player can kill an own zelk",
     {{1, 1, 0}, {1, 2, 0}}, {attack(1, 1, 1, 2)}, {},
     {{1, 1, 0}}, {}, {}, true},
    {"two attacks on one target kill it once",
     {{1, 1, 0}, {1, 2, 1}, {1, 3, 0}}, {attack(1, 1, 1, 2), attack(1, 3, 1, 2)}, {},
     {{1, 1, 0}, {1, 3, 0}}, {}, {}, true},
    {"without attacker, own attacker or target an attack waits",
     {{1, 1, 1}, {3, 3, 0}}, {attack(1, 1, 1, 2), attack(3, 3, 3, 4), attack(6, 6, 6, 5)}, {},
     {{1, 1, 1}, {3, 3, 0}}, {attack(1, 1, 1, 2), attack(3, 3, 3, 4), attack(6, 6, 6, 5)}, {}, false},
    {"moves are left to the move step",
     {{1, 1, 0}, {1, 2, 1}}, {move(1, 1, 2, 1)}, {move(1, 2, 1, 3)},
     {{1, 1, 0}, {1, 2, 1}}, {move(1, 1, 2, 1)}, {move(1, 2, 1, 3)}, false},
    {"the dead leave the zelk list by swap, and a swapped-in dead one too",
     {{0, 0, 0}, {2, 0, 1}, {4, 0, 0}, {5, 0, 1}, {0, 1, 0}, {2, 1, 1}},
     {attack(0, 1, 0, 0), attack(4, 0, 4, 1), attack(4, 0, 5, 0)}, {attack(2, 0, 1, 0), attack(2, 0, 2, 1)},
     {{0, 1, 0}, {2, 0, 1}, {4, 0, 0}}, {attack(4, 0, 4, 1)}, {attack(2, 0, 1, 0)}, true},
};

// A target stays on the board until all attacks of the step are done. That is why mutual attacks
// kill both zelks, and why a second attack on the same target is used up rather than left waiting.
TEST_F(Resolve, AttackStepMatchesTable)
{
    for (const StepCase &c : kAttackSteps) {
        SCOPED_TRACE(c.name);
        set_up(c);
        EXPECT_EQ(step(STEP_ATTACK), c.want_changed);
        expect_outcome(c);
    }
}

// Whole turns: the expected lists are empty, since a turn drops what never applied.
const StepCase kTurns[] = {
    {"a path of three moves walks the whole way",
     {{1, 1, 0}}, {move(1, 1, 1, 2), move(1, 2, 1, 3), move(1, 3, 1, 4)}, {},
     {{1, 4, 0}}, {}, {}, true},
    {"an attack on an empty cell kills the zelk that moves there",
     {{1, 1, 0}, {1, 3, 1}}, {attack(1, 1, 1, 2)}, {move(1, 3, 1, 2)},
     {{1, 1, 0}}, {}, {}, true},
    {"an attack from an empty cell strikes once its zelk has arrived",
     {{2, 1, 0}, {2, 3, 1}}, {attack(2, 2, 2, 3), move(2, 1, 2, 2)}, {},
     {{2, 2, 0}}, {}, {}, true},
    {"a move into the cell of a zelk killed in the same cycle was already used up",
     {{1, 1, 0}, {1, 2, 1}, {1, 3, 0}}, {attack(1, 1, 1, 2), move(1, 3, 1, 2)}, {},
     {{1, 1, 0}, {1, 3, 0}}, {}, {}, true},
    {"a path into the cell of a zelk killed on the way gets there a cycle later",
     {{1, 1, 0}, {1, 2, 1}, {1, 4, 0}}, {attack(1, 1, 1, 2), move(1, 4, 1, 3), move(1, 3, 1, 2)}, {},
     {{1, 1, 0}, {1, 2, 0}}, {}, {}, true},
    {"nothing queued: the turn ends with the board as it was",
     {{1, 1, 0}, {1, 2, 1}}, {}, {},
     {{1, 1, 0}, {1, 2, 1}}, {}, {}, false},
};

// Shows how the steps of a turn feed each other. With (1, 2) occupied, the move from (1, 3) is
// refused and used up before the attack clears the cell, so that zelk never gets in. A zelk
// starting at (1, 4) spends the first cycle reaching (1, 3); its second move waits, and finds (1,
// 2) empty in the next cycle.
TEST_F(Resolve, WholeTurnMatchesTable)
{
    for (const StepCase &c : kTurns) {
        SCOPED_TRACE(c.name);
        set_up(c);
        // Only turn_points is assigned here; the 150 expected in points below has to come from the
        // refill at the end of the turn.
        game->turn_points = 150;
        resolve_turn();
        expect_outcome(c);
        EXPECT_EQ(game->step_phase, STEP_MOVE) << "every turn starts with a move step";
        EXPECT_EQ(game->points, 150u);
    }
}

// The kill counts as a change, so another cycle follows it, and that one has to run and end the
// turn with no zelks on the board.
TEST_F(Resolve, LastZelksKillingEachOtherIsADraw)
{
    set_up_game(game.get(), 8, 8, {{1, 1, 0}, {1, 2, 1}}, {attack(1, 1, 1, 2)}, {attack(1, 2, 1, 1)});
    game->turn_points = 150;
    resolve_turn();
    EXPECT_EQ(game->zelk_count, 0u);
    EXPECT_EQ(game_winner(game.get()), WINNER_DRAW);
}

// One call of resolve_update and what the game shows after it.
struct Tick {
    // Seconds passed to this call. The values are sums of powers of two, so the timer adds them up
    // exactly and a tick can land on the 1 s limit itself.
    float dt;
    HexPos walker;    // where the zelk stands
    uint8_t phase;    // step to run next
    uint32_t state;
};

// A zelk walks two cells and then attacks a zelk two cells further on, which
// walks into range: the changing steps are 1 s apart, unchanged ones run at once.
TEST_F(Resolve, StepsFollowTheFrameTime)
{
    // The attack is queued for a cell its zelk reaches only in the second move step, and its
    // target cell is empty until the other zelk walks in. It therefore waits through the first
    // attack step and strikes in the second.
    set_up_game(game.get(), 8, 8, {{1, 1, 0}, {1, 5, 1}},
                {move(1, 1, 1, 2), move(1, 2, 1, 3), attack(1, 3, 1, 4)}, {move(1, 5, 1, 4)});
    game->turn_state = TURN_RESOLVING;
    const uint32_t R = TURN_RESOLVING, P = TURN_PLANNING;
    // The third tick brings the timer to 1.25 and a step runs. The fourth adds exactly 1.0 and
    // must run nothing, which shows that the timer restarts from zero: with the spare 0.25 carried
    // over it would pass the limit.
    const Tick ticks[] = {
        {0.5f, {1, 1}, STEP_MOVE, R},
        {0.5f, {1, 1}, STEP_MOVE, R},     // exactly one interval: not yet
        {0.25f, {1, 2}, STEP_ATTACK, R},  // move step 1: both zelks step
        {1.0f, {1, 2}, STEP_ATTACK, R},
        {0.125f, {1, 3}, STEP_ATTACK, R}, // attack 1 (nothing) and move step 2 at once
        {1.25f, {1, 3}, STEP_MOVE, R},    // attack 2 kills the other zelk
        {0.5f, {1, 3}, STEP_MOVE, R},
        {0.75f, {1, 3}, STEP_MOVE, P},    // a cycle without change ends the turn
    };
    for (size_t i = 0; i < std::size(ticks); i++) {
        SCOPED_TRACE(testing::Message() << "tick " << i);
        resolve_update(game.get(), scratch.get(), ticks[i].dt);
        // Fatal, because the next line reads the first zelk.
        ASSERT_GE(game->zelk_count, 1u);
        // The walker keeps slot 0 throughout: moves do not reorder the list, and the zelk that
        // dies is the last one in it.
        EXPECT_EQ(game->zelks[0].pos, ticks[i].walker);
        EXPECT_EQ(game->step_phase, ticks[i].phase);
        EXPECT_EQ(game->turn_state, ticks[i].state);
    }
    EXPECT_EQ(game->zelk_count, 1u);
    EXPECT_EQ(scratch->top, 0u);
}

// The first call stays under the interval, so its 0.75 is kept. The second reaches 1.25, the move
// runs, and the timer drops to 0 instead of keeping the extra 0.25. Both values are exact in
// binary, so plain equality is enough.
TEST_F(Resolve, TimerRestartsOnlyAfterAChange)
{
    set_up_game(game.get(), 8, 8, {{1, 1, 0}}, {move(1, 1, 1, 2)});
    game->turn_state = TURN_RESOLVING;
    resolve_update(game.get(), scratch.get(), 0.75f);
    EXPECT_EQ(game->step_timer, 0.75f);
    resolve_update(game.get(), scratch.get(), 0.5f);
    EXPECT_EQ(game->step_timer, 0.0f);
    EXPECT_EQ(game->zelks[0].pos, (HexPos{1, 2}));
}

// The empty move step costs no time, so the kill falls into the first call. The turn can end only
// after a whole cycle without change, and that cycle has to wait for the interval after the kill.
TEST_F(Resolve, AnAttackOnlyTurnEndsOneIntervalAfterTheKill)
{
    set_up_game(game.get(), 8, 8, {{1, 1, 0}, {1, 2, 1}}, {attack(1, 1, 1, 2)});
    game->turn_state = TURN_RESOLVING;
    resolve_update(game.get(), scratch.get(), 1.5f);  // move step (nothing) and the kill
    EXPECT_EQ(game->zelk_count, 1u);
    EXPECT_EQ(game->step_phase, STEP_MOVE);
    EXPECT_EQ(game->turn_state, uint32_t(TURN_RESOLVING));
    resolve_update(game.get(), scratch.get(), 1.0f);
    EXPECT_EQ(game->turn_state, uint32_t(TURN_RESOLVING));
    // The call before stopped exactly at 1.0, which is not yet past the interval; this small
    // amount takes it over.
    resolve_update(game.get(), scratch.get(), 0.01f);
    EXPECT_EQ(game->turn_state, uint32_t(TURN_PLANNING));
}

// What the rules note of the board while a turn resolves lasts that turn: a
// board changed between turns, as an editor or a new game changes it, is
// resolved as it now is.
TEST_F(Resolve, ABoardChangedBetweenTurnsResolvesAsItNowIs)
{
    // The first turn gives the rules a board to remember: (1, 2) in slot 0 and (3, 3) in slot 1.
    set_up_game(game.get(), 8, 8, {{1, 1, 0}, {3, 3, 1}}, {move(1, 1, 1, 2)});
    resolve_turn();
    ASSERT_EQ(zelks_of(game.get()), (std::vector<Placed>{{1, 2, 0}, {3, 3, 1}}));
    remove_zelk_at(game.get(), {1, 2});  // the other zelk moves into its slot
    // After the removal and this append, slot 0 holds the zelk at (3, 3) and slot 1 the new one at
    // (5, 5). Neither slot holds what it did in the first turn, so a lookup kept from then would
    // move the wrong zelk or none.
    game->zelks[game->zelk_count++] = Zelk{{5, 5}, {}, 0, 0};
    // Written straight into the lists, past queueing and its cost. The turn before has emptied
    // both lists, so these are the only actions of the second turn.
    game->actions[0][game->action_counts[0]++] = move(5, 5, 5, 6);
    game->actions[1][game->action_counts[1]++] = move(3, 3, 3, 4);
    resolve_turn();
    EXPECT_EQ(zelks_of(game.get()), (std::vector<Placed>{{3, 4, 1}, {5, 6, 0}}));
}

TEST_F(Resolve, MoveStepGivesBackTheScratchItTook)
{
    // Stands for memory a caller has already taken from the arena. The step must put the mark back
    // to this value; resetting it to 0 would give away the caller's part.
    scratch->top = 1000;
    set_up_game(game.get(), 8, 8, {{1, 1, 0}}, {move(1, 1, 1, 2)});
    game->step_phase = STEP_MOVE;
    // The move has to succeed, so that the mark is checked after a step that did real work.
    EXPECT_TRUE(resolve_step(game.get(), scratch.get()));
    EXPECT_EQ(scratch->top, 1000u);
}

}  // namespace
