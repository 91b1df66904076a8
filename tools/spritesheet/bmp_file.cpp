/*
 * Turns a canvas into the bytes of a 32-bit BMP with a V5 header, and puts bytes on disk by way of
 * a temporary file. The header is appended field by field, so a field added, dropped or resized
 * shifts all that follow. Encoding stays in memory; the writing half knows nothing of BMP and
 * reports failure by its return value and an error text.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "tools/spritesheet/paint.h"

namespace {

const uint32_t FILE_HEADER_SIZE = 14;
const uint32_t V5_HEADER_SIZE = 124;
const uint32_t BI_BITFIELDS = 3;
const uint32_t LCS_SRGB = 0x73524742;     // 'sRGB'
const uint32_t LCS_GM_IMAGES = 4;
const int32_t PIXELS_PER_METRE = 2835;  // 72 dpi

// Low byte first, as BMP wants; bits above the sixteenth are dropped, so 0x1234 goes out as 34 12.
void put16(std::vector<uint8_t> *out, uint32_t v)
{
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

void put32(std::vector<uint8_t> *out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> bmp_encode(const Canvas &canvas)
{
    // Four bytes a pixel make each row a multiple of four, so rows need no padding.
    uint32_t pixel_bytes = (uint32_t)canvas.pixels.size() * 4;
    uint32_t data_offset = FILE_HEADER_SIZE + V5_HEADER_SIZE;
    std::vector<uint8_t> out;
    out.reserve(data_offset + pixel_bytes);

    out.push_back('B');
    out.push_back('M');
    put32(&out, data_offset + pixel_bytes);
    put32(&out, 0);
    put32(&out, data_offset);

    put32(&out, V5_HEADER_SIZE);
    put32(&out, (uint32_t)canvas.width);
    put32(&out, (uint32_t)canvas.height);  // positive: bottom row first
    put16(&out, 1);                        // planes
    put16(&out, 32);                       // bits per pixel
    put32(&out, BI_BITFIELDS);
    put32(&out, pixel_bytes);
    put32(&out, PIXELS_PER_METRE);
    put32(&out, PIXELS_PER_METRE);
    put32(&out, 0);  // palette colours
    put32(&out, 0);  // important colours
    // the masks tell image viewers where alpha is; the game assumes this order
    put32(&out, 0x00ff0000);
    put32(&out, 0x0000ff00);
    put32(&out, 0x000000ff);
    put32(&out, 0xff000000);
    put32(&out, LCS_SRGB);
    for (int i = 0; i < 9 + 3; i++)  // colour space end points and gammas, unused with sRGB
        put32(&out, 0);
    put32(&out, LCS_GM_IMAGES);
    put32(&out, 0);  // no embedded profile
    put32(&out, 0);
    put32(&out, 0);

    for (const Color &c : canvas_straight_colors(canvas)) {
        // Blue comes first because the masks above describe a little-endian word.
        out.push_back(to_byte(c.b));
        out.push_back(to_byte(c.g));
        out.push_back(to_byte(c.r));
        out.push_back(to_byte(c.a));
    }
    return out;
}

bool file_write_replacing(const char *path, const std::vector<uint8_t> &bytes, std::string *error)
{
    // The old file at the path stays as it was until the rename at the end.
    std::string temporary = std::string(path) + ".tmp";
    FILE *file = fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = std::string("can't write ") + path + ": " + strerror(errno);
        return false;
    }
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && fflush(file) == 0;
    // Keep errno now: fclose and remove may overwrite it.
    int failure = written ? 0 : errno;
    // Buffered data can still fail here; an earlier failure keeps its own errno.
    if (fclose(file) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written) {
        *error = std::string("can't write ") + path + ": " + strerror(failure);
        remove(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path) != 0) {
        *error = std::string("can't replace ") + path + ": " + strerror(errno);
        remove(temporary.c_str());
        return false;
    }
    return true;
}
