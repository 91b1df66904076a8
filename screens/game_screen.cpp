// The game screen: planning with the mouse and keys, the resolution paced
// on screen, and the result once a winner is known.
#include "screens/screens.h"

#include <GL/gl.h>
#include <stdio.h>

enum { RESULT_TEXT_SIZE = 32 };

struct GameResult {
    char text[RESULT_TEXT_SIZE];
    float color[4];
};

static const float POINTS_COLOR[4] = {1, 1, 0.6f, 1};
static const float PENDING_COLOR[4] = {1, 1, 1, 0.9f};
static const float QUEUED_COLOR[4] = {1, 1, 1, 0.7f};

// The board fills the window below its top tenth.
static Vec2 board_top_right(const AppState *app)
{
    return Vec2{app->graphics.aspect, 0.9f};
}
static const Vec2 BOARD_BOTTOM_LEFT = {0, 0};

// The hex under a point of the board's area; none above it, where a zoomed
// board is cut off under the points and the counts.
static HexPos board_hex_at(const AppState *app, Vec2 point)
{
    const Game *game = &app->game;
    if (point.y >= board_top_right(app).y)
        return HEX_NONE;
    return hex_at_point(point, game->hex_size, game_origin(game));
}

static void result_for(const Game *game, uint8_t winner, GameResult *result)
{
    const float *color = nullptr;
    static const float TIE[4] = {0.6f, 0.6f, 0.6f, 1};
    static const float WON[4] = {0.5f, 1, 0.5f, 1};
    static const float LOST[4] = {1, 0.5f, 0.5f, 1};
    if (winner == WINNER_DRAW) {
        snprintf(result->text, RESULT_TEXT_SIZE, "Tie");
        color = TIE;
    } else if (game->mode == MODE_HOT_SEAT) {
        snprintf(result->text, RESULT_TEXT_SIZE, "Player %u won!", unsigned(winner) + 1);
        color = PLAYER_COLORS[winner];
    } else if (winner == game->controlled_player) {
        snprintf(result->text, RESULT_TEXT_SIZE, "You won!");
        color = WON;
    } else {
        snprintf(result->text, RESULT_TEXT_SIZE, "You lost!");
        color = LOST;
    }
    for (int i = 0; i < 3; i++)
        result->color[i] = color[i];
    result->color[3] = 1;
}

// The refusals a player is told of; the others pass in silence.
static void queue_result_show(AppState *app, QueueResult result)
{
    if (result == QUEUE_FULL)
        show_status(app, STATUS_RED, "Reached maximum actions (100).");
    else if (result == QUEUE_NO_POINTS)
        show_status(app, STATUS_RED, "Out of points.");
}

static void pending_queue(AppState *app)
{
    queue_result_show(app, queue_pending_action(&app->game));
}

// A new pending action needs the points to pay for it.
static void pending_check_points(AppState *app)
{
    Game *game = &app->game;
    if (game->points < ACTION_COST) {
        game->pending.kind = ACTION_NONE;
        queue_result_show(app, QUEUE_NO_POINTS);
    }
}

static void start_move(AppState *app, HexPos from)
{
    Game *game = &app->game;
    // one move per starting cell: the old one makes way and is refunded
    cancel_move_from(game, from);
    game->pending = {ACTION_MOVE, from, HEX_UNSET};
    pending_check_points(app);
}

static void start_attack(AppState *app, HexPos from)
{
    app->game.pending = {ACTION_ATTACK, from, HEX_UNSET};
    pending_check_points(app);
}

// Dragging a move across hexes queues one move per step of the path.
static void drag_path(AppState *app, const PlatformEvent &ev)
{
    Game *game = &app->game;
    HexPos e = board_hex_at(app, event_point(&app->graphics, ev));
    HexPos l = game->last_hover;
    if (!hex_adjacent(game->pending.from, l) || !hex_adjacent(l, e))
        return;
    game->pending.to = l;
    pending_queue(app);
    if (tile_at(game, l)) {
        game->pending = {ACTION_MOVE, l, e};
        pending_check_points(app);
    }
}

static void handle_event(AppState *app, const PlatformEvent &ev, HexPos hover)
{
    Game *game = &app->game;
    bool pending = game->pending.kind != ACTION_NONE;
    bool playable = tile_at(game, hover);
    switch (ev.kind) {
    case EVENT_MOUSE_DOWN:
        if (ev.mouse.button == MOUSE_LEFT || ev.mouse.button == MOUSE_RIGHT) {
            if (pending)
                pending_queue(app);
            else if (playable && ev.mouse.button == MOUSE_LEFT)
                start_move(app, hover);
            else if (playable)
                start_attack(app, hover);
        } else if (ev.mouse.button == MOUSE_MIDDLE) {
            if (pending)
                game->pending.kind = ACTION_NONE;
            else
                cancel_actions_at(game, hover);
        }
        break;
    case EVENT_MOUSE_UP:
        // releasing elsewhere than where it started queues it (or, off a
        // neighbour, lets it go); releasing on the same hex keeps it pending
        if (hover != game->pending.from)
            pending_queue(app);
        break;
    case EVENT_MOUSE_MOVE:
        if ((ev.mouse.buttons & MOUSE_LEFT_BIT) && game->pending.kind == ACTION_MOVE)
            drag_path(app, ev);
        else if ((ev.mouse.buttons & MOUSE_MIDDLE_BIT) && !(ev.mouse.buttons & MOUSE_LEFT_BIT))
            cancel_actions_at(game, hover);
        break;
    case EVENT_KEY_DOWN:
        if (ev.key == KEY_SPACE && game->mode == MODE_NETWORK)
            turn_exchange_start(app);
        else if (ev.key == KEY_SPACE)
            end_planning(game);
        else if (ev.key == KEY_R && event_ctrl(ev))
            clear_actions(game);
        else if (ev.key == KEY_Z)
            undo_last_action(game);
        break;
    default:
        break;
    }
}

