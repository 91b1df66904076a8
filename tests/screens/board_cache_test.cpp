// Boards drawn from their kept pictures against boards drawn in full every
// frame. Each scene is a short session of a player's input; it runs once
// with the plain path switched on and once with the kept pictures, each in a
// fresh host, and after every frame the two pictures must match to the last
// byte. A board is kept once it shows the same two frames running, so each
// change is followed by at least three frames.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maplib/maplib.h"
#include "tests/render/gl_spy.h"
#include "tests/test_host.h"
#include "tests/worst_board.h"

namespace {

// The frames of one run: the plain run keeps them, the kept run compares
// each with the plain run's as it is drawn.
class Session {
public:
    Session(bool plain, const std::vector<std::vector<uint8_t>> *reference)
        : host_(options()), reference_(reference)
    {
        host_.app()->graphics.caches.plain = plain;
        host_.frame();  // the set-up, and the maps folder seeded
    }

    TestHost &host() { return host_; }
    AppState *app() { return host_.app(); }
    Game *game() { return &host_.app()->game; }

    void frame(double dt = 1.0 / 60.0)
    {
        host_.frame(dt);
        std::vector<uint8_t> pixels(size_t(host_.width()) * size_t(host_.height()) * 4);
        glReadPixels(0, 0, host_.width(), host_.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (size_t i = 0; i < pixels.size(); i++)
            lit_ += pixels[i] != 0 && i % 4 != 3;
        all_within_drawn(pixels);
        if (!reference_) {
            pictures.push_back(std::move(pixels));
        } else if (frames_ < reference_->size()) {
            compare(pixels, (*reference_)[frames_]);
        }
        frames_++;
    }

    void frames(int count, double dt = 1.0 / 60.0)
    {
        for (int i = 0; i < count; i++)
            frame(dt);
    }

    size_t frames_drawn() const { return frames_; }
    size_t lit() const { return lit_; }
    std::vector<std::vector<uint8_t>> pictures;

private:
    // The preview reads back only where vertices were drawn: nothing lights
    // a pixel further than one past their box.
    void all_within_drawn(const std::vector<uint8_t> &pixels)
    {
        ScreenBox drawn = vertex_drawn(&host_.app()->graphics.vertices);
        int w = host_.width(), h = host_.height();
        float margin = 2.0f / float(h);
        size_t outside = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t *p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
                float px = (float(x) + 0.5f) / float(h), py = (float(y) + 0.5f) / float(h);
                bool within = px > drawn.lower_left.x - margin && px < drawn.upper_right.x + margin &&
                              py > drawn.lower_left.y - margin && py < drawn.upper_right.y + margin;
                outside += (p[0] || p[1] || p[2]) && !within;
            }
        EXPECT_EQ(outside, 0u) << "frame " << frames_ << ": lit pixels beyond the drawn vertices";
    }

    static TestHostOptions options()
    {
        TestHostOptions o;
        o.starting_maps = true;
        return o;
    }

    void compare(const std::vector<uint8_t> &kept, const std::vector<uint8_t> &plain)
    {
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < kept.size(); i++)
            if (kept[i] != plain[i] && differing++ == 0)
                first = i;
        size_t width = size_t(host_.width());
        EXPECT_EQ(differing, 0u) << "frame " << frames_ << ", first at pixel " << first / 4 % width << ","
                                 << first / 4 / width;
    }

    TestHost host_;
    const std::vector<std::vector<uint8_t>> *reference_;
    size_t frames_ = 0;
    size_t lit_ = 0;
};

Vec2 hex_point(const Game *game, int32_t column, int32_t row)
{
    return hex_center(column, row, game->hex_size, Vec2{game->view_x, game->view_y});
}

void hover(Session &s, int32_t column, int32_t row)
{
    Vec2 p = hex_point(s.game(), column, row);
    s.host().move(p.x, p.y);
    s.frame();
}

const Zelk *first_zelk_of(const Game *game, uint8_t player)
{
    for (uint32_t i = 0; i < game->zelk_count; i++)
        if (game->zelks[i].player == player)
            return &game->zelks[i];
    return nullptr;
}

