/*
 * Runs the game inside the test process, without its normal host. Each TestHost owns a temporary
 * working folder and a zeroed memory block, while the window and its OpenGL context are shared by
 * the whole process. Input methods add events and update held state in the platform structure;
 * frame() passes that to app_frame and then empties the queue. Pixels are read straight from the
 * framebuffer, so a test queues input, runs a frame and reads the result before it calls swap().
 */
#include "tests/test_host.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8 0
#include <stb/stb_image_write.h>

namespace {

// One window and context serve every test host of the process: each host
// brings its own memory block, so the game starts afresh all the same.
SDL_Window *shared_window(int width, int height)
{
    static SDL_Window *window = nullptr;
    if (!window) {
        // Without this hint SDL turns an interrupt signal into a quit event, and Ctrl-C would not
        // end a test run.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_VIDEO) < 0) {
            fprintf(stderr, "test host: SDL_Init failed: %s\n", SDL_GetError());
            abort();
        }
        // Context attributes only take effect when set before the window is created.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("ZELKS test", 0, 0, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window || !SDL_GL_CreateContext(window)) {
            fprintf(stderr, "test host: no GL window: %s\n", SDL_GetError());
            abort();
        }
        // With no wait for the display's refresh, swap() does not slow the tests to the screen's
        // rate.
        SDL_GL_SetSwapInterval(0);
    }
    // The window keeps the size the last host gave it. A host of another size resizes it here,
    // both when it is constructed and before each of its frames.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != width || h != height) {
        SDL_SetWindowSize(window, width, height);
        SDL_PumpEvents();
    }
    return window;
}

// Copies a folder of the sources into the working folder, when the sources have it.
bool copy_folder(const std::string &name, const std::string &to)
{
    std::filesystem::path from = std::filesystem::path(source_folder()) / name;
    std::error_code error;
    // A folder the sources lack is skipped and counts as success; only a copy that fails returns
    // false.
    if (std::filesystem::is_directory(from))
        std::filesystem::copy(from, std::filesystem::path(to) / name, std::filesystem::copy_options::recursive,
                              error);
    return !error;
}

// The folders this process made and has not removed yet. A test whose
// process ends through exit (a death test, a fatal start-up error) never
// runs their destructors, so they are removed at the exit instead; a forked
// child leaves its parent's alone.
struct LiveFolder {
    std::string path;
    // A fork copies the whole list, so the process id tells a child which entries belong to its
    // parent.
    pid_t owner;
};
std::vector<LiveFolder> live_folders;

void remove_live_folders()
{
    for (const LiveFolder &folder : live_folders)
        if (folder.owner == getpid()) {
            // The overload with an error code reports failure without a filesystem exception,
            // which would otherwise escape from an exit handler and terminate the process.
            std::error_code ignored;
            std::filesystem::remove_all(folder.path, ignored);
        }
}

}  // namespace

const char *source_folder()
{
    return ZELKS_SOURCE_DIR;
}

const OddFile ODD_FILES[3] = {
    {"a FIFO", [](const char *path) { return mkfifo(path, 0600) == 0; }},
    {"a link to /dev/zero", [](const char *path) { return symlink("/dev/zero", path) == 0; }},
    {"a link to a FIFO",
     [](const char *path) {
         // The FIFO gets a name of its own beside the link, so "x" leaves both "x" and "x.fifo".
         std::string fifo = std::string(path) + ".fifo";
         return mkfifo(fifo.c_str(), 0600) == 0 && symlink(fifo.c_str(), path) == 0;
     }},
};

TempFolder::TempFolder()
{
    char cwd[4096];
    // If this fails, previous_ stays empty and the destructor does not try to change back.
    if (getcwd(cwd, sizeof cwd))
        previous_ = cwd;
    const char *tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, so the
    // pattern afterwards holds the real path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelks-test-XXXXXX";
    if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0) {
        perror("test folder");
        abort();
    }
    path_ = pattern;
    // The static registers the handler once, however many folders follow. Exit handlers run in
    // reverse order of registration, so one added during a test runs while live_folders,
    // constructed at start-up, still exists.
    static bool removed_at_exit = atexit(remove_live_folders) == 0;
    (void)removed_at_exit;
    live_folders.push_back({path_, getpid()});
}

