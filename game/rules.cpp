// The rules of play: queueing actions, resolving a turn and finding the winner.
#include "game/game.h"
#include "screens/screens.h"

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

static void queue_action(AppState *app, const Action *action)
{
    Game *game = &app->game;
    Action *list = game->actions[game->controlled_player];
    uint32_t *count = &game->action_counts[game->controlled_player];

    // validity comes first, so an invalid action is dropped silently even on a full list
    if (!action_valid(game, action, list, *count))
        return;
    if (*count >= MAX_ACTIONS) {
        show_status(app, STATUS_RED, "Reached maximum actions (100).");
        return;
    }
    for (uint32_t i = 0; i < *count; i++)
        if (list[i].kind == action->kind && list[i].from == action->from && list[i].to == action->to)
            return;  // already queued and paid for
    uint32_t cost = action_cost(action->kind);
    if (game->points < cost) {
        show_status(app, STATUS_RED, "Out of points.");
        return;
    }
    game->points -= cost;
    list[(*count)++] = *action;
}

void queue_pending_action(AppState *app)
{
    queue_action(app, &app->game.pending);
    app->game.pending.kind = ACTION_NONE;
}

void cancel_actions_at(Game *game, HexPos pos)
{
    Action *list = game->actions[game->controlled_player];
    uint32_t *count = &game->action_counts[game->controlled_player];
    for (uint32_t i = 0; i < *count;) {
        if (list[i].from == pos || list[i].to == pos) {
            game->points += action_cost(list[i].kind);
            swap_remove(list, count, i);
        } else {
            i++;
        }
    }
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

// The first zelk in list order, other than `other`, that means to end this
// move step on `cell`.
static Zelk *zelk_headed_to(Game *game, HexPos cell, const Zelk *other)
{
    for (uint32_t i = 0; i < game->zelk_count; i++)
        if (game->zelks[i].dest == cell && &game->zelks[i] != other)
            return &game->zelks[i];
    return nullptr;
}

void hold_zelk(Game *game, Zelk *zelk)
{
    // the zelk keeps its cell, so whoever meant to step into it stays too
    while (zelk) {
        Zelk *behind = zelk_headed_to(game, zelk->pos, zelk);
        zelk->dest = zelk->pos;
        zelk = behind;
    }
}

// Per-cell marks of a move step. A claim mark only says that some zelk once
// meant to enter the cell; it spares the search for cells nobody wanted.
enum : uint8_t { CELL_CONTESTED = 1, CELL_CLAIMED = 2 };

static uint8_t *cell_marks(const Game *game, uint8_t *marks, HexPos pos)
{
    return &marks[pos.y * game->width + pos.x];
}

static void apply_moves(Game *game, uint8_t player, uint8_t *marks)
{
    Action *list = game->actions[player];
    uint32_t *count = &game->action_counts[player];
    for (uint32_t i = 0; i < *count;) {
        const Action action = list[i];
        Zelk *mover = action.kind == ACTION_MOVE ? zelk_at(game, action.from) : nullptr;
        if (!mover || mover->player != player) {
            i++;  // kept: one of the player's zelks may arrive on `from` in a later cycle
            continue;
        }
        Zelk *claimant = zelk_headed_to(game, action.to, nullptr);
        if (claimant) {
            // nobody enters a cell claimed twice, and it stays closed for this step
            hold_zelk(game, mover);
            if (claimant->dest != claimant->pos)
                hold_zelk(game, claimant);
            *cell_marks(game, marks, action.to) |= CELL_CONTESTED;
        } else if (!(*cell_marks(game, marks, action.to) & CELL_CONTESTED)) {
            mover->dest = action.to;
            *cell_marks(game, marks, action.to) |= CELL_CLAIMED;
        }
        // a move whose zelk exists is used up, whether or not it succeeds
        swap_remove(list, count, i);
    }
}

static bool move_step(Game *game, ScratchArena *scratch)
{
    uint32_t top = scratch->top;
    uint8_t *marks = static_cast<uint8_t *>(scratch_alloc(scratch, uint64_t(game->width) * game->height));
    if (!marks)
        return false;  // cannot happen with a frame's arena; a still board beats a crash

    for (uint32_t i = 0; i < game->zelk_count; i++)
        game->zelks[i].dest = HEX_NONE;
    for (uint8_t player = 0; player < game->player_count; player++)
        apply_moves(game, player, marks);

    // zelks without a move, or refused by a contest, stay and block the way in
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        Zelk *zelk = &game->zelks[i];
        if (zelk->dest != HEX_NONE)
            continue;
        if (*cell_marks(game, marks, zelk->pos) & CELL_CLAIMED) {
            Zelk *entering = zelk_headed_to(game, zelk->pos, nullptr);
            if (entering)
                hold_zelk(game, entering);
        }
        zelk->dest = zelk->pos;
    }

    bool changed = false;
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        Zelk *zelk = &game->zelks[i];
        changed |= zelk->dest != zelk->pos;
        zelk->pos = zelk->dest;
    }
    scratch->top = top;
    return changed;
}

static bool attack_step(Game *game)
{
    // every attack of the step happens at once: the dead still strike
    bool changed = false;
    for (uint8_t player = 0; player < game->player_count; player++) {
        Action *list = game->actions[player];
        uint32_t *count = &game->action_counts[player];
        for (uint32_t i = 0; i < *count;) {
            const Action &action = list[i];
            Zelk *attacker = action.kind == ACTION_ATTACK ? zelk_at(game, action.from) : nullptr;
            Zelk *target = attacker ? zelk_at(game, action.to) : nullptr;
            if (!target || attacker->player != player) {
                i++;  // kept: attacker or target may arrive in a later cycle
                continue;
            }
            target->dead = 1;
            swap_remove(list, count, i);
            changed = true;
        }
    }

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
