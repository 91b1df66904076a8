// Network play: one TCP connection carrying length-prefixed messages, the
// handles of the hosting or joining side, the join code and the handshake.
//
// Screens never move bytes themselves: they fill the send buffer and start
// it, or arm the receiver and wait until `receiving` drops; `link_pump`, run
// at the top of every frame, makes at most three non-blocking socket calls.
// Every byte from the peer is outside input: lengths, hellos, games and
// turns are all checked before use.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "serial/serial.h"

struct AppState;

enum { MAX_MESSAGE_SIZE = 65536, MESSAGE_PREFIX_SIZE = 4 };

// The protocol version a hello carries, and the hello's size: game id (u16)
// and version (u32).
enum { NET_VERSION = 2, HELLO_SIZE = 6 };
// Seconds an accepted joiner has to deliver its whole hello.
constexpr float HELLO_TIME_LIMIT = 10.0f;
// 13 hexadecimal digits and a NUL.
enum { JOIN_CODE_SIZE = 14 };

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

// Framing
// A writer over the payload part of the send buffer.
ByteWriter link_writer(AppState *app);
// Starts sending the first `length` payload bytes of the send buffer.
void link_send(AppState *app, uint64_t length);
// Arms the receiver for the next message.
void link_expect(AppState *app);
// A reader over the last message received.
ByteReader link_reader(const AppState *app);
// Once per frame, before any screen: moves the bytes of both directions and
// raises the error screen when the connection fails or the peer leaves.
void link_pump(AppState *app);
// Both directions idle, whatever was in flight.
void link_reset(AppState *app);
// Closes both handles when present and returns to the main menu.
void link_close(AppState *app);
// Closes both handles and idles both directions: nothing of a connection
// outlives it.
void link_release(AppState *app);
// Closes and forgets one handle when present.
void link_close_server(AppState *app);
void link_close_client(AppState *app);

// Join code
// Lower-case digits: 7 for an address 192.168.0.x, 13 for any other.
void join_code_format(const NetAddress *address, char code[JOIN_CODE_SIZE]);
enum JoinCodeParse {
    JOIN_CODE_OK,
    JOIN_CODE_BAD_LENGTH,   // neither 7 nor 13 characters
    JOIN_CODE_BAD_SHORT,    // 7 characters that are not all hexadecimal digits
    JOIN_CODE_BAD_LONG,     // the same for 13
};
// Address, port and game id of a code; the address is untouched on failure.
JoinCodeParse join_code_parse(const char *code, NetAddress *address);

// Handshake
struct Hello {
    uint16_t game_id;
    uint32_t version;
};
enum HelloVerdict { HELLO_ACCEPTED, HELLO_WRONG_ID, HELLO_WRONG_VERSION };
// A hello cut short reads its missing fields as 0; bytes after it are ignored.
Hello hello_read(ByteReader *r);
void hello_write(ByteWriter *w, uint16_t game_id);
// The id is checked first: a stranger learns nothing of our version.
HelloVerdict hello_check(const Hello &hello, uint16_t link_id);

// Host and join screens
// A loaded map becomes a hosted game: the host's side is drawn at random and
// the server opened, replacing any handle left from before.
void host_start(AppState *app);
// One frame of the hosting steps, without drawing.
void host_update(AppState *app);
void host_screen_frame(Platform *platform);
void join_screen_frame(Platform *platform);
// One frame of the joining steps, without drawing.
void connecting_update(AppState *app);
void connecting_screen_frame(Platform *platform);
