// Network play: one TCP connection carrying length-prefixed messages, the
// handles of the hosting or joining side, the join code and the handshake.
//
// Screens never move bytes themselves: they fill the send buffer and start
// it, or arm the receiver and wait until `receiving` drops; `link_pump`, run
// at the top of every frame, makes at most three non-blocking socket calls.
// Every byte from the peer is outside input: lengths, hellos, games and
// turns are all checked before use.
//
// Everything here works on a `Link` through the platform's socket services
// and nothing else: a failure comes back as a status, and the screen that
// asked decides what the player sees.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "serial/serial.h"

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
ByteWriter link_writer(Link *link);
// Starts sending the first `length` payload bytes of the send buffer.
void link_send(Link *link, uint64_t length);
// Arms the receiver for the next message.
void link_expect(Link *link);
// A reader over the last message received.
ByteReader link_reader(const Link *link);
// Once per frame, before any screen: moves the bytes of both directions. A
// failed connection, a peer that left or a message too large for the
// buffer ends what was in flight and is told; a failed send wins over a
// failed receive of the same frame.
Status link_pump(Link *link, const PlatformServices *services);
// Both directions idle, whatever was in flight.
void link_reset(Link *link);
// Closes both handles and idles both directions: nothing of a connection
// outlives it.
void link_release(Link *link, const PlatformServices *services);
// Closes and forgets one handle when present.
void link_close_server(Link *link, const PlatformServices *services);
void link_close_client(Link *link, const PlatformServices *services);

// Hosting and joining
// Releases whatever was left from before (its port, its peer) and opens a
// server, whose game id the joiner's hello must carry.
Status link_host(Link *link, const PlatformServices *services);
// True when a joiner connected now; the receiver is armed for its hello.
bool link_accept(Link *link, const PlatformServices *services);
// Closes the accepted joiner, with nothing in flight; the server waits for
// the next one with the same join code.
void link_drop_joiner(Link *link, const PlatformServices *services);
// Releases whatever was left from before and starts connecting to a host,
// whose game id our hello carries.
Status link_join(Link *link, const PlatformServices *services, const NetAddress *host);
// Whether the connection to the host stands yet (`connected`); a failure
// is told.
Status link_poll_connect(const Link *link, const PlatformServices *services, bool *connected);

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
// A refused joiner gets the answer for its verdict in one direct call,
// whatever becomes of it, and is dropped.
void hello_refuse(Link *link, const PlatformServices *services, HelloVerdict verdict);
// What the host's answer to our hello, the last message received, says.
enum HelloAnswer { ANSWER_WRONG_ID, ANSWER_WRONG_VERSION, ANSWER_GAME };
HelloAnswer hello_answer(const Link *link);
