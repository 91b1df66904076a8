/*
 * Runs one move or attack step, with `dest` carrying the decisions of a move step: HEX_NONE is
 * undecided, a zelk's own cell means it stays, any other cell is a claim. Moves are first turned
 * into claims, refusals then spread back along the queues, and only at the end do all zelks change
 * cells together. Attacks likewise mark the dead first and remove them afterwards, so the outcome
 * of one action does not hide a zelk from the next.
 */
#include "tests/game/reference_rules.h"

#include <stddef.h>

#include <vector>

namespace {

// The first zelk in list order, other than `other`, whose `dest` is `cell`.
Zelk *first_headed_to(Game *game, HexPos cell, const Zelk *other)
{
    for (uint32_t i = 0; i < game->zelk_count; i++)
        if (game->zelks[i].dest == cell && &game->zelks[i] != other)
            return &game->zelks[i];
    return nullptr;
}

void hold(Game *game, Zelk *zelk)
{
    // Staying closes the zelk's cell, so whoever was heading there must stay too, and so on down
    // the queue. A ring ends the walk as well, because the first zelk held no longer claims the
    // cell ahead of it.
    while (zelk) {
        Zelk *behind = first_headed_to(game, zelk->pos, zelk);
        zelk->dest = zelk->pos;
        zelk = behind;
    }
}

bool move_step(Game *game)
{
    // A held claimant drops its claim, so the cell would look free to a third zelk; this mark
    // keeps it closed for the rest of the step.
    std::vector<uint8_t> contested(size_t(game->width) * game->height);
    auto mark = [&](HexPos pos) -> uint8_t & { return contested[pos.y * game->width + pos.x]; };
    for (uint32_t i = 0; i < game->zelk_count; i++)
        game->zelks[i].dest = HEX_NONE;
    for (uint8_t p = 0; p < game->player_count; p++) {
        Action *list = game->actions[p];
        uint32_t *count = &game->action_counts[p];
        for (uint32_t i = 0; i < *count;) {
            const Action action = list[i];
            Zelk *mover = action.kind == ACTION_MOVE ? zelk_at(game, action.from) : nullptr;
            if (!mover || mover->player != p) {
                i++;
                continue;
            }
            Zelk *claimant = first_headed_to(game, action.to, nullptr);
            if (claimant) {
                hold(game, mover);
                if (claimant->dest != claimant->pos)
                    hold(game, claimant);
                mark(action.to) = 1;
            } else if (!mark(action.to)) {
                mover->dest = action.to;
            }
            swap_remove(list, count, i);
        }
    }
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        Zelk *zelk = &game->zelks[i];
        if (zelk->dest != HEX_NONE)
            continue;
        // Looked up while this zelk's own `dest` is still HEX_NONE, or the search could find the
        // zelk itself.
        if (Zelk *entering = first_headed_to(game, zelk->pos, nullptr))
            hold(game, entering);
        zelk->dest = zelk->pos;
    }
    bool changed = false;
    // Positions change only here, so every lookup above saw the board as the step began, and a
    // zelk with two queued moves cannot take both.
    for (uint32_t i = 0; i < game->zelk_count; i++) {
        changed |= game->zelks[i].dest != game->zelks[i].pos;
        game->zelks[i].pos = game->zelks[i].dest;
    }
    return changed;
}

bool attack_step(Game *game)
{
    bool changed = false;
    for (uint8_t p = 0; p < game->player_count; p++) {
        Action *list = game->actions[p];
        uint32_t *count = &game->action_counts[p];
        for (uint32_t i = 0; i < *count;) {
            Zelk *attacker = list[i].kind == ACTION_ATTACK ? zelk_at(game, list[i].from) : nullptr;
            Zelk *target = attacker ? zelk_at(game, list[i].to) : nullptr;
            if (!target || attacker->player != p) {
                i++;
                continue;
            }
            target->dead = 1;
            swap_remove(list, count, i);
            changed = true;
        }
    }
    // The index stays put after a removal, because the zelk swapped into the slot may be dead too.
    for (uint32_t i = 0; i < game->zelk_count;) {
        if (game->zelks[i].dead)
            swap_remove(game->zelks, &game->zelk_count, i);
        else
            i++;
    }
    return changed;
}

}  // namespace

bool reference_resolve_step(Game *game)
{
    return game->step_phase == STEP_MOVE ? move_step(game) : attack_step(game);
}