TempFolder::~TempFolder()
{
    // Go back first, so the process does not stand in a deleted folder. Nested folders must end in
    // reverse order of creation, since each returns to the folder that was current when it was
    // made.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0)
        perror("test folder: chdir back");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    // Forget the folder, or the exit handler would try to remove the same path again.
    live_folders.erase(std::remove_if(live_folders.begin(), live_folders.end(),
                                      [this](const LiveFolder &f) { return f.path == path_; }),
                       live_folders.end());
}

std::string TempFolder::path(const char *relative) const
{
    return path_ + "/" + relative;
}

bool TempFolder::write_file(const char *relative, const void *data, size_t size) const
{
    FILE *file = fopen(path(relative).c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(data, 1, size, file) == size;
    // The file is closed even after a short write, and a failure to flush buffered data, which may
    // only show at the close, also returns false.
    return fclose(file) == 0 && ok;
}

bool TempFolder::write_file(const char *relative, const std::string &text) const
{
    return write_file(relative, text.data(), text.size());
}

// False when the file cannot be opened.
static bool read_whole_file(const std::string &path, std::string *content)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // Cleared only once the file is open, so a failed open leaves the caller's string unchanged.
    content->clear();
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        content->append(chunk, n);
    fclose(file);
    return true;
}

std::string file_content(const std::string &path)
{
    std::string content;
    read_whole_file(path, &content);
    return content;
}

bool TempFolder::read_file(const char *relative, std::string *content) const
{
    return read_whole_file(path(relative), content);
}

TestHost::TestHost() : TestHost(TestHostOptions()) {}

TestHost::TestHost(const TestHostOptions &options)
    : width_(options.width), height_(options.height), reported_width_(options.width),
      reported_height_(options.height)
{
    // folder_ is already constructed here, so the working folder has changed before the assets are
    // copied in.
    shared_window(width_, height_);
    if ((options.assets && !copy_folder("assets", folder_.path())) ||
        (options.starting_maps && !copy_folder("starting_maps", folder_.path())))
        abort();

    memset(&platform_, 0, sizeof platform_);
    platform_.memory_size = PLATFORM_MEMORY_SIZE;
    // Zeroed memory makes `initialized` read as false until the game sets it, which the destructor
    // relies on when no frame was run.
    platform_.memory = calloc(1, PLATFORM_MEMORY_SIZE);
    platform_.services = platform_services();
    platform_.fullscreen = 1;
    platform_.window_focused = 1;
    platform_.window_width = width_;
    platform_.window_height = height_;
}

TestHost::~TestHost()
{
    // the next host's game starts in the same context: the kept pictures' textures go now
    if (app()->initialized)
        board_caches_release(&app()->graphics);
    // Freed last, because the graphics state that the release above works on lives inside this
    // block.
    free(platform_.memory);
}

int32_t TestHost::px(float units) const
{
    // Both axes scale by the height: at 1280 x 720, 0.5 becomes 360 and the right edge is about
    // 1.78. Fractions of a pixel are cut off.
    return int32_t(units * float(height_));
}

void TestHost::queue(const PlatformEvent &event)
{
    platform_queue_event(&platform_, event);
}

void TestHost::add_key_event(uint8_t kind, Key key)
{
    PlatformEvent ev = {};
    ev.kind = kind;
    ev.key = key;
    queue(ev);
}

void TestHost::key_down(Key key)
{
    add_key_event(EVENT_KEY_DOWN, key);
}

void TestHost::key_up(Key key)
{
    add_key_event(EVENT_KEY_UP, key);
}

void TestHost::press(Key key)
{
    // Only events are queued; unlike hold(), this leaves the platform's `key_down` table alone.
    key_down(key);
    key_up(key);
}

void TestHost::hold(Key key)
{
    // The table entry outlives the frame, while the event queued next is seen by one frame only.
    platform_.key_down[key] = 1;
    key_down(key);
}

