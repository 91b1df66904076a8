// A game's board as every screen shows it.
#include "screens/screens.h"

BoardScene screen_board_scene(const AppState *app, const Game *game, float alpha, bool highlight)
{
    BoardScene scene = board_scene(game, alpha);
    scene.labels = app->settings.label_colors;
    scene.highlight = highlight;
    scene.mouse = app->input.mouse;
    scene.pressed = app->input.mouse_buttons != 0;
    return scene;
}
