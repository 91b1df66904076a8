// Helpers of the network tests that use real sockets on loopback: a server
// whose "local address" is 127.0.0.1, bounded polls, a frame of the network
// screens without drawing, and raw sockets standing for a hostile peer.
#pragma once

#include <stdint.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/host.h"
#include "screens/screens.h"

uint32_t ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
extern const uint32_t LOOPBACK;

// Payloads as the game writes them: a game in the map format with its
// controlled-player byte, a hello, a turn message.
std::string game_bytes(const Game *game, uint8_t controlled = 0);
std::string hello_bytes(uint16_t game_id, uint32_t version = 2);
std::string turn_bytes(const std::vector<Action> &actions);

// One adapter, 127.0.0.1, passing for a local network's.
bool loopback_as_lan(NetAdapter *adapters, int32_t capacity, int32_t *count);
Connection *loopback_server_open(NetAddress *out);
// The real service table with the server on loopback.
PlatformServices loopback_services(void);

// Polls until `done` holds, at most `tries` times `pause_us` microseconds.
template <typename F>
bool eventually(F done, int tries = 400, useconds_t pause_us = 5000)
{
    for (int i = 0; i < tries; i++) {
        if (done())
            return true;
        usleep(pause_us);
    }
    return done();
}

// One frame of what the frame function does for the network, without
// drawing: the pump, then the hosting, joining or turn steps.
void net_tick(AppState *app, const PlatformServices *services, float dt = 1.0f / 60);

// Opens the joiner's client to the address of `code`, as Return in the join
// box does.
bool join_by_code(AppState *joiner, const PlatformServices *services, const char *code);

// Raw sockets for scripted peers: blocking connect and listen on loopback,
// sending in full, and reading what has arrived within a bounded wait.
int raw_connect(uint16_t port);
int raw_listen(uint16_t port);
int raw_accept(int listener);
bool raw_send(int fd, const std::string &bytes);
// Reads until `size` bytes have come, the peer closed, or `wait_ms` passed.
std::string raw_receive(int fd, size_t size, int wait_ms = 2000);
// True once the other side has closed the connection (within `wait_ms`).
bool raw_closed_by_peer(int fd, int wait_ms = 2000);
