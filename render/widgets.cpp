// Rectangle tests, buttons, checkboxes and text boxes. Widgets report what happened to
// them and own nothing; hover comes from the mouse at every draw.
#include "render/render.h"

#include <GL/gl.h>
#include <stdio.h>
#include <string.h>

// Measures, hit-tests and draws the simple controls in units of the window height, so x runs from
// 0 to the aspect ratio. Drawing and event handling take a control's rectangle from the same
// helper, so what lights up under the mouse is what takes the press. Button and label text goes
// into a batch the caller has already begun, while text_box_draw begins and ends its own batches
// and must run with none open. A text box keeps its text and focus between frames; typed text
// passes its filter and then a bounded append, and text_box_clamp_int can later force the result
// into a numeric range.
const float LIGHT_GREY[4] = {0.8f, 0.8f, 0.8f, 1};
const float MID_GREY[4] = {0.5f, 0.5f, 0.5f, 1};

namespace {

const Font *font_or_text_font(const Font *font, const Graphics *g)
{
    return font ? font : &g->font;
}

// Disabled, hovered, otherwise; a custom colour is one whose alpha is not 0.
void button_color(const Button *button, bool hovered, float out[4])
{
    const float DISABLED[4] = {0.3f, 0.3f, 0.3f, 1};
    const float HOVERED[4] = {0.4f, 0.4f, 1, 1};
    // A Button set to zeros has alpha 0 and so gets the grey and blue defaults. Hovering scales a
    // custom colour's alpha too: {0, 0.7, 0, 1} becomes {0, 0.49, 0, 0.7}.
    bool custom = button->color[3] != 0;
    for (int i = 0; i < 4; i++) {
        if (button->disabled)
            out[i] = DISABLED[i];
        else if (custom)
            out[i] = hovered ? button->color[i] * 0.7f : button->color[i];
        else
            out[i] = hovered ? HOVERED[i] : LIGHT_GREY[i];
    }
}

}  // namespace

// Both axes are divided by the height: in an 800 by 600 window the pixel (400, 300) becomes about
// (0.667, 0.5). The height must not be 0, which app_frame ensures by returning early.
Vec2 event_point(const Graphics *g, const PlatformEvent &event)
{
    float height = float(g->window_height);
    return Vec2{float(event.mouse.x) / height, float(event.mouse.y) / height};
}

// The lower and left edges belong to the rectangle, the upper and right ones do not, so two
// rectangles sharing an edge never both claim a point, and an empty one contains none.
bool point_in_rect(Vec2 corner, Vec2 size, Vec2 point)
{
    return corner.x <= point.x && point.x < corner.x + size.x && corner.y <= point.y &&
           point.y < corner.y + size.y;
}

bool point_in_centered_rect(Vec2 centre, Vec2 size, Vec2 point)
{
    return point_in_rect(Vec2{centre.x - size.x / 2, centre.y - size.y / 2}, size, point);
}

// A text button is as wide as its glyph advances and one layout line high; its sprite_size is
// ignored.
Vec2 button_size(const Button *button, const Graphics *g)
{
    if (!button->text)
        return button->sprite_size;
    const Font *font = font_or_text_font(button->font, g);
    return Vec2{text_width(font, button->text), TEXT_LINE_HEIGHT * font->size};
}

// pos is the centre or the lower left corner, depending on `centered`.
Vec2 button_origin(const Button *button, Vec2 size)
{
    if (!button->centered)
        return button->pos;
    return Vec2{button->pos.x - size.x / 2, button->pos.y - size.y / 2};
}

void button_draw(const Button *button, Graphics *g, Vec2 mouse)
{
    VertexBatch *batch = &g->vertices;
    Vec2 size = button_size(button, g);
    Vec2 origin = button_origin(button, size);
    float color[4];
    button_color(button, point_in_rect(origin, size, mouse), color);
    vertex_color(batch, color[0], color[1], color[2], color[3]);
    if (!button->text) {
        sprite_draw_rotated(g, button->sprite, button->sprite_rotation, origin, size);
        return;
    }
    const Font *font = font_or_text_font(button->font, g);
    // Both branches put the baseline on the rectangle's bottom edge: draw_text_centered takes off
    // half the layout height just as button_origin does.
    if (button->centered) {
        draw_text_centered(batch, font, button->text, button->pos);
    } else {
        // draw_text moves the pen it is given, so it gets a copy of the button's position.
        Vec2 pen = button->pos;
        draw_text(batch, font, button->text, &pen.x, &pen.y, 0);
    }
}

