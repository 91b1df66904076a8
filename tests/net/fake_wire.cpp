/*
 * Serves the link's socket calls from memory, so a test decides what arrives, how much a send
 * accepts and whether opening or connecting works. The service functions keep no state of their
 * own: they share the one FakeWire behind `fake_wire`, which must be set before any of them runs.
 * `fake_services` puts them into a copy of the platform's table; sends and receives pick the
 * server or client end by handle and then use up that end's queues from the front. The byte
 * helpers build length-prefixed messages and split a stream into arrivals for those queues.
 */
#include "tests/net/fake_wire.h"

#include <string.h>

FakeWire *fake_wire = nullptr;
// The handles are only compared here, never dereferenced, so they need only be non-null and
// different from each other.
Connection *const FAKE_SERVER = reinterpret_cast<Connection *>(0x5e);
Connection *const FAKE_CLIENT = reinterpret_cast<Connection *>(0xc1);

namespace {

FakeEnd &end_of(Connection *c)
{
    // Any handle but FAKE_SERVER, null included, lands on the client end.
    return c == FAKE_SERVER ? fake_wire->server : fake_wire->client;
}

int32_t fake_receive(Connection *c, void *buffer, int32_t capacity)
{
    FakeEnd &end = end_of(c);
    end.receive_calls++;
    if (end.arrivals.empty())
        return 0;
    FakeArrival &next = end.arrivals.front();
    if (next.bytes.empty()) {
        // Copied out first, because the pop destroys the arrival `next` refers to.
        int32_t result = next.result;
        end.arrivals.pop_front();
        return result;
    }
    size_t n = next.bytes.size() < size_t(capacity) ? next.bytes.size() : size_t(capacity);
    memcpy(buffer, next.bytes.data(), n);
    next.bytes.erase(0, n);
    // With 10 bytes queued and a capacity of 4, calls return 4, 4 and 2. An emptied arrival left
    // in line would cost one more call, answered with its `result`.
    if (next.bytes.empty())
        end.arrivals.pop_front();
    return int32_t(n);
}

int32_t fake_send(Connection *c, const void *data, int32_t count)
{
    FakeEnd &end = end_of(c);
    end.send_calls++;
    int32_t n = count;
    if (!end.send_limits.empty()) {
        int32_t limit = end.send_limits.front();
        end.send_limits.pop_front();
        // A negative limit fails this one call, and nothing is recorded as sent.
        if (limit < 0)
            return limit;
        n = limit < count ? limit : count;
    }
    end.sent.append(static_cast<const char *>(data), size_t(n));
    return n;
}

Connection *fake_server_open(NetAddress *out)
{
    *out = fake_wire->address;
    fake_wire->server_opens++;
    return fake_wire->open_fails ? nullptr : FAKE_SERVER;
}

bool fake_server_accept(Connection *)
{
    bool accepted = fake_wire->peer_waiting && fake_wire->listening;
    // One call uses up the waiting peer, even when the server no longer listens.
    fake_wire->peer_waiting = false;
    return accepted;
}

// What a closed peer had sent and nobody read goes with it.
void fake_server_close_peer(Connection *)
{
    fake_wire->server.closes++;
    fake_wire->server.arrivals.clear();
}

void fake_server_stop_listening(Connection *)
{
    fake_wire->listening = false;
}

void fake_server_close(Connection *)
{
    fake_wire->server_closes++;
}

Connection *fake_client_open(const NetAddress *address)
{
    fake_wire->client_address = *address;
    fake_wire->client_opens++;
    return fake_wire->open_fails ? nullptr : FAKE_CLIENT;
}

int32_t fake_client_poll_connect(Connection *)
{
    return fake_wire->connect_result;
}

void fake_client_close(Connection *)
{
    fake_wire->client.closes++;
}

const char *fake_last_error(void)
{
    return fake_wire->error.c_str();
}

}  // namespace

PlatformServices fake_services(void)
{
    // Services not replaced below stay the platform's own.
    PlatformServices s = platform_services();
    s.server_open = fake_server_open;
    s.server_accept = fake_server_accept;
    s.server_send = fake_send;
    s.server_receive = fake_receive;
    s.server_close_peer = fake_server_close_peer;
    s.server_stop_listening = fake_server_stop_listening;
    s.server_close = fake_server_close;
    s.client_open = fake_client_open;
    s.client_poll_connect = fake_client_poll_connect;
    s.client_send = fake_send;
    s.client_receive = fake_receive;
    s.client_close = fake_client_close;
    s.last_error = fake_last_error;
    return s;
}

std::string le32(uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++)
        bytes[size_t(i)] = char(v >> (8 * i));
    return bytes;
}

std::string framed(const std::string &payload)
{
    return le32(uint32_t(payload.size())) + payload;
}

uint32_t le32_at(const uint8_t *bytes)
{
    // Each byte is widened before its shift, since 0x80 or more shifted by 24 would not fit a
    // signed int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void arrive_in_pieces(FakeEnd *end, const uint8_t *bytes, size_t size, uint32_t seed, size_t largest)
{
    size_t at = 0;
    while (at < size) {
        seed = seed * 1664525u + 1013904223u;
        // About one step in sixteen queues an empty call. `at` stays put, but the seed has moved
        // on, so the loop still ends.
        if ((seed >> 28) == 0) {
            end->arrivals.push_back({"", 0});
            continue;
        }
        // `largest` must be above zero. With 8 of 10 bytes queued, a piece of 5 is cut to the 2
        // left.
        size_t piece = 1 + (seed >> 8) % largest;
        piece = piece < size - at ? piece : size - at;
        end->arrivals.push_back({std::string(reinterpret_cast<const char *>(bytes + at), piece), 0});
        at += piece;
    }
    end->arrivals.push_back({"", NET_PEER_LEFT});
}
