// Turning SDL's events, key codes and button masks into the game's terms.
#include "host/host.h"

#include <SDL2/SDL.h>
#include <string.h>

// Clears one run of bytes, so the declaration order inside `Platform` matters: a field moved
// between `window_focused` and `events` is wiped each frame, while those outside the run, such as
// `memory`, `fullscreen` and `dt`, keep their values.
void platform_clear_input(Platform *platform)
{
    uint8_t *start = &platform->window_focused;
    // The address one past the last event, so the whole queue is zeroed, not just the entries in
    // use.
    uint8_t *end = reinterpret_cast<uint8_t *>(&platform->events[PLATFORM_MAX_EVENTS]);
    memset(start, 0, size_t(end - start));
}

void platform_queue_event(Platform *platform, const PlatformEvent &event)
{
    // A full queue keeps its oldest events and loses the newest. The count stops at 2048, which
    // also keeps the write inside the array.
    if (platform->event_count >= PLATFORM_MAX_EVENTS)
        return;
    platform->events[platform->event_count++] = event;
}

namespace {

// What events carry for a key (its meaning in the current layout) and what
// `key_down` samples (the physical key).
struct KeyCodes {
    // The two differ on other layouts: on a French keyboard the key labelled A sends `SDLK_a` from
    // `SDL_SCANCODE_Q`, so its event says KEY_A while `key_down[KEY_Q]` is set.
    int32_t keycode;
    int32_t scancode;
};

// Each of the game's keys, in the order of `Key`.
const KeyCodes KEY_TABLE[] = {
    {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN},  // KEY_NONE: never held
    {SDLK_UP, SDL_SCANCODE_UP}, {SDLK_LEFT, SDL_SCANCODE_LEFT}, {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
    {SDLK_DOWN, SDL_SCANCODE_DOWN}, {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN}, {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
    {SDLK_SPACE, SDL_SCANCODE_SPACE}, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
    {SDLK_a, SDL_SCANCODE_A}, {SDLK_b, SDL_SCANCODE_B}, {SDLK_c, SDL_SCANCODE_C}, {SDLK_d, SDL_SCANCODE_D},
    {SDLK_e, SDL_SCANCODE_E}, {SDLK_f, SDL_SCANCODE_F}, {SDLK_g, SDL_SCANCODE_G}, {SDLK_h, SDL_SCANCODE_H},
    {SDLK_i, SDL_SCANCODE_I}, {SDLK_j, SDL_SCANCODE_J}, {SDLK_k, SDL_SCANCODE_K}, {SDLK_l, SDL_SCANCODE_L},
    {SDLK_m, SDL_SCANCODE_M}, {SDLK_n, SDL_SCANCODE_N}, {SDLK_o, SDL_SCANCODE_O}, {SDLK_p, SDL_SCANCODE_P},
    {SDLK_q, SDL_SCANCODE_Q}, {SDLK_r, SDL_SCANCODE_R}, {SDLK_s, SDL_SCANCODE_S}, {SDLK_t, SDL_SCANCODE_T},
    {SDLK_u, SDL_SCANCODE_U}, {SDLK_v, SDL_SCANCODE_V}, {SDLK_w, SDL_SCANCODE_W}, {SDLK_x, SDL_SCANCODE_X},
    {SDLK_y, SDL_SCANCODE_Y}, {SDLK_z, SDL_SCANCODE_Z},
    {SDLK_0, SDL_SCANCODE_0}, {SDLK_1, SDL_SCANCODE_1}, {SDLK_2, SDL_SCANCODE_2}, {SDLK_3, SDL_SCANCODE_3},
    {SDLK_4, SDL_SCANCODE_4}, {SDLK_5, SDL_SCANCODE_5}, {SDLK_6, SDL_SCANCODE_6}, {SDLK_7, SDL_SCANCODE_7},
    {SDLK_8, SDL_SCANCODE_8}, {SDLK_9, SDL_SCANCODE_9},
    {SDLK_F1, SDL_SCANCODE_F1}, {SDLK_F2, SDL_SCANCODE_F2}, {SDLK_F3, SDL_SCANCODE_F3}, {SDLK_F4, SDL_SCANCODE_F4},
    {SDLK_F5, SDL_SCANCODE_F5}, {SDLK_F6, SDL_SCANCODE_F6}, {SDLK_F7, SDL_SCANCODE_F7}, {SDLK_F8, SDL_SCANCODE_F8},
    {SDLK_F9, SDL_SCANCODE_F9}, {SDLK_F10, SDL_SCANCODE_F10}, {SDLK_F11, SDL_SCANCODE_F11},
    {SDLK_F12, SDL_SCANCODE_F12},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL}, {SDLK_RCTRL, SDL_SCANCODE_RCTRL}, {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT}, {SDLK_RETURN, SDL_SCANCODE_RETURN}, {SDLK_HOME, SDL_SCANCODE_HOME},
};
// Catches a missing row but not two swapped ones; both lookups below use the `Key` value as the
// row index.
static_assert(sizeof KEY_TABLE / sizeof KEY_TABLE[0] == KEY_COUNT, "a row for every key");

}  // namespace

// Any key code not in the table is KEY_NONE.
Key key_from_sdl_keycode(int32_t keycode)
{
    // Row 0 is skipped because KEY_NONE is already the answer when nothing matches.
    for (uint16_t k = KEY_NONE + 1; k < KEY_COUNT; k++)
        if (KEY_TABLE[k].keycode == keycode)
            return Key(k);
    return KEY_NONE;
}

int32_t key_scancode(Key key)
{
    // `Key` is unsigned, so one upper bound covers every value outside the table, KEY_COUNT
    // included.
    return key < KEY_COUNT ? KEY_TABLE[key].scancode : SDL_SCANCODE_UNKNOWN;
}

// Left and right held give 1 + 4 = 5 from SDL and 10 here, MOUSE_LEFT_BIT + MOUSE_RIGHT_BIT; side
// buttons are masked off.
uint8_t mouse_mask_from_sdl(uint32_t sdl_state)
{
    // SDL's bits 0..2 (left, middle, right) move up one place
    return uint8_t((sdl_state & 7u) << 1);
}

double frame_dt(uint32_t previous_ticks, uint32_t now_ticks)
{
    // Tested before subtracting, since the unsigned difference would wrap to a huge step. Two
    // frames within one millisecond also give 0; 1000 to 1016 gives 0.016.
    if (now_ticks <= previous_ticks)
        return 0.0;
    return double(now_ticks - previous_ticks) * 0.001;
}

static uint8_t mouse_button_number(uint8_t sdl_button)
{
    // SDL numbers left, middle and right as MOUSE_LEFT to MOUSE_RIGHT do, so only the range needs
    // checking.
    return sdl_button >= 1 && sdl_button <= 3 ? sdl_button : 0;
}

void platform_translate_event(Platform *platform, uint8_t *focus_flag, const SDL_Event &event)
{
    PlatformEvent out;
    // Clears the whole union, so bytes a kind leaves unset, and `modifiers`, reach the game as
    // zero.
    memset(&out, 0, sizeof out);
    // SDL counts y down from the top: in a window 720 high, 0 becomes 719 and 719 becomes 0.
    int32_t flip = platform->window_height - 1;
    switch (event.type) {
    case SDL_QUIT:
        platform->close_requested = 1;
        return;
    case SDL_WINDOWEVENT:
        // Focus arrives only as changes, so it is kept in the caller's flag, which outlives the
        // per-frame clearing of `window_focused`.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            *focus_flag = 1;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            *focus_flag = 0;
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = event.type == SDL_KEYDOWN ? EVENT_KEY_DOWN : EVENT_KEY_UP;
        out.key = key_from_sdl_keycode(event.key.keysym.sym);
        break;
    case SDL_TEXTINPUT:
        // At most 15 of the 16 bytes are copied; the NUL is left over from the memset.
        out.kind = EVENT_TEXT;
        // a NUL-terminated text cut to its first 15 bytes
        memcpy(out.text, event.text.text, strnlen(event.text.text, PLATFORM_TEXT_SIZE - 1));
        break;
    case SDL_MOUSEMOTION:
        out.kind = EVENT_MOUSE_MOVE;
        out.mouse.x = event.motion.x;
        out.mouse.y = flip - event.motion.y;
        // The buttons held when the pointer moved, whereas `platform->mouse_buttons` is sampled
        // once the queue has been drained.
        out.mouse.buttons = mouse_mask_from_sdl(event.motion.state);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = event.type == SDL_MOUSEBUTTONDOWN ? EVENT_MOUSE_DOWN : EVENT_MOUSE_UP;
        out.mouse.x = event.button.x;
        out.mouse.y = flip - event.button.y;
        out.mouse.button = mouse_button_number(event.button.button);
        break;
    case SDL_MOUSEWHEEL:
        out.kind = EVENT_WHEEL;
        out.wheel_y = event.wheel.y;
        break;
    default:
        // Returns rather than breaks: a zeroed event would be queued as EVENT_KEY_UP of KEY_NONE.
        return;
    }
    platform_queue_event(platform, out);
}
