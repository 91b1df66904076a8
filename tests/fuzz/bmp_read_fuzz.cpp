// Any bytes as the sprite sheet: the pixels come out exactly when the bytes
// start with "BM" and header words promising 32 bits per pixel and 1 to
// IMAGE_PIXELS pixels, bottom-up, that the bytes hold from the header's
// offset on; and then they are those bytes. The size is known whenever the
// header was there whole.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "render/render.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

enum { HEADER_END = 30 };

int64_t word_at(const uint8_t *bytes)
{
    return int64_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint32_t *pixels = static_cast<uint32_t *>(calloc(IMAGE_PIXELS, sizeof(uint32_t)));
    bool header = size >= HEADER_END && data[0] == 'B' && data[1] == 'M';
    int32_t width = header ? int32_t(uint32_t(word_at(data + 18))) : 0;
    int32_t height = header ? int32_t(uint32_t(word_at(data + 22))) : 0;
    int64_t offset = header ? word_at(data + 10) : 0, count = int64_t(width) * height;
    bool readable = header && word_at(data + 26) >> 16 == 32 && width > 0 && height > 0 &&
                    count <= IMAGE_PIXELS && offset + 4 * count <= int64_t(size);

    FILE *file = size ? fmemopen(const_cast<uint8_t *>(data), size, "rb") : fopen("/dev/null", "rb");
    FUZZ_CHECK(file != nullptr);
    Image image = {0, 0, 0};
    bool read = bmp_read(file, "fuzz.bmp", &image, pixels);
    fclose(file);
    FUZZ_CHECK(read == readable);
    FUZZ_CHECK(image.width == width && image.height == height && image.texture == 0);
    if (read)
        FUZZ_CHECK(memcmp(pixels, data + offset, size_t(4 * count)) == 0);
    return 0;
}
