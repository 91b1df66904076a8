/*
 * Checks the editable text box, from its helper functions up to the vertices it draws. Plain tests
 * run tables through the bounded append, the character filters and the integer clamp. The
 * fixture's tests hand made-up key, text and mouse events straight to text_box_handle_event, then
 * read back the text, the focus and the return value. Drawing is checked through the GL spy, which
 * has to be recording while text_box_draw runs. The fixture runs a host frame before each test,
 * because the box's height and text widths come from the app's font.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "tests/render/gl_spy.h"
#include "tests/render/test_events.h"
#include "tests/test_host.h"

namespace {

struct AppendCase {
    const char *start;
    uint32_t size;
    const char *addition;
    const char *want;
};

// The size counts the terminator: "ab" in 4 bytes has room for one more character, so only the 'c'
// of "cd" goes in, and a size of 1 holds just the empty string.
const AppendCase kAppends[] = {
    {"ab", 8, "cd", "abcd"},
    {"ab", 4, "cd", "abc"},        // cut to what fits
    {"abc", 4, "d", "abc"},        // already full
    {"", 1, "x", ""},
    {"", 16, "", ""},
};

TEST(TextAppendBounded, KeepsTheTerminator)
{
    for (const AppendCase &c : kAppends) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.addition << " in " << c.size);
        char buffer[32];
        // The real array is larger than the size passed in, so an overrun lands on a 'Z' that the
        // last check can read without leaving the array.
        memset(buffer, 'Z', sizeof buffer);
        strcpy(buffer, c.start);
        text_append_bounded(buffer, c.size, c.addition);
        EXPECT_STREQ(buffer, c.want);
        EXPECT_EQ(buffer[c.size], 'Z');  // nothing written past the buffer
    }
}

struct FilterCase {
    CharFilter filter;
    const char *accepted;
    const char *rejected;
};

const FilterCase kFilters[] = {
    {filter_printable, " ~azAZ09!-_{", "\t\n\x7f\x80\xff"},
    {filter_map_name, "azAZ09 -_", "~.!/\\\t\x80\xe9"},
    {filter_integer, "0123456789-", "+ .ae\x80"},
    {filter_hex, "0123456789abcdef", "ABCDEFgx -\x80"},
};

TEST(CharFilters, AcceptWhatTheyAreFor)
{
    for (const FilterCase &c : kFilters) {
        // Characters go in as signed values, so "\x80" reaches the filter as -128. A filter that
        // only tested an upper bound would let it through.
        for (const char *p = c.accepted; *p; p++)
            EXPECT_TRUE(c.filter(static_cast<signed char>(*p))) << "'" << *p << "'";
        for (const char *p = c.rejected; *p; p++)
            EXPECT_FALSE(c.filter(static_cast<signed char>(*p))) << int(static_cast<signed char>(*p));
    }
    EXPECT_TRUE(all_chars_pass("", filter_hex));
    // A null filter is not a free pass: plain text is accepted, but the two bytes of an accented
    // letter are still refused.
    EXPECT_TRUE(all_chars_pass("abc 12", nullptr));
    EXPECT_FALSE(all_chars_pass("abc\xc3\xa9", nullptr));
    EXPECT_FALSE(all_chars_pass("a~", filter_map_name));
}

struct ClampCase {
    const char *text;
    int32_t min, max, fallback;
    const char *want;
};

// Text that is no number, or one too large to read, gives the fallback; a readable number outside
// the range gives the nearer bound. So 20000 becomes 10000, while 3000000000 becomes 150.
const ClampCase kClamps[] = {
    {"", 0, 10000, 150, "150"},
    {"-", 0, 10000, 150, "150"},
    {"0007", 0, 10000, 150, "7"},
    {"000", 0, 10000, 150, "0"},
    {"12a", 0, 10000, 150, "150"},
    {"20000", 0, 10000, 150, "10000"},
    {"-5", 0, 10000, 150, "0"},
    {"99999999999", 0, 10000, 150, "150"},          // eleven nines
    {"2147483647", 0, 10000, 150, "10000"},
    {"2147483648", 0, 10000, 150, "150"},           // past 32 bits: the fallback, not the bound
    {"3000000000", 0, 10000, 150, "150"},
    {"-2147483648", -10000, 10000, 25, "25"},
    {"-20000", -10000, 10000, 25, "-10000"},
    {"-10001", -10000, 10000, 25, "-10000"},
    {"-0", -10000, 10000, 25, "-0"},                 // within the range: left as it is
    {"-007", -10000, 10000, 25, "-007"},            // zeros after a '-' stay
    {"--5", -10000, 10000, 25, "25"},
    {"1-", -10000, 10000, 25, "25"},
    {"10000", -10000, 10000, 25, "10000"},
};

TEST(TextBoxClampInt, Table)
{
    for (const ClampCase &c : kClamps) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in [" << c.min << ", " << c.max << "]");
        TextBox box = {};
        strcpy(box.text, c.text);
        text_box_clamp_int(&box, c.min, c.max, c.fallback);
        EXPECT_STREQ(box.text, c.want);
    }
}

class TextBoxes : public testing::Test {
protected:
    void SetUp() override
    {
        // The frame comes first because it loads the fonts that the box measures with. The box
        // then spans x 0.2 to 0.6 and starts out focused.
        host.frame();
        box.pos = Vec2{0.2f, 0.5f};
        box.width = 0.4f;
        box.focused = true;
    }
    AppState *app() { return host.app(); }
    PlatformEvent key(Key k)
    {
        PlatformEvent ev = {};
        ev.kind = EVENT_KEY_DOWN;
        ev.key = k;
        return ev;
    }
    PlatformEvent text(const char *t)
    {
        PlatformEvent ev = {};
        ev.kind = EVENT_TEXT;
        // snprintf cuts a string longer than the event's own buffer, so long input has to be sent
        // as several events, as type_times does.
        snprintf(ev.text, sizeof ev.text, "%s", t);
        return ev;
    }
    PlatformEvent press(float x, float y, uint8_t button) { return mouse_press(host, x, y, button); }
    void type_times(const char *t, int count)
    {
        for (int i = 0; i < count; i++)
            text_box_handle_event(&box, &app()->graphics, text(t));
    }
    TestHost host;
    TextBox box = {};
};

struct WordCase {
    const char *text;
    const char *want;
};

// Trailing spaces go first, then the word, then the spaces before it: "a  b  " loses "  ", "b" and
// "  " and leaves "a".
const WordCase kCtrlBackspace[] = {
    {"hello world", "hello"},
    {"a  b  ", "a"},
    {"one two  ", "one"},
    {"   ", ""},
    {"word", ""},
    {"x", ""},
};

TEST_F(TextBoxes, CtrlBackspaceDeletesTheLastWord)
{
    PlatformEvent ctrl_backspace = key(KEY_BACKSPACE);
    ctrl_backspace.modifiers = MOD_CTRL;
    for (const WordCase &c : kCtrlBackspace) {
        SCOPED_TRACE(c.text);
        strcpy(box.text, c.text);
        // The return value is false although the text changed; in these tests only Enter in a
        // focused box returns true.
        EXPECT_FALSE(text_box_handle_event(&box, &app()->graphics, ctrl_backspace));
        EXPECT_STREQ(box.text, c.want);
    }
    // Without Ctrl a single character goes, here just the space, and an empty text stays empty.
    strcpy(box.text, "ab ");
    text_box_handle_event(&box, &app()->graphics, key(KEY_BACKSPACE));
    EXPECT_STREQ(box.text, "ab");
    box.text[0] = 0;
    text_box_handle_event(&box, &app()->graphics, key(KEY_BACKSPACE));
    EXPECT_STREQ(box.text, "");
}

TEST_F(TextBoxes, CapacityAndCutInsertions)
{
    const struct {
        // A capacity of 0 stands for the default of 32, and one beyond the buffer is held to 63
        // characters. The 90 typed characters overfill even the largest case.
        uint16_t capacity;
        size_t holds;
    } kCapacities[] = {{0, 32}, {5, 5}, {63, 63}, {200, 63}};
    for (const auto &c : kCapacities) {
        SCOPED_TRACE(c.capacity);
        box.capacity = c.capacity;
        box.text[0] = 0;
        type_times("abcdefghijklmno", 6);  // 90 characters
        EXPECT_EQ(strlen(box.text), c.holds);
    }
    box.capacity = 4;
    strcpy(box.text, "xyz");
    // An insertion that doesn't fit is cut, not dropped: one place is left, so "a" goes in and "b"
    // is lost.
    text_box_handle_event(&box, &app()->graphics, text("ab"));
    EXPECT_STREQ(box.text, "xyza");

    box.filter = filter_map_name;
    box.text[0] = 0;
    text_box_handle_event(&box, &app()->graphics, text("a~"));  // one bad character drops the event
    EXPECT_STREQ(box.text, "");
    // The capacity is still 4 here, so "map_1" passes the filter whole and is then cut to "map_".
    text_box_handle_event(&box, &app()->graphics, text("map_1"));
    EXPECT_STREQ(box.text, "map_");
}

TEST_F(TextBoxes, OnlyAFocusedBoxTakesKeysAndText)
{
    box.focused = false;
    strcpy(box.text, "abc");
    text_box_handle_event(&box, &app()->graphics, text("d"));
    text_box_handle_event(&box, &app()->graphics, key(KEY_BACKSPACE));
    EXPECT_FALSE(text_box_handle_event(&box, &app()->graphics, key(KEY_ENTER)));
    EXPECT_STREQ(box.text, "abc");

    box.focused = true;
    // A letter's key press adds nothing by itself and isn't reported as Enter; characters arrive
    // through text events.
    EXPECT_FALSE(text_box_handle_event(&box, &app()->graphics, key(KEY_A)));
    EXPECT_TRUE(text_box_handle_event(&box, &app()->graphics, key(KEY_ENTER)));
    EXPECT_FALSE(box.focused);
}

TEST_F(TextBoxes, AnyButtonFocusesInsideAndUnfocusesOutside)
{
    // An uncentred box reaches from pos.y up by this height, so half of it is inside and 1.2 times
    // it is above the top edge. Both points keep well off the edge, as mouse_press truncates to
    // whole pixels.
    float height = 1.4f * TEXT_LINE_HEIGHT * app()->graphics.font.size;
    for (uint8_t button : {MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT}) {
        SCOPED_TRACE(int(button));
        box.focused = false;
        text_box_handle_event(&box, &app()->graphics, press(0.3f, 0.5f + height / 2, button));
        EXPECT_TRUE(box.focused);
        text_box_handle_event(&box, &app()->graphics, press(0.3f, 0.5f + height * 1.2f, button));
        EXPECT_FALSE(box.focused);
    }
    // centred: the rectangle is around `pos`, 0.3 wide when the width is 0
    box.centered = true;
    box.width = 0;
    // Half the width is 0.15, so 0.14 left of the centre is a hit and 0.16 right of it is a miss.
    text_box_handle_event(&box, &app()->graphics, press(0.2f - 0.14f, 0.5f, MOUSE_LEFT));
    EXPECT_TRUE(box.focused);
    text_box_handle_event(&box, &app()->graphics, press(0.2f + 0.16f, 0.5f, MOUSE_LEFT));
    EXPECT_FALSE(box.focused);
}

TEST_F(TextBoxes, ALongTextShowsItsEndBesideTheCursor)
{
    strcpy(box.text, "a rather long text that will never fit in the box at all");
    float width = text_width(&app()->graphics.font, box.text);
    // Without this the text might fit, and the clipping checks below would prove nothing.
    ASSERT_GT(width, box.width);
    gl_spy_record();
    text_box_draw(&box, &app()->graphics, app()->input.mouse);
    gl_spy_stop();
    const std::vector<SpyVertex> &v = gl_spy().vertices;
    ASSERT_GT(v.size(), 8u);
    // background, then the cursor 0.0025 inside the right edge
    float right = 0.2f + 0.4f;
    // A quad is four vertices starting at its top-left, so 4 and 6 are opposite corners of the
    // cursor, the second quad. Glyphs begin at 8.
    EXPECT_FLOAT_EQ(v[4].x, right - 0.0025f);
    EXPECT_FLOAT_EQ(v[6].x, right);
    float lowest = 1e9f, highest = 0;
    for (size_t i = 8; i < v.size(); i++) {
        lowest = std::min(lowest, v[i].x);
        highest = std::max(highest, v[i].x);
    }
    EXPECT_FLOAT_EQ(lowest, 0.2f);  // clipped at the left edge
    EXPECT_LE(highest, right - 0.0025f + 0.002f);

    // unfocused and empty: the placeholder at the left edge, faint
    box.focused = false;
    box.text[0] = 0;
    box.placeholder = "Search";
    gl_spy_record();
    text_box_draw(&box, &app()->graphics, app()->input.mouse);
    gl_spy_stop();
    // One background quad and one per letter: an unfocused box draws no cursor, so vertex 4
    // belongs to the placeholder's first letter.
    ASSERT_EQ(gl_spy().vertices.size(), 4u + 4 * strlen("Search"));
    EXPECT_FLOAT_EQ(gl_spy().vertices[4].color[3], 0.3f);
    EXPECT_NEAR(gl_spy().vertices[4].x, 0.2f, 0.01f);
}

}  // namespace
