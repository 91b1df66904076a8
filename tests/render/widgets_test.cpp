/*
 * Draws widgets through a TestHost and checks the exact vertices they send to GL, along with the
 * hit tests that decide hovering and clicking. A drawing check follows one order: start the spy,
 * open a batch, draw, end the batch, stop the spy, and only then read its vertices. Each recording
 * starts empty, so a test can draw in a loop and count from vertex 0 every time. Positions are in
 * units of the window's height with y pointing up, and the mouse is put straight into the
 * application's input, with no frame between that and the drawing.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/render/gl_spy.h"
#include "tests/render/test_events.h"
#include "tests/render/test_bmp.h"
#include "tests/test_host.h"

namespace {

struct RectCase {
    Vec2 point;
    bool inside;
};

// corner (0.25, 0.5), size (0.5, 0.25)
const RectCase kRect[] = {
    {{0.25f, 0.5f}, true},     // left and bottom edges are inside
    {{0.5f, 0.6f}, true},
    {{0.75f, 0.6f}, false},    // right edge
    {{0.5f, 0.75f}, false},    // top edge
    {{0.2499f, 0.6f}, false},
    {{0.5f, 0.4999f}, false},
};

TEST(PointInRect, IsHalfOpen)
{
    for (const RectCase &c : kRect) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // Both calls describe one rectangle: the centre is 0.25 + 0.5 / 2 = 0.5 across and 0.5 +
        // 0.25 / 2 = 0.625 up, so one table serves both. These numbers are exact in binary, which
        // lets the edge cases test the comparison and not the rounding.
        EXPECT_EQ(point_in_rect(Vec2{0.25f, 0.5f}, Vec2{0.5f, 0.25f}, c.point), c.inside);
        EXPECT_EQ(point_in_centered_rect(Vec2{0.5f, 0.625f}, Vec2{0.5f, 0.25f}, c.point), c.inside);
    }
}

class Widgets : public testing::Test {
protected:
    void SetUp() override
    {
        // The sheet has to be in the folder before the first frame, because that frame does the
        // application's set-up.
        host.folder().write_file("assets/spritesheet.bmp", test_bmp_bytes(TestBmp()));
        host.frame();
    }
    AppState *app() { return host.app(); }
    VertexBatch *batch() { return &host.app()->graphics.vertices; }
    // Holds only until the next frame, which copies the platform's mouse over it.
    void mouse_at(float x, float y)
    {
        app()->input.mouse.x = x;
        app()->input.mouse.y = y;
    }
    PlatformEvent press(float x, float y, uint8_t button) { return mouse_press(host, x, y, button); }
    // The colour the button's label was drawn in.
    std::vector<float> drawn_color(const Button &button)
    {
        gl_spy_record();
        textured_batch_begin(batch(), app()->graphics.font.texture);
        button_draw(&button, &app()->graphics, app()->input.mouse);
        textured_batch_end(batch());
        gl_spy_stop();
        if (gl_spy().vertices.empty()) {
            ADD_FAILURE() << "nothing drawn";
            return {};
        }
        // The first vertex speaks for the whole label. Its colour is copied out, so the result
        // outlives the next recording.
        const float *c = gl_spy().vertices[0].color;
        return std::vector<float>(c, c + 4);
    }
    TestHost host;
};

struct ColorCase {
    const char *name;
    bool disabled, hovered;
    float color[4];
    float want[4];
};

// Disabled wins over both hovering and a custom colour. Hovering multiplies a custom colour by
// 0.7, alpha included: 0.5 becomes 0.35 and 0.8 becomes 0.56. Alpha alone decides whether a colour
// is custom, so a red with alpha 0 gets the default grey.
const ColorCase kButtonColors[] = {
    {"default", false, false, {0, 0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}},
    {"default hovered", false, true, {0, 0, 0, 0}, {0.4f, 0.4f, 1, 1}},
    {"disabled hovered", true, true, {0, 0, 0, 0}, {0.3f, 0.3f, 0.3f, 1}},
    {"custom", false, false, {1, 0.5f, 0.2f, 0.8f}, {1, 0.5f, 0.2f, 0.8f}},
    {"custom hovered", false, true, {1, 0.5f, 0.2f, 0.8f}, {0.7f, 0.35f, 0.14f, 0.56f}},
    {"custom disabled", true, false, {1, 0.5f, 0.2f, 0.8f}, {0.3f, 0.3f, 0.3f, 1}},
    {"alpha 0 is no custom colour", false, false, {1, 0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}},
    {"alpha 0 hovered", false, true, {1, 0, 0, 0}, {0.4f, 0.4f, 1, 1}},
};

TEST_F(Widgets, ButtonColours)
{
    for (const ColorCase &c : kButtonColors) {
        SCOPED_TRACE(c.name);
        Button button = {};
        button.text = "Medium";
        button.pos = Vec2{0.3f, 0.5f};
        button.disabled = c.disabled;
        for (int i = 0; i < 4; i++)
            button.color[i] = c.color[i];
        // The size depends on the text and the font, so it is measured before the mouse is placed:
        // at the button's middle, or 0.01 past its right edge.
        Vec2 size = button_size(&button, &app()->graphics);
        if (c.hovered)
            mouse_at(0.3f + size.x / 2, 0.5f + size.y / 2);
        else
            mouse_at(0.3f + size.x + 0.01f, 0.5f);
        std::vector<float> got = drawn_color(button);
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(got[i], c.want[i]) << "component " << i;
    }
}

TEST_F(Widgets, OnlyALeftPressOnAnEnabledButtonClicks)
{
    Button button = {};
    button.text = "Big";
    button.pos = Vec2{0.5f, 0.7f};
    Vec2 size = button_size(&button, &app()->graphics);
    EXPECT_FLOAT_EQ(size.y, TEXT_LINE_HEIGHT * app()->graphics.font.size);
    EXPECT_FLOAT_EQ(size.x, text_width(&app()->graphics.font, "Big"));
    float x = 0.5f + size.x / 2, y = 0.7f + size.y / 2;
    EXPECT_TRUE(button_clicked(&button, &app()->graphics, press(x, y, MOUSE_LEFT)));
    EXPECT_FALSE(button_clicked(&button, &app()->graphics, press(x, y, MOUSE_RIGHT)));
    EXPECT_FALSE(button_clicked(&button, &app()->graphics, press(x, y, MOUSE_MIDDLE)));
    EXPECT_FALSE(button_clicked(&button, &app()->graphics, press(0.5f + size.x + 0.01f, y, MOUSE_LEFT)));
    // Same place and same button as the press that clicked, so only the event's kind can make the
    // difference.
    PlatformEvent up = press(x, y, MOUSE_LEFT);
    up.kind = EVENT_MOUSE_UP;
    EXPECT_FALSE(button_clicked(&button, &app()->graphics, up));
    button.disabled = true;
    EXPECT_FALSE(button_clicked(&button, &app()->graphics, press(x, y, MOUSE_LEFT)));

    // a centred sprite button: its rectangle is around `pos`
    Button arrow = {};
    arrow.sprite = SPRITE_ARROW;
    arrow.sprite_size = Vec2{0.04f, 0.04f};
    arrow.pos = Vec2{0.5f, 0.5f};
    arrow.centered = true;
    // Centred, the arrow covers 0.48 to 0.52 both ways. Were `pos` its corner, it would cover 0.5
    // to 0.54 and both answers would turn round.
    EXPECT_TRUE(button_clicked(&arrow, &app()->graphics, press(0.485f, 0.485f, MOUSE_LEFT)));
    EXPECT_FALSE(button_clicked(&arrow, &app()->graphics, press(0.525f, 0.5f, MOUSE_LEFT)));
}

TEST_F(Widgets, CheckboxTintAndLabelPlace)
{
    Checkbox box = {};
    box.pos = Vec2{0.01f, 0.8f};
    const float hover_tint[4] = {0.4f, 0.4f, 1, 1};
    for (bool hovered : {false, true}) {
        // The box covers 0.01 to 0.05 across, so 0.03 is its middle and 0.06 lies just past its
        // right edge.
        mouse_at(hovered ? 0.03f : 0.06f, 0.82f);
        gl_spy_record();
        textured_batch_begin(batch(), app()->graphics.sprite_sheet.texture);
        checkbox_draw(&box, &app()->graphics, app()->input.mouse);
        textured_batch_end(batch());
        gl_spy_stop();
        ASSERT_EQ(gl_spy().vertices.size(), 4u);
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(gl_spy().vertices[0].color[i], hovered ? hover_tint[i] : 1.0f);
        EXPECT_FLOAT_EQ(gl_spy().vertices[2].x, 0.05f);
        EXPECT_FLOAT_EQ(gl_spy().vertices[2].y, 0.84f);
    }
    // the label's line centred on the box, 0.01 to its right
    gl_spy_record();
    textured_batch_begin(batch(), app()->graphics.font.texture);
    checkbox_draw_label(&box, &app()->graphics, "I");
    textured_batch_end(batch());
    gl_spy_stop();
    ASSERT_EQ(gl_spy().vertices.size(), 4u);
    EXPECT_NEAR(gl_spy().vertices[0].x, 0.06f, 0.01f);
    float line = TEXT_LINE_HEIGHT * app()->graphics.font.size;
    float baseline = 0.8f + (0.04f - line) / 2;
    EXPECT_NEAR(gl_spy().vertices[3].y, baseline, 2.0f / float(host.height()));
}

TEST_F(Widgets, RotatedSpriteTurnsClockwise)
{
    const Sprite &s = app()->graphics.sprites[SPRITE_ARROW];
    ASSERT_GT(s.du, 0);
    // where the picture's lower-left and upper-right texels land, by quarter turns
    const Vec2 lower_left_lands[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int32_t q = 0; q < 4; q++) {
        SCOPED_TRACE(q);
        gl_spy_record();
        textured_batch_begin(batch(), app()->graphics.sprite_sheet.texture);
        sprite_draw_rotated(&app()->graphics, SPRITE_ARROW, q, Vec2{0, 0}, Vec2{1, 1});
        textured_batch_end(batch());
        gl_spy_stop();
        const std::vector<SpyVertex> &v = gl_spy().vertices;
        ASSERT_EQ(v.size(), 4u);
        // Vertex 0 carries the picture's lower-left texel at every turn; the rotation moves
        // positions, not texture coordinates. One quarter turn takes that corner from (0, 0) to
        // (0, 1), the upper left, which is clockwise with y up.
        EXPECT_EQ(v[0].u, s.u);
        EXPECT_EQ(v[0].v, s.v);
        EXPECT_EQ(v[0].x, lower_left_lands[q].x);
        EXPECT_EQ(v[0].y, lower_left_lands[q].y);
        // the opposite corner of the picture lands opposite
        EXPECT_EQ(v[2].x, 1 - lower_left_lands[q].x);
        EXPECT_EQ(v[2].y, 1 - lower_left_lands[q].y);
    }
}

// A rectangle as the spy saw its four vertices.
struct Box {
    float x0, y0, x1, y1;
};

// Takes the extremes of four vertices, so the order in which a quad lists its corners doesn't
// matter.
Box box_of(const SpyVertex *v)
{
    Box b = {v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < 4; i++) {
        b.x0 = std::min(b.x0, v[i].x);
        b.y0 = std::min(b.y0, v[i].y);
        b.x1 = std::max(b.x1, v[i].x);
        b.y1 = std::max(b.y1, v[i].y);
    }
    return b;
}

TEST_F(Widgets, RectOutlineIsAPinwheelCoveringTheRingOnce)
{
    const float x = 0.2f, y = 0.3f, w = 0.4f, h = 0.25f, t = 0.01f;
    gl_spy_record();
    vertex_begin(batch(), GL_QUADS);
    draw_rect_outline(batch(), x, y, w, h, t);
    vertex_end(batch());
    gl_spy_stop();
    const std::vector<SpyVertex> &v = gl_spy().vertices;
    ASSERT_EQ(v.size(), 16u);
    // Each band is 2t thick, centred on the rectangle's edge, and owns one corner of the ring. The
    // bottom one starts at x + t = 0.21 and leaves the lower-left corner to the left band.
    const Box want[4] = {
        {x + t, y - t, x + w + t, y + t},          // bottom
        {x + w - t, y + t, x + w + t, y + h + t},  // right
        {x - t, y + h - t, x + w - t, y + h + t},  // top
        {x - t, y - t, x + t, y + h - t},          // left
    };
    float area = 0;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        Box b = box_of(&v[size_t(4 * i)]);
        EXPECT_FLOAT_EQ(b.x0, want[i].x0);
        EXPECT_FLOAT_EQ(b.y0, want[i].y0);
        EXPECT_FLOAT_EQ(b.x1, want[i].x1);
        EXPECT_FLOAT_EQ(b.y1, want[i].y1);
        area += (b.x1 - b.x0) * (b.y1 - b.y0);
    }
    // no overlap: the bands add up to the ring exactly
    float ring = (w + 2 * t) * (h + 2 * t) - (w - 2 * t) * (h - 2 * t);
    // With these numbers the ring is 0.42 * 0.27 - 0.38 * 0.23 = 0.026, and the bands are 2 *
    // 0.008 + 2 * 0.005. Corners covered twice would add 0.0016, far beyond the tolerance.
    EXPECT_NEAR(area, ring, 1e-6f);
}

}  // namespace