// A starting map on the game screen, planning, a few moves and attacks queued.
void game_start(Session &s, const char *map, bool labels)
{
    AppState *app = s.app();
    app->settings.label_colors = labels;
    app->game.mode = MODE_HOT_SEAT;
    Status status;
    ASSERT_EQ(map_load(&app->scratch, &app->game, map, &status), MAP_LOADED) << map;
    app->game.controlled_player = 0;
    app->screen = SCREEN_GAME;
    Game *game = s.game();
    for (uint32_t i = 0; i < game->zelk_count && game->action_counts[0] < 6; i++) {
        const Zelk &z = game->zelks[i];
        if (z.player == 0 && z.pos.y + 1 < game->height) {
            uint8_t kind = game->action_counts[0] % 2 ? ACTION_ATTACK : ACTION_MOVE;
            game->actions[0][game->action_counts[0]++] = {kind, z.pos, {z.pos.x, uint16_t(z.pos.y + 1)}};
        }
    }
    s.host().move(0.01f, 0.95f);
    s.frame();
}

// The hovered hex under a zelk and beside it (the other parity), on a rock,
// at two corners and at the top edge; then a move pulled out with the
// button held, which turns the highlight blue and draws its arrow.
void hover_round(Session &s)
{
    const Game *game = s.game();
    int32_t w = game->width, h = game->height;
    const Zelk *zelk = first_zelk_of(game, 0);
    ASSERT_NE(zelk, nullptr);
    HexPos at = zelk->pos;
    hover(s, at.x, at.y);
    hover(s, at.x + 1 < w ? at.x + 1 : at.x - 1, at.y);
    for (int32_t cell = 0; cell < w * h; cell++)
        if (game->objects[cell] == 1) {
            hover(s, cell % w, cell / w);
            break;
        }
    hover(s, 0, 0);
    hover(s, w - 1, h - 1);
    hover(s, w / 2, h - 1);

    Vec2 from = hex_point(game, at.x, at.y), to = hex_point(game, at.x, at.y + 1 < h ? at.y + 1 : at.y - 1);
    s.host().mouse_down(from.x, from.y);
    s.frame();
    s.host().move(to.x, to.y);
    s.frame();
    s.host().mouse_up(to.x, to.y);
    s.frame();
    s.host().move(0.01f, 0.95f);
    s.frame();
}

void starting_map(Session &s, const char *map)
{
    game_start(s, map, true);
    hover_round(s);
}

void labels_switched(Session &s)
{
    game_start(s, "Duel", false);
    hover_round(s);
    s.app()->settings.label_colors = 1;
    s.frame();
    hover(s, 2, 2);
    s.app()->settings.label_colors = 0;
    s.frame();
}

void text_size_changed(Session &s)
{
    game_start(s, "Duel", true);
    hover(s, 1, 1);
    const uint8_t sizes[] = {TEXT_SIZE_BIG, TEXT_SIZE_SMALL};
    for (uint8_t size : sizes) {
        s.app()->settings.text_size = size;
        font_rebake(&s.app()->graphics, &s.app()->scratch, &s.app()->graphics.font, text_size_heights[size]);
        s.frame();
        hover(s, 2, 1);
        hover(s, 3, 1);
    }
}

void window_resized(Session &s)
{
    game_start(s, "Grand Plains", true);
    hover(s, 40, 40);
    s.host().report_window_size(1000, 600);
    s.frame();
    hover(s, 41, 40);
    hover(s, 41, 41);
    s.host().report_window_size(1280, 720);
    s.frame();
    hover(s, 42, 40);
    hover(s, 42, 41);
}

// Through a few resolution steps, four frames a step: every step moves
// zelks, and the frames between steps show the same board.
void resolution_steps(Session &s)
{
    game_start(s, "River Crossing", true);
    hover(s, 3, 3);
    end_planning(s.game());
    end_planning(s.game());
    s.frames(24, 0.25);
}

