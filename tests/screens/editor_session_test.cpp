// Whole sessions with the map editor: a map built, saved, and played to a
// result from "Hotseat"; and a long run of random keys and clicks.
#include <dirent.h>
#include <stdlib.h>

#include <vector>

#include "tests/screens/editor_fixture.h"

namespace {

TEST_F(EditorTest, AMapMadeInTheEditorPlaysToAResult)
{
    // five rows and two columns less: one row of three, no zelks left
    Vec2 top_remove = {app()->graphics.aspect / 2 + 0.03f, 0.9f}, right_remove = {app()->graphics.aspect - 0.05f, 0.53f};
    for (int i = 0; i < 5; i++)
        click_at(top_remove);
    for (int i = 0; i < 2; i++)
        click_at(right_remove);
    ASSERT_EQ(game()->width, 3);
    ASSERT_EQ(game()->height, 1);
    EXPECT_EQ(game()->zelk_count, 0u);

    key(KEY_1);
    click_hex(0, 0);
    key(KEY_2);
    click_hex(1, 0);
    key(KEY_B);
    click_hex(2, 0);
    chord(KEY_S);
    ASSERT_EQ(editor()->dialog, DIALOG_SAVE_AS);
    type("Showdown");
    key(KEY_ENTER);
    ASSERT_FALSE(editor()->unsaved_changes);

    key(KEY_ESCAPE);  // the tool
    key(KEY_ESCAPE);  // the editor
    ASSERT_EQ(app()->screen, SCREEN_MAIN_MENU);
    host.click(app()->graphics.aspect / 2, 0.8f);  // "Hotseat"
    frame();
    ASSERT_EQ(app()->screen, SCREEN_SELECT_MAP);
    type("Showdown");
    key(KEY_ENTER);
    ASSERT_EQ(app()->screen, SCREEN_GAME);
    frame();  // the game screen fits the grid
    EXPECT_EQ(game()->turn_points, 150);
    EXPECT_EQ(game()->points, 150u);

    // player 0 attacks, player 1 passes, and the turn resolves
    click_hex(0, 0, MOUSE_RIGHT);
    click_hex(1, 0);
    ASSERT_EQ(game()->action_counts[0], 1u);
    key(KEY_SPACE);
    key(KEY_SPACE);
    ASSERT_EQ(game()->turn_state, uint32_t(TURN_RESOLVING));
    host.run_for(5);
    EXPECT_EQ(game()->turn_state, uint32_t(TURN_GAME_OVER));
    EXPECT_EQ(game_winner(game()), 0);
    EXPECT_EQ(game()->zelk_count, 1u);
}

// The regular files of a folder.
std::vector<std::string> listing(const std::string &path)
{
    std::vector<std::string> names;
    DIR *dir = opendir(path.c_str());
    if (!dir)
        return names;
    while (dirent *entry = readdir(dir))
        if (entry->d_type == DT_REG)
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

// What the editor may never leave behind: zelks off the grid, on holes or
// sharing a cell, or a map file that does not read back.
void expect_sound(AppState *app, const std::string &maps)
{
    const Game &game = app->game;
    ASSERT_GE(game.width, 1);
    ASSERT_LE(game.width, MAX_GRID_SIZE);
    ASSERT_GE(game.height, 1);
    ASSERT_LE(game.height, MAX_GRID_SIZE);
    ASSERT_LE(game.zelk_count, uint32_t(MAX_ZELKS));
    std::vector<uint8_t> taken(size_t(game.width) * game.height);
    for (uint32_t i = 0; i < game.zelk_count; i++) {
        HexPos pos = game.zelks[i].pos;
        ASSERT_LT(pos.x, game.width);
        ASSERT_LT(pos.y, game.height);
        ASSERT_TRUE(tile_at(&game, pos)) << pos.x << "," << pos.y;
        ASSERT_FALSE(taken[pos.y * game.width + pos.x]++) << pos.x << "," << pos.y;
        ASSERT_LT(game.zelks[i].player, PLAYER_COUNT);
    }
    for (const std::string &name : listing(maps)) {
        ASSERT_FALSE(is_stale_map_save(name.c_str())) << name;
        std::unique_ptr<Game> loaded(new Game());
        Status status;
        EXPECT_EQ(map_load(&app->scratch, loaded.get(), name.c_str(), &status), MAP_LOADED) << name;
    }
}

TEST_F(EditorTest, RandomKeysAndClicksBreakNothing)
{
    const Key keys[] = {KEY_T, KEY_B, KEY_1, KEY_2, KEY_N, KEY_O, KEY_S, KEY_ENTER, KEY_BACKSPACE,
                        KEY_ESCAPE, KEY_UP, KEY_DOWN, KEY_SPACE, KEY_A, KEY_9};
    const char *const texts[] = {"a", "7", "-", "Z z", "0123456789", "~!", "map", "\x80"};
    srand(1234);
    for (int step = 0; step < 1500; step++) {
        SCOPED_TRACE(step);
        bool ctrl = rand() % 3 == 0, shift = rand() % 3 == 0;
        if (ctrl)
            host.hold(KEY_LCTRL);
        if (shift)
            host.hold(KEY_LSHIFT);
        for (int n = rand() % 4; n >= 0; n--) {
            // anywhere in the window and a little beyond, often on the grid and the buttons
            float x = float(rand() % 2000) / 1000.0f - 0.1f, y = float(rand() % 1200) / 1000.0f - 0.1f;
            if (rand() % 2) {
                Vec2 p = at(rand() % (game()->width + 2) - 1, rand() % (game()->height + 2) - 1);
                x = p.x;
                y = p.y;
            }
            switch (rand() % 6) {
            case 0:
                host.press(keys[rand() % (sizeof keys / sizeof keys[0])]);
                break;
            case 1:
                host.type(texts[rand() % (sizeof texts / sizeof texts[0])]);
                break;
            case 2:
                host.click(x, y, uint8_t(1 + rand() % 3));
                break;
            case 3:
                host.mouse_down(x, y);
                break;
            case 4:
                host.move(x, y);
                break;
            default:
                host.mouse_up(x, y);
                break;
            }
        }
        frame();
        if (ctrl)
            host.release(KEY_LCTRL);
        if (shift)
            host.release(KEY_LSHIFT);
        // back into the editor from wherever the keys led
        if (app()->screen == SCREEN_ERROR) {
            key(KEY_ESCAPE);
        } else if (app()->screen != SCREEN_EDITOR) {
            host.mouse_up(0, 0);
            app()->screen = SCREEN_MAIN_MENU;
            app()->quit_prompt = 0;
            host.platform().quit = 0;
            open_editor();
        }
        ASSERT_NO_FATAL_FAILURE(expect_sound(app(), host.folder().path("maps")));
    }
}

}  // namespace
