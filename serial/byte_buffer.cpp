// Bounded little-endian reading and writing with a sticky first error.
#include "serial/serial.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// Walks a caller's buffer with a cursor and an end pointer, one record for reading and one for
// writing, without owning the memory. Integer calls go through one routine per direction, which
// checks the space left before it touches a byte; block copies make the same check themselves. The
// first failure stores its message and moves the cursor to the end, so a caller can run a series
// of calls and test the error flag afterwards.
ByteReader byte_reader(const void *data, uint64_t size)
{
    ByteReader r = {};
    r.cur = static_cast<const uint8_t *>(data);
    r.end = r.cur + size;
    return r;
}

ByteWriter byte_writer(void *data, uint64_t capacity)
{
    ByteWriter w = {};
    w.cur = static_cast<uint8_t *>(data);
    w.end = w.cur + capacity;
    w.capacity = capacity;
    return w;
}

// vsnprintf cuts longer messages to their first 127 characters.
__attribute__((format(printf, 3, 0))) static void record_failure(bool *error, char (&message)[BYTE_MESSAGE_SIZE], const char *format,
                           va_list args)
{
    vsnprintf(message, sizeof message, format, args);
    *error = true;
}

void reader_fail(ByteReader *r, const char *format, ...)
{
    // A later failure is often just a result of the first, so the first message is kept.
    if (r->error)
        return;
    va_list args;
    va_start(args, format);
    record_failure(&r->error, r->message, format, args);
    va_end(args);
    r->cur = r->end;  // every later read fails quietly
}

void writer_fail(ByteWriter *w, const char *format, ...)
{
    if (w->error)
        return;
    va_list args;
    va_start(args, format);
    record_failure(&w->error, w->message, format, args);
    va_end(args);
    // Without this, a smaller field could still be written after one that did not fit, leaving a
    // gap in the data.
    w->cur = w->end;
}

static uint64_t bytes_left(const ByteReader *r)
{
    return uint64_t(r->end - r->cur);
}

static uint64_t room_left(const ByteWriter *w)
{
    return uint64_t(w->end - w->cur);
}

// Assembled byte by byte: no alignment needed, the same on any host.
static uint32_t read_le(ByteReader *r, uint32_t size, const char *type)
{
    if (bytes_left(r) < size) {
        reader_fail(r, "Nothing left to read (reading %s).", type);
        return 0;
    }
    uint32_t value = 0;
    // The lowest byte comes first: 34 12 in hex gives 0x1234.
    for (uint32_t i = 0; i < size; i++)
        value |= uint32_t(r->cur[i]) << (8 * i);
    r->cur += size;
    return value;
}

static void write_le(ByteWriter *w, uint32_t value, uint32_t size, const char *type)
{
    if (room_left(w) < size) {
        writer_fail(w, "Ran out of space (writing %s)", type);
        return;
    }
    for (uint32_t i = 0; i < size; i++)
        w->cur[i] = uint8_t(value >> (8 * i));
    w->cur += size;
}

uint8_t read_u8(ByteReader *r)
{
    return uint8_t(read_le(r, 1, "u8"));
}

uint16_t read_u16(ByteReader *r)
{
    return uint16_t(read_le(r, 2, "u16"));
}

uint32_t read_u32(ByteReader *r)
{
    return read_le(r, 4, "u32");
}

void read_bytes(ByteReader *r, void *dst, uint64_t n)
{
    // Comparing n with what is left, not adding it to the cursor, keeps a huge n from overflowing
    // the pointer. On failure dst stays as it was.
    if (bytes_left(r) < n) {
        reader_fail(r, "Nothing left to read (reading %lu u8s).", (unsigned long)n);
        return;
    }
    if (n > 0)
        memcpy(dst, r->cur, n);
    r->cur += n;
}

void write_u8(ByteWriter *w, uint8_t v)
{
    write_le(w, v, 1, "u8");
}

void write_u16(ByteWriter *w, uint16_t v)
{
    write_le(w, v, 2, "u16");
}

void write_u32(ByteWriter *w, uint32_t v)
{
    write_le(w, v, 4, "u32");
}

void write_bytes(ByteWriter *w, const void *src, uint64_t n)
{
    if (room_left(w) < n) {
        writer_fail(w, "Ran out of space (writing %lu u8s)", (unsigned long)n);
        return;
    }
    // memcpy may not be given a null pointer even for zero bytes; the test lets an empty block
    // come with a null src.
    if (n > 0)
        memcpy(w->cur, src, n);
    w->cur += n;
}

// With a capacity of 10 and 7 bytes left this gives 3. After a failure it gives the full capacity,
// since the cursor stands at the end, so check the error flag before using the length.
uint64_t writer_length(const ByteWriter *w)
{
    return w->capacity - room_left(w);
}