// Reports the press, not the release. The event pre-pass has already turned Shift and Ctrl clicks
// into other buttons, so those do not count as clicks here.
bool button_clicked(const Button *button, const Graphics *g, const PlatformEvent &event)
{
    if (event.kind != EVENT_MOUSE_DOWN || event.mouse.button != MOUSE_LEFT || button->disabled)
        return false;
    Vec2 size = button_size(button, g);
    return point_in_rect(button_origin(button, size), size, event_point(g, event));
}

void checkbox_draw(const Checkbox *checkbox, Graphics *g, Vec2 mouse)
{
    Vec2 size = {CHECKBOX_SIDE, CHECKBOX_SIDE};
    if (point_in_rect(checkbox->pos, size, mouse))
        vertex_color(&g->vertices, 0.4f, 0.4f, 1, 1);
    else
        vertex_color(&g->vertices, 1, 1, 1, 1);
    sprite_draw(g, checkbox->checked ? SPRITE_BOX_CHECKED : SPRITE_BOX, checkbox->pos, size);
}

// Kept apart from checkbox_draw because the label needs the font's texture bound, not the
// sprites'.
void checkbox_draw_label(const Checkbox *checkbox, Graphics *g, const char *label)
{
    const Font *font = font_or_text_font(checkbox->font, g);
    vertex_color(&g->vertices, 1, 1, 1, 1);
    // the line's layout height centred on the box
    float x = checkbox->pos.x + CHECKBOX_SIDE + 0.01f;
    float y = checkbox->pos.y + (CHECKBOX_SIDE - TEXT_LINE_HEIGHT * font->size) / 2;
    draw_text(&g->vertices, font, label, &x, &y, 0);
}

int filter_printable(int c)
{
    return c >= ' ' && c <= '~';
}

