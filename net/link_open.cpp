// The two ends of a connection: the host's server and the joiner it accepts,
// and the joiner's client connecting to it.
#include "net/net.h"

Status link_host(Link *link, const PlatformServices *services)
{
    // a handle left from before would keep its port, and its peer waiting
    link_release(link, services);
    link->server = services->server_open(&link->local_address);
    if (!link->server)
        return status_failed(false, "%s", services->last_error());
    link->link_id = link->local_address.game_id;
    return status_ok();
}

bool link_accept(Link *link, const PlatformServices *services)
{
    if (!services->server_accept(link->server))
        return false;
    link_expect(link);
    return true;
}

void link_drop_joiner(Link *link, const PlatformServices *services)
{
    services->server_close_peer(link->server);
    link_reset(link);
}

Status link_join(Link *link, const PlatformServices *services, const NetAddress *host)
{
    // a handle left from before would keep its peer waiting
    link_release(link, services);
    link->client = services->client_open(host);
    link->link_id = host->game_id;
    if (!link->client)
        return status_failed(false, "%s", services->last_error());
    return status_ok();
}

Status link_poll_connect(const Link *link, const PlatformServices *services, bool *connected)
{
    int32_t result = services->client_poll_connect(link->client);
    *connected = result == 1;
    if (result < 0)
        return status_failed(false, "%s", services->last_error());
    return status_ok();
}
