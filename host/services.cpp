// The service table this host hands to the game, in the order of the record.
#include "host/host.h"

#include <SDL2/SDL.h>

// Fills a record with pointers to SDL's GL loader and to the host's folder and socket functions
// and returns it by value; nothing is opened or called here.
PlatformServices platform_services(void)
{
    PlatformServices s;
    // SDL expects a GL context to exist before this is called to look up a function.
    s.gl_get_proc_address = SDL_GL_GetProcAddress;
    s.list_directory = folder_list;
    s.create_directory = folder_create;
    s.folder_stamp = folder_stamp;
    s.server_open = server_open;
    s.server_accept = server_accept;
    s.server_send = server_send;
    s.server_receive = server_receive;
    s.server_close_peer = server_close_peer;
    s.server_stop_listening = server_stop_listening;
    s.server_close = server_close;
    s.client_open = client_open;
    s.client_poll_connect = client_poll_connect;
    s.client_send = client_send;
    s.client_receive = client_receive;
    s.client_close = client_close;
    s.last_error = net_last_error;
    return s;
}
