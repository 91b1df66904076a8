// The rules of play: queueing actions, resolving a turn and finding the winner.
#include "game/game.h"

#include <string.h>

#include <algorithm>

uint32_t action_cost(uint8_t kind)
{
    if (kind == ACTION_MOVE || kind == ACTION_ATTACK)
        return ACTION_COST;
    return UINT32_MAX;  // no budget pays for it
}

bool action_valid(const Game *game, const Action *action, const Action *list, uint32_t count)
{
    if (action->kind != ACTION_MOVE && action->kind != ACTION_ATTACK)
        return false;
    if (!tile_at(game, action->from) || !tile_at(game, action->to))
        return false;
    if (!hex_adjacent(action->from, action->to))
        return false;
    // one move per starting cell and turn; attacks have no such limit
    if (action->kind == ACTION_MOVE)
        for (uint32_t i = 0; i < count; i++)
            if (list[i].kind == ACTION_MOVE && list[i].from == action->from)
                return false;
    return true;
}

QueueResult queue_pending_action(Game *game)
{
    const Action action = game->pending;
    game->pending.kind = ACTION_NONE;
    Action *list = game->actions[game->controlled_player];
    uint32_t *count = &game->action_counts[game->controlled_player];

    // validity comes first, so an invalid action is dropped silently even on a full list
    if (!action_valid(game, &action, list, *count))
        return QUEUE_INVALID;
    if (*count >= MAX_ACTIONS)
        return QUEUE_FULL;
    for (uint32_t i = 0; i < *count; i++)
        if (list[i].kind == action.kind && list[i].from == action.from && list[i].to == action.to)
            return QUEUE_DUPLICATE;  // already queued and paid for
    uint32_t cost = action_cost(action.kind);
    if (game->points < cost)
        return QUEUE_NO_POINTS;
    game->points -= cost;
    list[(*count)++] = action;
    return QUEUE_ADDED;
}

// Every action of the controlled player that `matches` takes, refunded; the
// slot a removal fills is examined again.
template <typename Match>
static void refund_where(Game *game, Match matches)
{
    Action *list = game->actions[game->controlled_player];
    uint32_t *count = &game->action_counts[game->controlled_player];
    for (uint32_t i = 0; i < *count;) {
        if (matches(list[i])) {
            game->points += action_cost(list[i].kind);
            swap_remove(list, count, i);
        } else {
            i++;
        }
    }
}

void cancel_actions_at(Game *game, HexPos pos)
{
    refund_where(game, [pos](const Action &a) { return a.from == pos || a.to == pos; });
}

void cancel_move_from(Game *game, HexPos from)
{
    refund_where(game, [from](const Action &a) { return a.kind == ACTION_MOVE && a.from == from; });
}

void undo_last_action(Game *game)
{
    uint32_t *count = &game->action_counts[game->controlled_player];
    if (*count == 0)
        return;
    (*count)--;
    game->points += action_cost(game->actions[game->controlled_player][*count].kind);
}

void clear_actions(Game *game)
{
    game->action_counts[game->controlled_player] = 0;
    game->points = game->turn_points;  // the whole budget comes back
}

void end_planning(Game *game)
{
    game->pending = Action{};
    game->controlled_player++;
    if (game->controlled_player < game->player_count) {
        game->points = game->turn_points;
        return;
    }
    game->controlled_player = NO_PLAYER;
    game->turn_state = TURN_RESOLVING;
    game->step_timer = 0;
}

// Who stands on each cell is kept in the game from a turn's first step to
// its end and brought up to date as zelks move and die, so that a step costs
// in proportion to the actions and not to the zelks. Who is headed for each
// cell, and which cells are closed, last one move step and live in scratch
// space. Entries hold a zelk's list index plus one, 0 for none. In a
// well-formed game no two zelks share a cell, and no two share a
// destination (a second claim on a cell holds both claimants), so the one
// zelk an entry names is also the first in list order, as the rules ask.
struct MoveIndex {
    Game *game;
    uint16_t *claimant;      // whose `dest` is the cell
    uint8_t *contested;      // claimed twice in this move step: closed to all
    uint32_t claim_count;
    HexPos claims[PLAYER_COUNT * MAX_ACTIONS];   // cells a move was let into
    uint32_t mover_count;
    uint16_t movers[PLAYER_COUNT * MAX_ACTIONS]; // list indices of the zelks with a move
};

static_assert(MAX_ZELKS < UINT16_MAX, "a zelk's index plus one fits an entry");

