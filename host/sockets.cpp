// The socket services: one listening server with at most one peer, and one
// client, all non-blocking IPv4 TCP. No call ever waits.
#include "host/host.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { NO_SOCKET = -1, MAX_ADAPTERS = 64 };

struct Connection {
    int listen_socket;   // server: the listening socket
    int peer_socket;     // server: the accepted peer
    int socket;          // client: the connection
    bool connected;      // client: the connect has completed
    sockaddr_in server_address;
};

// Written only on failures, never cleared: `last_error` reads it.
static char net_error[NET_ERROR_SIZE];

__attribute__((format(printf, 1, 2))) static void set_net_error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(net_error, sizeof net_error, format, args);
    va_end(args);
}

const char *net_last_error(void)
{
    return net_error;
}

// A connection that could not be made, at once or later, with the system's reason.
static const char CONNECT_FAILED[] = "Couldn't reach a game at that code: %s.";

static Connection *connection_new(void)
{
    Connection *c = static_cast<Connection *>(calloc(1, sizeof(Connection)));
    if (c) {
        c->listen_socket = NO_SOCKET;
        c->peer_socket = NO_SOCKET;
        c->socket = NO_SOCKET;
    }
    return c;
}

static bool set_non_blocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

static bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// A non-blocking IPv4 stream socket; -1, the reason told, when there is none.
static int open_stream_socket(void)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        set_net_error("Couldn't create a socket: %s.", strerror(errno));
        return -1;
    }
    if (!set_non_blocking(fd)) {
        set_net_error("Couldn't make a socket non-blocking: %s.", strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

// Messages are small and each waits for an answer: Nagle's algorithm would
// hold one back until the last is acknowledged, a delayed ACK later.
static void send_at_once(int fd)
{
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

static void close_socket(int *fd)
{
    if (*fd != NO_SOCKET)
        close(*fd);
    *fd = NO_SOCKET;
}

// 10/8, 172.16/12 and 192.168/16: the addresses a home or office network
// hands out, and what a joiner beside us is most likely to reach.
static bool is_private_address(uint32_t address)
{
    uint8_t b0 = uint8_t(address), b1 = uint8_t(address >> 8);
    return b0 == 10 || (b0 == 172 && (b1 & 0xf0) == 16) || (b0 == 192 && b1 == 168);
}

bool net_pick_local_address(const NetAdapter *adapters, int32_t count, uint32_t *address)
{
    int rank_found = -1;
    for (int32_t i = 0; i < count; i++) {
        const NetAdapter &a = adapters[i];
        if (!a.up || !a.running || a.loopback || a.tunnel)
            continue;
        int rank = a.default_route ? 2 : is_private_address(a.address) ? 1 : 0;
        if (rank >= rank_found) {
            *address = a.address;
            rank_found = rank;
        }
    }
    return rank_found >= 0;
}

// The address the system would send from to the rest of the world: a UDP
// socket "connected" to an address outside any local network asks the
// routing table, and sends nothing. False without a default route.
static bool default_route_address(uint32_t *address)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in far;
    memset(&far, 0, sizeof far);
    far.sin_family = AF_INET;
    far.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &far.sin_addr);  // documentation only, never routed apart
    sockaddr_in near;
    socklen_t size = sizeof near;
    bool found = connect(fd, reinterpret_cast<const sockaddr *>(&far), sizeof far) == 0 &&
                 getsockname(fd, reinterpret_cast<sockaddr *>(&near), &size) == 0 &&
                 near.sin_addr.s_addr != htonl(INADDR_ANY);
    if (found)
        memcpy(address, &near.sin_addr.s_addr, 4);
    close(fd);
    return found;
}

// Tun and tap devices, what VPNs are made of, whatever flags they show.
static bool is_tun_device(const char *name)
{
    char path[64];
    snprintf(path, sizeof path, "/sys/class/net/%s/tun_flags", name);
    return access(path, F_OK) == 0;
}

static int32_t adapter_named(const NetAdapter *adapters, int32_t count, const char *name)
{
    for (int32_t i = 0; i < count; i++)
        if (strncmp(adapters[i].name, name, NET_ADAPTER_NAME_SIZE - 1) == 0)
            return i;
    return -1;
}

bool net_system_adapters(NetAdapter *adapters, int32_t capacity, int32_t *count)
{
    struct ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    uint32_t route_address = 0;
    bool routed = default_route_address(&route_address);
    // getifaddrs gives one entry per address; an adapter counts with its first
    *count = 0;
    for (struct ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const sockaddr_in *ip = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        int32_t i = adapter_named(adapters, *count, entry->ifa_name);
        if (i < 0 && *count < capacity) {
            i = (*count)++;
            NetAdapter &adapter = adapters[i];
            memset(&adapter, 0, sizeof adapter);
            snprintf(adapter.name, sizeof adapter.name, "%s", entry->ifa_name);
            memcpy(&adapter.address, &ip->sin_addr.s_addr, 4);
            adapter.up = (entry->ifa_flags & IFF_UP) != 0;
            adapter.running = (entry->ifa_flags & IFF_RUNNING) != 0;
            adapter.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            adapter.tunnel = (entry->ifa_flags & IFF_POINTOPOINT) != 0 || is_tun_device(entry->ifa_name);
        }
        if (i >= 0 && routed && memcmp(&route_address, &ip->sin_addr.s_addr, 4) == 0)
            adapters[i].default_route = true;
    }
    freeifaddrs(list);
    return true;
}

static bool find_local_address(NetAdapterSource source, uint32_t *address)
{
    NetAdapter adapters[MAX_ADAPTERS];
    int32_t count = 0;
    return source(adapters, MAX_ADAPTERS, &count) &&
           net_pick_local_address(adapters, count, address);
}

Connection *server_open_from(NetAddress *out, NetAdapterSource source)
{
    Connection *server = connection_new();
    if (!server) {
        set_net_error("Out of memory.");
        return nullptr;
    }
    out->game_id = uint16_t(rand());
    if (!find_local_address(source, &out->address)) {
        set_net_error("Couldn't get IP address. Are you connected to the internet?");
        free(server);
        return nullptr;
    }
    int fd = open_stream_socket();
    if (fd < 0) {
        free(server);
        return nullptr;
    }
    // a port left in TIME_WAIT by an earlier game is reused; a listening one is not
    int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);

    for (int i = 0; i < NET_PORT_TRIES; i++) {
        out->port = uint16_t(NET_BASE_PORT + i);
        sockaddr_in local;
        memset(&local, 0, sizeof local);
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(out->port);
        if (bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0) {
            if (listen(fd, SOMAXCONN) != 0) {
                set_net_error("Couldn't listen on port %u: %s.", unsigned(out->port), strerror(errno));
                close(fd);
                free(server);
                return nullptr;
            }
            server->listen_socket = fd;
            return server;
        }
        if (errno != EADDRINUSE) {
            set_net_error("Couldn't bind a socket to port %u: %s.", unsigned(out->port), strerror(errno));
            close(fd);
            free(server);
            return nullptr;
        }
    }
    set_net_error("Couldn't find an available port.");
    close(fd);
    free(server);
    return nullptr;
}

