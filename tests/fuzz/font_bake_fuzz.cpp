// Any bytes as the font file: refused by the check, or baked at a small and
// a large size with every glyph inside its atlas and the arena given back.
// The bytes and each bitmap have exactly their own size, so the sanitizers
// see any read or write outside them.
#include <stdlib.h>

#include <vector>

#include "render/render.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ScratchArena *arena = static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)));
    // the game reads no more than its buffer holds
    if (size > FONT_DATA_SIZE || !font_check(data, size))
        return 0;
    stbtt_bakedchar glyphs[FONT_GLYPHS];
    for (float pixel_height : {12.0f, 90.0f}) {
        // the sides the game tries
        for (int side = 400; side <= 1600; side *= 2) {
            std::vector<uint8_t> bitmap(size_t(side) * size_t(side));
            int rows = font_bake_bitmap(arena, data, pixel_height, bitmap.data(), side, glyphs);
            FUZZ_CHECK(arena->top == 0);
            if (rows <= 0)
                continue;
            FUZZ_CHECK(rows <= side);
            for (const stbtt_bakedchar &g : glyphs)
                FUZZ_CHECK(g.x0 <= g.x1 && g.x1 <= side && g.y0 <= g.y1 && g.y1 <= side);
            break;
        }
    }
    return 0;
}
