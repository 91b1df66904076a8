// The check a font file passes before stb_truetype bakes from it. stb trusts
// every offset and count in the file, so a damaged font sends it reading far
// outside the bytes, recursing without end or dividing by zero. This walks
// the paths that baking the characters 32 to 127 takes, with stb's own
// arithmetic, and refuses the font when a read would fall outside the table
// it belongs to (and so outside the file), or when what stb computes from
// the bytes could overflow or take unbounded time.
#include "render/render.h"

#include <math.h>

namespace {

enum {
    // what stb would expand for one character, across its components: far
    // above any real letter, low enough to keep a bake quick
    MAX_CHARACTER_POINTS = 4096,
    MAX_COMPONENT_DEPTH = 8,
    // outlines may stray this far (in font units) outside their glyph's box
    BOX_SLACK = 16,
};

// Simple glyph flags, and composite component flags
enum : uint32_t {
    POINT_ON_CURVE = 1,
    POINT_REPEAT = 8,
    ARGS_ARE_WORDS = 1,
    ARGS_ARE_XY = 2,
    HAS_SCALE = 8,
    MORE_COMPONENTS = 32,
    HAS_XY_SCALE = 64,
    HAS_TWO_BY_TWO = 128,
};

struct Range {
    int64_t begin, end;
};

struct Box {
    double x0, y0, x1, y1;   // empty while x0 > x1
};

// What an outline puts into stb's vertex list: the points that are drawn,
// and every stored coordinate, which adds the control points of straight
// lines (0 where stb makes them, moved with the rest in a composite).
struct OutlineBounds {
    Box drawn, stored;
};

struct FontFile {
    const uint8_t *data;
    Range file;
    bool ok;                 // false from the first read outside its range on
    Range cmap, loca, glyf, hmtx;
    uint32_t index_map;      // stb's chosen character map, from the file's start
    int32_t glyph_count;
    uint16_t loca_format;
    uint16_t long_metrics;
    int32_t budget;          // points left for the character being checked
};

// Big-endian, as TrueType stores it; 0 once anything was out of range.
uint32_t read_be(FontFile *f, Range within, int64_t at, int bytes)
{
    if (!f->ok || at < within.begin || at > within.end - bytes) {
        f->ok = false;
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < bytes; i++)
        value = value << 8 | f->data[at + i];
    return value;
}
uint8_t u8(FontFile *f, Range within, int64_t at) { return uint8_t(read_be(f, within, at, 1)); }
uint16_t u16(FontFile *f, Range within, int64_t at) { return uint16_t(read_be(f, within, at, 2)); }
int16_t s16(FontFile *f, Range within, int64_t at) { return int16_t(u16(f, within, at)); }
uint32_t u32(FontFile *f, Range within, int64_t at) { return read_be(f, within, at, 4); }

bool refuse(FontFile *f)
{
    f->ok = false;
    return false;
}

// stb takes the first directory entry with the tag and knows a table only
// by its offset, 0 standing for none; the table's length must keep it
// inside the file all the same.
bool table_find(FontFile *f, const char tag[5], Range *table)
{
    uint16_t count = u16(f, f->file, 4);
    for (int64_t i = 0; i < count && f->ok; i++) {
        int64_t entry = 12 + 16 * i;
        if (u32(f, f->file, entry) != uint32_t(tag[0] << 24 | tag[1] << 16 | tag[2] << 8 | tag[3]))
            continue;
        int64_t offset = u32(f, f->file, entry + 8), length = u32(f, f->file, entry + 12);
        if (offset == 0)
            return false;
        *table = Range{offset, offset + length};
        return f->ok && table->end <= f->file.end ? true : refuse(f);
    }
    return false;
}

// stb's glyph for a character; a map stb cannot read refuses the font.
int32_t cmap_glyph(FontFile *f, int32_t c)
{
    const Range m = f->cmap;
    const int64_t im = f->index_map;
    uint16_t format = u16(f, m, im);
    if (format == 0) {
        int32_t bytes = u16(f, m, im + 2);
        return c < bytes - 6 ? u8(f, m, im + 6 + c) : 0;
    }
    if (format == 6) {
        uint32_t first = u16(f, m, im + 6), count = u16(f, m, im + 8);
        if (uint32_t(c) >= first && uint32_t(c) < first + count)
            return u16(f, m, im + 10 + (c - int64_t(first)) * 2);
        return 0;
    }
    if (format == 4) {
        uint16_t segments = u16(f, m, im + 6) >> 1;
        uint16_t search_range = u16(f, m, im + 8) >> 1;
        uint16_t selector = u16(f, m, im + 10);
        uint16_t range_shift = u16(f, m, im + 12) >> 1;
        uint32_t end_count = f->index_map + 14;
        uint32_t search = end_count;
        if (c >= u16(f, m, int64_t(search) + range_shift * 2))
            search += range_shift * 2;
        search -= 2;
        for (; selector && f->ok; selector--) {
            search_range >>= 1;
            if (c > u16(f, m, int64_t(search) + search_range * 2))
                search += search_range * 2;
        }
        search += 2;
        uint16_t item = uint16_t((search - end_count) >> 1);
        uint16_t start = u16(f, m, im + 14 + segments * 2 + 2 + 2 * item);
        uint16_t last = u16(f, m, int64_t(end_count) + 2 * item);
        if (c < start || c > last)
            return 0;
        uint16_t offset = u16(f, m, im + 14 + segments * 6 + 2 + 2 * item);
        if (offset == 0)
            return uint16_t(c + s16(f, m, im + 14 + segments * 4 + 2 + 2 * item));
        return u16(f, m, offset + (c - start) * 2 + im + 14 + segments * 6 + 2 + 2 * item);
    }
    if (format == 12 || format == 13) {
        int32_t low = 0, high = int32_t(u32(f, m, im + 12));
        while (low < high && f->ok) {
            int32_t mid = low + ((high - low) >> 1);
            int64_t group = im + 16 + int64_t(mid) * 12;
            uint32_t start_char = u32(f, m, group), end_char = u32(f, m, group + 4);
            if (uint32_t(c) < start_char) {
                high = mid;
            } else if (uint32_t(c) > end_char) {
                low = mid + 1;
            } else {
                uint32_t start_glyph = u32(f, m, group + 8);
                return int32_t(format == 12 ? start_glyph + uint32_t(c) - start_char : start_glyph);
            }
        }
        return 0;
    }
    // format 2 and the unknown ones stop stb at an assertion
    refuse(f);
    return 0;
}

// The advance and left side bearing, read as stb reads them.
bool metrics_check(FontFile *f, int32_t glyph)
{
    const int64_t h = f->hmtx.begin, g = glyph, n = f->long_metrics;
    if (g < n) {
        u16(f, f->hmtx, h + 4 * g);
        u16(f, f->hmtx, h + 4 * g + 2);
    } else {
        u16(f, f->hmtx, h + 4 * (n - 1));
        u16(f, f->hmtx, h + 4 * n + 2 * (g - n));
    }
    return f->ok;
}

// The glyph's outline bytes, as stb finds them through `loca`; false when
// it has none. A glyph that has one must hold its header inside `glyf`.
bool outline_range(FontFile *f, int32_t glyph, Range *outline)
{
    if (glyph >= f->glyph_count || f->loca_format >= 2)
        return false;
    int64_t g = glyph;
    int32_t start, end;
    if (f->loca_format == 0) {
        start = int32_t(f->glyf.begin + u16(f, f->loca, f->loca.begin + g * 2) * 2);
        end = int32_t(f->glyf.begin + u16(f, f->loca, f->loca.begin + g * 2 + 2) * 2);
    } else {
        start = int32_t(uint32_t(f->glyf.begin) + u32(f, f->loca, f->loca.begin + g * 4));
        end = int32_t(uint32_t(f->glyf.begin) + u32(f, f->loca, f->loca.begin + g * 4 + 4));
    }
    if (!f->ok || start == end || start < 0)
        return false;
    *outline = Range{start, end};
    if (start < f->glyf.begin || start + 10 > end || end > f->glyf.end)
        refuse(f);
    return f->ok;
}

bool spend(FontFile *f, int64_t points)
{
    f->budget -= int32_t(points < MAX_CHARACTER_POINTS ? points : MAX_CHARACTER_POINTS + 1);
    return f->budget >= 0 ? true : refuse(f);
}

void box_add(Box *b, double x, double y)
{
    b->x0 = fmin(b->x0, x);
    b->y0 = fmin(b->y0, y);
    b->x1 = fmax(b->x1, x);
    b->y1 = fmax(b->y1, y);
}

const Box EMPTY_BOX = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
const OutlineBounds NO_OUTLINE = {EMPTY_BOX, EMPTY_BOX};

// Flags, then x, then y coordinates, as stb decodes them; every point
// counts into the bounds. stb also looks one point past a contour that
// starts off the curve, which must not be past the last point.
bool simple_outline_check(FontFile *f, Range g, int32_t contours, OutlineBounds *bounds)
{
    const int64_t end_points = g.begin + 10;
    int64_t at = end_points + contours * 2;
    int64_t instructions = u16(f, g, at);
    int32_t points = 1 + u16(f, g, at - 2);
    if (!f->ok || !spend(f, points + 2 * int64_t(contours)))
        return false;
    at += 2 + instructions;

    uint8_t flags[MAX_CHARACTER_POINTS];
    uint8_t flag = 0, repeat = 0;
    for (int32_t i = 0; i < points; i++) {
        if (repeat == 0) {
            flag = u8(f, g, at++);
            if (flag & POINT_REPEAT)
                repeat = u8(f, g, at++);
        } else {
            repeat--;
        }
        flags[i] = flag;
    }
    // the same decoding for x (flag bits 2 and 16) and for y (4 and 32)
    int32_t low[2] = {0, 0}, high[2] = {0, 0};
    for (int axis = 0; axis < 2; axis++) {
        const uint8_t short_bit = axis == 0 ? 2 : 4, same_bit = axis == 0 ? 16 : 32;
        int32_t value = 0;
        for (int32_t i = 0; i < points; i++) {
            if (flags[i] & short_bit) {
                int32_t delta = u8(f, g, at++);
                value += (flags[i] & same_bit) ? delta : -delta;
            } else if (!(flags[i] & same_bit)) {
                value += s16(f, g, at);
                at += 2;
            }
            int16_t stored = int16_t(value);
            low[axis] = i == 0 || stored < low[axis] ? stored : low[axis];
            high[axis] = i == 0 || stored > high[axis] ? stored : high[axis];
        }
    }
    box_add(&bounds->drawn, low[0], low[1]);
    box_add(&bounds->drawn, high[0], high[1]);
    box_add(&bounds->stored, low[0], low[1]);
    box_add(&bounds->stored, high[0], high[1]);
    box_add(&bounds->stored, 0, 0);

    int32_t next_move = 0, contour = 0;
    for (int32_t i = 0; i < points && f->ok; i++) {
        if (i != next_move)
            continue;
        if (!(flags[i] & POINT_ON_CURVE)) {
            if (i + 1 >= points)
                return refuse(f);
            if (flags[i + 1] & POINT_ON_CURVE)
                i++;
        }
        next_move = 1 + u16(f, g, end_points + 2 * int64_t(contour++));
    }
    return f->ok;
}

bool outline_check(FontFile *f, int32_t glyph, int depth, OutlineBounds *bounds);

// The corners of `box` through the component's matrix, into `to`: the
// matrix is affine, so they bound every point of the box.
struct Placement {
    double a, b, c, d, e, f, m, n;
};
bool box_place(const Placement &p, const Box &box, Box *to)
{
    const double xs[2] = {box.x0, box.x1}, ys[2] = {box.y0, box.y1};
    for (double x : xs)
        for (double y : ys) {
            double px = p.m * (p.a * x + p.c * y + p.e), py = p.n * (p.b * x + p.d * y + p.f);
            // stb stores them as 16-bit integers; a margin of one for its float rounding
            if (fabs(px) > 32766 || fabs(py) > 32766)
                return false;
            box_add(to, px, py);
        }
    return true;
}

// One component of a composite glyph, placed with its matrix as stb places it.
bool component_check(FontFile *f, Range g, int64_t *at, int depth, OutlineBounds *bounds, bool *more)
{
    uint16_t flags = u16(f, g, *at);
    int32_t glyph = u16(f, g, *at + 2);
    *at += 4;
    // point matching stops stb at an assertion
    if (!(flags & ARGS_ARE_XY) || !spend(f, 1))
        return refuse(f);
    Placement p = {1, 0, 0, 1, 0, 0, 1, 1};
    if (flags & ARGS_ARE_WORDS) {
        p.e = s16(f, g, *at);
        p.f = s16(f, g, *at + 2);
        *at += 4;
    } else {
        p.e = int8_t(u8(f, g, *at));
        p.f = int8_t(u8(f, g, *at + 1));
        *at += 2;
    }
    if (flags & HAS_SCALE) {
        p.a = p.d = s16(f, g, *at) / 16384.0;
        *at += 2;
    } else if (flags & HAS_XY_SCALE) {
        p.a = s16(f, g, *at) / 16384.0;
        p.d = s16(f, g, *at + 2) / 16384.0;
        *at += 4;
    } else if (flags & HAS_TWO_BY_TWO) {
        p.a = s16(f, g, *at) / 16384.0;
        p.b = s16(f, g, *at + 2) / 16384.0;
        p.c = s16(f, g, *at + 4) / 16384.0;
        p.d = s16(f, g, *at + 6) / 16384.0;
        *at += 8;
    }
    *more = flags & MORE_COMPONENTS;
    p.m = sqrt(p.a * p.a + p.b * p.b);
    p.n = sqrt(p.c * p.c + p.d * p.d);

    OutlineBounds child = NO_OUTLINE;
    if (!f->ok || !outline_check(f, glyph, depth + 1, &child))
        return false;
    if (child.stored.x0 > child.stored.x1)
        return true;  // no vertices, nothing placed
    if (!box_place(p, child.stored, &bounds->stored))
        return refuse(f);
    box_place(p, child.drawn, &bounds->drawn);
    return true;
}

// A glyph's outline, its components' too, with the coordinates' bounds.
bool outline_check(FontFile *f, int32_t glyph, int depth, OutlineBounds *bounds)
{
    if (depth > MAX_COMPONENT_DEPTH)
        return refuse(f);
    Range g;
    if (!outline_range(f, glyph, &g))
        return f->ok;
    int16_t contours = s16(f, g, g.begin);
    if (contours > 0)
        return simple_outline_check(f, g, contours, bounds);
    bool more = contours < 0;
    for (int64_t at = g.begin + 10; more && f->ok;)
        component_check(f, g, &at, depth, bounds, &more);
    return f->ok;
}

// What baking one character reads: its metrics, its box, its outline. The
// box must not be inside out (stb would clear a negative width), and the
// outline must keep near it, so that no curve is flattened into more points
// than the box has pixels.
bool character_check(FontFile *f, int32_t c)
{
    int32_t glyph = cmap_glyph(f, c);
    if (!f->ok || !metrics_check(f, glyph))
        return false;
    Range g;
    if (!outline_range(f, glyph, &g))
        return f->ok;
    int16_t x0 = s16(f, g, g.begin + 2), y0 = s16(f, g, g.begin + 4);
    int16_t x1 = s16(f, g, g.begin + 6), y1 = s16(f, g, g.begin + 8);
    if (x1 < x0 || y1 < y0)
        return refuse(f);
    f->budget = MAX_CHARACTER_POINTS;
    OutlineBounds outline = NO_OUTLINE;
    if (!outline_check(f, glyph, 0, &outline))
        return false;
    const Box &drawn = outline.drawn;
    double width = x1 - x0 + BOX_SLACK, height = y1 - y0 + BOX_SLACK;
    if (drawn.x0 <= drawn.x1 && (drawn.x0 < x0 - width || drawn.x1 > x1 + width ||
                                 drawn.y0 < y0 - height || drawn.y1 > y1 + height))
        return refuse(f);
    return true;
}

}  // namespace