// A minus passes at any place, so "1-2" can be typed; text_box_clamp_int later replaces such text
// with its fallback.
int filter_integer(int c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

int filter_hex(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A null filter means printable ASCII. The signed cast makes the bytes of a UTF-8 sequence
// negative, so the filters above reject them whether or not plain char is signed.
bool all_chars_pass(const char *text, CharFilter filter)
{
    if (!filter)
        filter = filter_printable;
    for (const char *p = text; *p; p++)
        if (!filter(static_cast<signed char>(*p)))
            return false;
    return true;
}

// `size` counts the terminator. With size 33 and 30 characters present, an addition of 5 is cut to
// 2 and the terminator lands at index 32.
void text_append_bounded(char *buffer, uint32_t size, const char *addition)
{
    size_t length = strnlen(buffer, size);
    // Covers a full buffer, one without a terminator and size 0, for which the subtraction below
    // would wrap.
    if (length + 1 >= size)
        return;
    size_t count = strnlen(addition, size - length - 1);
    memcpy(buffer + length, addition, count);
    buffer[length + count] = 0;
}

// Counts characters without the terminator, hence the + 1 where text_box_handle_event passes a
// buffer size.
uint32_t text_box_capacity(const TextBox *box)
{
    if (box->capacity == 0)
        return 32;
    return box->capacity < TEXT_BOX_SIZE - 1 ? box->capacity : TEXT_BOX_SIZE - 1;
}

namespace {

struct Rect {
    Vec2 corner, size;
};

// Shared by the press test and the drawing. A width of 0 stands for 0.3.
Rect text_box_rect(const TextBox *box, const Font *font)
{
    Vec2 size = {box->width != 0 ? box->width : 0.3f, 1.4f * TEXT_LINE_HEIGHT * font->size};
    Vec2 corner = box->pos;
    if (box->centered)
        corner = Vec2{box->pos.x - size.x / 2, box->pos.y - size.y / 2};
    return Rect{corner, size};
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Trailing whitespace, the word before it, and the whitespace before that.
void delete_last_word(char *text)
{
    // "save my map " becomes "save my"; text of nothing but whitespace becomes empty.
    size_t n = strlen(text);
    while (n > 0 && is_space(text[n - 1]))
        n--;
    while (n > 0 && !is_space(text[n - 1]))
        n--;
    while (n > 0 && is_space(text[n - 1]))
        n--;
    text[n] = 0;
}

void text_box_key(TextBox *box, const PlatformEvent &event)
{
    size_t length = strlen(box->text);
    if (event.key != KEY_BACKSPACE || length == 0)
        return;
    if (event_ctrl(event))
        delete_last_word(box->text);
    else
        box->text[length - 1] = 0;
}

}  // namespace

// True only when Enter ends the input of a focused box. Every box on a screen should see the mouse
// presses, since a press elsewhere is what takes its focus away.
bool text_box_handle_event(TextBox *box, const Graphics *g, const PlatformEvent &event)
{
    switch (event.kind) {
    case EVENT_KEY_DOWN:
        if (!box->focused)
            break;
        if (event.key == KEY_ENTER) {
            box->focused = false;
            return true;
        }
        text_box_key(box, event);
        break;
    case EVENT_MOUSE_DOWN: {
        Rect rect = text_box_rect(box, font_or_text_font(box->font, g));
        bool inside = point_in_rect(rect.corner, rect.size, event_point(g, event));
        box->focused = inside;  // any button: a press inside focuses, outside unfocuses
        break;
    }
    case EVENT_TEXT:
        // a rejected character drops the whole event
        if (box->focused && all_chars_pass(event.text, box->filter))
            text_append_bounded(box->text, text_box_capacity(box) + 1, event.text);
        break;
    default:
        break;
    }
    return false;
}

void text_box_draw(const TextBox *box, Graphics *g, Vec2 mouse)
{
    VertexBatch *batch = &g->vertices;
    const Font *font = font_or_text_font(box->font, g);
    Rect rect = text_box_rect(box, font);
    float left = rect.corner.x, right = left + rect.size.x;
    float bottom = rect.corner.y, top = bottom + rect.size.y;
    const float *color = box->color[3] != 0 ? box->color : LIGHT_GREY;
    float shade = box->focused ? 0.4f : point_in_rect(rect.corner, rect.size, mouse) ? 0.8f : 0.5f;

    // the end of a long text stays beside the cursor, just inside the right edge
    float width = text_width(font, box->text);
    // With left 1.0 and right 1.3, text 0.1 wide puts the cursor at 1.1, while text 0.5 wide holds
    // it at 1.2975.
    float cursor = right - 0.0025f < left + width ? right - 0.0025f : left + width;

    vertex_begin(batch, GL_QUADS);
    vertex_color(batch, color[0] * shade, color[1] * shade, color[2] * shade, color[3] * shade * 0.9f);
    quad_vertices(batch, left, bottom, right, top);
    if (box->focused) {
        vertex_color(batch, LIGHT_GREY[0], LIGHT_GREY[1], LIGHT_GREY[2], LIGHT_GREY[3]);
        quad_vertices(batch, cursor, bottom, cursor + 0.0025f, top);
    }
    // Ended before the text starts, as vertex_begin would drop vertices not yet drawn.
    vertex_end(batch);

    float baseline = bottom + 0.15f * font->size;
    textured_batch_begin(batch, font->texture);
    if (!box->focused && !box->text[0] && box->placeholder) {
        vertex_color(batch, color[0], color[1], color[2], 0.3f);
        float x = left;
        draw_text(batch, font, box->placeholder, &x, &baseline, left);
    } else {
        vertex_color(batch, color[0], color[1], color[2], color[3]);
        // Short text starts exactly at the left edge. Text 0.5 wide with the cursor at 1.2975
        // starts at 0.7975, and clipping at `left` hides its beginning.
        float x = cursor - width;
        draw_text(batch, font, box->text, &x, &baseline, left);
    }
    textured_batch_end(batch);
}

// Text already in range keeps its digits, a number out of range becomes the nearer bound, and
// anything else, empty text included, becomes the fallback.
void text_box_clamp_int(TextBox *box, int32_t min, int32_t max, int32_t fallback)
{
    char *text = box->text;
    // "0075" becomes "75" and "000" becomes "0". Zeros after a minus stay.
    size_t zeros = strspn(text, "0");
    if (zeros > 0 && !text[zeros])
        zeros--;  // a text of zeros keeps one
    memmove(text, text + zeros, strlen(text + zeros) + 1);

    bool negative = text[0] == '-';
    const char *digits = text + negative;
    size_t count = strlen(digits);
    // At most ten digits starting with 0 to 2 keep the sum below 3000000000, well inside 64 bits;
    // the check after the loop rejects what exceeds INT32_MAX. So "99999999999" yields the
    // fallback, not max.
    bool usable = count > 0 && count <= 10 && !(count == 10 && digits[0] > '2') &&
                  strspn(digits, "0123456789") == count;
    int64_t value = 0;
    for (size_t i = 0; usable && i < count; i++)
        value = value * 10 + (digits[i] - '0');
    usable = usable && value <= INT32_MAX;

    int64_t chosen = fallback;
    if (usable) {
        value = negative ? -value : value;
        if (value >= min && value <= max)
            return;
        chosen = value < min ? min : max;
    }
    snprintf(text, TEXT_BOX_SIZE, "%d", int32_t(chosen));
}
