// The only unit that holds stb_truetype's code. Its allocations come from the
// scratch arena as a stack whose frees may come out of order: a freed block
// is given back once everything above it is freed too, so one glyph's
// buffers are reused by the next and a whole bake needs little beyond its
// bitmap.
//
// stb checks every allocation but one: the rasterizer's scanline, two floats
// a pixel of a glyph wider than 64, asked for while exactly four blocks are
// held (outline, contour lengths, points, edges). So until four are held,
// every block must leave room for the widest scanline.
#include "render/render.h"

#include <stddef.h>

namespace {

// Each block starts with one unit of bookkeeping.
struct BlockHeader {
    uint32_t previous;   // unit index of the block below, or NO_BLOCK
    uint32_t freed;
};
constexpr uint32_t NO_BLOCK = 0xffffffffu;

struct BakeHeap {
    ScratchArena *arena;
    uint32_t last;       // header of the topmost block
    uint32_t held;       // blocks given and not yet freed
    uint64_t scanline_units;
};

// stb calls its allocator without user data; the bake sets this just before
// it starts and clears it when it is done.
BakeHeap *bake_heap;

BlockHeader *block_at(uint32_t unit)
{
    return reinterpret_cast<BlockHeader *>(&bake_heap->arena->units[unit]);
}

uint64_t units_for(uint64_t size)
{
    return (size + sizeof(BlockHeader) + 7) / 8;
}

void *bake_alloc(size_t size)
{
    ScratchArena *arena = bake_heap->arena;
    uint32_t unit = arena->top;
    uint64_t room = SCRATCH_UNITS - uint64_t(unit);
    if (bake_heap->held < 4 && units_for(size) + bake_heap->scanline_units > room)
        return nullptr;
    void *memory = scratch_alloc(arena, uint64_t(size) + sizeof(BlockHeader));
    if (!memory)
        return nullptr;
    BlockHeader *header = block_at(unit);
    header->previous = bake_heap->last;
    header->freed = 0;
    bake_heap->last = unit;
    bake_heap->held++;
    return header + 1;
}

void bake_free(void *memory)
{
    if (!memory)
        return;
    BlockHeader *header = static_cast<BlockHeader *>(memory) - 1;
    header->freed = 1;
    bake_heap->held--;
    while (bake_heap->last != NO_BLOCK && block_at(bake_heap->last)->freed) {
        bake_heap->arena->top = bake_heap->last;
        bake_heap->last = block_at(bake_heap->last)->previous;
    }
}

}  // namespace

#define STBTT_malloc(x, u) ((void)(u), bake_alloc(x))
#define STBTT_free(x, u) ((void)(u), bake_free(x))
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

// stb moves a glyph too wide for what is left of a row to the next row, and
// draws it there even when it is wider than the whole row, past the
// bitmap's edge: at such a size the font does not fit at all.
bool glyphs_fit_rows(const uint8_t *data, float pixel_height, int side)
{
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, data, 0))
        return false;
    float scale = stbtt_ScaleForPixelHeight(&font, pixel_height);
    for (int c = FONT_FIRST_CHAR; c < FONT_FIRST_CHAR + FONT_GLYPHS; c++) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&font, stbtt_FindGlyphIndex(&font, c), scale, scale, &x0, &y0, &x1, &y1);
        // a row starts at x = 1 and keeps a column free at its end
        if (1 + (x1 - x0) >= side)
            return false;
    }
    return true;
}

}  // namespace

int font_bake_bitmap(ScratchArena *arena, const uint8_t *data, float pixel_height,
                     uint8_t *bitmap, int side, stbtt_bakedchar *glyphs)
{
    if (!glyphs_fit_rows(data, pixel_height, side))
        return 0;
    // every glyph baked is narrower than the atlas
    BakeHeap heap = {arena, NO_BLOCK, 0, units_for((2 * uint64_t(side) + 1) * sizeof(float))};
    uint32_t top = arena->top;
    bake_heap = &heap;
    int result = stbtt_BakeFontBitmap(data, 0, pixel_height, bitmap, side, side, FONT_FIRST_CHAR,
                                      FONT_GLYPHS, glyphs);
    bake_heap = nullptr;
    arena->top = top;
    return result;
}
