// make_spritesheet OUTPUT.bmp: draws the game's sprite sheet into OUTPUT.bmp.
#include <stdio.h>

#include "tools/spritesheet/spritesheet.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_spritesheet OUTPUT.bmp\n");
        return 2;
    }
    std::string error;
    if (!file_write_replacing(argv[1], bmp_encode(sheet_draw()), &error)) {
        fprintf(stderr, "make_spritesheet: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
