/*
 * Tests font_check and the atlas bake that relies on it, using the shipped font and small fonts
 * that test_font builds in memory. Fonts that pass the check go through Baker, which bakes them in
 * a private arena and keeps the glyph boxes for measuring. Damaged fonts are made by editing a
 * fresh copy at offsets the font builder reports, and the check must refuse them. The later tests
 * try prefixes and byte changes, then run the bake with almost no arena left.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/render/test_font.h"
#include "tests/test_host.h"

namespace {

// The pointer borrows the string's storage, so it holds only while that string lives and is not
// modified.
const uint8_t *bytes_of(const std::string &font)
{
    return reinterpret_cast<const uint8_t *>(font.data());
}

bool check(const std::string &font)
{
    return font_check(bytes_of(font), font.size());
}

std::string shipped_font()
{
    return file_content(std::string(source_folder()) + "/assets/font.ttf");
}

// Bakes the whole atlas in an arena of its own; false when no side fitted.
struct Baker {
    Baker() : arena(static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)))) {}
    ~Baker() { free(arena); }
    bool bake(const std::string &font, float pixel_height)
    {
        // The bake picks the side itself and reports it here. The arena counts in units of 8
        // bytes, so a bitmap of side * side bytes is rounded up: a side of 256 takes 65536 bytes,
        // or 8192 units. A bake that fails must leave nothing behind.
        int32_t side = 0;
        bool baked = font_atlas_bake(arena, bytes_of(font), pixel_height, &side, glyphs) != nullptr;
        EXPECT_EQ(arena->top, baked ? uint32_t((side * side + 7) / 8) : 0u);
        // Gives the bitmap back, so the next bake starts from an empty arena and the expected top
        // above holds again. The glyph boxes lie outside the arena and stay readable.
        arena->top = 0;
        return baked;
    }
    ScratchArena *arena;
    // Indexed by character minus FONT_FIRST_CHAR and overwritten by the next bake.
    stbtt_bakedchar glyphs[FONT_GLYPHS];
};

struct GoodFontCase {
    const char *name;
    TestFont options;
};

TestFont options_with(uint16_t format, bool long_loca, bool maxp)
{
    TestFont options;
    options.cmap_format = format;
    options.long_loca = long_loca;
    options.maxp = maxp;
    return options;
}

// Also the starting fonts for the cut and byte-change test, so a case added here is put through
// both.
const GoodFontCase kGoodFonts[] = {
    {"format 4, short loca", options_with(4, false, true)},
    {"format 0", options_with(0, false, true)},
    {"format 6", options_with(6, false, true)},
    {"format 12, long loca", options_with(12, true, true)},
    {"format 13, no maxp", options_with(13, false, false)},
};

TEST(FontCheck, SoundFontsPassAndBake)
{
    Baker baker;
    std::string shipped = shipped_font();
    ASSERT_FALSE(shipped.empty());
    EXPECT_TRUE(check(shipped));
    EXPECT_TRUE(baker.bake(shipped, 30));

    for (const GoodFontCase &c : kGoodFonts) {
        SCOPED_TRACE(c.name);
        std::string font = test_font(c.options).bytes;
        ASSERT_TRUE(check(font));
        // Asserted rather than expected, because the baker is shared between cases and the boxes
        // read below could otherwise be left from the font before.
        ASSERT_TRUE(baker.bake(font, 40));
        // every character reached its glyph: squares, curves, the composite, blanks
        const stbtt_bakedchar &square = baker.glyphs['A' - FONT_FIRST_CHAR];
        const stbtt_bakedchar &curves = baker.glyphs['a' - FONT_FIRST_CHAR];
        const stbtt_bakedchar &composite = baker.glyphs['0' - FONT_FIRST_CHAR];
        EXPECT_EQ(square.x1 - square.x0, 16);       // 400 units at 40 px a thousand
        // 700 units at 0.04 pixels a unit; the advances of 24 below are 600 units on the same
        // scale.
        EXPECT_EQ(square.y1 - square.y0, 28);
        EXPECT_FLOAT_EQ(curves.xadvance, 24);
        EXPECT_FLOAT_EQ(composite.xadvance, 24);    // a short metric: the last long advance
        EXPECT_GT(composite.x1 - composite.x0, 0);
        // A blank glyph still gets an entry, with a box of no width.
        EXPECT_EQ(baker.glyphs[0].x1, baker.glyphs[0].x0);
    }
}

// A change to the test font, by the offsets it reports.
using Damage = std::function<void(TestFontFile *)>;

// Counts the offset from the start of the table and writes two bytes, high byte first, as font
// files store numbers.
void set_u16(TestFontFile *f, const char *table, uint32_t at, uint16_t value)
{
    put_be(&f->bytes, f->tables[table] + at, value, 2);
}

// Counts from the glyph's own header: the contour count is at 0 and the box at 2, 4, 6 and 8, so
// writing at 6 moves the right edge.
void set_glyph_u16(TestFontFile *f, int glyph, uint32_t at, uint16_t value)
{
    put_be(&f->bytes, f->glyphs[size_t(glyph)] + at, value, 2);
}

// The directory entry of a table, by tag.
size_t entry_of(const TestFontFile &f, const char *tag)
{
    // The directory starts after a 12-byte header and has 16 bytes an entry: the tag, then the
    // table's offset at 8 and its length at 12. The damage cases add 8 or 12 to the result to
    // reach those.
    for (size_t at = 12; at + 16 <= f.bytes.size(); at += 16)
        if (f.bytes.compare(at, 4, tag) == 0)
            return at;
    // Zero cannot be mistaken for an entry, since the first one is at 12.
    return 0;
}

// Offsets inside the composite: its three components start here.
enum { FIRST_COMPONENT = 10, SECOND_COMPONENT = 20, THIRD_COMPONENT = 30 };
// Inside the curves glyph: the end points of its contours.
enum { CURVE_END_POINTS = 10 };

struct DamageCase {
    const char *name;
    Damage damage;
};

// Offsets fit the font test_font() makes by default. Its loca entries are two bytes each and hold
// half the real offset, so writing at 2 * 2 changes entry 2, where glyph 1 ends: 0x7000 there
// means byte 57344 of glyf. The short-glyph case ends glyph 1 only 4 bytes after its start, less
// than the 10-byte header.
const DamageCase kDamage[] = {
    {"cut inside the table directory", [](TestFontFile *f) { f->bytes.resize(40); }},
    {"cut inside the last table", [](TestFontFile *f) { f->bytes.resize(f->bytes.size() - 5); }},
    {"a table past the end", [](TestFontFile *f) { put_be(&f->bytes, entry_of(*f, "hmtx") + 8, 1 << 20, 4); }},
    {"a table longer than the file", [](TestFontFile *f) { put_be(&f->bytes, entry_of(*f, "loca") + 12, 0xFFFFFF00u, 4); }},
    {"no glyf table: PostScript outlines", [](TestFontFile *f) { f->bytes.replace(entry_of(*f, "glyf"), 4, "CFF "); }},
    {"no loca table", [](TestFontFile *f) { f->bytes.replace(entry_of(*f, "loca"), 4, "xxxx"); }},
    {"a table at offset 0", [](TestFontFile *f) { put_be(&f->bytes, entry_of(*f, "hhea") + 8, 0, 4); }},
    {"no long metrics", [](TestFontFile *f) { set_u16(f, "hhea", 34, 0); }},
    {"ascent equal to descent", [](TestFontFile *f) { set_u16(f, "hhea", 4, uint16_t(-200)); }},
    {"metrics past hmtx", [](TestFontFile *f) { set_u16(f, "maxp", 4, 100); set_u16(f, "cmap", 12 + 16 + 8 * 2 + 2 + 2 * ('A' - 32), 90); }},
    {"character map format 2", [](TestFontFile *f) { set_u16(f, "cmap", 12, 2); }},
    {"character map past cmap", [](TestFontFile *f) { put_be(&f->bytes, f->tables["cmap"] + 8, 0x7FFFFFF0u, 4); }},
    {"no Unicode map", [](TestFontFile *f) { set_u16(f, "cmap", 4, 1); }},
    {"binary search thrown outside", [](TestFontFile *f) { set_u16(f, "cmap", 12 + 12, 0xFFFE); }},
    {"glyph array offset outside", [](TestFontFile *f) { set_u16(f, "cmap", 12 + 16 + 6 * 2, 0xF000); }},
    {"glyph past glyf", [](TestFontFile *f) { set_u16(f, "loca", 2 * 2, 0x7000); }},
    {"glyph shorter than its header", [](TestFontFile *f) { set_u16(f, "loca", 2 * 2, uint16_t((f->glyphs[1] - f->tables["glyf"]) / 2 + 2)); }},
    {"box inside out", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_SQUARE, 6, 50); }},
    {"outline far outside its box", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_SQUARE, 6, 101); set_glyph_u16(f, TEST_GLYPH_SQUARE, 8, 1); }},
    {"points past the glyph", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_CURVES, CURVE_END_POINTS + 2, 40); }},
    {"more points than a letter has", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_CURVES, CURVE_END_POINTS + 2, 5000); }},
    {"instructions past the glyph", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_CURVES, CURVE_END_POINTS + 4, 900); }},
    {"last contour one point off the curve", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_CURVES, CURVE_END_POINTS, 6); }},
    {"a composite of itself", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_COMPOSITE, FIRST_COMPONENT + 2, TEST_GLYPH_COMPOSITE); }},
    {"components matched by points", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_COMPOSITE, SECOND_COMPONENT, 0x0040 | 0x0020); }},
    {"a placement beyond 16 bits", [](TestFontFile *f) {
         // Either value alone is in range. The offset of 30000 fits 16 signed bits, but the scale
         // 0x7FFF is almost 2 in 2.14 fixed point, and together they give about 60000, above
         // 32767.
         set_glyph_u16(f, TEST_GLYPH_COMPOSITE, FIRST_COMPONENT + 4, 30000);
         set_glyph_u16(f, TEST_GLYPH_COMPOSITE, FIRST_COMPONENT + 8, 0x7FFF);
     }},
    {"components past the glyph", [](TestFontFile *f) { set_glyph_u16(f, TEST_GLYPH_COMPOSITE, THIRD_COMPONENT, 0x0002 | 0x0080 | 0x0020); }},
};

TEST(FontCheck, DamagedFontsAreRefused)
{
    // The undamaged font must pass first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(check(test_font().bytes));
    for (const DamageCase &c : kDamage) {
        SCOPED_TRACE(c.name);
        // Damage edits the font in place, so each case needs a new one.
        TestFontFile font = test_font();
        c.damage(&font);
        EXPECT_FALSE(check(font.bytes));
    }
    // the byte that crashed the game: inside the shipped font's loca table
    std::string shipped = shipped_font();
    // Keeps the write below inside the string if the shipped font is ever replaced by a smaller
    // one.
    ASSERT_GT(shipped.size(), 655788u);
    shipped[655788] = 0x5d;
    EXPECT_FALSE(check(shipped));
}

// Every prefix and many single-byte changes of the small font: each is
// either refused or baked, and baking reads nothing outside the bytes (the
// sanitizer build sees every read, since each copy has exactly its size).
TEST(FontCheck, EveryCutAndByteChangeIsRefusedOrBakes)
{
    Baker baker;
    for (const GoodFontCase &c : kGoodFonts) {
        SCOPED_TRACE(c.name);
        const std::string font = test_font(c.options).bytes;
        int refused = 0, baked = 0;
        auto try_font = [&](const std::string &bytes) {
            // Spare capacity would let a read just past the end land in memory the string owns,
            // where the sanitizer could not see it.
            std::string exact(bytes);
            exact.shrink_to_fit();
            if (!check(exact)) {
                refused++;
                return;
            }
            // The result is not asserted, since a font may pass the check and still find no side
            // that fits. The baker checks the arena in both outcomes.
            baker.bake(exact, 20);
            baked++;
        };
        for (size_t size = 0; size < font.size(); size++)
            try_font(font.substr(0, size));
        // With the prefixes this makes six tries a byte. Where a byte already has the value, the
        // font is unchanged and should bake.
        for (size_t at = 0; at < font.size(); at++)
            for (uint8_t value : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
                std::string changed = font;
                changed[at] = char(value);
                try_font(changed);
            }
        // Both outcomes must occur, or a check that refuses or accepts everything would pass this
        // test.
        EXPECT_GT(refused, 0);
        EXPECT_GT(baked, 0);
    }
}

// stb does not check the one allocation it makes for a wide glyph's
// scanline; however little the arena has left, the bake must not crash.
TEST(FontCheck, ANearlyFullArenaNeverCrashesTheBake)
{
    Baker baker;
    std::string font = test_font().bytes;
    ScratchArena *arena = baker.arena;
    std::vector<uint8_t> bitmap(400 * 400);
    // at 200 pixels the squares are 80 wide: a scanline of their own
    for (uint32_t left = 0; left < 1024; left++) {
        // Leaves from 0 to 1023 units free, at most 8184 bytes, so allocations fail at differing
        // points.
        arena->top = SCRATCH_UNITS - left;
        font_bake_bitmap(arena, bytes_of(font), 200, bitmap.data(), 400, baker.glyphs);
        // Whatever the bake took must be given back, even when it ran short.
        EXPECT_EQ(arena->top, SCRATCH_UNITS - left);
    }
    arena->top = 0;
    font_bake_bitmap(arena, bytes_of(font), 200, bitmap.data(), 400, baker.glyphs);
    const stbtt_bakedchar &square = baker.glyphs['A' - FONT_FIRST_CHAR];
    EXPECT_EQ(square.x1 - square.x0, 80);
    // The square is 80 by 140 pixels at this size, so this is its middle and must be fully
    // covered.
    EXPECT_EQ(bitmap[size_t(square.y0 + 70) * 400 + size_t(square.x0 + 40)], 255);
}

}  // namespace
