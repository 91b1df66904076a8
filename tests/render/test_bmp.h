// Small BMP files for tests of the sprite sheet loader.
#pragma once

#include <stdint.h>
#include <string>

struct TestBmp {
    int32_t width = 600;
    int32_t height = 700;
    uint16_t bits = 32;
    uint32_t data_offset = 54;
    int64_t pixel_bytes = -1;       // -1: width x height x 4
    uint32_t pixel = 0x80ffffffu;   // BGRA in memory: white at half alpha
};

inline void put_u32(std::string *out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        (*out)[at + size_t(i)] = char(value >> (8 * i));
}

inline std::string test_bmp_bytes(const TestBmp &bmp)
{
    // The header area is data_offset bytes long, so it has to be at least 30 for the writes below
    // to stay inside it. The default 54 is the 14-byte file header plus the 40-byte info header.
    std::string out(bmp.data_offset, '\0');
    out[0] = 'B';
    out[1] = 'M';
    put_u32(&out, 10, bmp.data_offset);
    put_u32(&out, 14, 40);
    put_u32(&out, 18, uint32_t(bmp.width));
    put_u32(&out, 22, uint32_t(bmp.height));
    put_u32(&out, 26, 1u | uint32_t(bmp.bits) << 16);
    // An explicit pixel_bytes makes the data shorter or longer than the dimensions call for. A
    // negative product needs one, since it would turn into a huge size.
    int64_t bytes = bmp.pixel_bytes >= 0 ? bmp.pixel_bytes : int64_t(bmp.width) * bmp.height * 4;
    std::string pixels(size_t(bytes), '\0');
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
        put_u32(&pixels, i, bmp.pixel);
    put_u32(&out, 2, uint32_t(out.size() + pixels.size()));
    return out + pixels;
}