bool font_check(const uint8_t *data, size_t size)
{
    FontFile f = {};
    f.data = data;
    f.file = Range{0, int64_t(size)};
    f.ok = true;
    Range head = {}, hhea = {}, maxp = {}, kern = {};
    // outlines in `glyf`: a font of PostScript outlines takes stb's CFF path
    if (!table_find(&f, "cmap", &f.cmap) || !table_find(&f, "head", &head) ||
        !table_find(&f, "hhea", &hhea) || !table_find(&f, "hmtx", &f.hmtx) ||
        !table_find(&f, "glyf", &f.glyf) || !table_find(&f, "loca", &f.loca))
        return false;
    f.glyph_count = table_find(&f, "maxp", &maxp) ? u16(&f, maxp, maxp.begin + 4) : 0xffff;
    table_find(&f, "kern", &kern);
    f.loca_format = u16(&f, head, head.begin + 50);

    // stb's scale divides by the line's height, and reads the last long
    // metric below the first short one
    int16_t ascent = s16(&f, hhea, hhea.begin + 4), descent = s16(&f, hhea, hhea.begin + 6);
    f.long_metrics = u16(&f, hhea, hhea.begin + 34);
    if (!f.ok || ascent <= descent || f.long_metrics == 0)
        return false;

    // the last Unicode map in the list is the one stb keeps
    uint16_t maps = u16(&f, f.cmap, f.cmap.begin + 2);
    for (int64_t i = 0; i < maps && f.ok; i++) {
        int64_t record = f.cmap.begin + 4 + 8 * i;
        uint16_t platform = u16(&f, f.cmap, record), encoding = u16(&f, f.cmap, record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            f.index_map = uint32_t(f.cmap.begin) + u32(&f, f.cmap, record + 4);
    }
    if (f.index_map == 0)
        return false;

    for (int32_t c = FONT_FIRST_CHAR; c < FONT_FIRST_CHAR + FONT_GLYPHS && f.ok; c++)
        character_check(&f, c);
    return f.ok;
}