static bool move_index_alloc(MoveIndex *index, Game *game, ScratchArena *scratch)
{
    uint64_t cells = uint64_t(game->width) * game->height;
    index->game = game;
    index->claim_count = 0;
    index->mover_count = 0;
    index->claimant = static_cast<uint16_t *>(scratch_alloc(scratch, cells * sizeof(uint16_t)));
    index->contested = static_cast<uint8_t *>(scratch_alloc(scratch, cells));
    return index->claimant && index->contested;
}

// The cell's slot in an index, or -1 for a position off the grid, where no
// zelk of a well-formed game stands and no action leads.
static int32_t cell_slot(const Game *game, HexPos pos)
{
    return hex_in_grid(game, pos) ? pos.y * game->width + pos.x : -1;
}

static uint16_t entry_of(const Game *game, const Zelk *zelk)
{
    return uint16_t(zelk - game->zelks + 1);
}

// Notes every zelk's cell at the turn's first step, and settles every
// destination on its zelk's cell, where move steps leave them: from then on
// a step touches only the zelks its actions name.
static void zelk_cells_build(Game *game)
{
    ZelkCells *cells = &game->zelk_cells;
    if (cells->built)
        return;
    // copied out of the game: the stores below could alias them otherwise
    const uint32_t width = game->width, height = game->height;
    uint16_t *by_cell = cells->by_cell;
    Zelk *zelks = game->zelks;
    memset(by_cell, 0, width * height * sizeof by_cell[0]);
    // backwards, so that of zelks sharing a cell (only a malformed game has
    // them) the first in list order stays noted
    for (uint32_t i = game->zelk_count; i-- > 0;) {
        zelks[i].dest = zelks[i].pos;
        HexPos pos = zelks[i].pos;
        if (pos.x < width && pos.y < height)
            by_cell[pos.y * width + pos.x] = uint16_t(i + 1);
    }
    cells->built = 1;
}

static Zelk *entry_zelk(Game *game, const uint16_t *entries, HexPos pos)
{
    int32_t slot = cell_slot(game, pos);
    if (slot < 0 || entries[slot] == 0)
        return nullptr;
    return &game->zelks[entries[slot] - 1];
}

// The zelk standing on `pos`: `zelk_at` for the step.
static Zelk *occupant_of(Game *game, HexPos pos)
{
    return entry_zelk(game, game->zelk_cells.by_cell, pos);
}

// The zelk, other than `other`, that means to end this move step on `cell`.
static Zelk *claimant_of(const MoveIndex *index, HexPos cell, const Zelk *other)
{
    Zelk *claimant = entry_zelk(index->game, index->claimant, cell);
    return claimant != other ? claimant : nullptr;
}

// Every destination a move step gives goes through here, so that the index
// never names a zelk for a cell it no longer claims.
static void dest_set(MoveIndex *index, Zelk *zelk, HexPos dest)
{
    Game *game = index->game;
    uint16_t entry = entry_of(game, zelk);
    int32_t old_slot = cell_slot(game, zelk->dest);
    if (old_slot >= 0 && index->claimant[old_slot] == entry)
        index->claimant[old_slot] = 0;
    int32_t new_slot = cell_slot(game, dest);
    if (new_slot >= 0)
        index->claimant[new_slot] = entry;
    zelk->dest = dest;
}

// Makes the zelk stay, and every zelk queued behind it: the zelk keeps its
// cell, so whoever meant to step into it stays too.
static void hold_zelk(MoveIndex *index, Zelk *zelk)
{
    while (zelk) {
        Zelk *behind = claimant_of(index, zelk->pos, zelk);
        dest_set(index, zelk, zelk->pos);
        zelk = behind;
    }
}

// The zelks with a move this step lose their destination, as every zelk
// does by the rules; the others keep theirs, which is their own cell.
static void movers_mark(MoveIndex *index)
{
    Game *game = index->game;
    for (uint8_t player = 0; player < game->player_count; player++)
        for (uint32_t i = 0; i < game->action_counts[player]; i++) {
            const Action &action = game->actions[player][i];
            Zelk *mover = action.kind == ACTION_MOVE ? occupant_of(game, action.from) : nullptr;
            if (mover && mover->player == player) {
                mover->dest = HEX_NONE;
                index->movers[index->mover_count++] = uint16_t(mover - game->zelks);
            }
        }
}

