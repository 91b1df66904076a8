// The map picker: a search box over a scrollable, sorted list of the maps in
// `maps`, with a faint preview of the map under the mouse. Each call lays
// the list out, handles the frame's events against what the player saw,
// and draws the list as they left it.
#include "screens/screens.h"

#include <GL/gl.h>
#include <string.h>

static const float SCROLLBAR_WIDTH = 0.02f;

static_assert(int(MAP_LISTING_SEARCH_SIZE) >= int(TEXT_BOX_SIZE), "a search text fits the listing whole");

// The list's layout for this call, in window-height units.
struct PickerLayout {
    float left, right, centre;
    float top, list_bottom;     // the rows hang down from the top
    float row_height;
    float rows_right;           // the rows end before the scrollbar
    float pixel;
    int32_t rows;
    int32_t count;
    int32_t scroll;             // the first row shown
    bool scrollable;
};

// Keeps the scroll within the list as it is now.
static PickerLayout picker_layout(AppState *app, float bottom, float top, float width)
{
    Graphics *g = &app->graphics;
    PickerState *picker = &app->picker;
    PickerLayout l = {};
    l.count = picker->listing.count;
    l.centre = g->aspect / 2;
    l.left = l.centre - width / 2;
    l.right = l.centre + width / 2;
    l.top = top;
    l.row_height = 1.5f * g->font.size;
    l.pixel = pixel_size(g);
    l.rows = l.row_height > 0 ? int32_t((top - bottom) / l.row_height) : 0;

    if (picker->scroll > l.count - l.rows)
        picker->scroll = l.count - l.rows;
    if (picker->scroll < 0)
        picker->scroll = 0;
    l.scroll = picker->scroll;

    l.scrollable = l.count > l.rows;
    if (!l.scrollable)
        l.rows = l.count;
    l.rows_right = l.scrollable ? l.right - SCROLLBAR_WIDTH : l.right;
    l.list_bottom = top - float(l.rows) * l.row_height;
    return l;
}

// Row i's rectangle, below the separator above it.
static void row_rect(const PickerLayout &l, int32_t i, Vec2 *corner, Vec2 *size)
{
    float row_top = l.top - float(i) * l.row_height;
    *corner = {l.left, row_top - l.row_height + l.pixel};
    *size = {l.rows_right - l.left, l.row_height - l.pixel};
}

static float thumb_height(const PickerLayout &l)
{
    return float(l.rows) / float(l.count) * (l.top - l.list_bottom);
}

// Puts the thumb's centre under the pointer; the next layout clamps it.
static int32_t scroll_from_pointer(const PickerLayout &l, float y)
{
    float track = l.top - l.list_bottom;
    return int32_t((1 - (y - l.list_bottom + thumb_height(l) / 2) / track) * float(l.count));
}

static void copy_name(char result[MAP_RESULT_NAME_SIZE], const char *name)
{
    strncpy(result, name, MAP_RESULT_NAME_SIZE - 1);
    result[MAP_RESULT_NAME_SIZE - 1] = 0;
}

// A left press on a row chooses its name, as the row was shown.
static PickResult rows_clicked(const AppState *app, const Platform *platform, const PickerLayout &l,
                               char result[MAP_RESULT_NAME_SIZE])
{
    PickResult pick = PICK_NONE;
    for (int32_t i = 0; i < l.rows && l.scroll + i < l.count; i++) {
        Vec2 corner, size;
        row_rect(l, i, &corner, &size);
        for (uint32_t e = 0; e < platform->event_count; e++) {
            const PlatformEvent &ev = platform->events[e];
            if (ev.kind == EVENT_MOUSE_DOWN && ev.mouse.button == MOUSE_LEFT &&
                point_in_rect(corner, size, event_point(&app->graphics, ev))) {
                copy_name(result, map_listing_name(&app->picker.listing, l.scroll + i));
                pick = PICK_EXISTING;
            }
        }
    }
    return pick;
}

