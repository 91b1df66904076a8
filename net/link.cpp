// The link: length-prefixed messages over the one connection of a network
// game, moved a little every frame with non-blocking calls, straight from
// and into the link's own buffers.
#include "net/net.h"

namespace {

// The connection both directions use: the server's peer while this program
// hosts, even when a stale client handle is left; otherwise the client.
struct LinkEnd {
    Connection *handle;
    int32_t (*send)(Connection *c, const void *data, int32_t count);
    int32_t (*receive)(Connection *c, void *buffer, int32_t capacity);
};

LinkEnd link_end(const Link *link, const PlatformServices *s)
{
    if (link->server)
        return {link->server, s->server_send, s->server_receive};
    return {link->client, s->client_send, s->client_receive};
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

// What a send or receive that failed tells; `doing` is "sending" or "receiving".
Status transfer_failure(const PlatformServices *services, int32_t result, const char *doing)
{
    if (result == NET_PEER_LEFT)
        return status_failed(false, "The other player left the game.");
    return status_failed(false, "Error %s data over the internet: %s.", doing, services->last_error());
}

uint32_t prefix_length(const uint8_t prefix[MESSAGE_PREFIX_SIZE])
{
    return uint32_t(prefix[0]) | uint32_t(prefix[1]) << 8 | uint32_t(prefix[2]) << 16 |
           uint32_t(prefix[3]) << 24;
}

// Up to two receives: the rest of the prefix, then, in the same frame once
// the prefix is whole, the rest of the payload.
Status pump_receive(Link *link, const PlatformServices *services, const LinkEnd &end)
{
    if (!end.handle) {
        receive_reset(link);
        return status_ok();
    }
    if (link->prefix_count < MESSAGE_PREFIX_SIZE) {
        int32_t n = end.receive(end.handle, link->prefix + link->prefix_count,
                                MESSAGE_PREFIX_SIZE - link->prefix_count);
        if (n < 0) {
            receive_reset(link);
            return transfer_failure(services, n, "receiving");
        }
        link->prefix_count = uint8_t(link->prefix_count + n);
        if (link->prefix_count < MESSAGE_PREFIX_SIZE)
            return status_ok();
        link->receive_size = prefix_length(link->prefix);
        link->received = 0;
        if (link->receive_size > MAX_MESSAGE_SIZE) {
            Status too_large = status_failed(
                true, "Error receiving data: size of %lu exceeds maximum receive size of 65536",
                (unsigned long)link->receive_size);
            receive_reset(link);
            return too_large;
        }
        if (link->receive_size == 0) {
            link->receiving = 0;
            link->prefix_count = 0;
            return status_ok();
        }
    }
    int32_t n = end.receive(end.handle, link->receive_buffer + link->received,
                            int32_t(link->receive_size - link->received));
    if (n < 0) {
        receive_reset(link);
        return transfer_failure(services, n, "receiving");
    }
    link->received += uint64_t(n);
    if (link->received == link->receive_size) {
        link->receiving = 0;
        link->prefix_count = 0;
        link->received = 0;  // receive_size keeps the message's length
    }
    return status_ok();
}

// One send of whatever of the prefix and payload is not out yet.
Status pump_send(Link *link, const PlatformServices *services, const LinkEnd &end)
{
    if (link->send_size > MAX_MESSAGE_SIZE) {
        Status too_large = status_failed(true, "Error sending data: size of %lu exceeds maximum size of 65536\n",
                                         (unsigned long)link->send_size);
        send_reset(link);
        return too_large;
    }
    if (!end.handle) {
        send_reset(link);
        return status_ok();
    }
    uint64_t total = link->send_size + MESSAGE_PREFIX_SIZE;
    int32_t n = end.send(end.handle, link->send_buffer + link->sent, int32_t(total - link->sent));
    if (n < 0) {
        send_reset(link);
        return transfer_failure(services, n, "sending");
    }
    link->sent += uint64_t(n);
    if (link->sent >= total)
        send_reset(link);
    return status_ok();
}

}  // namespace

ByteWriter link_writer(Link *link)
{
    return byte_writer(link->send_buffer + MESSAGE_PREFIX_SIZE, MAX_MESSAGE_SIZE);
}

void link_send(Link *link, uint64_t length)
{
    link->send_size = length;
    for (int i = 0; i < MESSAGE_PREFIX_SIZE; i++)
        link->send_buffer[i] = uint8_t(length >> (8 * i));
    link->sent = 0;
    link->sending = 1;
}

void link_expect(Link *link)
{
    link->receiving = 1;
    link->prefix_count = 0;
}

ByteReader link_reader(const Link *link)
{
    return byte_reader(link->receive_buffer, link->receive_size);
}

Status link_pump(Link *link, const PlatformServices *services)
{
    LinkEnd end = link_end(link, services);
    Status status = link->receiving ? pump_receive(link, services, end) : status_ok();
    if (link->sending) {
        Status sent = pump_send(link, services, end);
        if (sent.failed)
            status = sent;
    }
    return status;
}

void link_reset(Link *link)
{
    receive_reset(link);
    send_reset(link);
}

void link_close_server(Link *link, const PlatformServices *services)
{
    if (link->server)
        services->server_close(link->server);
    link->server = nullptr;
}

void link_close_client(Link *link, const PlatformServices *services)
{
    if (link->client)
        services->client_close(link->client);
    link->client = nullptr;
}

void link_release(Link *link, const PlatformServices *services)
{
    link_close_client(link, services);
    link_close_server(link, services);
    link_reset(link);
}
