// The sprite sheet: a 32-bit BMP read into `image_pixels` and uploaded as one
// texture, and the rectangles of the seven pictures in it.
#include "render/render.h"

#include <GL/gl.h>
#include <stdio.h>

namespace {

uint32_t word_at(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

}  // namespace

bool bmp_read(FILE *file, const char *path, Image *image, uint32_t pixels[IMAGE_PIXELS])
{
    uint8_t magic[2] = {0, 0};
    if (fread(magic, 1, 2, file) != 2 || magic[0] != 'B' || magic[1] != 'M') {
        printf("!!! %s is not a BMP file.\n", path);
        return false;
    }
    // the header words up to the bits per pixel
    uint8_t header[28];
    if (fread(header, 1, sizeof header, file) != sizeof header) {
        printf("!!! Bitmap %s is too short.\n", path);
        return false;
    }
    uint32_t data_offset = word_at(header + 8);
    image->width = int32_t(word_at(header + 16));
    image->height = int32_t(word_at(header + 20));
    uint32_t bits = word_at(header + 24) >> 16;
    if (bits != 32) {
        printf("!!! Expected 32 bits per pixel in bitmap %s, but got %u.\n", path, bits);
        return false;
    }
    // top-down sheets (negative height) and sheets larger than the buffer are
    // turned away before a byte of pixels is read
    int64_t count = int64_t(image->width) * int64_t(image->height);
    if (image->width <= 0 || image->height <= 0 || count > IMAGE_PIXELS) {
        printf("!!! Expected 1 to %d pixels in bitmap %s, but got %d x %d.\n", IMAGE_PIXELS, path,
               image->width, image->height);
        return false;
    }
    if (fseek(file, long(data_offset), SEEK_SET) != 0) {
        printf("!!! Failed to seek to image data in %s.\n", path);
        return false;
    }
    if (fread(pixels, 4, size_t(count), file) != size_t(count)) {
        printf("!!! Failed to read image in %s.\n", path);
        return false;
    }
    return true;
}

void bmp_load_texture(Graphics *g, const char *path, Image *image)
{
    *image = Image{0, 0, 0};
    FILE *file = fopen(path, "rb");
    if (!file) {
        printf("!!! Image %s missing.\n", path);
        return;
    }
    if (bmp_read(file, path, image, g->image_pixels)) {
        glGenTextures(1, &image->texture);
        glBindTexture(GL_TEXTURE_2D, image->texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, g->image_pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (g->gl.GenerateMipmap) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            g->gl.GenerateMipmap(GL_TEXTURE_2D);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    fclose(file);
}

void sprites_fill(Sprite sprites[SPRITE_COUNT], const Image *sheet)
{
    // a sheet that was never read leaves the table as it is: nothing textured is drawn
    if (sheet->width == 0 || sheet->height == 0)
        return;
    float width = float(sheet->width), height = float(sheet->height);
    for (uint32_t id = SPRITE_ZELK; id < SPRITE_COUNT; id++) {
        const SpriteRect &rect = SPRITE_RECTS[id];
        sprites[id] = Sprite{rect.width, rect.height, rect.x / width, rect.y / height,
                             rect.width / width, rect.height / height};
    }
}