void zoomed_and_panned(Session &s)
{
    game_start(s, "Big Battle", true);
    s.host().move(0.9f, 0.5f);
    for (int i = 0; i < 4; i++)
        s.host().wheel(1);
    s.frame();
    hover_round(s);
    // a hex cut off at the top of the board's area, under the points
    Game *game = s.game();
    for (int32_t row = 0; row < game->height; row++) {
        Vec2 p = hex_point(game, 10, row);
        if (p.y > 0.88f) {
            s.host().move(p.x, 0.895f);
            s.frame();
            break;
        }
    }
    s.host().hold(KEY_LEFT);
    s.frames(3);
    s.host().release(KEY_LEFT);
    s.host().hold(KEY_UP);
    s.frames(2);
    s.host().release(KEY_UP);
    hover(s, 12, 10);
    s.host().wheel(-1);
    s.frame();
    s.host().press(KEY_HOME);
    s.frame();
}

// Zoomed in and panned to the lower-left limit, the grid's corner sits in
// the middle of the board's area; zoomed out a notch around a point up and
// to the right of it, the corner stays where it is. Without labels only the
// hexes' size tells that picture from the one before.
void zoomed_out_at_the_corner(Session &s)
{
    game_start(s, "Big Battle", false);
    AppState *app = s.app();
    Game *game = s.game();
    Vec2 middle = {app->graphics.aspect / 2, 0.45f};
    s.host().move(middle.x, middle.y);
    for (int i = 0; i < 3; i++)
        s.host().wheel(1);
    s.frame();
    s.host().hold(KEY_LEFT);
    s.host().hold(KEY_DOWN);
    s.frames(12, 0.25);
    s.host().release(KEY_LEFT);
    s.host().release(KEY_DOWN);
    s.frames(3);
    ASSERT_EQ(game->view.centre_x, 0.0f);
    ASSERT_EQ(game->view.centre_y, 0.0f);

    float r = game->hex_size;
    Vec2 corner = {game->view_x, game->view_y};
    s.host().move(middle.x + 0.3f, middle.y + 0.2f);
    s.host().wheel(-1);
    s.frames(4);
    ASSERT_GT(game->view.zoom, 1.0f);
    ASSERT_LT(game->hex_size, r);
    ASSERT_EQ(game->view_x, corner.x);
    ASSERT_EQ(game->view_y, corner.y);
}

// Every cell a tile and a zelk, both players' lists full; then zoomed in
// until the labels just show, where a step swaps two zelks and kills one.
void worst_board(Session &s)
{
    AppState *app = s.app();
    worst_board_fill(&app->game);
    worst_board_queue_actions(&app->game);
    app->game.points = app->game.turn_points;
    app->settings.label_colors = 1;
    app->screen = SCREEN_GAME;
    s.frame();
    hover(s, 50, 50);
    hover(s, 51, 50);
    s.host().move(0.9f, 0.45f);
    for (int i = 0; i < 5; i++)
        s.host().wheel(1);
    s.frame();
    hover(s, 50, 50);
    hover(s, 51, 51);
    ASSERT_GT(label_pixels(&app->graphics, app->game.hex_size), 0);
    Zelk *a = zelk_at(&app->game, HexPos{49, 50}), *b = zelk_at(&app->game, HexPos{50, 50});
    ASSERT_TRUE(a && b);
    std::swap(a->pos, b->pos);
    remove_zelk_at(&app->game, HexPos{50, 51});
    s.frames(3);
}

void game_over(Session &s)
{
    game_start(s, "Duel", true);
    Game *game = s.game();
    for (uint32_t i = 0; i < game->zelk_count;)
        if (game->zelks[i].player == 1)
            swap_remove(game->zelks, &game->zelk_count, i);
        else
            i++;
    s.frame();
    hover(s, 2, 2);
    hover(s, 3, 2);
}

// The texture behind the board's picture is deleted between frames.
void texture_lost(Session &s)
{
    game_start(s, "Islands", true);
    hover(s, 4, 4);
    uint32_t *texture = &s.app()->graphics.caches.board.texture;
    if (*texture)
        glDeleteTextures(1, texture);
    s.frame();
    hover(s, 5, 4);
}

