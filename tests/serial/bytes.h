// Test inputs spelled byte by byte, independently of the writer under test.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "serial/serial.h"

struct Bytes {
    std::vector<uint8_t> data;
    Bytes &u8(uint32_t v)
    {
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes &u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes &u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes &repeat(size_t n, uint8_t v)
    {
        data.insert(data.end(), n, v);
        return *this;
    }
    Bytes &append(const Bytes &more)
    {
        data.insert(data.end(), more.data.begin(), more.data.end());
        return *this;
    }
    // All but the last byte.
    Bytes cut_last() const { return Bytes{std::vector<uint8_t>(data.begin(), data.end() - 1)}; }
    ByteReader reader() const { return byte_reader(data.data(), data.size()); }
};

// The bytes a writer has produced so far.
inline std::vector<uint8_t> written(const std::vector<uint8_t> &buffer, const ByteWriter &w)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.begin() + long(writer_length(&w)));
}
