// Turning SDL's events, key codes and button masks into the game's terms.
#include "host/host.h"

#include <SDL2/SDL.h>
#include <string.h>

void platform_clear_input(Platform *platform)
{
    uint8_t *start = &platform->window_focused;
    uint8_t *end = reinterpret_cast<uint8_t *>(&platform->events[PLATFORM_MAX_EVENTS]);
    memset(start, 0, size_t(end - start));
}

void platform_queue_event(Platform *platform, const PlatformEvent &event)
{
    if (platform->event_count >= PLATFORM_MAX_EVENTS)
        return;
    platform->events[platform->event_count++] = event;
}

Key key_from_sdl_keycode(int32_t keycode)
{
    if (keycode >= 'a' && keycode <= 'z')
        return Key(keycode - 87);
    if (keycode >= '0' && keycode <= '9')
        return Key(keycode - 12);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return Key((keycode & 0xFFFF) - 12);
    switch (keycode) {
    case SDLK_UP: return KEY_UP;
    case SDLK_LEFT: return KEY_LEFT;
    case SDLK_RIGHT: return KEY_RIGHT;
    case SDLK_DOWN: return KEY_DOWN;
    case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
    case SDLK_PAGEUP: return KEY_PAGE_UP;
    case SDLK_SPACE: return KEY_SPACE;
    case SDLK_BACKSPACE: return KEY_BACKSPACE;
    case SDLK_ESCAPE: return KEY_ESCAPE;
    case SDLK_LCTRL: return KEY_LCTRL;
    case SDLK_RCTRL: return KEY_RCTRL;
    case SDLK_LSHIFT: return KEY_LSHIFT;
    case SDLK_RSHIFT: return KEY_RSHIFT;
    case SDLK_RETURN: return KEY_ENTER;
    case SDLK_HOME: return KEY_HOME;
    default: return KEY_NONE;
    }
}

int32_t key_scancode(Key key)
{
    if (key >= KEY_A && key <= KEY_Z)
        return key - 6;
    if (key == KEY_0)
        return SDL_SCANCODE_0;
    if (key >= KEY_1 && key <= KEY_9)
        return key - 7;
    if (key >= KEY_F1 && key <= KEY_F12)
        return key + 12;
    switch (key) {
    case KEY_UP: return SDL_SCANCODE_UP;
    case KEY_LEFT: return SDL_SCANCODE_LEFT;
    case KEY_RIGHT: return SDL_SCANCODE_RIGHT;
    case KEY_DOWN: return SDL_SCANCODE_DOWN;
    case KEY_PAGE_DOWN: return SDL_SCANCODE_PAGEDOWN;
    case KEY_PAGE_UP: return SDL_SCANCODE_PAGEUP;
    case KEY_SPACE: return SDL_SCANCODE_SPACE;
    case KEY_BACKSPACE: return SDL_SCANCODE_BACKSPACE;
    case KEY_ESCAPE: return SDL_SCANCODE_ESCAPE;
    case KEY_LCTRL: return SDL_SCANCODE_LCTRL;
    case KEY_RCTRL: return SDL_SCANCODE_RCTRL;
    case KEY_LSHIFT: return SDL_SCANCODE_LSHIFT;
    case KEY_RSHIFT: return SDL_SCANCODE_RSHIFT;
    case KEY_ENTER: return SDL_SCANCODE_RETURN;
    case KEY_HOME: return SDL_SCANCODE_HOME;
    default: return 0;  // never held
    }
}

uint8_t mouse_mask_from_sdl(uint32_t sdl_state)
{
    // SDL's bits 0..2 (left, middle, right) move up one place
    return uint8_t((sdl_state & 7u) << 1);
}

double frame_dt(uint32_t previous_ticks, uint32_t now_ticks)
{
    if (now_ticks <= previous_ticks)
        return 0.0;
    return double(now_ticks - previous_ticks) * 0.001;
}

static uint8_t mouse_button_number(uint8_t sdl_button)
{
    return sdl_button >= 1 && sdl_button <= 3 ? sdl_button : 0;
}

void platform_translate_event(Platform *platform, uint8_t *focus_flag, const SDL_Event &event)
{
    PlatformEvent out;
    memset(&out, 0, sizeof out);
    int32_t flip = platform->window_height - 1;
    switch (event.type) {
    case SDL_QUIT:
        platform->close_requested = 1;
        return;
    case SDL_WINDOWEVENT:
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
        out.kind = EVENT_TEXT;
        // a NUL-terminated text cut to its first 15 bytes
        memcpy(out.text, event.text.text, strnlen(event.text.text, PLATFORM_TEXT_SIZE - 1));
        break;
    case SDL_MOUSEMOTION:
        out.kind = EVENT_MOUSE_MOVE;
        out.mouse.x = event.motion.x;
        out.mouse.y = flip - event.motion.y;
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
        return;
    }
    platform_queue_event(platform, out);
}
