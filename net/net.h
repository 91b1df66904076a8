// Network play: one TCP connection carrying length-prefixed messages, the
// handles of the hosting or joining side, and the handshake state.
#pragma once

#include <stdint.h>

#include "host/host.h"

struct AppState;

enum { MAX_MESSAGE_SIZE = 65536, MESSAGE_PREFIX_SIZE = 4 };

struct Link {
    Connection *server;          // set while this program hosts
    Connection *client;          // set while this program joins
    NetAddress local_address;    // filled in by server_open: shown in the join code
    uint16_t link_id;            // game id the hello must carry
    uint8_t receiving;           // a message is being received
    uint8_t sending;             // a message is being sent
    uint8_t prefix_count;        // bytes of the incoming length prefix so far
    uint8_t prefix[MESSAGE_PREFIX_SIZE];
    uint64_t receive_size;       // payload length of the incoming (or last) message
    uint64_t received;
    uint64_t send_size;
    uint64_t sent;               // prefix and payload bytes sent so far
    uint8_t send_buffer[MESSAGE_PREFIX_SIZE + MAX_MESSAGE_SIZE];
    uint8_t receive_buffer[MAX_MESSAGE_SIZE];
};

// Closes both handles when present and returns to the main menu.
void link_close(AppState *app);
// Closes and forgets one handle when present.
void link_close_server(AppState *app);
void link_close_client(AppState *app);
