/*
 * Checks the text drawing and measuring routines against stb_truetype's own arithmetic and against
 * the vertices the GL spy captures. The fixture's drawn() records one line as a finished batch,
 * four vertices to a glyph, and the tests compare positions, texture coordinates and the final
 * pen. Coordinates are in window heights with y pointing up, while stb works in baked pixels with
 * y pointing down, so comparisons convert between the two. A host frame has to run before the
 * fonts can be used.
 */
#include <gtest/gtest.h>

#include "tests/render/gl_spy.h"
#include "tests/test_host.h"

namespace {

class Text : public testing::Test {
protected:
    void SetUp() override { host.frame(); }
    const Font *font() { return &host.app()->graphics.title_font; }
    // Draws one line inside a quad batch and returns what reached GL.
    std::vector<SpyVertex> drawn(const char *text, float x, float y, float clip_left, float *pen = nullptr)
    {
        gl_spy_record();
        // The batch is opened with the font's texture and closed again while the spy is still
        // recording, so the whole line is captured. x and y are copies, so moving the pen leaves
        // the caller's values alone.
        textured_batch_begin(batch(), font()->texture);
        float end = draw_text(batch(), font(), text, &x, &y, clip_left);
        textured_batch_end(batch());
        gl_spy_stop();
        if (pen)
            *pen = end;
        return gl_spy().vertices;
    }
    VertexBatch *batch() { return &host.app()->graphics.vertices; }
    TestHost host;
};

TEST_F(Text, QuadsAreStbBakedQuads)
{
    const char *texts[] = {"Hello, World!", "ZELKS 0123456789", "~`{}|_@#", "Wij"};
    // The uneven pen positions matter because stb rounds a quad to whole pixels, and the drawing
    // has to round the same way.
    const float pens[][2] = {{0, 0}, {0.3137f, 0.5f}, {1.0001f, 0.9f}};
    const Font *f = font();
    float height = f->baked_height;
    for (const char *text : texts)
        for (const auto &pen : pens) {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" at " << pen[0] << "," << pen[1]);
            float end = 0;
            // A clip line at -1 lies left of these glyphs, so none is cut and even a space yields
            // its quad.
            std::vector<SpyVertex> v = drawn(text, pen[0], pen[1], -1, &end);
            ASSERT_EQ(v.size(), 4 * strlen(text));
            float xpos = pen[0] * height, ypos = (1 - pen[1]) * height;
            for (size_t i = 0; text[i]; i++) {
                stbtt_aligned_quad q;
                // Baked glyphs start at the space, hence the 32. The call advances xpos, which is
                // why one pen runs through the whole string and can be compared with the returned
                // end.
                stbtt_GetBakedQuad(f->glyphs, f->atlas_width, f->atlas_height, text[i] - 32, &xpos, &ypos, &q, 1);
                const SpyVertex *g = &v[4 * i];
                EXPECT_NEAR(g[0].x, q.x0 / height, 1e-6f);
                EXPECT_NEAR(g[0].y, 1 - q.y0 / height, 1e-6f);
                EXPECT_NEAR(g[2].x, q.x1 / height, 1e-6f);
                EXPECT_NEAR(g[2].y, 1 - q.y1 / height, 1e-6f);
                EXPECT_FLOAT_EQ(g[0].u, q.s0);
                EXPECT_FLOAT_EQ(g[0].v, q.t0);
                EXPECT_FLOAT_EQ(g[2].u, q.s1);
                EXPECT_FLOAT_EQ(g[2].v, q.t1);
                // top-left, top-right, bottom-right, bottom-left
                EXPECT_EQ(g[1].x, g[2].x);
                EXPECT_EQ(g[1].y, g[0].y);
                EXPECT_EQ(g[3].x, g[0].x);
                EXPECT_EQ(g[3].y, g[2].y);
            }
            EXPECT_FLOAT_EQ(end, xpos / height);
        }
}

TEST_F(Text, MeasuringMakesNoGlCallAndKeepsY)
{
    gl_spy_record();
    float x = 0.25f, y = 0.4f;
    // A null batch means measuring only: x still moves to the end of the text, but nothing is
    // drawn.
    float end = draw_text(nullptr, font(), "Measure me", &x, &y, 0);
    gl_spy_stop();
    EXPECT_TRUE(gl_spy().vertices.empty());
    EXPECT_EQ(gl_spy().batches, 0);
    EXPECT_EQ(x, end);
    EXPECT_EQ(y, 0.4f);
    EXPECT_GT(end, 0.25f);
    EXPECT_EQ(text_width(font(), ""), 0);
}

struct SkipCase {
    const char *text;
    const char *same_as;
    size_t glyphs;
};

const SkipCase kSkips[] = {
    {"a\nb", "ab", 2},
    {"a\tb\r", "ab", 2},
    {"caf\xc3\xa9!", "caf!", 4},   // both bytes of the UTF-8 sequence
    {"\x80\xff", "", 0},
};

