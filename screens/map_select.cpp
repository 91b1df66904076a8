// The map selection screen before a hot-seat or hosted game.
#include "screens/screens.h"

// Lets the player choose a map and starts the kind of game that app->game.mode asks for. A
// hot-seat game goes straight to the game screen with player 0 in control, and any other mode is
// handed to host_start. A search that matches no map only empties the box.
void map_select_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    TextBox *search = &app->picker.search_box;
    search->filter = filter_map_name;
    search->placeholder = "Search...";
    search->pos = {g->aspect / 2, 0.85f};
    search->centered = true;

    // The map is loaded into app->game itself, so the mode is kept here and put back after
    // loading.
    uint32_t mode = app->game.mode;
    char name[MAP_RESULT_NAME_SIZE];
    PickResult pick = map_picker(platform, search, 0.1f, 0.75f, 0.8f, name);
    if (pick == PICK_NEW) {
        search->text[0] = 0;
    } else if (pick == PICK_EXISTING) {
        Status status;
        MapLoad loaded = map_load(&app->scratch, &app->game, name, &status);
        if (loaded == MAP_LOADED) {
            app->game.mode = mode;
            if (mode == MODE_HOT_SEAT) {
                app->game.controlled_player = 0;
                app->screen = SCREEN_GAME;
            } else {
                host_start(app, &platform->services);
            }
        } else if (loaded == MAP_MISSING) {
            show_error(app, SCREEN_MAIN_MENU, false, "Map not found.");
        } else if (status.failed) {
            show_error_status(app, SCREEN_SELECT_MAP, status);
        }
        search->text[0] = 0;
    }

    text_line_centered(&g->vertices, &g->title_font, "Select a map", {g->aspect / 2, 0.95f}, LIGHT_GREY);
}
