// The link: length-prefixed messages over the one connection of a network
// game, moved a little every frame with non-blocking calls, straight from
// and into the buffers in `AppState`.
#include "net/net.h"

#include "screens/screens.h"

namespace {

// The connection both directions use: the server's peer while this program
// hosts, even when a stale client handle is left; otherwise the client.
struct LinkEnd {
    Connection *handle;
    int32_t (*send)(Connection *c, const void *data, int32_t count);
    int32_t (*receive)(Connection *c, void *buffer, int32_t capacity);
};

LinkEnd link_end(const AppState *app)
{
    const PlatformServices &s = app->services;
    if (app->link.server)
        return {app->link.server, s.server_send, s.server_receive};
    return {app->link.client, s.client_send, s.client_receive};
}

void receive_reset(Link *link)
{
    link->receiving = 0;
    link->prefix_count = 0;
    link->receive_size = 0;
    link->received = 0;
}

void send_reset(Link *link)
{
    link->sending = 0;
    link->send_size = 0;
    link->sent = 0;
}

// True when a send or receive failed, with the error screen raised; `doing`
// is "sending" or "receiving".
bool transfer_failed(AppState *app, int32_t result, const char *doing)
{
    if (result == NET_PEER_LEFT)
        show_error(app, SCREEN_MAIN_MENU, false, "The other player left the game.");
    else if (result < 0)
        show_error(app, SCREEN_MAIN_MENU, false, "Error %s data over the internet: %s.", doing,
                   app->services.last_error());
    return result < 0;
}

uint32_t prefix_length(const uint8_t prefix[MESSAGE_PREFIX_SIZE])
{
    return uint32_t(prefix[0]) | uint32_t(prefix[1]) << 8 | uint32_t(prefix[2]) << 16 |
           uint32_t(prefix[3]) << 24;
}

// Up to two receives: the rest of the prefix, then, in the same frame once
// the prefix is whole, the rest of the payload.
void pump_receive(AppState *app, const LinkEnd &end)
{
    Link *link = &app->link;
    if (!end.handle) {
        receive_reset(link);
        return;
    }
    if (link->prefix_count < MESSAGE_PREFIX_SIZE) {
        int32_t n = end.receive(end.handle, link->prefix + link->prefix_count,
                                MESSAGE_PREFIX_SIZE - link->prefix_count);
        if (transfer_failed(app, n, "receiving")) {
            receive_reset(link);
            return;
        }
        link->prefix_count = uint8_t(link->prefix_count + n);
        if (link->prefix_count < MESSAGE_PREFIX_SIZE)
            return;
        link->receive_size = prefix_length(link->prefix);
        link->received = 0;
        if (link->receive_size > MAX_MESSAGE_SIZE) {
            show_error(app, SCREEN_MAIN_MENU, true,
                       "Error receiving data: size of %lu exceeds maximum receive size of 65536",
                       (unsigned long)link->receive_size);
            receive_reset(link);
            return;
        }
        if (link->receive_size == 0) {
            link->receiving = 0;
            link->prefix_count = 0;
            return;
        }
    }
    int32_t n = end.receive(end.handle, link->receive_buffer + link->received,
                            int32_t(link->receive_size - link->received));
    if (transfer_failed(app, n, "receiving")) {
        receive_reset(link);
        return;
    }
    link->received += uint64_t(n);
    if (link->received == link->receive_size) {
        link->receiving = 0;
        link->prefix_count = 0;
        link->received = 0;  // receive_size keeps the message's length
    }
}

// One send of whatever of the prefix and payload is not out yet.
void pump_send(AppState *app, const LinkEnd &end)
{
    Link *link = &app->link;
    if (link->send_size > MAX_MESSAGE_SIZE) {
        show_error(app, SCREEN_MAIN_MENU, true, "Error sending data: size of %lu exceeds maximum size of 65536\n",
                   (unsigned long)link->send_size);
        send_reset(link);
        return;
    }
    if (!end.handle) {
        send_reset(link);
        return;
    }
    uint64_t total = link->send_size + MESSAGE_PREFIX_SIZE;
    int32_t n = end.send(end.handle, link->send_buffer + link->sent, int32_t(total - link->sent));
    if (transfer_failed(app, n, "sending")) {
        send_reset(link);
        return;
    }
    link->sent += uint64_t(n);
    if (link->sent >= total)
        send_reset(link);
}

}  // namespace

ByteWriter link_writer(AppState *app)
{
    return byte_writer(app->link.send_buffer + MESSAGE_PREFIX_SIZE, MAX_MESSAGE_SIZE);
}

void link_send(AppState *app, uint64_t length)
{
    Link *link = &app->link;
    link->send_size = length;
    for (int i = 0; i < MESSAGE_PREFIX_SIZE; i++)
        link->send_buffer[i] = uint8_t(length >> (8 * i));
    link->sent = 0;
    link->sending = 1;
}

void link_expect(AppState *app)
{
    app->link.receiving = 1;
    app->link.prefix_count = 0;
}

ByteReader link_reader(const AppState *app)
{
    return byte_reader(app->link.receive_buffer, app->link.receive_size);
}

void link_pump(AppState *app)
{
    LinkEnd end = link_end(app);
    if (app->link.receiving)
        pump_receive(app, end);
    if (app->link.sending)
        pump_send(app, end);
}

void link_reset(AppState *app)
{
    receive_reset(&app->link);
    send_reset(&app->link);
}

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

void link_release(AppState *app)
{
    link_close_client(app);
    link_close_server(app);
    link_reset(app);
}

void link_close(AppState *app)
{
    link_close_client(app);
    link_close_server(app);
    app->screen = SCREEN_MAIN_MENU;
}
