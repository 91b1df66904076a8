// The only unit that holds stb_truetype's code. Its allocations come from the
// scratch arena as a stack whose frees may come out of order: a freed block
// is given back once everything above it is freed too, so one glyph's
// buffers are reused by the next and a whole bake needs little beyond its
// bitmap.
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
};

// stb calls its allocator without user data; the bake sets this just before
// it starts and clears it when it is done.
BakeHeap *bake_heap;

BlockHeader *block_at(uint32_t unit)
{
    return reinterpret_cast<BlockHeader *>(&bake_heap->arena->units[unit]);
}

void *bake_alloc(size_t size)
{
    ScratchArena *arena = bake_heap->arena;
    uint32_t unit = arena->top;
    void *memory = scratch_alloc(arena, uint64_t(size) + sizeof(BlockHeader));
    if (!memory)
        return nullptr;
    BlockHeader *header = block_at(unit);
    header->previous = bake_heap->last;
    header->freed = 0;
    bake_heap->last = unit;
    return header + 1;
}

void bake_free(void *memory)
{
    if (!memory)
        return;
    BlockHeader *header = static_cast<BlockHeader *>(memory) - 1;
    header->freed = 1;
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

int font_bake_bitmap(ScratchArena *arena, const uint8_t *data, float pixel_height,
                     uint8_t *bitmap, int side, stbtt_bakedchar *glyphs)
{
    BakeHeap heap = {arena, NO_BLOCK};
    uint32_t top = arena->top;
    bake_heap = &heap;
    int result = stbtt_BakeFontBitmap(data, 0, pixel_height, bitmap, side, side, FONT_FIRST_CHAR,
                                      FONT_GLYPHS, glyphs);
    bake_heap = nullptr;
    arena->top = top;
    return result;
}
