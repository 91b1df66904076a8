// The desktop host: one full-screen window with an OpenGL 2.0 context, the
// memory block, and the loop that gathers input and calls `app_frame`.
#include "host/host.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { WINDOWED_WIDTH = 1280, WINDOWED_HEIGHT = 720, WINDOWED_X = 20, WINDOWED_Y = 20 };

// fatal_error closes the window before it shows its message box
static SDL_Window *main_window;
static Platform platform;

// A failed start: the box needs a display, the terminal gets the message either way.
static void show_startup_failure(const char *message)
{
    fprintf(stderr, "%s\n", message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
}

// Without a display SDL falls back to a driver that draws where nobody sees
// it; the game says so and ends instead. There is no box to show it in.
static int no_display(void)
{
    fprintf(stderr, "ZELKS needs a graphical desktop; no display was found.\n");
    SDL_Quit();
    return 1;
}

[[noreturn]] __attribute__((format(printf, 1, 2))) static void fatal_error(const char *format, ...)
{
    char message[HOST_MESSAGE_SIZE] = {0};
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (main_window)
        SDL_DestroyWindow(main_window);
    show_startup_failure(message);
    exit(-1);
}

// The size drawn to is asked for again only after a window event or a switch
// of full screen, the only times it can change: under X each answer costs a
// round trip to the server.
struct DrawnSize {
    int32_t width, height;
    bool stale;
};

static void gather_input(uint8_t *focus_flag, DrawnSize *size)
{
    platform_clear_input(&platform);
    if (size->stale) {
        drawable_size(main_window, &size->width, &size->height);
        size->stale = false;
    }
    platform.window_width = size->width;
    platform.window_height = size->height;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        size->stale |= event.type == SDL_WINDOWEVENT;
        platform_translate_event(&platform, focus_flag, event);
    }

    const uint8_t *keys = SDL_GetKeyboardState(nullptr);
    for (int k = 0; k < KEY_COUNT; k++)
        platform.key_down[k] = k == KEY_NONE ? 0 : keys[key_scancode(Key(k))];
    platform.window_focused = *focus_flag;

    int x = 0, y = 0;
    uint32_t buttons = SDL_GetMouseState(&x, &y);
    platform.mouse_x = x;
    platform.mouse_y = platform.window_height - y - 1;
    platform.mouse_buttons = mouse_mask_from_sdl(buttons);
}

static void apply_fullscreen(uint8_t *applied, DrawnSize *size)
{
    if (platform.fullscreen == *applied)
        return;
    *applied = platform.fullscreen;
    size->stale = true;
    if (platform.fullscreen) {
        SDL_SetWindowFullscreen(main_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(main_window, 0);
        SDL_SetWindowSize(main_window, WINDOWED_WIDTH, WINDOWED_HEIGHT);
        SDL_SetWindowPosition(main_window, WINDOWED_X, WINDOWED_Y);
    }
}

int main(int argc, char **argv)
{
    // a log file or a pipe gets every line at once: a game killed later has still said why
    setvbuf(stdout, nullptr, _IOLBF, 0);
    switch (command_line_handle(argc, argv)) {
    case COMMAND_LINE_START: break;
    case COMMAND_LINE_HELP:
    case COMMAND_LINE_VERSION: return 0;
    case COMMAND_LINE_REFUSED: return 2;
    case COMMAND_LINE_UNWRITTEN: return 1;
    }
    char message[HOST_MESSAGE_SIZE] = {0};
    if (player_folder_enter(message, sizeof message) == PLAYER_FOLDER_FAILED) {
        show_startup_failure(message);
        return 1;
    }

    memset(&platform, 0, sizeof platform);
    platform.fullscreen = 1;
    uint8_t applied_fullscreen = 1;
    uint8_t focus_flag = 1;

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        if (!display_named(getenv("DISPLAY"), getenv("WAYLAND_DISPLAY")))
            return no_display();
        fatal_error("Couldn't initialize SDL: %s.", SDL_GetError());
    }
    if (video_driver_windowless(SDL_GetCurrentVideoDriver()))
        return no_display();

    main_window = SDL_CreateWindow("ZELKS", 0, 0, WINDOWED_WIDTH, WINDOWED_HEIGHT,
                                   SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    if (!main_window || !SDL_GL_CreateContext(main_window))
        fatal_error("%s", SDL_GetError());

    platform.memory_size = PLATFORM_MEMORY_SIZE;
    platform.memory = calloc(1, PLATFORM_MEMORY_SIZE);
    if (!platform.memory)
        fatal_error("You don't have enough available memory to run this game. Try closing some stuff.");

    uint32_t previous_ticks = SDL_GetTicks();
    platform.services = platform_services();
    srand(uint32_t(uint64_t(time(nullptr)) * previous_ticks));
    // where the swap cannot wait for the display, the host paces the loop itself
    bool swap_waits = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
    SDL_StartTextInput();
    FramePacer pacer;
    frame_pacer_start(&pacer, monotonic_ns());
    DrawnSize size = {0, 0, true};

    for (;;) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gather_input(&focus_flag, &size);
        uint32_t now_ticks = SDL_GetTicks();
        platform.dt = frame_dt(previous_ticks, now_ticks);
        platform.quit = platform.close_requested;

        app_frame(&platform);
        if (platform.quit)
            break;
        apply_fullscreen(&applied_fullscreen, &size);
        SDL_GL_SwapWindow(main_window);
        if (!swap_waits)
            sleep_ns(frame_pacer_wait(&pacer, monotonic_ns()));
        // a still picture is drawn again only once something has happened
        if (platform.still)
            SDL_WaitEvent(nullptr);
        previous_ticks = now_ticks;
    }
    SDL_DestroyWindow(main_window);
    return 0;
}
