// The link's handles: closing them when a game or its set-up is left.
#include "net/net.h"

#include "screens/screens.h"

void link_close_server(AppState *app)
{
    if (app->link.server)
        app->services.server_close(app->link.server);
    app->link.server = nullptr;
}

void link_close_client(AppState *app)
{
    if (app->link.client)
        app->services.client_close(app->link.client);
    app->link.client = nullptr;
}

void link_close(AppState *app)
{
    link_close_client(app);
    link_close_server(app);
    app->screen = SCREEN_MAIN_MENU;
}