static void apply_moves(MoveIndex *index, uint8_t player)
{
    Game *game = index->game;
    Action *list = game->actions[player];
    uint32_t *count = &game->action_counts[player];
    for (uint32_t i = 0; i < *count;) {
        const Action action = list[i];
        Zelk *mover = action.kind == ACTION_MOVE ? occupant_of(game, action.from) : nullptr;
        if (!mover || mover->player != player) {
            i++;  // kept: one of the player's zelks may arrive on `from` in a later cycle
            continue;
        }
        Zelk *claimant = claimant_of(index, action.to, nullptr);
        int32_t to_slot = cell_slot(game, action.to);
        if (claimant) {
            // nobody enters a cell claimed twice, and it stays closed for this step
            hold_zelk(index, mover);
            if (claimant->dest != claimant->pos)
                hold_zelk(index, claimant);
            index->contested[to_slot] = 1;
        } else if (to_slot >= 0 && !index->contested[to_slot]) {
            dest_set(index, mover, action.to);
            index->claims[index->claim_count++] = action.to;
        }
        // a move whose zelk exists is used up, whether or not it succeeds
        swap_remove(list, count, i);
    }
}

// A zelk that keeps its cell as far as the step has gone: it has no move,
// its move was refused or its target closed. (Holding a zelk held already
// changes nothing.)
static bool keeps_cell(const Zelk *zelk)
{
    return zelk->dest == HEX_NONE || zelk->dest == zelk->pos;
}

// The movers take their destinations and the index follows them: every cell
// left is cleared before any cell entered is noted, for zelks that swap.
static bool movers_arrive(MoveIndex *index)
{
    Game *game = index->game;
    uint16_t *by_cell = game->zelk_cells.by_cell;
    bool changed = false;
    for (uint32_t i = 0; i < index->mover_count; i++) {
        Zelk *zelk = &game->zelks[index->movers[i]];
        if (zelk->dest == HEX_NONE)
            zelk->dest = zelk->pos;
        if (zelk->dest == zelk->pos)
            continue;
        changed = true;
        int32_t left = cell_slot(game, zelk->pos);
        if (left >= 0 && by_cell[left] == entry_of(game, zelk))
            by_cell[left] = 0;
    }
    for (uint32_t i = 0; i < index->mover_count; i++) {
        Zelk *zelk = &game->zelks[index->movers[i]];
        int32_t entered = cell_slot(game, zelk->dest);
        if (zelk->dest != zelk->pos && entered >= 0)
            by_cell[entered] = entry_of(game, zelk);
        zelk->pos = zelk->dest;
    }
    return changed;
}

static bool move_step(Game *game, ScratchArena *scratch)
{
    uint32_t top = scratch->top;
    MoveIndex index;
    if (!move_index_alloc(&index, game, scratch)) {
        scratch->top = top;
        return false;  // cannot happen with a frame's arena; a still board beats a crash
    }

    zelk_cells_build(game);
    movers_mark(&index);
    for (uint8_t player = 0; player < game->player_count; player++)
        apply_moves(&index, player);

    // Zelks that keep their cell block the way in. Only a cell that a move
    // was let into can have anyone to block, and holding is the same
    // whichever blocked cell comes first, so the claims stand in for the
    // scan of every zelk.
    for (uint32_t i = 0; i < index.claim_count; i++) {
        HexPos cell = index.claims[i];
        const Zelk *occupant = occupant_of(game, cell);
        Zelk *entering = claimant_of(&index, cell, nullptr);
        if (occupant && keeps_cell(occupant) && entering)
            hold_zelk(&index, entering);
    }

    bool changed = movers_arrive(&index);
    scratch->top = top;
    return changed;
}

static bool attacks_queued(const Game *game)
{
    for (uint8_t player = 0; player < game->player_count; player++)
        for (uint32_t i = 0; i < game->action_counts[player]; i++)
            if (game->actions[player][i].kind == ACTION_ATTACK)
                return true;
    return false;
}

