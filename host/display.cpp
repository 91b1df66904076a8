// Whether there is a display to open the window on, and how large the part
// of the window that is drawn to really is.
#include "host/host.h"

#include <GL/glx.h>
#include <SDL2/SDL.h>
#include <string.h>

bool display_named(const char *x11_display, const char *wayland_display)
{
    return (x11_display && *x11_display) || (wayland_display && *wayland_display);
}

bool video_driver_windowless(const char *driver)
{
    // SDL falls back to these when it finds no display: they run, but nobody sees them
    static const char *const windowless[] = {"offscreen", "dummy"};
    for (const char *name : windowless)
        if (driver && strcmp(driver, name) == 0)
            return true;
    return false;
}

void drawable_size(SDL_Window *window, int32_t *width, int32_t *height)
{
    SDL_GL_GetDrawableSize(window, width, height);
    // Under X, SDL reports the size it asked for: with no window manager,
    // desktop full screen leaves the window at its windowed size while SDL
    // reports the screen's. The GL drawable knows what is really there.
    Display *display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable)
        return;
    unsigned int glx_width = 0, glx_height = 0;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &glx_width);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &glx_height);
    if (glx_width > 0 && glx_height > 0) {
        *width = int32_t(glx_width);
        *height = int32_t(glx_height);
    }
}
