// A small TrueType font for tests of the font check and the bake: four
// glyphs (none, a square, curves with off-curve starts and repeated flags,
// and a composite of the two in three placements), mapped from the
// characters 32 to 127 through any of the character map formats stb reads.
// Tests damage it through the offsets it reports.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

struct TestFont {
    uint16_t cmap_format = 4;    // 0, 4, 6, 12 or 13
    bool long_loca = false;
    bool maxp = true;
};

struct TestFontFile {
    std::string bytes;
    std::map<std::string, uint32_t> tables;  // offsets in the file, by tag
    std::vector<uint32_t> glyphs;            // offset of each glyph's outline
};

enum { TEST_FONT_GLYPHS = 4, TEST_GLYPH_SQUARE = 1, TEST_GLYPH_CURVES = 2, TEST_GLYPH_COMPOSITE = 3 };

inline void put_be(std::string *out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        (*out)[at + size_t(i)] = char(value >> (8 * (bytes - 1 - i)));
}

inline void append_be(std::string *out, uint32_t value, int bytes)
{
    out->append(size_t(bytes), '\0');
    put_be(out, out->size() - size_t(bytes), value, bytes);
}

// Letters are squares, lower case curves, digits the composite, the rest blank.
inline uint16_t test_font_glyph(int c)
{
    if (c >= 'A' && c <= 'Z')
        return TEST_GLYPH_SQUARE;
    if (c >= 'a' && c <= 'z')
        return TEST_GLYPH_CURVES;
    if (c >= '0' && c <= '9')
        return TEST_GLYPH_COMPOSITE;
    return 0;
}

inline std::string test_font_cmap(uint16_t format)
{
    std::string sub;
    if (format == 0) {
        append_be(&sub, 0, 2);
        append_be(&sub, 262, 2);
        append_be(&sub, 0, 2);
        for (int c = 0; c < 256; c++)
            append_be(&sub, c >= 32 && c < 128 ? test_font_glyph(c) : 0, 1);
    } else if (format == 6) {
        for (uint32_t v : {6u, 10u + 2 * 96, 0u, 32u, 96u})
            append_be(&sub, v, 2);
        for (int c = 32; c < 128; c++)
            append_be(&sub, test_font_glyph(c), 2);
    } else if (format == 4) {
        // one segment 32..127 through the glyph array, and the closing 0xFFFF
        const uint16_t segments = 2;
        for (uint32_t v : {4u, 16u + 8u * segments + 2 * 96, 0u, 2u * segments, 4u, 1u, 0u})
            append_be(&sub, v, 2);
        for (uint32_t v : {127u, 0xFFFFu, 0u, 32u, 0xFFFFu, 0u, 1u, 4u, 0u})
            append_be(&sub, v, 2);  // ends, pad, starts, deltas, range offsets
        for (int c = 32; c < 128; c++)
            append_be(&sub, test_font_glyph(c), 2);
    } else {
        // format 12 maps each character on its own, 13 whole runs of one glyph
        std::vector<std::vector<uint32_t>> groups;
        for (int c = 32; c < 128; c++) {
            if (format == 13 && !groups.empty() && groups.back()[2] == test_font_glyph(c))
                groups.back()[1] = uint32_t(c);
            else
                groups.push_back({uint32_t(c), uint32_t(c), test_font_glyph(c)});
        }
        append_be(&sub, format, 2);
        append_be(&sub, 0, 2);
        append_be(&sub, 16 + 12 * uint32_t(groups.size()), 4);
        append_be(&sub, 0, 4);
        append_be(&sub, uint32_t(groups.size()), 4);
        for (const std::vector<uint32_t> &g : groups)
            for (uint32_t v : g)
                append_be(&sub, v, 4);
    }
    std::string cmap;
    for (uint32_t v : {0u, 1u, 3u, 1u})
        append_be(&cmap, v, 2);
    append_be(&cmap, 12, 4);
    return cmap + sub;
}

inline std::string test_font_glyph_header(int16_t contours, int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    std::string g;
    for (int16_t v : {contours, x0, y0, x1, y1})
        append_be(&g, uint16_t(v), 2);
    return g;
}