// The scrollbar's keys, wheel and drags.
static void scroll_event(PickerState *picker, const AppState *app, const PickerLayout &l, const PlatformEvent &ev)
{
    Vec2 at = event_point(&app->graphics, ev);
    Vec2 track = {l.right - SCROLLBAR_WIDTH, l.list_bottom};
    switch (ev.kind) {
    case EVENT_KEY_DOWN:
        if (ev.key == KEY_UP)
            picker->scroll--;
        else if (ev.key == KEY_DOWN)
            picker->scroll++;
        else if (ev.key == KEY_PAGE_DOWN)
            picker->scroll += l.rows;
        else if (ev.key == KEY_PAGE_UP)
            picker->scroll -= l.rows;
        break;
    case EVENT_MOUSE_UP:
        if (ev.mouse.button == MOUSE_LEFT)
            picker->dragging = 0;
        break;
    case EVENT_MOUSE_DOWN:
        if (ev.mouse.button == MOUSE_LEFT &&
            point_in_rect(track, {SCROLLBAR_WIDTH, l.top - l.list_bottom + l.pixel}, at)) {
            picker->scroll = scroll_from_pointer(l, at.y);
            picker->dragging = 1;
        }
        break;
    case EVENT_MOUSE_MOVE:
        if ((ev.mouse.buttons & MOUSE_LEFT_BIT) && picker->dragging)
            picker->scroll = scroll_from_pointer(l, at.y);
        break;
    case EVENT_WHEEL:
        // away from the user moves towards the start of the list
        picker->scroll -= ev.wheel_y > 0 ? 1 : ev.wheel_y < 0 ? -1 : 0;
        break;
    default:
        break;
    }
}

// Rows first, then in order Return in the search box, which overrides a
// row, and the scrollbar.
static PickResult picker_events(AppState *app, const Platform *platform, const PickerLayout &l, TextBox *search,
                                char result[MAP_RESULT_NAME_SIZE])
{
    PickerState *picker = &app->picker;
    PickResult pick = rows_clicked(app, platform, l, result);
    if (!(app->input.mouse_buttons & MOUSE_LEFT_BIT))
        picker->dragging = 0;
    for (uint32_t i = 0; i < platform->event_count; i++) {
        const PlatformEvent &ev = platform->events[i];
        if (search && text_box_handle_event(search, &app->graphics, ev)) {
            copy_name(result, search->text);
            pick = map_listing_has(&picker->listing, result) ? PICK_EXISTING : PICK_NEW;
        }
        if (l.scrollable)
            scroll_event(picker, app, l, ev);
        else if (ev.kind == EVENT_MOUSE_UP && ev.mouse.button == MOUSE_LEFT)
            picker->dragging = 0;
    }
    return pick;
}

static void quad(VertexBatch *batch, float x0, float y0, float x1, float y1, float grey)
{
    vertex_color(batch, grey, grey, grey, 1);
    quad_vertices(batch, x0, y0, x1, y1);
}

static void scrollbar_draw(AppState *app, const PickerLayout &l)
{
    VertexBatch *batch = &app->graphics.vertices;
    float x0 = l.right - SCROLLBAR_WIDTH;
    Vec2 mouse = app->input.mouse;
    bool dragging = app->picker.dragging;
    float h = l.top - l.list_bottom;
    bool on_track = point_in_rect({x0, l.list_bottom}, {SCROLLBAR_WIDTH, h + l.pixel}, mouse);
    float thumb_low = l.top - float(l.scroll + l.rows) / float(l.count) * h;
    float thumb_high = l.top - float(l.scroll) / float(l.count) * h + l.pixel;
    bool on_thumb = point_in_rect({x0, thumb_low}, {SCROLLBAR_WIDTH, thumb_high - thumb_low}, mouse);
    bool pressed = (on_thumb && (app->input.mouse_buttons & MOUSE_LEFT_BIT)) || dragging;

    vertex_begin(batch, GL_QUADS);
    quad(batch, x0, l.list_bottom, l.right, l.top + l.pixel, on_track || dragging ? 0.22f : 0.2f);
    quad(batch, x0, thumb_low, l.right, thumb_high, pressed ? 0.5f : on_thumb ? 0.75f : 0.6f);
    vertex_end(batch);
}

// Half of a row's highlight, from a faded end to the bright middle.
static void highlight_half(VertexBatch *batch, float end, float middle, float bottom, float top)
{
    vertex_color(batch, 0, 0, 1, 0);
    vertex_pos(batch, end, bottom);
    vertex_color(batch, 0, 0, 1, 0.4f);
    vertex_pos(batch, middle, bottom);
    vertex_pos(batch, middle, top);
    vertex_color(batch, 0, 0, 1, 0);
    vertex_pos(batch, end, top);
}

// The row under the mouse, or -1.
static int32_t row_hovered(const AppState *app, const PickerLayout &l)
{
    for (int32_t i = 0; i < l.rows && l.scroll + i < l.count; i++) {
        Vec2 corner, size;
        row_rect(l, i, &corner, &size);
        if (point_in_rect(corner, size, app->input.mouse))
            return i;
    }
    return -1;
}

