// The four user settings.
#include "screens/screens.h"

const float text_size_heights[3] = {0.03f, 0.04f, 0.05f};

void settings_load(AppState *app)
{
    app->fullscreen = 1;
    app->label_colors = 0;
    app->show_previews = 1;
    app->text_size = TEXT_SIZE_SMALL;
}