TEST_F(Text, ControlAndHighBytesAreSkipped)
{
    for (const SkipCase &c : kSkips) {
        SCOPED_TRACE(c.same_as);
        // The widths have to match exactly, so a skipped byte adds no advance at all, not even a
        // blank.
        EXPECT_EQ(text_width(font(), c.text), text_width(font(), c.same_as));
        EXPECT_EQ(drawn(c.text, 0, 0.5f, 0).size(), 4 * c.glyphs);
    }
    // 127 has a slot of its own and advances like any other character
    float del = text_width(font(), "\x7f");
    // Slot 95 is 127 - 32, the last of the 96 baked characters. Its advance is in baked pixels and
    // is divided by the height to get window units.
    EXPECT_FLOAT_EQ(del, font()->glyphs[95].xadvance / font()->baked_height);
    EXPECT_FLOAT_EQ(text_width(font(), "a\x7f"), text_width(font(), "a") + del);
}

TEST_F(Text, ClippedGlyphsKeepTheirTexels)
{
    std::vector<SpyVertex> whole = drawn("MMMM", 0.1f, 0.5f, -1);
    ASSERT_EQ(whole.size(), 16u);
    // a clip line inside the second M: the first is dropped, the second cut
    float left = whole[4].x, right = whole[5].x;
    // A quarter of the second M is cut away, so its left texture coordinate has to move a quarter
    // of the way from s0 to s1; otherwise the rest of the letter would look squeezed.
    float clip = left + 0.25f * (right - left);
    float pen_whole = 0, pen_clipped = 0;
    drawn("MMMM", 0.1f, 0.5f, -1, &pen_whole);
    std::vector<SpyVertex> cut = drawn("MMMM", 0.1f, 0.5f, clip, &pen_clipped);
    ASSERT_EQ(cut.size(), 12u);
    EXPECT_EQ(pen_clipped, pen_whole);  // the dropped glyph still advanced the pen
    EXPECT_FLOAT_EQ(cut[0].x, clip);
    EXPECT_FLOAT_EQ(cut[3].x, clip);
    EXPECT_FLOAT_EQ(cut[1].x, right);
    float s0 = whole[4].u, s1 = whole[5].u;
    EXPECT_FLOAT_EQ(cut[0].u, s0 + 0.25f * (s1 - s0));
    EXPECT_FLOAT_EQ(cut[3].u, cut[0].u);
    EXPECT_EQ(cut[1].u, s1);
    // With the first M gone, vertex i of the cut line is vertex i + 4 of the whole one, and the
    // last two letters are untouched.
    for (size_t i = 4; i < 12; i++)
        EXPECT_EQ(cut[i].x, whole[i + 4].x);
}

TEST_F(Text, CentredLineWiderThanTheWindowIsCutAtTheLeftEdge)
{
    std::string wide(200, 'W');
    float width = text_width(font(), wide.c_str());
    float aspect = host.app()->graphics.aspect;
    // Only a line wider than the window starts left of x = 0, at aspect / 2 - width / 2, and so
    // meets the clip line.
    ASSERT_GT(width, aspect);
    gl_spy_record();
    textured_batch_begin(batch(), font()->texture);
    float end = draw_text_centered(batch(), font(), wide.c_str(), Vec2{aspect / 2, 0.5f});
    textured_batch_end(batch());
    gl_spy_stop();
    const std::vector<SpyVertex> &v = gl_spy().vertices;
    ASSERT_FALSE(v.empty());
    float lowest = 1e9f;
    for (const SpyVertex &p : v)
        lowest = std::min(lowest, p.x);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_LT(v.size(), 4 * wide.size());
    // The end is where an unclipped line would end, so clipping on the left doesn't shift the
    // text.
    EXPECT_NEAR(end, aspect / 2 + width / 2, 1e-4f);
}

TEST(TextWithoutFont, MeasuresZeroAndDrawsNothing)
{
    TestHostOptions options;
    TestHost host(options);
    // The font file has to go before the first frame, which is when it would be loaded. Output is
    // captured so that the frame's messages stay out of the test log.
    remove(host.folder().path("assets/font.ttf").c_str());
    testing::internal::CaptureStdout();
    host.frame();
    testing::internal::GetCapturedStdout();
    const Font *font = &host.app()->graphics.font;
    EXPECT_EQ(font->data, nullptr);
    float x = 0.3f, y = 0.5f;
    gl_spy_record();
    // With no font data the pen comes back unmoved, and no batch needs to be open because nothing
    // is added to it.
    EXPECT_EQ(draw_text(&host.app()->graphics.vertices, font, "Hello", &x, &y, 0), 0.3f);
    gl_spy_stop();
    EXPECT_TRUE(gl_spy().vertices.empty());
}

}  // namespace
