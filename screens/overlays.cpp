// What is drawn over every screen: the status line, and later the zelk
// counts, the quit prompt and the Back button.
#include "screens/screens.h"

void status_line_frame(AppState *app)
{
    if (!app->status_text[0])
        return;
    app->status_time += app->dt;
    if (app->status_time >= STATUS_LIFETIME)
        app->status_text[0] = 0;
}
