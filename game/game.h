// The game model and its rules.
//
// `Game` is the whole state of one game or one map: the hex grid with its
// tiles and objects, both players' zelks, the point budget and the queued
// actions. Everything is fixed-size; nothing here allocates. Short-lived
// buffers come from the `ScratchArena`, whose top the frame resets.
//
// It knows nothing of the window, files, the network or the screens: the
// rules change only the `Game` and the arena they are handed, and tell the
// caller what became of an action.
#pragma once

#include <stdint.h>

enum {
    MAX_GRID_SIZE = 100,
    MAX_CELLS = 10000,
    MAX_ZELKS = 10000,
    MAX_ACTIONS = 100,      // per player and turn
    PLAYER_COUNT = 2,
    MAX_TURN_POINTS = 10000,
    ACTION_COST = 50,
};

enum : uint8_t { NO_PLAYER = 255 };
enum : uint8_t { WINNER_DRAW = 254, WINNER_NONE = 255 };

enum GameMode : uint32_t { MODE_HOT_SEAT = 0, MODE_NETWORK = 1 };

enum TurnState : uint32_t {
    TURN_PLANNING = 0,
    TURN_WAIT_READY = 1,
    TURN_WAIT_ACTIONS = 2,
    TURN_RESOLVING = 3,
    TURN_GAME_OVER = 5,
};

enum ActionKind : uint8_t { ACTION_NONE = 0, ACTION_MOVE = 1, ACTION_ATTACK = 2 };
enum ResolveStep : uint8_t { STEP_MOVE = 0, STEP_ATTACK = 1 };

// Seconds of pause after every resolution step that changed the board.
constexpr float STEP_INTERVAL = 1.0f;

// One cell: column x, row y; row 0 at the bottom, odd columns half a hex higher.
struct HexPos {
    uint16_t x, y;
};

constexpr HexPos HEX_NONE = {32767, 32767};
// The target of an action whose target has not been chosen yet.
constexpr HexPos HEX_UNSET = {65535, 65535};

inline bool operator==(HexPos a, HexPos b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(HexPos a, HexPos b) { return !(a == b); }

struct Zelk {
    HexPos pos;
    HexPos dest;     // where the zelk stands when the current move step ends
    uint8_t player;
    uint8_t dead;    // killed in this attack step; removed when it ends
};

struct Action {
    uint8_t kind;    // ActionKind
    HexPos from;
    HexPos to;
};

// How the player has zoomed into the board: never saved or sent, and back
// to the fitted view (zoom 0 or 1) whenever a game is read or made.
struct BoardView {
    float zoom;                  // times the fitted hex size
    float centre_x, centre_y;    // grid point shown mid-area, in hex sizes from the grid's lower-left corner
};

// Which zelk stands on each cell, kept by the rules from a turn's first
// resolution step to its end. Nothing else moves a zelk meanwhile, and a
// game read or made anew starts zero-filled, without it.
struct ZelkCells {
    uint16_t by_cell[MAX_CELLS];  // a zelk's list index plus one, 0 for none; row by row
    uint8_t built;                // 0: filled from the zelk list at the next step
};

struct Game {
    uint32_t mode;               // GameMode
    uint32_t turn_state;         // TurnState
    float view_x, view_y;        // screen position of the grid's lower-left corner
    float hex_size;              // circumradius on screen; 0 until fitted
    BoardView view;
    uint16_t width, height;      // 1..100 cells
    uint16_t turn_points;        // each player's budget at the start of a turn
    int16_t turn_points_increment;
    uint32_t points;             // points left to the player who is planning
    uint8_t controlled_player;   // whose actions the local input edits
    float step_timer;            // seconds since the last resolution step
    uint8_t step_phase;          // ResolveStep to run next
    HexPos last_hover;           // cell under the mouse in the previous frame
    Action pending;              // the action being built with the mouse
    uint8_t player_count;        // always 2
    uint32_t zelk_count;
    uint32_t action_counts[PLAYER_COUNT];
    Zelk zelks[MAX_ZELKS];       // list order decides every tie-break
    uint8_t objects[MAX_CELLS];  // row by row: index y * width + x
    uint8_t tiles[MAX_CELLS];    // 0 a hole, 1 a tile
    Action actions[PLAYER_COUNT][MAX_ACTIONS];
    ZelkCells zelk_cells;        // the rules' own, while a turn resolves
};

// Bump memory that lives for one frame at most. A user reads `top` before
// allocating and writes it back when done.
enum { SCRATCH_UNITS = 524288 };  // 8-byte units: 4 MiB
struct ScratchArena {
    uint32_t top;                 // units in use
    uint64_t units[SCRATCH_UNITS];
};

// Swap removal from a list with a count: the last entry moves into slot
// `index`, so list order is not kept and a scan that removes examines the
// same slot again.
template <typename T>
inline void swap_remove(T *list, uint32_t *count, uint32_t index)
{
    (*count)--;
    list[index] = list[*count];
}

// Game state
bool hex_adjacent(HexPos a, HexPos b);
// Whether the cell lies on the grid, whatever it holds.
inline bool hex_in_grid(const Game *game, HexPos pos)
{
    return pos.x < game->width && pos.y < game->height;
}
bool tile_at(const Game *game, HexPos pos);
// The first zelk in list order standing on `pos`, or null.
Zelk *zelk_at(Game *game, HexPos pos);
const Zelk *zelk_at(const Game *game, HexPos pos);
// Swap removal: the last zelk moves into the freed slot.
void remove_zelk_at(Game *game, HexPos pos);
// The built-in 5 x 6 map.
void game_init_default(Game *game);
// `size` zero-filled bytes rounded up to whole units, or null when `size` is 0
// or the arena is full (then `top` is unchanged).
void *scratch_alloc(ScratchArena *arena, uint64_t size);

// Rules
// 50 for a move or an attack; more than any budget for anything else.
uint32_t action_cost(uint8_t kind);
// Checks an action against the grid and the same player's earlier actions.
bool action_valid(const Game *game, const Action *action, const Action *list, uint32_t count);
// What became of a pending action: queued, or why not.
enum QueueResult : uint8_t {
    QUEUE_ADDED,
    QUEUE_INVALID,       // not a move or attack between neighbouring tiles, or a second move from a cell
    QUEUE_DUPLICATE,     // the same action is queued and paid for already
    QUEUE_FULL,          // MAX_ACTIONS are queued
    QUEUE_NO_POINTS,
};
// Appends `pending` to the controlled player's list if it is valid, new and
// paid for; always leaves no action pending.
QueueResult queue_pending_action(Game *game);
// Every action of the controlled player starting or ending on `pos`, refunded.
void cancel_actions_at(Game *game, HexPos pos);
// The controlled player's move from `from`, if one is queued, refunded: one
// move per starting cell.
void cancel_move_from(Game *game, HexPos from);
void undo_last_action(Game *game);
void clear_actions(Game *game);
// Hot-seat hand-over: the next player plans, or the turn resolves.
void end_planning(Game *game);
// Runs the step named by `step_phase`; true when it changed the game.
bool resolve_step(Game *game, ScratchArena *scratch);
// Paces the resolution: one step per interval, the turn's end when a move
// step and the attack step after it change nothing.
void resolve_update(Game *game, ScratchArena *scratch, float dt);
void finish_turn(Game *game);
// 0 or 1 when that player has won, WINNER_DRAW, or WINNER_NONE while play goes on.
uint8_t game_winner(const Game *game);
