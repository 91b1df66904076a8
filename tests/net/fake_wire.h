// A scripted stand-in for the socket services, for tests and fuzz targets
// that drive the link without a network. Each receive call returns the next
// scripted arrival; each send call takes what its scripted limit allows and
// records the bytes. The services reach the wire through `fake_wire`.
#pragma once

#include <stdint.h>

#include <deque>
#include <string>

#include "host/host.h"

// What one receive call returns: bytes (cut to the capacity asked, the rest
// staying first in line), or, with no bytes, the result code (0, -1 or
// NET_PEER_LEFT).
struct FakeArrival {
    std::string bytes;
    int32_t result;
};

struct FakeEnd {
    std::deque<FakeArrival> arrivals;  // nothing left: a silent peer, 0
    std::deque<int32_t> send_limits;   // bytes each send takes, or a negative result; none left: all
    std::string sent;
    int receive_calls = 0;
    int send_calls = 0;
    int closes = 0;                    // server_close_peer or client_close
};

struct FakeWire {
    FakeEnd server, client;
    NetAddress address = {0x2500a8c0, NET_BASE_PORT + 3, 0x00ff};  // 192.168.0.37
    bool peer_waiting = false;         // the next server_accept takes a peer
    int32_t connect_result = 1;        // of client_poll_connect
    bool open_fails = false;           // server_open and client_open fail
    int server_opens = 0, server_closes = 0, client_opens = 0;
    bool listening = true;             // until server_stop_listening
    NetAddress client_address = {};    // what client_open was asked for
    std::string error = "fake failure";
};

extern FakeWire *fake_wire;
extern Connection *const FAKE_SERVER;
extern Connection *const FAKE_CLIENT;

// The real service table with the socket services replaced by the wire's.
PlatformServices fake_services(void);

// Bytes: a length prefix and a payload.
std::string framed(const std::string &payload);
std::string le32(uint32_t v);
uint32_t le32_at(const uint8_t *bytes);

// A stream arriving in pieces of 1 to `largest` bytes whose sizes `seed`
// decides, now and then a call that finds nothing, and at its end the
// other side leaving.
void arrive_in_pieces(FakeEnd *end, const uint8_t *bytes, size_t size, uint32_t seed, size_t largest);
