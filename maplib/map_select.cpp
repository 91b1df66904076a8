// The map selection screen before a hot-seat or hosted game.
#include "maplib/maplib.h"

#include "net/net.h"
#include "screens/screens.h"

void map_select_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    TextBox *search = &app->search_box;
    search->filter = filter_map_name;
    search->placeholder = "Search...";
    search->pos = {app->aspect / 2, 0.85f};
    search->centered = true;

    // Kept aside because the load below writes into the same game; the choice between hot seat and
    // hosting rests on this value.
    uint32_t mode = app->game.mode;
    char name[MAP_RESULT_NAME_SIZE];
    PickResult pick = map_picker(platform, search, 0.1f, 0.75f, 0.8f, name);
    if (pick == PICK_NEW) {
        search->text[0] = 0;
    } else if (pick == PICK_EXISTING) {
        // Only 1 goes on to a game and only 0 gets the message below; with any other result this
        // function shows nothing itself.
        int loaded = map_load(app, &app->game, name, true, SCREEN_SELECT_MAP);
        if (loaded == 1) {
            app->game.mode = mode;
            if (mode == MODE_HOT_SEAT) {
                app->game.controlled_player = 0;
                app->screen = SCREEN_GAME;
            } else {
                // No screen is set here: host_start moves to SCREEN_HOST itself, or shows an error
                // if the server can't be opened.
                host_start(app);
            }
        } else if (loaded == 0) {
            show_error(app, SCREEN_MAIN_MENU, false, "Map not found.");
        }
        search->text[0] = 0;
    }

    static const float TITLE[4] = {0.8f, 0.8f, 0.8f, 1};
    text_line_centered(&app->title_font, "Select a map", {app->aspect / 2, 0.95f}, TITLE);
}
