/*
 * Feeds hand-made SDL events to the host's translation and checks the queue, focus and close
 * request that come out. The fixture owns a zeroed Platform and a focus byte, which carry over
 * from one event to the next within a test, so loops that go case by case reset event_count to
 * read from slot 0 again. The tests without the fixture call the mask, frame time and clearing
 * helpers directly.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include "host/host.h"

namespace {

struct KeyCase {
    Key key;
    // Keys without a character carry their scancode with bit 30 set, as SDL defines it: KEY_UP's
    // 0x40000052 is 0x40000000 + 82. The others carry the character, 'a' for scancode 4.
    int32_t keycode;   // what events carry
    int32_t scancode;  // what key_down samples
};

// The key table, written out from the game's key list rather than computed.
const KeyCase kKeys[] = {
    {KEY_UP, 0x40000052, 82}, {KEY_LEFT, 0x40000050, 80}, {KEY_RIGHT, 0x4000004F, 79},
    {KEY_DOWN, 0x40000051, 81}, {KEY_PAGE_DOWN, 0x4000004E, 78}, {KEY_PAGE_UP, 0x4000004B, 75},
    {KEY_SPACE, 32, 44}, {KEY_BACKSPACE, 8, 42}, {KEY_ESCAPE, 27, 41},
    {KEY_A, 'a', 4}, {KEY_B, 'b', 5}, {KEY_C, 'c', 6}, {KEY_D, 'd', 7}, {KEY_E, 'e', 8},
    {KEY_F, 'f', 9}, {KEY_G, 'g', 10}, {KEY_H, 'h', 11}, {KEY_I, 'i', 12}, {KEY_J, 'j', 13},
    {KEY_K, 'k', 14}, {KEY_L, 'l', 15}, {KEY_M, 'm', 16}, {KEY_N, 'n', 17}, {KEY_O, 'o', 18},
    {KEY_P, 'p', 19}, {KEY_Q, 'q', 20}, {KEY_R, 'r', 21}, {KEY_S, 's', 22}, {KEY_T, 't', 23},
    {KEY_U, 'u', 24}, {KEY_V, 'v', 25}, {KEY_W, 'w', 26}, {KEY_X, 'x', 27}, {KEY_Y, 'y', 28},
    {KEY_Z, 'z', 29},
    {KEY_0, '0', 39}, {KEY_1, '1', 30}, {KEY_2, '2', 31}, {KEY_3, '3', 32}, {KEY_4, '4', 33},
    {KEY_5, '5', 34}, {KEY_6, '6', 35}, {KEY_7, '7', 36}, {KEY_8, '8', 37}, {KEY_9, '9', 38},
    {KEY_F1, 0x4000003A, 58}, {KEY_F2, 0x4000003B, 59}, {KEY_F3, 0x4000003C, 60},
    {KEY_F4, 0x4000003D, 61}, {KEY_F5, 0x4000003E, 62}, {KEY_F6, 0x4000003F, 63},
    {KEY_F7, 0x40000040, 64}, {KEY_F8, 0x40000041, 65}, {KEY_F9, 0x40000042, 66},
    {KEY_F10, 0x40000043, 67}, {KEY_F11, 0x40000044, 68}, {KEY_F12, 0x40000045, 69},
    {KEY_LCTRL, 0x400000E0, 224}, {KEY_RCTRL, 0x400000E4, 228},
    {KEY_LSHIFT, 0x400000E1, 225}, {KEY_RSHIFT, 0x400000E5, 229}, {KEY_ENTER, 13, 40},
    {KEY_HOME, 0x4000004A, 74},
};

class Input : public testing::Test {
protected:
    void SetUp() override
    {
        // The member is declared without an initialiser, and a leftover event_count would pass for
        // queued events. The height matters to the mouse test, where y is flipped against it.
        memset(&platform, 0, sizeof platform);
        platform.window_height = 720;
        platform.window_width = 1280;
    }
    void translate(const SDL_Event &event) { platform_translate_event(&platform, &focus, event); }
    void key(uint32_t type, int32_t keycode)
    {
        SDL_Event e = {};
        e.type = type;
        // Just the keycode is filled in and the scancode stays 0, so the translation has to go by
        // keycode.
        e.key.keysym.sym = keycode;
        translate(e);
    }

    Platform platform;
    uint8_t focus = 1;
};

TEST_F(Input, EveryKeyOfTheTableTranslates)
{
    // One row for each key but KEY_NONE, so a key added to the enum without a row here fails at
    // once.
    ASSERT_EQ(sizeof kKeys / sizeof kKeys[0], size_t(KEY_COUNT - 1));
    for (const KeyCase &c : kKeys) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key));
        platform.event_count = 0;
        key(SDL_KEYDOWN, c.keycode);
        key(SDL_KEYUP, c.keycode);
        ASSERT_EQ(platform.event_count, 2);
        EXPECT_EQ(platform.events[0].kind, EVENT_KEY_DOWN);
        EXPECT_EQ(platform.events[0].key, c.key);
        EXPECT_EQ(platform.events[1].kind, EVENT_KEY_UP);
        EXPECT_EQ(platform.events[1].key, c.key);
        EXPECT_EQ(key_scancode(c.key), c.scancode);
    }
    EXPECT_EQ(key_scancode(KEY_NONE), 0);
}

TEST_F(Input, KeysOutsideTheTableArriveAsNone)
{
    // A key without a row still takes its place in the queue, as KEY_NONE. 'A' is among them
    // because the table knows letters by their small form.
    const int32_t unmapped[] = {SDLK_TAB, SDLK_DELETE, SDLK_END, SDLK_INSERT,
                                SDLK_KP_ENTER, SDLK_KP_1, SDLK_LALT, SDLK_LGUI, 'A', SDLK_F13};
    for (int32_t keycode : unmapped) {
        SCOPED_TRACE(keycode);
        platform.event_count = 0;
        key(SDL_KEYDOWN, keycode);
        key(SDL_KEYUP, keycode);
        ASSERT_EQ(platform.event_count, 2);
        EXPECT_EQ(platform.events[0].kind, EVENT_KEY_DOWN);
        EXPECT_EQ(platform.events[0].key, KEY_NONE);
        EXPECT_EQ(platform.events[1].kind, EVENT_KEY_UP);
        EXPECT_EQ(platform.events[1].key, KEY_NONE);
    }
}

TEST_F(Input, QueueKeepsTheFirst2048Events)
{
    // 52 more than the queue holds; the surplus is dropped and the count stays at its limit.
    for (int i = 0; i < 2100; i++)
        key(SDL_KEYDOWN, 'a' + i % 26);
    EXPECT_EQ(platform.event_count, PLATFORM_MAX_EVENTS);
    // 2047 % 26 is 19, the key of 't'; the sum relies on the letter keys being numbered in a row.
    EXPECT_EQ(platform.events[2047].key, KEY_A + 2047 % 26);
}

TEST_F(Input, TextIsCutToFifteenBytes)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    // Fits SDL's own 32-byte buffer. The letters a to o are fifteen, and the cut text must still
    // end in a zero for the comparison.
    strcpy(e.text.text, "abcdefghijklmnopqrst");  // 20 bytes
    translate(e);
    ASSERT_EQ(platform.event_count, 1);
    EXPECT_EQ(platform.events[0].kind, EVENT_TEXT);
    EXPECT_STREQ(platform.events[0].text, "abcdefghijklmno");
}

TEST_F(Input, MouseYCountsFromTheBottom)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 0;
    e.button.y = 0;  // the top-left pixel
    translate(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 719;
    e.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    translate(e);
    ASSERT_EQ(platform.event_count, 2);
    EXPECT_EQ(platform.events[0].kind, EVENT_MOUSE_DOWN);
    EXPECT_EQ(platform.events[0].mouse.x, 0);
    // With a height of 720, row 0 becomes 720 - 1 - 0 = 719 and row 719 becomes 0.
    EXPECT_EQ(platform.events[0].mouse.y, 719);
    EXPECT_EQ(platform.events[0].mouse.button, MOUSE_LEFT);
    EXPECT_EQ(platform.events[1].kind, EVENT_MOUSE_MOVE);
    EXPECT_EQ(platform.events[1].mouse.x, 10);
    EXPECT_EQ(platform.events[1].mouse.y, 0);
    EXPECT_EQ(platform.events[1].mouse.buttons, MOUSE_LEFT_BIT | MOUSE_RIGHT_BIT);
}

TEST_F(Input, MouseButtonsBeyondThreeAreNumberedZero)
{
    // Extra buttons are still queued, with number 0, rather than dropped.
    const struct { uint8_t sdl; uint8_t want; } cases[] = {
        {SDL_BUTTON_LEFT, MOUSE_LEFT}, {SDL_BUTTON_MIDDLE, MOUSE_MIDDLE},
        {SDL_BUTTON_RIGHT, MOUSE_RIGHT}, {SDL_BUTTON_X1, 0}, {SDL_BUTTON_X2, 0},
    };
    for (const auto &c : cases) {
        platform.event_count = 0;
        SDL_Event e = {};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = c.sdl;
        translate(e);
        ASSERT_EQ(platform.event_count, 1);
        EXPECT_EQ(platform.events[0].kind, EVENT_MOUSE_UP);
        EXPECT_EQ(platform.events[0].mouse.button, c.want) << int(c.sdl);
    }
}

TEST(InputMask, LeftMiddleRightMoveUpOneBit)
{
    // SDL's left, middle and right are 1, 2 and 4, so one shift gives 2, 4 and 8, and all three
    // together, 7, become 14. X1 and X2 are 8 and 16 and must be masked off, or they would come
    // out as 16 and 32.
    const struct { uint32_t sdl; uint8_t want; } cases[] = {
        {0, 0},
        {SDL_BUTTON_LMASK, 2},
        {SDL_BUTTON_MMASK, 4},
        {SDL_BUTTON_RMASK, 8},
        {SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK, 14},
        {SDL_BUTTON_X1MASK | SDL_BUTTON_X2MASK, 0},
        {SDL_BUTTON_LMASK | SDL_BUTTON_X2MASK, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mouse_mask_from_sdl(c.sdl), c.want) << c.sdl;
}

TEST_F(Input, WheelQuitAndFocus)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -3;
    translate(e);
    ASSERT_EQ(platform.event_count, 1);
    EXPECT_EQ(platform.events[0].kind, EVENT_WHEEL);
    EXPECT_EQ(platform.events[0].wheel_y, -3);

    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    translate(e);
    EXPECT_EQ(focus, 0);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    translate(e);
    EXPECT_EQ(focus, 1);

    e = {};
    e.type = SDL_QUIT;
    translate(e);
    EXPECT_EQ(platform.close_requested, 1);
    // neither the window events nor the quit are queued
    EXPECT_EQ(platform.event_count, 1);
}

TEST(FrameDt, MillisecondsBecomeSeconds)
{
    EXPECT_DOUBLE_EQ(frame_dt(1000, 1016), 0.016);
    EXPECT_EQ(frame_dt(1000, 1000), 0.0);               // two frames in one millisecond
    // Plain unsigned subtraction would give 21 ms here; a tick count below the previous one counts
    // as no time instead.
    EXPECT_EQ(frame_dt(0xFFFFFFF0u, 0x00000005u), 0.0); // the counter wrapped
    EXPECT_DOUBLE_EQ(frame_dt(0, 0xFFFFFFFFu), 4294967.295);
}

TEST(PlatformInput, ClearingZeroesOnlyThePerFrameInput)
{
    Platform platform;
    // The filler shows which bytes the call wrote: cleared fields read 0, kept ones still 0xAB.
    // The last elements of the two arrays are checked so that a clearing that stops short is
    // noticed.
    memset(&platform, 0xAB, sizeof platform);
    platform_clear_input(&platform);
    EXPECT_EQ(platform.window_focused, 0);
    EXPECT_EQ(platform.mouse_x, 0);
    EXPECT_EQ(platform.event_count, 0);
    EXPECT_EQ(platform.key_down[KEY_COUNT - 1], 0);
    EXPECT_EQ(platform.events[PLATFORM_MAX_EVENTS - 1].kind, 0);
    EXPECT_EQ(platform.quit, 0xAB);
    EXPECT_EQ(platform.fullscreen, 0xAB);
    EXPECT_EQ(platform.memory_size, 0xABABABABu);
}

}  // namespace
