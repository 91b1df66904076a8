/*
 * Exercises the bounds-checked reader and writer for little-endian bytes. Both carry a failure
 * along with them: the first one sets error and stores a message, and later calls fail quietly
 * without replacing it. That lets a caller run a row of reads or writes and test error once at the
 * end. The two tables pair a call with one byte less than it needs.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "tests/serial/bytes.h"

namespace {

TEST(ByteReader, AssemblesLittleEndianValues)
{
    Bytes in;
    // Grouped as the reads below take them, 2 bytes, 4, 2 and 1, with the low byte first, so FF EE
    // reads as 0xEEFF.
    in.u8(1).u8(2).u8(0x78).u8(0x56).u8(0x34).u8(0x12).u8(0xFF).u8(0xEE).u8(7);
    ByteReader r = in.reader();
    EXPECT_EQ(read_u16(&r), 513);  // 2 * 256 + 1
    EXPECT_EQ(read_u32(&r), 0x12345678u);
    EXPECT_EQ(read_u16(&r), 0xEEFF);
    uint8_t last = 0;
    read_bytes(&r, &last, 1);
    EXPECT_EQ(last, 7);
    EXPECT_FALSE(r.error);
    EXPECT_STREQ(r.message, "");
    EXPECT_EQ(r.cur, r.end);
}

struct ShortRead {
    const char *name;
    size_t available;
    void (*read)(ByteReader *r);
    const char *message;
};

const ShortRead kShortReads[] = {
    {"u8", 0, [](ByteReader *r) { EXPECT_EQ(read_u8(r), 0); }, "Nothing left to read (reading u8)."},
    {"u16", 1, [](ByteReader *r) { EXPECT_EQ(read_u16(r), 0); }, "Nothing left to read (reading u16)."},
    {"u32", 3, [](ByteReader *r) { EXPECT_EQ(read_u32(r), 0u); }, "Nothing left to read (reading u32)."},
    {"10 bytes", 9,
     [](ByteReader *r) {
         uint8_t dst[10];
         // A pattern other than the 0x11 of the input, so that a partial copy would show.
         memset(dst, 0x5A, sizeof dst);
         read_bytes(r, dst, 10);
         for (uint8_t b : dst)
             EXPECT_EQ(b, 0x5A) << "dst is left as it was";
     },
     "Nothing left to read (reading 10 u8s)."},
};

TEST(ByteReader, ShortReadKeepsTheFirstMessageAndConsumesTheRest)
{
    for (const ShortRead &c : kShortReads) {
        SCOPED_TRACE(c.name);
        Bytes in;
        // The input is non-zero, so a value assembled from the bytes that are there could not pass
        // for the 0 expected on failure.
        in.repeat(c.available, 0x11);
        ByteReader r = in.reader();
        c.read(&r);
        EXPECT_TRUE(r.error);
        EXPECT_STREQ(r.message, c.message);
        EXPECT_EQ(r.cur, r.end);

        // later reads fail quietly
        EXPECT_EQ(read_u8(&r), 0);
        EXPECT_EQ(read_u32(&r), 0u);
        reader_fail(&r, "Another failure.");
        EXPECT_STREQ(r.message, c.message);
    }
}

TEST(ByteReader, ZeroBytesFromAnExhaustedReaderIsNoFailure)
{
    Bytes in;
    in.u8(9);
    ByteReader r = in.reader();
    read_u8(&r);
    // A length of zero asks for nothing, so a null target is accepted and no error is raised even
    // at the end of the input.
    read_bytes(&r, nullptr, 0);
    EXPECT_FALSE(r.error);
    ByteReader empty = byte_reader(nullptr, 0);
    read_bytes(&empty, nullptr, 0);
    EXPECT_FALSE(empty.error);
}

TEST(ByteReader, FailureStopsLaterReadsThatWouldFit)
{
    Bytes in;
    in.u32(5).u32(6);
    ByteReader r = in.reader();
    EXPECT_EQ(read_u32(&r), 5u);
    // A caller that dislikes a value it has read fails the reader by hand; the four bytes still
    // there are then out of reach.
    reader_fail(&r, "Bad value (%d).", 5);
    EXPECT_STREQ(r.message, "Bad value (5).");
    EXPECT_EQ(read_u32(&r), 0u) << "the bytes left are not read after a failure";
}

TEST(ByteWriter, WritesLowByteFirst)
{
    std::vector<uint8_t> buffer(16, 0xCC);
    ByteWriter w = byte_writer(buffer.data(), buffer.size());
    write_u32(&w, 2);
    write_u16(&w, 0x0102);
    write_u8(&w, 0xFE);
    const uint8_t raw[3] = {9, 8, 7};
    write_bytes(&w, raw, 3);
    write_bytes(&w, nullptr, 0);
    EXPECT_FALSE(w.error);
    EXPECT_EQ(written(buffer, w), (std::vector<uint8_t>{2, 0, 0, 0, 0x02, 0x01, 0xFE, 9, 8, 7}));
    EXPECT_EQ(writer_length(&w), 10u);
}

struct ShortWrite {
    const char *name;
    size_t room;
    void (*write)(ByteWriter *w);
    const char *message;
};

// The values are made of 01 bytes, which differ from the 0xCC fill below, so half a value would be
// seen in the buffer.
const ShortWrite kShortWrites[] = {
    {"u8", 0, [](ByteWriter *w) { write_u8(w, 1); }, "Ran out of space (writing u8)"},
    {"u16", 1, [](ByteWriter *w) { write_u16(w, 0x0101); }, "Ran out of space (writing u16)"},
    {"u32", 3, [](ByteWriter *w) { write_u32(w, 0x01010101); }, "Ran out of space (writing u32)"},
    {"7 bytes", 6,
     [](ByteWriter *w) {
         const uint8_t src[7] = {1, 1, 1, 1, 1, 1, 1};
         write_bytes(w, src, 7);
     },
     "Ran out of space (writing 7 u8s)"},
};

TEST(ByteWriter, ShortWriteWritesNothingAndFillsTheLength)
{
    for (const ShortWrite &c : kShortWrites) {
        SCOPED_TRACE(c.name);
        // a byte of the block past the writer's end shows that nothing spills
        std::vector<uint8_t> buffer(c.room + 1, 0xCC);
        ByteWriter w = byte_writer(buffer.data(), c.room);
        c.write(&w);
        EXPECT_TRUE(w.error);
        EXPECT_STREQ(w.message, c.message);
        // Even the bytes that would have fit stay untouched: a u32 into 3 bytes writes none of
        // them.
        EXPECT_EQ(std::vector<uint8_t>(buffer.size(), 0xCC), buffer);
        // A failed writer counts as full, so that u32 gives a length of 3 although nothing was
        // written.
        EXPECT_EQ(writer_length(&w), c.room) << "callers test error before the length";

        write_u8(&w, 1);
        writer_fail(&w, "Another failure");
        EXPECT_STREQ(w.message, c.message);
    }
}

TEST(ByteFailure, MessagesAreCutTo127Characters)
{
    std::string long_text(300, 'x');
    ByteReader r = byte_reader(nullptr, 0);
    reader_fail(&r, "%s", long_text.c_str());
    EXPECT_EQ(std::string(r.message), long_text.substr(0, 127));

    ByteWriter w = byte_writer(nullptr, 0);
    writer_fail(&w, "<%s>", long_text.c_str());
    // The bound applies to the formatted text, so "<" takes one place and 126 x's are left.
    EXPECT_EQ(std::string(w.message), "<" + long_text.substr(0, 126));
    EXPECT_TRUE(w.error);
}

}  // namespace