void menus(Session &s)
{
    AppState *app = s.app();
    s.host().move(1.0f, 0.6f);
    s.frames(2);
    s.host().move(0.4f, 0.3f);
    s.frame();
    app->screen = SCREEN_SETTINGS;
    s.frame();
    s.host().report_window_size(1100, 700);
    s.frame();
    app->screen = SCREEN_VIDEO_SETTINGS;
    s.frame();
}

// The first cell, from the middle of the grid outwards along its rows, for
// which `wanted` holds; or the middle cell.
template <typename Wanted>
HexPos cell_where(const Game *game, Wanted wanted)
{
    int32_t w = game->width, h = game->height;
    for (int32_t i = 0; i < w * h; i++) {
        int32_t cell = (w * h / 2 + i) % (w * h);
        HexPos pos = {uint16_t(cell % w), uint16_t(cell / w)};
        if (wanted(pos, game->tiles[cell], game->objects[cell], zelk_at(game, pos) != nullptr))
            return pos;
    }
    return HexPos{uint16_t(w / 2), uint16_t(h / 2)};
}

// A click of the button on a cell, and the frame after it.
void click_cell(Session &s, HexPos cell, uint8_t button = MOUSE_LEFT)
{
    Vec2 p = hex_point(s.game(), cell.x, cell.y);
    s.host().move(p.x, p.y);
    s.host().click(p.x, p.y, button);
    s.frame();
}

// The editor on a starting map: zelks painted along a drag, each tool's
// paint and erase on its own kind of cell, a column added, and painting
// zoomed in.
void editor_painting(Session &s)
{
    AppState *app = s.app();
    editor_start(app);
    app->settings.label_colors = 1;
    app->screen = SCREEN_EDITOR;
    s.frame();
    Status status;
    ASSERT_EQ(map_load(&app->scratch, &app->game, "Fortress", &status), MAP_LOADED);
    s.frame();
    s.host().press(KEY_2);
    s.frame();
    const HexPos path[] = {{3, 4}, {4, 4}, {5, 5}, {6, 5}};
    Vec2 p = hex_point(s.game(), path[0].x, path[0].y);
    s.host().mouse_down(p.x, p.y);
    s.frame();
    for (const HexPos &cell : path) {
        p = hex_point(s.game(), cell.x, cell.y);
        s.host().move(p.x, p.y);
        s.frame();
    }
    s.host().mouse_up(p.x, p.y);
    s.frame();

    const Game *game = s.game();
    auto hole = [](HexPos, uint8_t tile, uint8_t, bool) { return !tile; };
    auto bare = [](HexPos, uint8_t tile, uint8_t object, bool zelk) { return tile && !object && !zelk; };
    auto rock = [](HexPos, uint8_t, uint8_t object, bool) { return object == 1; };
    auto zelk = [](HexPos, uint8_t, uint8_t, bool zelk) { return zelk; };
    s.host().press(KEY_T);
    click_cell(s, cell_where(game, hole));
    click_cell(s, cell_where(game, bare), MOUSE_RIGHT);
    s.host().press(KEY_B);
    click_cell(s, cell_where(game, bare));
    click_cell(s, cell_where(game, rock), MOUSE_RIGHT);
    s.host().press(KEY_1);
    click_cell(s, cell_where(game, zelk), MOUSE_RIGHT);
    // the green arrow on the right adds a column there
    s.host().click(app->graphics.aspect - 0.05f, 0.47f);
    s.frame();
    hover(s, 7, 3);

    s.host().move(app->graphics.aspect / 2, 0.5f);
    for (int i = 0; i < 3; i++)
        s.host().wheel(1);
    s.frame();
    HexPos under = hex_at_point({app->graphics.aspect / 2, 0.5f}, game->hex_size, {game->view_x, game->view_y});
    click_cell(s, under);
    hover(s, under.x + 1, under.y);
}