void TestHost::release(Key key)
{
    platform_.key_down[key] = 0;
    key_up(key);
}

void TestHost::type(const char *text)
{
    PlatformEvent ev = {};
    ev.kind = EVENT_TEXT;
    // Longer text is cut, and the zeroed event supplies the terminator.
    strncpy(ev.text, text, PLATFORM_TEXT_SIZE - 1);
    queue(ev);
}

void TestHost::add_mouse_event(uint8_t kind, float x, float y, uint8_t button)
{
    // The platform's position changes at once, so after several mouse calls before a frame it
    // holds the last one, while each event keeps its own.
    platform_.mouse_x = px(x);
    platform_.mouse_y = px(y);
    PlatformEvent ev = {};
    ev.kind = kind;
    ev.mouse.x = px(x);
    ev.mouse.y = px(y);
    // A move carries the mask of all held buttons, a press or release just the number of its
    // button.
    if (kind == EVENT_MOUSE_MOVE)
        ev.mouse.buttons = platform_.mouse_buttons;
    else
        ev.mouse.button = button;
    queue(ev);
}

void TestHost::move(float x, float y)
{
    add_mouse_event(EVENT_MOUSE_MOVE, x, y, 0);
}

void TestHost::mouse_down(float x, float y, uint8_t button)
{
    // The button number is the bit position, so button 1 sets the value 2. The mask changes before
    // the event is queued.
    platform_.mouse_buttons = uint8_t(platform_.mouse_buttons | (1u << button));
    add_mouse_event(EVENT_MOUSE_DOWN, x, y, button);
}

void TestHost::mouse_up(float x, float y, uint8_t button)
{
    platform_.mouse_buttons = uint8_t(platform_.mouse_buttons & ~(1u << button));
    add_mouse_event(EVENT_MOUSE_UP, x, y, button);
}

void TestHost::click(float x, float y, uint8_t button)
{
    mouse_down(x, y, button);
    mouse_up(x, y, button);
}

void TestHost::wheel(int32_t amount)
{
    PlatformEvent ev = {};
    ev.kind = EVENT_WHEEL;
    ev.wheel_y = amount;
    queue(ev);
}

void TestHost::frame(double dt)
{
    shared_window(width_, height_);
    platform_.window_width = reported_width_;
    platform_.window_height = reported_height_;
    platform_.dt = dt;
    // A close request reaches the game as `quit` for one frame, as it is cleared below.
    platform_.quit = platform_.close_requested;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    app_frame(&platform_);
    glFinish();
    // the next frame starts with an empty queue; held keys and buttons stay
    platform_.event_count = 0;
    platform_.close_requested = 0;
}

void TestHost::frames(int count, double dt)
{
    for (int i = 0; i < count; i++)
        frame(dt);
}

void TestHost::run_for(double seconds, double dt)
{
    // bounded by the count of frames, whatever the clock does
    int count = int(seconds / dt + 0.5);
    frames(count, dt);
}

void TestHost::report_window_size(int width, int height)
{
    reported_width_ = width;
    reported_height_ = height;
}

std::vector<Rgba> TestHost::frame_pixels() const
{
    std::vector<Rgba> pixels(size_t(width_) * size_t(height_));
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void TestHost::swap()
{
    // The back buffer is undefined after a swap, so read pixels before calling this.
    SDL_GL_SwapWindow(shared_window(width_, height_));
}

Rgba TestHost::pixel(int x, int y) const
{
    Rgba out = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &out);
    return out;
}

Rgba TestHost::pixel_at(float x, float y) const
{
    return pixel(px(x), px(y));
}

bool TestHost::save_png(const char *path) const
{
    std::string pixels(size_t(width_) * size_t(height_) * 4, '\0');
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, &pixels[0]);
    // OpenGL returns the bottom row first and PNG stores the top row first. The flag is global to
    // the image writer and stays set.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path, width_, height_, 4, pixels.data(), width_ * 4) != 0;
}

AppState *TestHost::app() const
{
    // The game's state sits at the very start of the memory block.
    return static_cast<AppState *>(platform_.memory);
}
