// Breaking lines to fit a width, stacking paragraphs so that their ink keeps
// clear, and rows whose items make way.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/render/gl_spy.h"
#include "tests/test_host.h"

namespace {

class TextLayout : public testing::Test {
protected:
    void SetUp() override { host.frame(); }
    const Font *font() { return &host.app()->graphics.font; }
    float width(const std::string &text) { return text_width(font(), text.c_str()); }
    // The lines a paragraph breaks into, as text_column_add walks it.
    std::vector<std::string> lines(const char *text, float w)
    {
        std::vector<std::string> out;
        const char *p = text;
        do {
            size_t n = text_line_fit(font(), p, w);
            std::string line(p, n);
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            out.push_back(line);
            p += n;
            while (*p == ' ')
                p++;
        } while (*p);
        return out;
    }
    VertexBatch *batch() { return &host.app()->graphics.vertices; }
    TestHost host;
};

struct FitCase {
    const char *text;
    const char *fits;   // the longest start of it that must fit
    std::vector<std::string> want;
};

TEST_F(TextLayout, LinesBreakAtTheLastSpaceThatFits)
{
    const FitCase kCases[] = {
        {"one two three", "one two three", {"one two three"}},
        {"one two three", "one two thre", {"one two", "three"}},
        {"one two three", "one tw", {"one", "two", "three"}},
        {"one  two", "one ", {"one", "two"}},                     // spaces overhang
        {"abcdefghij klm", "abcde", {"abcde", "fghij", "klm"}},  // a word longer than a line
        {"", "", {""}},
    };
    for (const FitCase &c : kCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" within \"" << c.fits << '"');
        // a hair over the room `fits` takes
        float w = width(c.fits) + 0.0001f;
        EXPECT_EQ(lines(c.text, w), c.want);
    }
    // no width: never broken; no room at all: one character a line
    EXPECT_EQ(text_line_fit(font(), "one two three", 0), 13u);
    EXPECT_EQ(text_line_fit(font(), "one", 0.0001f), 1u);
}

TEST_F(TextLayout, LinesKeepTheWidth)
{
    const char *message = "Error loading map: This map was created in a newer version of zelks. "
                          "Try updating to the latest version.";
    for (float w : {0.3f, 0.7f, 1.2f}) {
        SCOPED_TRACE(w);
        std::string joined;
        for (const std::string &line : lines(message, w)) {
            EXPECT_LE(width(line), w);
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, message);
    }
}

TEST_F(TextLayout, ParagraphsKeepTheirPlaceWhileTheirInkIsClear)
{
    const Font *title = &host.app()->graphics.title_font;
    TextInk title_ink = text_ink(title, "Quit?"), line_ink = text_ink(font(), "Press any key");
    ASSERT_GT(title_ink.above, 0);
    ASSERT_GT(line_ink.below, 0);

    // far enough apart: both where they asked
    TextColumn column = text_column(0.8f, 0);
    EXPECT_FLOAT_EQ(text_column_add(&column, nullptr, title, "Quit?", 0.55f, nullptr), 0.55f);
    EXPECT_FLOAT_EQ(text_column_add(&column, nullptr, font(), "Press any key", 0.45f, nullptr), 0.45f);
    EXPECT_FLOAT_EQ(column.pushed, 0);

    // too close: the second moves down until its ink is TEXT_GAP under the first's
    column = text_column(0.8f, 0);
    text_column_add(&column, nullptr, font(), "Press any key", 0.45f, nullptr);
    float bottom = column.ink_bottom;
    float second = text_column_add(&column, nullptr, font(), "Press any key", 0.44f, nullptr);
    float second_top = second - TEXT_LINE_HEIGHT * font()->size / 2 + line_ink.above;
    EXPECT_NEAR(bottom - second_top, TEXT_GAP, 1e-5f);
    EXPECT_GT(column.pushed, 0);

    // and a third keeps its distance to the second, pushed by as much
    float pushed = column.pushed;
    float third = text_column_add(&column, nullptr, font(), "Press any key", 0.3f, nullptr);
    EXPECT_NEAR(third, 0.3f - pushed, 1e-5f);
}

TEST_F(TextLayout, AWrappedParagraphPushesWhatFollows)
{
    const char *message = "one two three four five six seven";
    TextColumn column = text_column(0.8f, width("one two three") + 0.001f);
    EXPECT_FLOAT_EQ(text_column_add(&column, nullptr, font(), message, 0.45f, nullptr), 0.45f);
    float last = column.last_centre;
    EXPECT_LT(last, 0.45f);
    // the next line stands as far below the last one as it was placed below the first
    EXPECT_NEAR(text_column_add(&column, nullptr, font(), "after", 0.4f, nullptr), last - 0.05f, 1e-5f);

    // drawn: each line centred, one after the other; a line starts where
    // the glyphs go back to the left
    float w = width("one two three") + 0.001f;
    std::vector<std::string> want = lines(message, w);
    gl_spy_record();
    column = text_column(0.8f, w);
    const float RED[4] = {1, 0, 0, 1};
    text_column_add(&column, batch(), font(), message, 0.45f, RED);
    gl_spy_stop();
    std::vector<float> starts;
    float previous = 1e9f;
    for (size_t i = 0; i < gl_spy().vertices.size(); i += 4) {
        float x = gl_spy().vertices[i].x;
        if (x < previous)
            starts.push_back(x);
        previous = x;
    }
    ASSERT_EQ(starts.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_NEAR(starts[i], 0.8f - width(want[i]) / 2, 0.005f) << want[i];
}

TEST_F(TextLayout, RowItemsMakeWay)
{
    EXPECT_FLOAT_EQ(row_next_x(0.2f, 0.1f), 0.2f);
    EXPECT_FLOAT_EQ(row_next_x(0.2f, 0.19f), 0.19f + ROW_GAP);
    EXPECT_FLOAT_EQ(row_next_x(0.2f, 0.3f), 0.3f + ROW_GAP);
}

}  // namespace
