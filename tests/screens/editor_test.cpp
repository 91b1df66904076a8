// The map editor's grid sizes, tools and number fields.
#include <math.h>

#include <set>
#include <utility>

#include "tests/screens/editor_fixture.h"

namespace {

// A grid with holes, objects and zelks all over it, each cell telling
// where it was.
void patterned(Game *game, uint16_t width, uint16_t height)
{
    // The default game fills in everything the loops below do not write; the size, cells and zelk
    // list are then overwritten. The count has to go back to 0 first, or the pattern's zelks would
    // be appended behind the built-in ones.
    game_init_default(game);
    game->width = width;
    game->height = height;
    game->zelk_count = 0;
    for (uint16_t y = 0; y < height; y++)
        for (uint16_t x = 0; x < width; x++) {
            // Cells lie row by row with the grid's own width as the stride, so a resize that
            // changes the width moves nearly every cell to another index.
            uint32_t cell = uint32_t(y) * width + x;
            // The three patterns have different periods, so a shift by one row or column shows up.
            // They also overlap on purpose of no rule: (0, 0) is a hole, has an object and holds a
            // zelk, so a resize must carry all three independently.
            game->tiles[cell] = (x * 7 + y * 3) % 4 != 0;
            game->objects[cell] = (x + 2 * y) % 5 == 0;
            // On the 5 by 6 grid this gives two zelks in each column, ten in all, with the player
            // alternating by x + y.
            if ((x * 5 + y) % 3 == 0)
                game->zelks[game->zelk_count++] = Zelk{{x, y}, {0, 0}, uint8_t((x + y) % 2), 0};
        }
}

// The four sides are signed counts of columns or rows: positive adds, negative removes. The wanted
// size is what the grid must have after the call, which equals the old size where the call is
// refused.
struct ResizeCase {
    const char *name;
    uint16_t width, height;
    int32_t left, right, bottom, top;
    uint16_t want_width, want_height;
};

// The refused cases sit right at the limits: width 1 with one column removed would be 0, and width
// 100 with one added would be 101, so both keep their size. The last case adds up to the old size,
// 5 + 1 - 1 by 6 - 1 + 1, yet its contents still have to move.
const ResizeCase kResizes[] = {
    {"left, add", 5, 6, 1, 0, 0, 0, 6, 6},
    {"left, remove", 5, 6, -1, 0, 0, 0, 4, 6},
    {"right, add", 5, 6, 0, 1, 0, 0, 6, 6},
    {"right, remove", 5, 6, 0, -1, 0, 0, 4, 6},
    {"bottom, add", 5, 6, 0, 0, 1, 0, 5, 7},
    {"bottom, remove", 5, 6, 0, 0, -1, 0, 5, 5},
    {"top, add", 5, 6, 0, 0, 0, 1, 5, 7},
    {"top, remove", 5, 6, 0, 0, 0, -1, 5, 5},
    {"the last column stays", 1, 6, -1, 0, 0, 0, 1, 6},
    {"the last column stays, right", 1, 6, 0, -1, 0, 0, 1, 6},
    {"the last row stays", 5, 1, 0, 0, 0, -1, 5, 1},
    {"no 101st column", 100, 6, 1, 0, 0, 0, 100, 6},
    {"no 101st column, right", 100, 6, 0, 1, 0, 0, 100, 6},
    {"no 101st row", 5, 100, 0, 0, 1, 0, 5, 100},
    {"the 100th column", 99, 6, 0, 1, 0, 0, 100, 6},
    {"a 100-wide grid shrinks", 100, 100, -1, 0, 0, 0, 99, 100},
    {"one call on every side", 5, 6, 1, -1, -1, 1, 5, 6},
};

TEST_F(EditorTest, ResizingMovesEveryCellAndZelkOrDropsThem)
{
    // One copy of the grid as it was before the call, overwritten for each case, serves as the
    // reference for cells and zelks.
    std::unique_ptr<Game> before(new Game());
    for (const ResizeCase &c : kResizes) {
        SCOPED_TRACE(c.name);
        patterned(game(), c.width, c.height);
        *before = *game();
        // Cleared first so that the check after the call speaks of the resize alone: changing the
        // size does not count as an unsaved change.
        editor()->unsaved_changes = false;
        editor_resize(app(), c.left, c.right, c.bottom, c.top);
        ASSERT_EQ(game()->width, c.want_width);
        ASSERT_EQ(game()->height, c.want_height);
        EXPECT_FALSE(editor()->unsaved_changes);
        // Whatever the resize takes from the scratch memory must be given back by the time it
        // returns.
        EXPECT_EQ(app()->scratch.top, 0u);
        int32_t width = c.width + c.left + c.right, height = c.height + c.bottom + c.top;
        // The expectation is all or nothing: if either resulting dimension leaves 1 to
        // MAX_GRID_SIZE, no side is changed at all.
        bool changed = width >= 1 && width <= MAX_GRID_SIZE && height >= 1 && height <= MAX_GRID_SIZE;
        // Only the left and bottom sides shift positions, because x counts from the left and y
        // from the bottom. Adding one on the left turns (0, 0) into (1, 0), while adding on the
        // right or top leaves every coordinate alone.
        int32_t dx = changed ? c.left : 0, dy = changed ? c.bottom : 0;

        // every cell came from (x - dx, y - dy), or is a new tile without an object
        for (int32_t y = 0; y < game()->height; y++)
            for (int32_t x = 0; x < game()->width; x++) {
                int32_t ox = x - dx, oy = y - dy;
                bool old = ox >= 0 && ox < before->width && oy >= 0 && oy < before->height;
                // For a new cell the source index is meaningless, for instance ox = -1 in row 0
                // wraps to a huge unsigned number. It is read only when old is true, so that test
                // must stay in front of each use.
                uint32_t cell = uint32_t(y * game()->width + x), from = uint32_t(oy * before->width + ox);
                ASSERT_EQ(game()->tiles[cell], old ? before->tiles[from] : 1) << x << "," << y;
                ASSERT_EQ(game()->objects[cell], old ? before->objects[from] : 0) << x << "," << y;
            }
        // the zelks that still fit, moved along, each once
        std::set<std::pair<int, int>> want, got;
        // Dropping zelks may reorder the list, so the two sides are compared as sets. The key x *
        // 1000 + y is unique because y stays below 1000: (4, 2) becomes 4002.
        for (uint32_t i = 0; i < before->zelk_count; i++) {
            int32_t x = before->zelks[i].pos.x + dx, y = before->zelks[i].pos.y + dy;
            if (x >= 0 && x < game()->width && y >= 0 && y < game()->height)
                want.insert({x * 1000 + y, before->zelks[i].player});
        }
        for (uint32_t i = 0; i < game()->zelk_count; i++)
            got.insert({game()->zelks[i].pos.x * 1000 + game()->zelks[i].pos.y, game()->zelks[i].player});
        EXPECT_EQ(got, want);
        // A set folds duplicates, so a zelk listed twice would pass the comparison above. The
        // count catches it.
        EXPECT_EQ(game()->zelk_count, want.size());
    }
}

// Pins the order of the list, which the set comparison of the other resize test cannot see.
// Keeping the order would leave (1, 0), (3, 1), (4, 2); filling each gap with the last zelk gives
// (4, 2), (1, 0), (3, 1).
TEST_F(EditorTest, ShrinkingFromTheBottomDropsZelksInSwapOrder)
{
    game()->zelk_count = 0;
    const HexPos cells[] = {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {4, 3}};
    for (HexPos cell : cells)
        game()->zelks[game()->zelk_count++] = Zelk{cell, {0, 0}, uint8_t(cell.x % 2), 0};
    // Removing the bottom row lowers y by one for all that stays, so the two zelks with y = 0 fall
    // off and five become three.
    editor_resize(app(), 0, 0, -1, 0);
    // (0, 0) takes the last zelk in, which is moved in turn; (2, 0) then takes (3, 2)
    const HexPos want[] = {{4, 2}, {1, 0}, {3, 1}};
    ASSERT_EQ(game()->zelk_count, 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(game()->zelks[i].pos, want[i]) << i;
        // The player was set from the parity of x, and x does not change here, so this shows that
        // a zelk was moved whole and not just its position.
        EXPECT_EQ(game()->zelks[i].player, want[i].x % 2) << i;
    }
}

TEST_F(EditorTest, TheLeftAddButtonShiftsTheMapOneColumnRight)
{
    // The built-in map is 5 wide and all tiles, so without a hole at (2, 2) and an object at (1,
    // 3) a shift of the cells would go unnoticed.
    game()->tiles[2 * 5 + 2] = 0;
    game()->objects[3 * 5 + 1] = 1;
    std::unique_ptr<Game> before(new Game(*game()));
    // The upper of the two buttons at the left edge, the one that adds a column.
    click_at(Vec2{0.05f, 0.47f});
    ASSERT_EQ(game()->width, 6);
    EXPECT_EQ(game()->height, 6);
    for (int y = 0; y < 6; y++) {
        EXPECT_EQ(game()->tiles[y * 6], 1) << y;  // the new column is all tiles
        EXPECT_EQ(game()->objects[y * 6], 0) << y;
        for (int x = 0; x < 5; x++) {
            // The stride grows from 5 to 6 along with the shift: the hole at (2, 2) goes from
            // index 12 to index 15, which is (3, 2).
            EXPECT_EQ(game()->tiles[y * 6 + x + 1], before->tiles[y * 5 + x]);
            EXPECT_EQ(game()->objects[y * 6 + x + 1], before->objects[y * 5 + x]);
        }
    }
    // Adding a column pushes no zelk off the grid, so each keeps its slot in the list and can be
    // compared by index.
    for (uint32_t i = 0; i < game()->zelk_count; i++) {
        EXPECT_EQ(game()->zelks[i].pos.x, before->zelks[i].pos.x + 1);
        EXPECT_EQ(game()->zelks[i].pos.y, before->zelks[i].pos.y);
    }
    EXPECT_FALSE(editor()->unsaved_changes);
}

TEST_F(EditorTest, EachGridButtonChangesItsSide)
{
    // The window's width depends on the aspect, so the table stores x relative to an anchor, and
    // the sign and size of the number choose which one.
    const struct {
        float x, y;  // x from the left edge, the right edge (x < 0) or the centre (x = 10 + dx)
        int width, height;
    } buttons[] = {
        {0.05f, 0.47f, 6, 6}, {0.05f, 0.53f, 4, 6}, {-0.05f, 0.47f, 6, 6}, {-0.05f, 0.53f, 4, 6},
        {10 - 0.03f, 0.1f, 5, 7}, {10 + 0.03f, 0.1f, 5, 5}, {10 - 0.03f, 0.9f, 5, 7}, {10 + 0.03f, 0.9f, 5, 5},
    };
    for (const auto &b : buttons) {
        // With the table's values, -0.05 becomes aspect - 0.05, 9.97 becomes aspect / 2 - 0.03,
        // and 0.05 stays as it is. The edge offsets are far below 5, so they cannot be taken for
        // centred ones.
        float x = b.x < 0 ? app()->graphics.aspect + b.x : b.x > 5 ? app()->graphics.aspect / 2 + b.x - 10 : b.x;
        SCOPED_TRACE(testing::Message() << x << "," << b.y);
        // Both probes start from the built-in 5 by 6 map, so the change made by one button or
        // probe does not add to the next.
        game_init_default(game());
        frame();
        // a press just inside the button's corner counts, one just outside does not
        click_at(Vec2{x + 0.024f, b.y - 0.024f});
        EXPECT_EQ(game()->width, b.width);
        EXPECT_EQ(game()->height, b.height);
        game_init_default(game());
        frame();
        // The two probes pin a button's half size between 0.024 and 0.026. Paired buttons are 0.06
        // apart, so this point falls into the narrow gap between them and does not press the
        // neighbour.
        click_at(Vec2{x + 0.026f, b.y + 0.026f});
        EXPECT_EQ(game()->width, 5);
        EXPECT_EQ(game()->height, 6);
    }
}

// The built-in map: tiles everywhere, player 0 on (0, 1..4), player 1 on (4, 1..4).
void no_change(Game *) {}
// These helpers write the cells directly, bypassing the tools, with index y * 5 + x for the 5-wide
// built-in map.
void hole_at_2_2(Game *game) { game->tiles[2 * 5 + 2] = 0; }
// Cell (0, 1) holds one of player 0's zelks, which stays in the list. The result is a zelk
// standing on a hole.
void hole_under_zelk(Game *game) { game->tiles[1 * 5 + 0] = 0; }
void object_at_2_3(Game *game) { game->objects[3 * 5 + 2] = 1; }

// One click on one hex: the setup, the input, and the state of that cell afterwards. The change in
// the zelk count is kept apart from the occupant because a replaced zelk alters the player while
// the count stays the same.
struct ToolCase {
    const char *name;
    Key tool;            // KEY_NONE: no tool
    void (*prepare)(Game *);
    HexPos hex;
    uint8_t button;
    Key modifier;        // KEY_NONE, KEY_LSHIFT or KEY_LCTRL held over the click
    uint8_t want_tile, want_object;
    int want_player;     // of the zelk on the hex; -1 for none
    int zelks_added;
    // Whether the click must leave the map with unsaved changes.
    bool marked;
};

// Marking is not uniform across tools. Painting a tile on a tile or an object on an object leaves
// the map unmarked, but placing the same zelk again marks it. Erasing marks only when there was
// something to erase.
const ToolCase kTools[] = {
    {"tiles: a hole filled", KEY_T, hole_at_2_2, {2, 2}, MOUSE_LEFT, KEY_NONE, 1, 0, -1, 0, true},
    {"tiles: a tile again", KEY_T, no_change, {2, 2}, MOUSE_LEFT, KEY_NONE, 1, 0, -1, 0, false},
    {"tiles: erased with its zelk", KEY_T, no_change, {0, 1}, MOUSE_RIGHT, KEY_NONE, 0, 0, -1, -1, true},
    {"tiles: erasing a hole", KEY_T, hole_at_2_2, {2, 2}, MOUSE_RIGHT, KEY_NONE, 0, 0, -1, 0, false},
    {"tiles: a zelk on a hole erased", KEY_T, hole_under_zelk, {0, 1}, MOUSE_RIGHT, KEY_NONE, 0, 0, -1, -1, true},
    {"tiles: Shift-click erases", KEY_T, no_change, {2, 2}, MOUSE_LEFT, KEY_LSHIFT, 0, 0, -1, 0, true},
    {"tiles: Ctrl-click does nothing", KEY_T, hole_at_2_2, {2, 2}, MOUSE_LEFT, KEY_LCTRL, 0, 0, -1, 0, false},
    {"tiles: the middle button does nothing", KEY_T, hole_at_2_2, {2, 2}, MOUSE_MIDDLE, KEY_NONE, 0, 0, -1, 0,
     false},
    {"zelks: none on a hole", KEY_1, hole_at_2_2, {2, 2}, MOUSE_LEFT, KEY_NONE, 0, 0, -1, 0, false},
    {"zelks: player 0 placed", KEY_1, no_change, {2, 2}, MOUSE_LEFT, KEY_NONE, 1, 0, 0, 1, true},
    {"zelks: player 1 placed", KEY_2, no_change, {2, 2}, MOUSE_LEFT, KEY_NONE, 1, 0, 1, 1, true},
    {"zelks: an occupant replaced", KEY_2, no_change, {0, 1}, MOUSE_LEFT, KEY_NONE, 1, 0, 1, 0, true},
    {"zelks: the same zelk again", KEY_1, no_change, {0, 1}, MOUSE_LEFT, KEY_NONE, 1, 0, 0, 0, true},
    {"zelks: erased", KEY_1, no_change, {4, 1}, MOUSE_RIGHT, KEY_NONE, 1, 0, -1, -1, true},
    {"zelks: erasing an empty tile", KEY_1, no_change, {2, 2}, MOUSE_RIGHT, KEY_NONE, 1, 0, -1, 0, false},
    {"zelks: Shift-click erases", KEY_2, no_change, {4, 2}, MOUSE_LEFT, KEY_LSHIFT, 1, 0, -1, -1, true},
    {"objects: placed on a hole", KEY_B, hole_at_2_2, {2, 2}, MOUSE_LEFT, KEY_NONE, 0, 1, -1, 0, true},
    {"objects: placed again", KEY_B, object_at_2_3, {2, 3}, MOUSE_LEFT, KEY_NONE, 1, 1, -1, 0, false},
    {"objects: erased", KEY_B, object_at_2_3, {2, 3}, MOUSE_RIGHT, KEY_NONE, 1, 0, -1, 0, true},
    {"objects: erasing nothing", KEY_B, no_change, {2, 2}, MOUSE_RIGHT, KEY_NONE, 1, 0, -1, 0, false},
    {"objects: beside a zelk", KEY_B, no_change, {0, 1}, MOUSE_LEFT, KEY_NONE, 1, 1, 0, 0, true},
    {"no tool: nothing", KEY_NONE, no_change, {0, 1}, MOUSE_RIGHT, KEY_NONE, 1, 0, 0, 0, false},
};

TEST_F(EditorTest, ToolsPaintWithTheLeftButtonAndEraseWithTheRight)
{
    for (const ToolCase &c : kTools) {
        SCOPED_TRACE(c.name);
        // Starting the editor anew brings back the built-in map and clears the unsaved mark, so no
        // case sees what the one before it did.
        editor_start(app());
        c.prepare(game());
        frame();
        if (c.tool != KEY_NONE)
            key(c.tool);
        // Counted after the setup and the tool key, so the difference below belongs to the click
        // alone.
        uint32_t zelks = game()->zelk_count;
        // The modifier has to be down for the whole click, press and release, since it changes
        // what the left button does.
        if (c.modifier != KEY_NONE)
            host.hold(c.modifier);
        click_hex(c.hex.x, c.hex.y, c.button);
        if (c.modifier != KEY_NONE)
            host.release(c.modifier);
        frame();

        uint32_t cell = uint32_t(c.hex.y) * 5 + c.hex.x;
        EXPECT_EQ(game()->tiles[cell], c.want_tile);
        EXPECT_EQ(game()->objects[cell], c.want_object);
        const Zelk *zelk = zelk_at(game(), c.hex);
        EXPECT_EQ(zelk ? int(zelk->player) : -1, c.want_player);
        // Both counts become int before the subtraction; as unsigned numbers, an erased zelk would
        // give a huge value in place of -1.
        EXPECT_EQ(int(game()->zelk_count) - int(zelks), c.zelks_added);
        EXPECT_EQ(editor()->unsaved_changes, c.marked);
    }
}

TEST_F(EditorTest, DraggingPaintsAndShiftDraggingErases)
{
    // from (1, 2) over (2, 2) to (3, 2), a frame a step
    auto drag = [this] {
        // The points are worked out before the first event, each from the grid as currently placed
        // in the window.
        Vec2 a = at(1, 2), b = at(2, 2), c = at(3, 2);
        host.mouse_down(a.x, a.y);
        frame();
        host.move(b.x, b.y);
        frame();
        // The last move and the release arrive in the same frame, and (3, 2) must still be
        // painted. The events of a frame therefore have to be handled in order, not reduced to the
        // final state of the mouse.
        host.move(c.x, c.y);
        host.mouse_up(c.x, c.y);
        frame();
    };
    key(KEY_2);
    drag();
    for (int x = 1; x <= 3; x++) {
        const Zelk *zelk = zelk_at(game(), HexPos{uint16_t(x), 2});
        ASSERT_NE(zelk, nullptr) << x;
        EXPECT_EQ(zelk->player, 1);
    }

    key(KEY_T);
    // Held over the whole drag, so the left button erases at every step of it.
    host.hold(KEY_LSHIFT);
    drag();
    host.release(KEY_LSHIFT);
    for (int x = 1; x <= 3; x++) {
        EXPECT_EQ(game()->tiles[2 * 5 + x], 0) << x;
        // The first drag put zelks on these cells; erasing a tile has to take its zelk along.
        EXPECT_EQ(zelk_at(game(), HexPos{uint16_t(x), 2}), nullptr) << x;
    }
    EXPECT_EQ(game()->tiles[2 * 5 + 0], 1);  // the drag's ends only
    EXPECT_EQ(game()->tiles[2 * 5 + 4], 1);

    // a move without a button paints nothing
    key(KEY_1);
    Vec2 middle = at(2, 2);
    host.move(middle.x, middle.y);
    frame();
    EXPECT_EQ(zelk_at(game(), HexPos{2, 2}), nullptr);
}

TEST_F(EditorTest, AFullZelkListTakesNoMoreButTheClickCounts)
{
    // a full list leaves a tile free only when two zelks share a cell
    game()->width = game()->height = MAX_GRID_SIZE;
    // One byte for each cell, so filling with 1 makes every cell a tile.
    memset(game()->tiles, 1, MAX_CELLS);
    game()->zelk_count = 0;
    for (uint32_t i = 0; i < MAX_ZELKS; i++) {
        // The last zelk goes to cell 0, where the first one already stands, which leaves the last
        // cell, (99, 99), without one.
        uint16_t cell = uint16_t(i == MAX_ZELKS - 1 ? 0 : i);
        // The grid is 100 wide here, so cell 5050 becomes (50, 50).
        game()->zelks[game()->zelk_count++] = Zelk{{uint16_t(cell % 100), uint16_t(cell / 100)}, {0, 0}, 0, 0};
    }
    frame();
    key(KEY_2);
    click_hex(99, 99);  // the free tile
    EXPECT_EQ(game()->zelk_count, uint32_t(MAX_ZELKS));
    EXPECT_EQ(zelk_at(game(), HexPos{99, 99}), nullptr);
    // The click added nothing, yet it still marks the map as changed.
    EXPECT_TRUE(editor()->unsaved_changes);

    // an occupied cell still takes the new player's zelk in place of the old
    click_hex(50, 50);
    // A replacement needs no spare slot: the count stays at the limit and only the player on the
    // cell changes.
    EXPECT_EQ(game()->zelk_count, uint32_t(MAX_ZELKS));
    ASSERT_NE(zelk_at(game(), HexPos{50, 50}), nullptr);
    EXPECT_EQ(zelk_at(game(), HexPos{50, 50})->player, 1);
}

TEST_F(EditorTest, ClicksOffTheGridChangeNothing)
{
    std::unique_ptr<Game> before(new Game(*game()));
    key(KEY_T);
    // around the grid, between it and the buttons, and on the zelk counts
    float r = game()->hex_size;
    // The second point lies just past the grid's right edge. Columns are 1.5 radii apart and a hex
    // is 2 wide, so five columns span (5 * 3 + 1) / 2 = 8 radii. The last two points are outside
    // the window altogether.
    const Vec2 points[] = {
        {game()->view_x - 0.01f, 0.5f}, {game()->view_x + float(5 * 3 + 1) * r / 2 + 0.01f, 0.5f},
        {app()->graphics.aspect / 2, game()->view_y - 0.01f}, {app()->graphics.aspect / 2, 0.86f}, {0.08f, 0.5f},
        {0.15f, 0.96f}, {app()->graphics.aspect - 0.01f, 0.01f}, {0, 0}, {-1, -1}, {50, 50},
    };
    for (Vec2 p : points) {
        // The right button goes first because the map is all tiles: a stray hit would erase one.
        // The left click could fill it again, but the unsaved mark would remain and any zelk on it
        // would be gone.
        click_at(p, MOUSE_RIGHT);
        click_at(p);
    }
    EXPECT_TRUE(same_map(*before, *game()));
    EXPECT_FALSE(editor()->unsaved_changes);
}

// The editor zooms as the game screen does: the wheel around the mouse, and
// a zelk placed where the zoomed map shows the hex; outside the map's area
// nothing of the zoomed map is drawn or painted; Home fits it again.
TEST_F(EditorTest, TheWheelZoomsTheMapAndThePaintFollows)
{
    Game *g = game();
    // A grid this large, fitted and then enlarged, reaches beyond the area set aside for the map,
    // which the clipping checks below depend on.
    g->width = g->height = 60;
    // Rows follow each other with a stride of 60, so the first 60 * 60 bytes are exactly the cells
    // in use.
    memset(g->tiles, 1, 60 * 60);
    g->zelk_count = 0;
    const Vec2 lower_left = {0.1f, 0.14f}, upper_right = {app()->graphics.aspect - 0.15f, 0.85f};
    frame();
    // The same fit worked out on its own from the map's area, as the reference for the zoom and
    // for the return with Home.
    GridPlacement fit = grid_placement(60, 60, lower_left, upper_right);
    ASSERT_FLOAT_EQ(g->hex_size, fit.hex_size);

    Vec2 mouse = {app()->graphics.aspect / 2, 0.5f};
    host.move(mouse.x, mouse.y);
    for (int i = 0; i < 6; i++)
        host.wheel(1);
    frame();
    // Each notch multiplies the size by the step, so six give its sixth power. The tolerance
    // allows for rounding, since six multiplications need not match powf exactly.
    EXPECT_NEAR(g->hex_size, fit.hex_size * powf(VIEW_ZOOM_STEP, 6), 1e-6f);

    key(KEY_1);
    // The hex is looked up with the zoomed size and origin, so a click that still used the fitted
    // placement would land on another one.
    HexPos hex = hex_at_point({0.5f, 0.3f}, g->hex_size, {g->view_x, g->view_y});
    ASSERT_TRUE(hex_in_grid(g, hex));
    click_hex(hex.x, hex.y);
    ASSERT_EQ(g->zelk_count, 1u);
    EXPECT_EQ(g->zelks[0].pos, hex);

    // left of the area the zoomed map goes on, hidden: nothing is painted there
    ASSERT_TRUE(hex_in_grid(g, hex_at_point({0.05f, 0.7f}, g->hex_size, {g->view_x, g->view_y})));
    click_at({0.05f, 0.7f});
    EXPECT_EQ(g->zelk_count, 1u);
    // Every cell is a tile, so a black pixel here means the map was cut off and not that a hole
    // happens to be there.
    Rgba hidden = host.pixel_at(0.05f, 0.7f);
    EXPECT_EQ(hidden.r + hidden.g + hidden.b, 0);

    key(KEY_HOME);
    EXPECT_FLOAT_EQ(g->hex_size, fit.hex_size);
    EXPECT_FLOAT_EQ(g->view_x, fit.origin.x);
}

TEST_F(EditorTest, TypingOneIntoAFieldAlsoPicksPlayer0sZelks)
{
    // Picks player 1 first, so that the change to player 0 at the end can be seen.
    key(KEY_2);
    Vec2 field = {app()->graphics.aspect - 0.1f, 0.95f};
    click_at(field);
    ASSERT_TRUE(editor()->turn_points_box.focused);
    // the key and its text arrive together, as the host queues them
    host.key_down(KEY_1);
    host.type("1");
    host.key_up(KEY_1);
    frame();
    // The field started with 150 and the digit was appended. The same key press also reached the
    // tool shortcuts, which are not held back by a focused field.
    EXPECT_STREQ(editor()->turn_points_box.text, "1501");
    EXPECT_EQ(editor()->tool, TOOL_ZELKS);
    EXPECT_EQ(editor()->zelk_player, 0);
}

TEST_F(EditorTest, EveryEventWhileAFieldIsFocusedCountsAsAChange)
{
    click_at(Vec2{app()->graphics.aspect - 0.1f, 0.9f});
    ASSERT_TRUE(editor()->increment_box.focused);
    // Apart from the kind, all fields are zero: a wheel event without movement or a release of no
    // particular key counts just the same.
    PlatformEvent events[4] = {};
    events[0].kind = EVENT_MOUSE_MOVE;
    events[1].kind = EVENT_KEY_UP;
    events[2].kind = EVENT_WHEEL;
    events[3].kind = EVENT_MOUSE_UP;
    for (const PlatformEvent &ev : events) {
        SCOPED_TRACE(int(ev.kind));
        // Cleared in each round, so every kind of event has to set the mark by itself.
        editor()->unsaved_changes = false;
        host.queue(ev);
        frame();
        EXPECT_TRUE(editor()->unsaved_changes);
    }
    // unfocused, the same events change nothing
    key(KEY_ENTER);
    EXPECT_FALSE(editor()->increment_box.focused);
    // Enter arrived while the field still had the focus and so marked the map as well; without
    // this the check at the end could not hold.
    editor()->unsaved_changes = false;
    for (const PlatformEvent &ev : events) {
        host.queue(ev);
        frame();
    }
    EXPECT_FALSE(editor()->unsaved_changes);
}

// The text shown and the number saved are given separately, so a field that displays a clamped
// value but saves the typed one would fail.
struct FieldCase {
    const char *typed;
    bool increment;      // the increment field, else the turn points
    const char *shown;   // once the field has lost the focus
    int32_t saved;
};

// Turn points are held to 0 to 10000, the increment to -10000 to 10000. Text that gives no usable
// number falls back to a fixed 150 or 25, not to the previous value: "-" follows a case that left
// 0 and still shows 150. The eleven-digit number falls back too, where 99999 is clamped.
const FieldCase kFields[] = {
    {"300", false, "300", 300},
    {"99999", false, "10000", 10000},
    {"-5", false, "0", 0},
    {"-", false, "150", 150},
    {"5-5", false, "150", 150},
    {"007", false, "7", 7},
    {"", false, "150", 150},
    {"99999999999", false, "150", 150},
    {"10000", false, "10000", 10000},
    {"-40", true, "-40", -40},
    {"-20000", true, "-10000", -10000},
    {"20000", true, "10000", 10000},
    {"--", true, "25", 25},
    {"", true, "25", 25},
    {"0", true, "0", 0},
};

TEST_F(EditorTest, NumberFieldsClampAndSaveWhatTheyShow)
{
    for (const FieldCase &c : kFields) {
        SCOPED_TRACE(testing::Message() << (c.increment ? "increment " : "points ") << '"' << c.typed << '"');
        TextBox *box = c.increment ? &editor()->increment_box : &editor()->turn_points_box;
        click_at(Vec2{app()->graphics.aspect - 0.1f, c.increment ? 0.9f : 0.95f});
        ASSERT_TRUE(box->focused);
        // More presses than any value left by an earlier case has characters; the surplus ones
        // meet an empty field and must do no harm.
        for (int i = 0; i < 12; i++)
            host.press(KEY_BACKSPACE);
        frame();
        EXPECT_STREQ(box->text, "");
        type(c.typed);
        type("x");  // refused by the filter
        click_at(Vec2{0.5f, 0.3f});  // away: the field loses the focus
        frame();                     // an empty field is refilled at the start of a frame
        EXPECT_STREQ(box->text, c.shown);

        // With a name already set, the save chord writes the file at once and no dialog asks for
        // one. Every case overwrites the same map and reads it back straight away.
        strcpy(editor()->map_name, "Points");
        chord(KEY_S);
        std::unique_ptr<Game> saved = load("Points");
        ASSERT_TRUE(saved);
        // Both sides are brought to a signed 32-bit number, so that negative increments such as
        // -40 compare as they are.
        EXPECT_EQ(c.increment ? int32_t(saved->turn_points_increment) : int32_t(saved->turn_points), c.saved);
    }
}

TEST_F(EditorTest, SavingTakesTheFieldsEvenWhileOneHasTheFocus)
{
    click_at(Vec2{app()->graphics.aspect - 0.1f, 0.95f});
    // Three presses remove the default 150, so the field then holds 12345 and not a longer number.
    host.press(KEY_BACKSPACE);
    host.press(KEY_BACKSPACE);
    host.press(KEY_BACKSPACE);
    type("12345");
    strcpy(editor()->map_name, "Focused");
    chord(KEY_S);
    // Saving itself must end the editing: nothing was clicked in between, yet the focus is gone
    // and the text is already clamped to 10000, before the value goes into the file.
    EXPECT_FALSE(editor()->turn_points_box.focused);
    EXPECT_STREQ(editor()->turn_points_box.text, "10000");
    std::unique_ptr<Game> saved = load("Focused");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->turn_points, 10000);
    // The field that was never touched is saved too, with its default.
    EXPECT_EQ(saved->turn_points_increment, 25);
}

}  // namespace
