// Bounded little-endian readers and writers and the formats built on them:
// the map format (files, previews, the game sent to a joiner) and the turn
// messages of a network game.
//
// Readers and writers never stop the caller: the first failure is kept with
// its message, every later operation fails quietly, and the caller tests
// `error` once at the end. Nothing here allocates, and nothing touches a
// file or a socket: only the bytes and the records it is handed.
#pragma once

#include <stdint.h>

#include "game/game.h"

enum { BYTE_MESSAGE_SIZE = 128 };  // 127 characters and a NUL

struct ByteReader {
    const uint8_t *cur;
    const uint8_t *end;
    bool error;
    char message[BYTE_MESSAGE_SIZE];
};

struct ByteWriter {
    uint8_t *cur;
    uint8_t *end;
    uint64_t capacity;   // the block starts at end - capacity
    bool error;
    char message[BYTE_MESSAGE_SIZE];
};

// Byte buffers
ByteReader byte_reader(const void *data, uint64_t size);
ByteWriter byte_writer(void *data, uint64_t capacity);
// A failed read records its message and returns 0, leaving `cur` at `end`.
uint8_t read_u8(ByteReader *r);
uint16_t read_u16(ByteReader *r);
uint32_t read_u32(ByteReader *r);
// Copies n bytes; dst is left untouched when fewer remain.
void read_bytes(ByteReader *r, void *dst, uint64_t n);
// A failed write records its message and writes nothing.
void write_u8(ByteWriter *w, uint8_t v);
void write_u16(ByteWriter *w, uint16_t v);
void write_u32(ByteWriter *w, uint32_t v);
void write_bytes(ByteWriter *w, const void *src, uint64_t n);
// Bytes written so far; equals `capacity` after an overflow, so test `error` first.
uint64_t writer_length(const ByteWriter *w);
// Record a failure unless one is recorded already: the first message wins.
__attribute__((format(printf, 2, 3))) void reader_fail(ByteReader *r, const char *format, ...);
__attribute__((format(printf, 2, 3))) void writer_fail(ByteWriter *w, const char *format, ...);

// Map format
enum { FORMAT_VERSION = 2 };
// Appends the map; the controlled-player byte is the argument, not the game's field.
void game_write(ByteWriter *w, const Game *game, uint8_t controlled_player);
// Fills `game` and checks every field; only a reader without `error`
// afterwards has produced a playable game. The scratch arena holds the
// duplicate test's marks for the length of the call.
void game_read(ByteReader *r, ScratchArena *scratch, Game *game);
// Reads x and y and requires them inside a width x height grid; (0, 0) otherwise.
HexPos read_hex_pos(ByteReader *r, uint16_t width, uint16_t height);

// Turn messages
enum { TURN_MESSAGE_ACTION_SIZE = 9, READY_MESSAGE_SIZE = 5 };
extern const uint8_t READY_MESSAGE[READY_MESSAGE_SIZE];  // "READY", no terminator
void turn_message_write(ByteWriter *w, const Action *actions, uint32_t count);
// Reads the peer's actions into `list` against the receiver's grid and
// budget; returns how many were read, 0 when a check refused the message.
uint32_t turn_message_read(ByteReader *r, const Game *game, Action *list);