// Takes the dead out of the list as a scan in list order does, each slot
// refilled from the end and looked at again, without looking at the living:
// `dead` holds their slots, and a zelk that comes in from the end dead
// itself keeps its new slot among them.
static void dead_remove(Game *game, uint16_t *dead, uint32_t dead_count)
{
    uint16_t *by_cell = game->zelk_cells.by_cell;
    std::sort(dead, dead + dead_count);
    for (uint32_t i = 0; i < dead_count; i++) {
        int32_t slot = cell_slot(game, game->zelks[dead[i]].pos);
        if (slot >= 0 && by_cell[slot] == dead[i] + 1)
            by_cell[slot] = 0;
    }
    uint32_t low = 0, high = dead_count;
    while (low < high) {
        uint32_t slot = dead[low], last = --game->zelk_count;
        if (last == dead[high - 1]) {
            high--;
            if (last == slot)
                continue;  // the end of the list: nothing comes in
        } else {
            low++;
        }
        Zelk *zelk = &game->zelks[slot];
        *zelk = game->zelks[last];
        int32_t cell = cell_slot(game, zelk->pos);
        if (!zelk->dead && cell >= 0 && by_cell[cell] == last + 1)
            by_cell[cell] = uint16_t(slot + 1);
    }
}

static bool attack_step(Game *game)
{
    // without attacks there is nothing to look up
    if (!attacks_queued(game))
        return false;
    zelk_cells_build(game);
    // nobody moves or leaves the list until every attack is done, so one
    // index serves the whole step: the dead still strike
    uint16_t dead[PLAYER_COUNT * MAX_ACTIONS];
    uint32_t dead_count = 0;
    bool changed = false;
    for (uint8_t player = 0; player < game->player_count; player++) {
        Action *list = game->actions[player];
        uint32_t *count = &game->action_counts[player];
        for (uint32_t i = 0; i < *count;) {
            const Action &action = list[i];
            Zelk *attacker = action.kind == ACTION_ATTACK ? occupant_of(game, action.from) : nullptr;
            Zelk *target = attacker ? occupant_of(game, action.to) : nullptr;
            if (!target || attacker->player != player) {
                i++;  // kept: attacker or target may arrive in a later cycle
                continue;
            }
            if (!target->dead)
                dead[dead_count++] = uint16_t(target - game->zelks);
            target->dead = 1;
            swap_remove(list, count, i);
            changed = true;
        }
    }
    dead_remove(game, dead, dead_count);
    return changed;
}

bool resolve_step(Game *game, ScratchArena *scratch)
{
    return game->step_phase == STEP_MOVE ? move_step(game, scratch) : attack_step(game);
}

void resolve_update(Game *game, ScratchArena *scratch, float dt)
{
    game->step_timer += dt;
    if (!(game->step_timer > STEP_INTERVAL))
        return;

    for (;;) {
        uint8_t started_at = game->step_phase;
        bool changed;
        // steps that change nothing follow at once; a cycle is a move and an attack step
        do {
            changed = resolve_step(game, scratch);
            game->step_phase++;
        } while (!changed && game->step_phase < 2);
        if (game->step_phase == 2)
            game->step_phase = STEP_MOVE;

        if (changed) {
            game->step_timer = 0;
            return;
        }
        // an attack step that changed nothing after a move step that did:
        // the next cycle may still change something
        if (started_at != STEP_ATTACK)
            break;
    }
    finish_turn(game);
}

void finish_turn(Game *game)
{
    game->turn_state = TURN_PLANNING;
    game->zelk_cells.built = 0;  // planning and what follows may change the board
    for (int p = 0; p < PLAYER_COUNT; p++)
        game->action_counts[p] = 0;  // actions that never applied are dropped
    if (game->mode == MODE_HOT_SEAT)
        game->controlled_player = 0;

    int32_t next = int32_t(game->turn_points) + game->turn_points_increment;
    if (next < 0)
        next = 0;
    if (next > MAX_TURN_POINTS)
        next = MAX_TURN_POINTS;
    game->turn_points = uint16_t(next);
    game->points = game->turn_points;
}

uint8_t game_winner(const Game *game)
{
    uint32_t counts[PLAYER_COUNT] = {0, 0};
    for (uint32_t i = 0; i < game->zelk_count; i++)
        if (game->zelks[i].player < PLAYER_COUNT)
            counts[game->zelks[i].player]++;

    // no points will ever come again: the larger army wins
    if (game->turn_points == 0 && game->turn_points_increment <= 0) {
        uint8_t candidate = 0;
        for (uint8_t p = 1; p < PLAYER_COUNT; p++)
            if (counts[p] > counts[candidate])
                candidate = p;
        for (uint8_t p = 0; p < PLAYER_COUNT; p++)
            if (p != candidate && counts[p] == counts[candidate])
                return WINNER_DRAW;
        return candidate;
    }
    if (counts[0] > 0 && counts[1] > 0)
        return WINNER_NONE;
    if (counts[0] > 0)
        return 0;
    if (counts[1] > 0)
        return 1;
    return WINNER_DRAW;
}