// Separators, fading out from the middle, and the hovered row's highlight.
static void rows_draw(VertexBatch *batch, const PickerLayout &l, int32_t hovered)
{
    float middle = (l.left + l.rows_right) / 2;
    vertex_begin(batch, GL_LINES);
    for (int32_t i = 0; i <= l.rows && l.scroll + i <= l.count; i++) {
        float row_top = l.top - float(i) * l.row_height;
        vertex_color(batch, 0.2f, 0.2f, 0.2f, 1);
        vertex_pos(batch, l.left, row_top);
        vertex_color(batch, LIGHT_GREY[0], LIGHT_GREY[1], LIGHT_GREY[2], LIGHT_GREY[3]);
        vertex_pos(batch, middle, row_top);
        vertex_pos(batch, middle, row_top);
        vertex_color(batch, 0.2f, 0.2f, 0.2f, 1);
        vertex_pos(batch, l.rows_right, row_top);
    }
    vertex_end(batch);
    if (hovered < 0)
        return;
    // blue, strongest in the middle, fading out towards both ends
    Vec2 corner, size;
    row_rect(l, hovered, &corner, &size);
    float row_top = l.top - float(hovered) * l.row_height;
    vertex_begin(batch, GL_QUADS);
    highlight_half(batch, l.left, middle, corner.y, row_top);
    highlight_half(batch, l.rows_right, middle, corner.y, row_top);
    vertex_end(batch);
}

static void names_draw(AppState *app, const PickerLayout &l)
{
    Graphics *g = &app->graphics;
    textured_batch_begin(&g->vertices, g->font.texture);
    vertex_color(&g->vertices, LIGHT_GREY[0], LIGHT_GREY[1], LIGHT_GREY[2], LIGHT_GREY[3]);
    for (int32_t i = 0; i < l.rows && l.scroll + i < l.count; i++) {
        char shown[MAP_RESULT_NAME_SIZE];
        copy_name(shown, map_listing_name(&app->picker.listing, l.scroll + i));
        draw_text_centered(&g->vertices, &g->font, shown, {l.centre, l.top - (float(i) + 0.5f) * l.row_height});
    }
    textured_batch_end(&g->vertices);
}

static void preview_draw(AppState *app, const char *name)
{
    PickerState *picker = &app->picker;
    Status ignored;
    if (app->settings.show_previews && map_load(&app->scratch, &picker->preview, name, &ignored) == MAP_LOADED) {
        grid_fit(&picker->preview, {0, 0}, {app->graphics.aspect, 1});
        Graphics *g = &app->graphics;
        board_show_over(g, &app->scratch, &g->caches.preview, screen_board_scene(app, &picker->preview, 0.3f, false));
    }
}

static void picker_draw(AppState *app, const PickerLayout &l, const TextBox *search)
{
    Graphics *g = &app->graphics;
    if (search)
        text_box_draw(search, g, app->input.mouse);
    if (l.count == 0) {
        // a folder that cannot be listed says why, not that nothing matched
        const char *problem = app->picker.listing.problem;
        TextColumn column = text_column(l.centre, l.right - l.left);
        text_column_add(&column, &g->vertices, &g->font, problem[0] ? problem : "No results.", l.top, MID_GREY);
        return;
    }
    if (l.scrollable)
        scrollbar_draw(app, l);
    int32_t hovered = row_hovered(app, l);
    rows_draw(&g->vertices, l, hovered);
    names_draw(app, l);
    if (hovered >= 0)
        preview_draw(app, map_listing_name(&app->picker.listing, l.scroll + hovered));
}

PickResult map_picker(Platform *platform, TextBox *search, float bottom, float top, float width,
                      char result[MAP_RESULT_NAME_SIZE])
{
    AppState *app = app_state(platform);
    MapListing *listing = &app->picker.listing;
    memset(result, 0, MAP_RESULT_NAME_SIZE);
    map_listing_update(listing, &platform->services, search ? search->text : "");
    PickResult pick = picker_events(app, platform, picker_layout(app, bottom, top, width), search, result);

    // a search typed in this frame shows at once
    const char *shown_search = search ? search->text : "";
    if (strcmp(listing->search, shown_search) != 0)
        map_listing_update(listing, &platform->services, shown_search);
    picker_draw(app, picker_layout(app, bottom, top, width), search);
    return pick;
}