// A 12 x 10 board, every cell a tile, a few rocks, labels on, with hexes
// large enough for the labels: the players' plans move a zelk into an empty
// cell beside others, swap two zelks, walk a chain, kill one zelk and kill
// two that strike each other. Every step is shown for four frames.
void moves_kills_and_swaps(Session &s)
{
    AppState *app = s.app();
    Game *game = s.game();
    game_init_default(game);
    game->width = 12;
    game->height = 10;
    memset(game->tiles, 1, 120);
    game->objects[2 * 12 + 6] = game->objects[6 * 12 + 3] = 1;
    game->zelk_count = 0;
    const struct {
        uint16_t x, y;
        uint8_t player;
    } zelks[] = {{3, 3, 0}, {3, 4, 1}, {5, 2, 0}, {5, 3, 0}, {7, 5, 0}, {7, 6, 1}, {9, 2, 0}, {9, 3, 1},
                 {2, 6, 0}, {4, 6, 1}, {3, 7, 1}, {6, 3, 1}, {4, 2, 1}};
    for (const auto &z : zelks)
        game->zelks[game->zelk_count++] = Zelk{{z.x, z.y}, {}, z.player, 0};
    const Action plans[PLAYER_COUNT][5] = {
        {{ACTION_MOVE, {3, 3}, {3, 4}}, {ACTION_MOVE, {5, 3}, {5, 4}}, {ACTION_MOVE, {5, 2}, {5, 3}},
         {ACTION_ATTACK, {7, 5}, {7, 6}}, {ACTION_ATTACK, {9, 2}, {9, 3}}},
        {{ACTION_MOVE, {3, 4}, {3, 3}}, {ACTION_ATTACK, {9, 3}, {9, 2}}, {ACTION_MOVE, {3, 7}, {3, 6}},
         {ACTION_MOVE, {6, 3}, {6, 4}}, {ACTION_NONE, {}, {}}},
    };
    for (uint8_t p = 0; p < PLAYER_COUNT; p++)
        for (const Action &a : plans[p])
            if (a.kind != ACTION_NONE)
                game->actions[p][game->action_counts[p]++] = a;
    game->mode = MODE_HOT_SEAT;
    game->turn_points = game->points = 500;
    app->settings.label_colors = 1;
    app->screen = SCREEN_GAME;
    s.host().move(0.01f, 0.95f);
    s.frame();
    hover(s, 4, 3);
    game->controlled_player = NO_PLAYER;
    game->turn_state = TURN_RESOLVING;
    s.frames(12, 0.25);
    hover(s, 3, 3);
    s.frames(8, 0.25);
}

// The editor on the worst board, zoomed in until the labels show: a row of
// zelks painted over with the other player's, tiles erased under zelks and
// one put back.
void editor_painting_worst_board(Session &s)
{
    AppState *app = s.app();
    editor_start(app);
    worst_board_fill(&app->game);
    app->settings.label_colors = 1;
    app->screen = SCREEN_EDITOR;
    s.frame();
    s.host().move(app->graphics.aspect / 2, 0.5f);
    for (int i = 0; i < 7; i++)
        s.host().wheel(1);
    s.frame();
    const Game *game = s.game();
    HexPos at = hex_at_point({app->graphics.aspect / 2, 0.5f}, game->hex_size, {game->view_x, game->view_y});
    s.host().press(KEY_1);  // Player 1 over Player 2's half
    s.frame();
    Vec2 p = hex_point(game, at.x, at.y);
    s.host().mouse_down(p.x, p.y);
    s.frame();
    for (int i = 1; i < 4; i++) {
        p = hex_point(game, at.x + i, at.y);
        s.host().move(p.x, p.y);
        s.frame();
    }
    s.host().mouse_up(p.x, p.y);
    s.frame();
    s.host().press(KEY_T);
    click_cell(s, HexPos{uint16_t(at.x + 1), uint16_t(at.y + 1)}, MOUSE_RIGHT);
    click_cell(s, HexPos{uint16_t(at.x + 2), uint16_t(at.y)}, MOUSE_RIGHT);
    click_cell(s, HexPos{uint16_t(at.x + 1), uint16_t(at.y + 1)});
    s.frames(2);
}

