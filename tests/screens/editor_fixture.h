// The map editor on the test host, reached from the main menu and driven
// with the keys and the mouse as a player drives it.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "maplib/maplib.h"
#include "serial/serial.h"
#include "tests/test_host.h"

class EditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.frame();  // the first frame makes the maps folder
        open_editor();
    }
    AppState *app() { return host.app(); }
    Game *game() { return &host.app()->game; }
    EditorState *editor() { return &host.app()->editor; }
    void frame() { host.frame(); }

    // "Create a map" on the main menu, then a frame that fits the grid.
    void open_editor()
    {
        host.click(app()->graphics.aspect / 2, 0.5f);
        frame();
        ASSERT_EQ(app()->screen, SCREEN_EDITOR);
        frame();
    }
    // The centre of a hex as the last frame drew it.
    Vec2 at(int x, int y)
    {
        return hex_center(x, y, game()->hex_size, Vec2{game()->view_x, game()->view_y});
    }
    void click_at(Vec2 p, uint8_t button = MOUSE_LEFT)
    {
        host.move(p.x, p.y);
        host.click(p.x, p.y, button);
        frame();
    }
    void click_hex(int x, int y, uint8_t button = MOUSE_LEFT) { click_at(at(x, y), button); }
    void key(Key k)
    {
        host.press(k);
        frame();
    }
    // Ctrl (and Shift) held over a whole frame with the key pressed in it.
    void chord(Key k, bool shift = false)
    {
        host.hold(KEY_LCTRL);
        if (shift)
            host.hold(KEY_LSHIFT);
        host.press(k);
        frame();
        host.release(KEY_LCTRL);
        if (shift)
            host.release(KEY_LSHIFT);
        frame();
    }
    void type(const char *text)
    {
        host.type(text);
        frame();
    }
    // The picker's rows under the prompts' name box.
    float row_y(int i) { return 0.75f - (float(i) + 0.5f) * 1.5f * app()->graphics.font.size; }
    void click_row(int i) { click_at(Vec2{app()->graphics.aspect / 2, row_y(i)}); }
    // "Yes" and "No" of the overwrite question.
    Vec2 yes() { return Vec2{app()->graphics.aspect / 2 - 0.2f, 0.4f}; }
    Vec2 no() { return Vec2{app()->graphics.aspect / 2 + 0.2f, 0.4f}; }

    std::string file(const char *name)
    {
        std::string text;
        EXPECT_TRUE(host.folder().read_file((std::string("maps/") + name).c_str(), &text)) << name;
        return text;
    }
    bool exists(const char *name)
    {
        std::string text;
        return host.folder().read_file((std::string("maps/") + name).c_str(), &text);
    }
    bool write_map(const char *name, const Game &map)
    {
        std::string bytes(MAP_SAVE_BUFFER_SIZE, '\0');
        ByteWriter w = byte_writer(&bytes[0], bytes.size());
        game_write(&w, &map, 0);
        bytes.resize(size_t(writer_length(&w)));
        return !w.error && host.folder().write_file((std::string("maps/") + name).c_str(), bytes);
    }
    // A map file read back as the game reads it; null when it does not load.
    std::unique_ptr<Game> load(const char *name)
    {
        std::unique_ptr<Game> loaded(new Game());
        Status status;
        if (map_load(&app()->scratch, loaded.get(), name, &status) != MAP_LOADED)
            return nullptr;
        return loaded;
    }

    TestHost host;
};

// The grid, the zelk list and the point rules: what a map file holds.
inline bool same_map(const Game &a, const Game &b)
{
    size_t cells = size_t(a.width) * a.height;
    if (a.width != b.width || a.height != b.height || a.zelk_count != b.zelk_count ||
        a.turn_points != b.turn_points || a.turn_points_increment != b.turn_points_increment ||
        memcmp(a.tiles, b.tiles, cells) != 0 || memcmp(a.objects, b.objects, cells) != 0)
        return false;
    for (uint32_t i = 0; i < a.zelk_count; i++)
        if (a.zelks[i].pos != b.zelks[i].pos || a.zelks[i].player != b.zelks[i].player)
            return false;
    return true;
}
