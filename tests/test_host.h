// A host for screen tests: a real window with an OpenGL 2.0 context, a fresh
// 16 MiB memory block with the real service table, and a temporary working
// folder holding copies of the assets. Tests queue a player's input, run
// frames, and read back pixels and `AppState`.
//
// Positions are in window-height units with y from the bottom, as the game
// itself measures them.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "host/host.h"
#include "screens/screens.h"

struct Rgba {
    uint8_t r, g, b, a;
};

// A fresh folder under $TMPDIR (or /tmp) that is the working folder while it
// lives; it is removed with everything in it, even when the process ends
// through exit.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; }
    // Files in the folder, by path relative to it.
    std::string path(const char *relative) const;
    bool write_file(const char *relative, const void *data, size_t size) const;
    bool write_file(const char *relative, const std::string &text) const;
    bool read_file(const char *relative, std::string *content) const;

private:
    std::string path_;
    std::string previous_;
};

struct TestHostOptions {
    int width = 1280;
    int height = 720;
    bool assets = true;          // copy assets/ into the working folder
    bool starting_maps = false;  // copy starting_maps/ as well
};

class TestHost {
public:
    TestHost();
    explicit TestHost(const TestHostOptions &options);
    ~TestHost();
    TestHost(const TestHost &) = delete;
    TestHost &operator=(const TestHost &) = delete;

    // Keyboard: a press is a key down and a key up in the same frame. Held
    // keys show in `key_down` until released.
    void press(Key key);
    void key_down(Key key);
    void key_up(Key key);
    void hold(Key key);
    void release(Key key);
    void type(const char *text);

    // Mouse: moving queues a move event with the buttons held now.
    void move(float x, float y);
    void mouse_down(float x, float y, uint8_t button = MOUSE_LEFT);
    void mouse_up(float x, float y, uint8_t button = MOUSE_LEFT);
    void click(float x, float y, uint8_t button = MOUSE_LEFT);
    void wheel(int32_t amount);
    // Any event, as the host would queue it.
    void queue(const PlatformEvent &event);

    // Runs one frame, or several, each with the given elapsed time.
    void frame(double dt = 1.0 / 60.0);
    void frames(int count, double dt = 1.0 / 60.0);
    // Runs frames of `dt` until `seconds` have passed.
    void run_for(double seconds, double dt = 1.0 / 60.0);

    // The size the next frames report to the game, the real window staying
    // as it is: a minimised window reports 0 high.
    void report_window_size(int width, int height);

    // Shows the last frame in the window, as the game's host does after each.
    void swap();

    // Pixels of the last frame; (x, y) in pixels from the bottom-left corner.
    Rgba pixel(int x, int y) const;
    // The whole last frame at once, row by row from the bottom.
    std::vector<Rgba> frame_pixels() const;
    // The pixel under a point in window-height units.
    Rgba pixel_at(float x, float y) const;
    // Writes the last frame as a PNG file.
    bool save_png(const char *path) const;

    AppState *app() const;
    Platform &platform() { return platform_; }
    // The working folder, with the assets copied in.
    const TempFolder &folder() const { return folder_; }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int32_t px(float units) const;
    void add_key_event(uint8_t kind, Key key);
    void add_mouse_event(uint8_t kind, float x, float y, uint8_t button);

    TempFolder folder_;
    Platform platform_;
    int width_, height_;
    int reported_width_, reported_height_;
};

// The project's source folder, for tests that read its files.
const char *source_folder();

// What may stand where the game reads a small file of its own, and must
// neither keep it waiting nor be read without end: a FIFO, a link to
// /dev/zero, a link to a FIFO. `make` puts one at a path.
struct OddFile {
    const char *name;
    bool (*make)(const char *path);
};
extern const OddFile ODD_FILES[3];
// The whole content of a file; empty when it cannot be read.
std::string file_content(const std::string &path);