inline std::vector<std::string> test_font_outlines()
{
    // four on-curve points under one repeated flag
    std::string square = test_font_glyph_header(1, 100, 0, 500, 700);
    append_be(&square, 3, 2);      // the last point of the contour
    append_be(&square, 0, 2);      // no instructions
    square += "\x09\x03";
    for (int16_t dx : {100, 400, 0, -400})
        append_be(&square, uint16_t(dx), 2);
    for (int16_t dy : {0, 0, 700, 0})
        append_be(&square, uint16_t(dy), 2);

    // an oval that starts off the curve before an on-curve point, and a
    // hole of four off-curve points in byte-sized and unchanged coordinates
    std::string curves = test_font_glyph_header(2, 100, 0, 500, 700);
    append_be(&curves, 3, 2);
    append_be(&curves, 7, 2);
    append_be(&curves, 0, 2);
    curves += std::string("\x00\x01\x00\x01\x36\x32\x14\x22", 8);
    for (int16_t dx : {300, 200, -200, -200})
        append_be(&curves, uint16_t(dx), 2);
    curves += std::string("\x96\x64\x64", 3);   // +150, +100, same, -100
    for (int16_t dy : {700, -350, -350, 350})
        append_be(&curves, uint16_t(dy), 2);
    curves += "\x96\xc8";                         // +150, same, -200, same

    // the square at half size, the curves moved by (20, 10) at (0.5, 0.25),
    // and the square sheared by a two by two matrix; stb scales each
    // placement once more by its matrix's column lengths, and the box says so
    std::string composite = test_font_glyph_header(-1, 6, 0, 136, 176);
    for (uint32_t v : {0x0001u | 0x0002u | 0x0008u | 0x0020u, uint32_t(TEST_GLYPH_SQUARE), 0u, 0u, 0x2000u})
        append_be(&composite, v, 2);
    for (uint32_t v : {0x0002u | 0x0040u | 0x0020u, uint32_t(TEST_GLYPH_CURVES)})
        append_be(&composite, v, 2);
    append_be(&composite, 20, 1);
    append_be(&composite, 10, 1);
    for (uint32_t v : {0x2000u, 0x1000u, 0x0002u | 0x0080u, uint32_t(TEST_GLYPH_SQUARE)})
        append_be(&composite, v, 2);
    append_be(&composite, 0, 1);
    append_be(&composite, 0, 1);
    for (uint32_t v : {0x1000u, 0x0400u, 0u, 0x1000u})
        append_be(&composite, v, 2);
    return {"", square, curves, composite};
}

inline TestFontFile test_font(const TestFont &options = TestFont())
{
    std::vector<std::string> outlines = test_font_outlines();
    std::string glyf, loca;
    std::vector<uint32_t> glyph_starts;
    for (std::string &outline : outlines) {
        if (outline.size() % 2)
            outline += '\0';
        glyph_starts.push_back(uint32_t(glyf.size()));
        append_be(&loca, options.long_loca ? uint32_t(glyf.size()) : uint32_t(glyf.size() / 2),
                  options.long_loca ? 4 : 2);
        glyf += outline;
    }
    append_be(&loca, options.long_loca ? uint32_t(glyf.size()) : uint32_t(glyf.size() / 2),
              options.long_loca ? 4 : 2);

    std::string head(54, '\0');
    put_be(&head, 0, 0x00010000, 4);
    put_be(&head, 12, 0x5F0F3CF5, 4);
    put_be(&head, 18, 1000, 2);
    put_be(&head, 40, 500, 2);
    put_be(&head, 42, 700, 2);
    put_be(&head, 50, options.long_loca ? 1 : 0, 2);
    std::string hhea(36, '\0');
    put_be(&hhea, 0, 0x00010000, 4);
    put_be(&hhea, 4, 800, 2);
    put_be(&hhea, 6, uint16_t(-200), 2);
    put_be(&hhea, 34, 2, 2);  // two long metrics, then left side bearings only
    std::string hmtx;
    for (uint32_t v : {500u, 0u, 600u, 100u, 100u, 20u})
        append_be(&hmtx, v, 2);
    std::string maxp(6, '\0');
    put_be(&maxp, 0, 0x00005000, 4);
    put_be(&maxp, 4, TEST_FONT_GLYPHS, 2);

    std::vector<std::pair<std::string, std::string>> tables = {
        {"cmap", test_font_cmap(options.cmap_format)}, {"glyf", glyf}, {"head", head},
        {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca}};
    if (options.maxp)
        tables.push_back({"maxp", maxp});

    TestFontFile font;
    std::string &out = font.bytes;
    append_be(&out, 0x00010000, 4);
    append_be(&out, uint32_t(tables.size()), 2);
    out.append(6, '\0');
    uint32_t offset = uint32_t(12 + 16 * tables.size());
    for (const auto &table : tables) {
        out += table.first;
        append_be(&out, 0, 4);
        append_be(&out, offset, 4);
        append_be(&out, uint32_t(table.second.size()), 4);
        font.tables[table.first] = offset;
        offset += uint32_t((table.second.size() + 3) / 4 * 4);
    }
    for (const auto &table : tables)
        out += table.second + std::string((4 - table.second.size() % 4) % 4, '\0');
    for (uint32_t start : glyph_starts)
        font.glyphs.push_back(font.tables["glyf"] + start);
    return font;
}
