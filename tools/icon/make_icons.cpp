// make_icons FOLDER SIZE...: draws the game's icon at each size into
// FOLDER/SIZExSIZE.png.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tools/icon/icon.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: make_icons FOLDER SIZE...\n");
        return 2;
    }
    // All sizes are checked before anything is drawn, so a bad one leaves no files behind.
    for (int i = 2; i < argc; i++) {
        char *end = nullptr;
        long size = strtol(argv[i], &end, 10);
        // *end refuses trailing text such as "48px"; an empty argument reads as 0 and is refused
        // as too small.
        if (*end || size < 1 || size > ICON_DRAWN_SIZE) {
            fprintf(stderr, "make_icons: the size %s is not 1 to %d\n", argv[i], ICON_DRAWN_SIZE);
            return 2;
        }
    }
    for (int i = 2; i < argc; i++) {
        int size = atoi(argv[i]);
        // Uses the argument as typed, so "048" gives 048x048.png.
        std::string path = std::string(argv[1]) + "/" + argv[i] + "x" + argv[i] + ".png";
        std::string error;
        if (!file_write_replacing(path.c_str(), png_encode(icon_draw(size)), &error)) {
            fprintf(stderr, "make_icons: %s\n", error.c_str());
            // Stops at the first failure; icons already written stay.
            return 1;
        }
    }
    return 0;
}
