// The rules of play: queueing actions, resolving a turn and finding the winner.
#include "game/game.h"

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

// Who stands on and who is headed for each cell during one step, built in
// scratch space when the step begins, so that a step costs in proportion to
// the moves and not to moves times zelks. Entries hold a zelk's list index
// plus one, 0 for none. In a well-formed game no two zelks share a cell, and
// no two share a destination (a second claim on a cell holds both
// claimants), so the one zelk an entry names is also the first in list
// order, as the rules ask.
struct CellIndex {
    Game *game;
    uint16_t *occupant;      // whose `pos` is the cell
    uint16_t *claimant;      // whose `dest` is the cell
    uint8_t *contested;      // claimed twice in this move step: closed to all
    uint32_t claim_count;
    HexPos claims[PLAYER_COUNT * MAX_ACTIONS];  // cells a move was let into
};

static_assert(MAX_ZELKS < UINT16_MAX, "a zelk's index plus one fits an entry");

static bool cell_index_alloc(CellIndex *index, Game *game, ScratchArena *scratch, bool move_step)
{
    uint64_t cells = uint64_t(game->width) * game->height;
    index->game = game;
    index->claim_count = 0;
    index->occupant = static_cast<uint16_t *>(scratch_alloc(scratch, cells * sizeof(uint16_t)));
    if (!move_step)
        return index->occupant;
    index->claimant = static_cast<uint16_t *>(scratch_alloc(scratch, cells * sizeof(uint16_t)));
    index->contested = static_cast<uint8_t *>(scratch_alloc(scratch, cells));
    return index->occupant && index->claimant && index->contested;
}

// The cell's slot in the index, or -1 for a position off the grid, where no
// zelk of a well-formed game stands and no action leads.
static int32_t cell_slot(const Game *game, HexPos pos)
{
    return hex_in_grid(game, pos) ? pos.y * game->width + pos.x : -1;
}

// Notes every zelk's cell, clearing the destinations first for a move step.
static void occupants_fill(CellIndex *index, bool clear_dests)
{
    // copied out of the game: the stores below could alias them otherwise
    const uint32_t width = index->game->width, height = index->game->height;
    Zelk *zelks = index->game->zelks;
    uint16_t *occupant = index->occupant;
    // backwards, so that of zelks sharing a cell (only a malformed game has
    // them) the first in list order stays noted
    for (uint32_t i = index->game->zelk_count; i-- > 0;) {
        if (clear_dests)
            zelks[i].dest = HEX_NONE;
        HexPos pos = zelks[i].pos;
        if (pos.x < width && pos.y < height)
            occupant[pos.y * width + pos.x] = uint16_t(i + 1);
    }
}

static Zelk *entry_zelk(const CellIndex *index, const uint16_t *entries, HexPos pos)
{
    int32_t slot = cell_slot(index->game, pos);
    if (slot < 0 || entries[slot] == 0)
        return nullptr;
    return &index->game->zelks[entries[slot] - 1];
}

// The zelk standing on `pos`: `zelk_at` for the step.
static Zelk *occupant_of(const CellIndex *index, HexPos pos)
{
    return entry_zelk(index, index->occupant, pos);
}

// The zelk, other than `other`, that means to end this move step on `cell`.
static Zelk *claimant_of(const CellIndex *index, HexPos cell, const Zelk *other)
{
    Zelk *claimant = entry_zelk(index, index->claimant, cell);
    return claimant != other ? claimant : nullptr;
}

// Every destination a move step gives goes through here, so that the index
// never names a zelk for a cell it no longer claims.
static void dest_set(CellIndex *index, Zelk *zelk, HexPos dest)
{
    Game *game = index->game;
    uint16_t entry = uint16_t(zelk - game->zelks + 1);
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
static void hold_zelk(CellIndex *index, Zelk *zelk)
{
    while (zelk) {
        Zelk *behind = claimant_of(index, zelk->pos, zelk);
        dest_set(index, zelk, zelk->pos);
        zelk = behind;
    }
}

static void apply_moves(CellIndex *index, uint8_t player)
{
    Game *game = index->game;
    Action *list = game->actions[player];
    uint32_t *count = &game->action_counts[player];
    for (uint32_t i = 0; i < *count;) {
        const Action action = list[i];
        Zelk *mover = action.kind == ACTION_MOVE ? occupant_of(index, action.from) : nullptr;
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

static bool move_step(Game *game, ScratchArena *scratch)
{
    uint32_t top = scratch->top;
    CellIndex index;
    if (!cell_index_alloc(&index, game, scratch, true)) {
        scratch->top = top;
        return false;  // cannot happen with a frame's arena; a still board beats a crash
    }

    occupants_fill(&index, true);
    for (uint8_t player = 0; player < game->player_count; player++)
        apply_moves(&index, player);

    // Zelks without a move, or refused by a contest, stay and block the way
    // in. Only a cell that a move was let into can have anyone to block, and
    // holding is the same whichever blocked cell comes first, so the claims
    // stand in for the scan of every zelk; the stayers get their `dest` below.
    for (uint32_t i = 0; i < index.claim_count; i++) {
        HexPos cell = index.claims[i];
        const Zelk *occupant = occupant_of(&index, cell);
        Zelk *entering = claimant_of(&index, cell, nullptr);
        if (occupant && occupant->dest == HEX_NONE && entering)
            hold_zelk(&index, entering);
    }

    bool changed = false;
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        Zelk *zelk = &game->zelks[i];
        if (zelk->dest == HEX_NONE)
            zelk->dest = zelk->pos;
        changed |= zelk->dest != zelk->pos;
        zelk->pos = zelk->dest;
    }
    scratch->top = top;
    return changed;
}

// Marks the targets of every attack that applies; true when any did.
static bool strike(Game *game, ScratchArena *scratch)
{
    uint32_t top = scratch->top;
    CellIndex index;
    if (!cell_index_alloc(&index, game, scratch, false)) {
        scratch->top = top;
        return false;  // cannot happen with a frame's arena
    }
    // nobody moves or leaves the list until every attack is done, so one
    // index of the occupants serves the whole step: the dead still strike
    occupants_fill(&index, false);
    bool changed = false;
    for (uint8_t player = 0; player < game->player_count; player++) {
        Action *list = game->actions[player];
        uint32_t *count = &game->action_counts[player];
        for (uint32_t i = 0; i < *count;) {
            const Action &action = list[i];
            Zelk *attacker = action.kind == ACTION_ATTACK ? occupant_of(&index, action.from) : nullptr;
            Zelk *target = attacker ? occupant_of(&index, action.to) : nullptr;
            if (!target || attacker->player != player) {
                i++;  // kept: attacker or target may arrive in a later cycle
                continue;
            }
            target->dead = 1;
            swap_remove(list, count, i);
            changed = true;
        }
    }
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

static bool attack_step(Game *game, ScratchArena *scratch)
{
    // without attacks there is nothing to index
    bool changed = attacks_queued(game) && strike(game, scratch);
    for (uint32_t i = 0; i < game->zelk_count;) {
        if (game->zelks[i].dead)
            swap_remove(game->zelks, &game->zelk_count, i);
        else
            i++;
    }
    return changed;
}

bool resolve_step(Game *game, ScratchArena *scratch)
{
    return game->step_phase == STEP_MOVE ? move_step(game, scratch) : attack_step(game, scratch);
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