// The Open prompt's list over the editor, its preview over both.
void editor_open_prompt(Session &s)
{
    AppState *app = s.app();
    editor_start(app);
    app->settings.show_previews = 1;
    app->screen = SCREEN_EDITOR;
    s.frame();
    Status status;
    ASSERT_EQ(map_load(&app->scratch, &app->game, "Labyrinth", &status), MAP_LOADED);
    s.frame();
    s.host().hold(KEY_LCTRL);
    s.host().press(KEY_O);
    s.frame();
    s.host().release(KEY_LCTRL);
    s.host().move(app->graphics.aspect / 2, 0.7f);
    s.frames(2);
    s.host().move(app->graphics.aspect / 2, 0.6f);
    s.frame();
}

// The row of the listed map whose name is `name`, or -1.
float row_middle(const AppState *app, int32_t row)
{
    return 0.75f - (float(row) + 0.5f) * 1.5f * app->graphics.font.size;
}

// The map selection with previews: rows hovered, the mouse moving within a
// row, a search typed, the list scrolled, and a bigger text.
void map_selection(Session &s, bool scrollable)
{
    AppState *app = s.app();
    if (scrollable) {
        std::string duel;
        ASSERT_TRUE(s.host().folder().read_file("maps/Duel", &duel));
        for (int i = 0; i < 20; i++)
            s.host().folder().write_file(("maps/copy " + std::to_string(i)).c_str(), duel);
    }
    app->settings.show_previews = 1;
    app->settings.label_colors = 1;
    app->screen = SCREEN_SELECT_MAP;
    s.frame();
    float centre = app->graphics.aspect / 2;
    // Big Battle, Boulder Field, (the copies,) Duel, Dwindling, Fortress, Grand Plains, ...
    int32_t grand_plains = scrollable ? 25 : 5;
    app->picker.scroll = scrollable ? 20 : 0;
    int32_t first = app->picker.scroll;
    const float xs[] = {centre, centre - 0.3f, centre + 0.2f};
    for (float x : xs) {
        s.host().move(x, row_middle(app, grand_plains - first));
        s.frame();
    }
    s.host().move(centre, row_middle(app, 2));
    s.frame();
    s.host().wheel(-1);
    s.frame();
    s.host().type("a");
    s.frame();
    s.host().move(centre, row_middle(app, 0));
    s.frame();
    app->settings.text_size = TEXT_SIZE_BIG;
    font_rebake(&app->graphics, &app->scratch, &app->graphics.font, text_size_heights[TEXT_SIZE_BIG]);
    s.frame();
    s.host().move(centre, row_middle(app, 1));
    s.frame();
}

struct Scene {
    const char *name;
    void (*play)(Session &s);
};

const Scene kScenes[] = {
    {"BigBattle", [](Session &s) { starting_map(s, "Big Battle"); }},
    {"BoulderField", [](Session &s) { starting_map(s, "Boulder Field"); }},
    {"Duel", [](Session &s) { starting_map(s, "Duel"); }},
    {"Dwindling", [](Session &s) { starting_map(s, "Dwindling"); }},
    {"Fortress", [](Session &s) { starting_map(s, "Fortress"); }},
    {"GrandPlains", [](Session &s) { starting_map(s, "Grand Plains"); }},
    {"Islands", [](Session &s) { starting_map(s, "Islands"); }},
    {"Labyrinth", [](Session &s) { starting_map(s, "Labyrinth"); }},
    {"RiverCrossing", [](Session &s) { starting_map(s, "River Crossing"); }},
    {"LabelsSwitchedOnAndOff", labels_switched},
    {"TextSizeChanged", text_size_changed},
    {"WindowResized", window_resized},
    {"ResolutionSteps", resolution_steps},
    {"MovesKillsAndSwaps", moves_kills_and_swaps},
    {"ZoomedAndPanned", zoomed_and_panned},
    {"ZoomedOutAtTheCorner", zoomed_out_at_the_corner},
    {"WorstBoard", worst_board},
    {"GameOver", game_over},
    {"TextureLost", texture_lost},
    {"Menus", menus},
    {"EditorPainting", editor_painting},
    {"EditorPaintingWorstBoard", editor_painting_worst_board},
    {"EditorOpenPrompt", editor_open_prompt},
    {"MapSelection", [](Session &s) { map_selection(s, false); }},
    {"MapSelectionScrolled", [](Session &s) { map_selection(s, true); }},
};