static void actions_draw(Graphics *g, const Game *game)
{
    textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
    if (game->turn_state == TURN_PLANNING) {
        action_draw(g, game, &game->pending, PENDING_COLOR);
        uint8_t p = game->controlled_player;
        for (uint32_t i = 0; p < PLAYER_COUNT && i < game->action_counts[p]; i++)
            action_draw(g, game, &game->actions[p][i], QUEUED_COLOR);
    } else if (game->turn_state == TURN_WAIT_READY || game->turn_state == TURN_WAIT_ACTIONS) {
        uint8_t p = game->controlled_player;
        for (uint32_t i = 0; p < PLAYER_COUNT && i < game->action_counts[p]; i++)
            action_draw(g, game, &game->actions[p][i], PLAYER_COLORS[p]);
    } else if (game->turn_state == TURN_RESOLVING) {
        // they disappear as the steps carry them out
        for (uint8_t p = 0; p < PLAYER_COUNT; p++)
            for (uint32_t i = 0; i < game->action_counts[p]; i++)
                action_draw(g, game, &game->actions[p][i], PLAYER_COLORS[p]);
    }
    textured_batch_end(&g->vertices);
}

static void points_draw(Graphics *g, const Game *game)
{
    char text[16];
    snprintf(text, sizeof text, "%u", game->points);
    const Font *font = &g->title_font;
    float width = text_width(font, text);
    text_line(&g->vertices, font, text, {g->aspect - 0.05f - width, 0.95f - TEXT_LINE_HEIGHT * font->size},
              POINTS_COLOR);
}

// The result on its band; at a larger text size the line below it makes
// way, and the band reaches down under it.
static void result_draw(Graphics *g, const GameResult &result)
{
    const float *c = result.color;
    TextColumn column = text_column(g->aspect / 2, g->aspect - 2 * TEXT_MARGIN);
    TextColumn lines = column;
    text_column_add(&lines, nullptr, &g->title_font, result.text, 0.5f, nullptr);
    text_column_add(&lines, nullptr, &g->font, "Press ESC to return to the main menu", 0.43f, nullptr);
    float bottom = lines.last_centre - 0.03f < 0.4f ? lines.last_centre - 0.03f : 0.4f;
    const float band[4] = {0.1f * c[0], 0.1f * c[1], 0.1f * c[2], 0.9f};
    untextured_quad(&g->vertices, 0, bottom, g->aspect, 0.6f, band);
    text_column_add(&column, &g->vertices, &g->title_font, result.text, 0.5f, c);
    text_column_add(&column, &g->vertices, &g->font, "Press ESC to return to the main menu", 0.43f, c);
}

static void game_screen_draw(AppState *app, const GameResult &result)
{
    const Game *game = &app->game;
    Graphics *g = &app->graphics;
    // zoomed in, the board stops at its area's edge
    bool zoomed = game->view.zoom > 1;
    if (zoomed)
        board_clip_begin(g, BOARD_BOTTOM_LEFT, board_top_right(app));
    board_show(g, &app->scratch, &g->caches.board, screen_board_scene(app, game, 1, true));
    actions_draw(g, game);
    if (zoomed)
        board_clip_end();
    if (game->turn_state == TURN_GAME_OVER)
        result_draw(g, result);
    if (game->turn_state == TURN_PLANNING)
        points_draw(g, game);

    // whose turn it is, or which player this machine was
    bool planning = game->turn_state == TURN_PLANNING;
    bool network_over = game->turn_state == TURN_GAME_OVER && game->mode == MODE_NETWORK;
    const float *square = MID_GREY;
    if ((planning || network_over) && game->controlled_player < PLAYER_COUNT)
        square = PLAYER_COLORS[game->controlled_player];
    untextured_quad(&g->vertices, 0.01f, 0.91f, 0.09f, 0.99f, square);
}

void game_screen_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Game *game = &app->game;
    app->back_label = "Quit";
    board_view_frame(platform, game, BOARD_BOTTOM_LEFT, board_top_right(app));

    // the game ends as soon as the winner is known, mid-resolution too
    GameResult result = {};
    uint8_t winner = game_winner(game);
    if (winner != WINNER_NONE) {
        game->turn_state = TURN_GAME_OVER;
        if (game->mode == MODE_HOT_SEAT)
            game->controlled_player = NO_PLAYER;
        app->status.text[0] = 0;
        result_for(game, winner, &result);
    }

    HexPos hover = board_hex_at(app, app->input.mouse);
    bool building = game->pending.kind == ACTION_MOVE || game->pending.kind == ACTION_ATTACK;
    if (building && hex_in_grid(game, hover))
        game->pending.to = hover;

    // once Space has ended planning, the rest of the frame's input is ignored
    for (uint32_t i = 0; i < platform->event_count; i++)
        if (game->turn_state == TURN_PLANNING)
            handle_event(app, platform->events[i], hover);

    if (game->turn_state == TURN_WAIT_READY || game->turn_state == TURN_WAIT_ACTIONS)
        turn_exchange_update(app);
    if (game->turn_state == TURN_RESOLVING)
        resolve_update(game, &app->scratch, app->input.dt);

    game_screen_draw(app, result);
    game->last_hover = hover;
}