Connection *server_open(NetAddress *out)
{
    return server_open_from(out, net_system_adapters);
}

bool server_accept(Connection *server)
{
    int peer = accept4(server->listen_socket, nullptr, nullptr, SOCK_NONBLOCK);
    if (peer < 0)
        return false;
    send_at_once(peer);
    server->peer_socket = peer;
    return true;
}

// A peer that quits with our data unread resets the connection rather than
// closing it: for the game both mean the same.
static int32_t peer_left(void)
{
    set_net_error("The connection was closed by the other side.");
    return NET_PEER_LEFT;
}

static int32_t socket_send(int fd, const void *data, int32_t count)
{
    // a peer that has gone must not end the program with SIGPIPE
    ssize_t n = send(fd, data, size_t(count), MSG_NOSIGNAL);
    if (n >= 0)
        return int32_t(n);
    if (would_block(errno))
        return 0;
    if (errno == EPIPE || errno == ECONNRESET)
        return peer_left();
    set_net_error("Couldn't send to the other player: %s.", strerror(errno));
    return -1;
}

static int32_t socket_receive(int fd, void *buffer, int32_t capacity)
{
    ssize_t n = recv(fd, buffer, size_t(capacity), 0);
    if (n > 0)
        return int32_t(n);
    if (n == 0)
        return capacity > 0 ? peer_left() : 0;  // the end of the stream
    if (would_block(errno))
        return 0;
    if (errno == ECONNRESET)
        return peer_left();
    set_net_error("Couldn't receive from the other player: %s.", strerror(errno));
    return -1;
}

int32_t server_send(Connection *server, const void *data, int32_t count)
{
    return socket_send(server->peer_socket, data, count);
}

int32_t server_receive(Connection *server, void *buffer, int32_t capacity)
{
    return socket_receive(server->peer_socket, buffer, capacity);
}

void server_close_peer(Connection *server)
{
    close_socket(&server->peer_socket);
}

void server_stop_listening(Connection *server)
{
    close_socket(&server->listen_socket);
}

void server_close(Connection *server)
{
    close_socket(&server->peer_socket);
    close_socket(&server->listen_socket);
    free(server);
}

Connection *client_open(const NetAddress *address)
{
    Connection *client = connection_new();
    if (!client) {
        set_net_error("Out of memory.");
        return nullptr;
    }
    int fd = open_stream_socket();
    if (fd < 0) {
        free(client);
        return nullptr;
    }
    send_at_once(fd);
    client->socket = fd;
    client->server_address.sin_family = AF_INET;
    memcpy(&client->server_address.sin_addr.s_addr, &address->address, 4);
    client->server_address.sin_port = htons(address->port);

    const sockaddr *to = reinterpret_cast<const sockaddr *>(&client->server_address);
    if (connect(fd, to, sizeof client->server_address) == 0 || errno == EISCONN) {
        client->connected = true;
    } else if (errno != EINPROGRESS && errno != EAGAIN) {
        set_net_error(CONNECT_FAILED, strerror(errno));
        client_close(client);
        return nullptr;
    }
    return client;
}

int32_t client_poll_connect(Connection *client)
{
    if (client->connected)
        return 1;
    // a non-blocking connect has finished once the socket turns writable;
    // SO_ERROR then tells how it went
    pollfd waiting = {client->socket, POLLOUT, 0};
    int ready = poll(&waiting, 1, 0);
    if (ready == 0)
        return 0;
    int error = 0;
    socklen_t size = sizeof error;
    if (ready < 0)
        error = errno;
    else if (getsockopt(client->socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error == 0) {
        client->connected = true;
        return 1;
    }
    if (error == EINPROGRESS || error == EALREADY || error == EINTR)
        return 0;
    set_net_error(CONNECT_FAILED, strerror(error));
    return -1;
}

int32_t client_send(Connection *client, const void *data, int32_t count)
{
    return socket_send(client->socket, data, count);
}

int32_t client_receive(Connection *client, void *buffer, int32_t capacity)
{
    return socket_receive(client->socket, buffer, capacity);
}

void client_close(Connection *client)
{
    close_socket(&client->socket);
    free(client);
}