void PrintTo(const Scene &scene, std::ostream *out)
{
    *out << scene.name;
}

class KeptPictures : public testing::TestWithParam<Scene> {};

TEST_P(KeptPictures, SameAsDrawnInFull)
{
    std::vector<std::vector<uint8_t>> plain;
    {
        Session s(true, nullptr);
        GetParam().play(s);
        plain = std::move(s.pictures);
    }
    Session s(false, &plain);
    GetParam().play(s);
    EXPECT_EQ(s.frames_drawn(), plain.size());
    EXPECT_GT(s.lit(), 1000u) << "the scene must draw something";
    EXPECT_FALSE(s.app()->graphics.caches.plain) << "the kept pictures were given up";
}

INSTANTIATE_TEST_SUITE_P(Scenes, KeptPictures, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene> &info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Refuses textures the window's size while it lives.
struct TexturesRefused {
    TexturesRefused(int width, int height)
    {
        gl_spy().refused_width = width;
        gl_spy().refused_height = height;
    }
    ~TexturesRefused() { gl_spy().refused_width = gl_spy().refused_height = 0; }
};

size_t lines_containing(const std::string &text, const char *part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// Without a texture to keep a picture in, every board is drawn in full from
// then on, the same picture, and one line on standard output says so.
TEST(KeptPicturesRefused, EveryBoardDrawnInFullWithOneLineSaid)
{
    auto play = [](Session &s) {
        starting_map(s, "Grand Plains");
        map_selection(s, false);
        menus(s);
    };
    // the kept pictures, which the scenes above hold to the plain path
    std::vector<std::vector<uint8_t>> kept;
    {
        Session s(false, nullptr);
        play(s);
        kept = std::move(s.pictures);
    }
    TexturesRefused refused(TestHostOptions().width, TestHostOptions().height);
    testing::internal::CaptureStdout();
    std::string said;
    {
        Session s(false, &kept);
        play(s);
        EXPECT_EQ(s.frames_drawn(), kept.size());
        EXPECT_GT(s.lit(), 1000u) << "the boards must show";
        EXPECT_TRUE(s.app()->graphics.caches.plain);
        said = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(lines_containing(said, "Drawing every board in full"), 1u) << said;
}

}  // namespace

namespace {

// Vertices the next frame hands to GL.
size_t vertices_of_frame(TestHost &host)
{
    gl_spy_record();
    host.frame();
    gl_spy_stop();
    return gl_spy().vertices.size();
}

// A step that moves two zelks, or a stroke of the editor's brush, draws again
// only the hexes it changed: a small part of what the worst board drawn in
// full hands to GL. The pictures themselves are held to the plain path by
// the scenes above.
TEST(KeptPicturesMended, AFewChangedCellsDrawOnlyAroundThem)
{
    TestHost host;
    host.frame();
    AppState *app = host.app();
    worst_board_fill(&app->game);
    app->settings.label_colors = 1;
    app->screen = SCREEN_GAME;
    host.move(0.01f, 0.95f);
    host.frames(3);
    Game *game = &app->game;
    app->graphics.caches.plain = 1;
    size_t full = vertices_of_frame(host);
    app->graphics.caches.plain = 0;
    host.frames(3);

    // two zelks of the two players trade places, as a step that swaps them
    Zelk *first = &game->zelks[0], *last = &game->zelks[game->zelk_count - 1];
    HexPos pos = first->pos;
    first->pos = last->pos;
    last->pos = pos;
    size_t step = vertices_of_frame(host);
    size_t after = vertices_of_frame(host);
    // a cell emptied, and a tile taken away
    remove_zelk_at(game, HexPos{50, 50});
    game->tiles[51 * 100 + 20] = 0;
    size_t stroke = vertices_of_frame(host);

    EXPECT_GT(full, size_t(100000));
    for (size_t drawn : {step, after, stroke})
        EXPECT_LT(drawn * 50, full) << drawn << " vertices against " << full << " for the whole board";
}

}  // namespace
