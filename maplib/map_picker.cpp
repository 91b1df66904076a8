// The map picker: a search box over a scrollable, sorted list of the maps in
// `maps`, with a faint preview of the map under the mouse. Everything is
// drawn anew on every call; the folder is listed, filtered and sorted again
// only when its stamp or the search text says the names may differ.
#include "maplib/maplib.h"

#include <GL/gl.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "screens/screens.h"

// Draws the picker and reports a choice in one pass per call, with its lasting state (scroll,
// drag, kept listing) in AppState. map_picker first brings the listing up to date, then computes a
// PickerLayout that the drawing helpers and the hit tests share. Clicks on rows are read while the
// rows are drawn. Search box, keys, wheel and scrollbar are handled last, so a change of scroll or
// search text made by an event shows on the next call, which also clamps the scroll.
static const float SCROLLBAR_WIDTH = 0.02f;

// A search text cut short in the listing would never compare equal to the full one, and the folder
// would be listed again on every call.
static_assert(int(MAP_LISTING_SEARCH_SIZE) >= int(TEXT_BOX_SIZE), "a search text fits the listing whole");

// The list's layout for this call, in window-height units.
struct PickerLayout {
    // Set for an empty list too, unlike list_bottom and rows_right, which stay 0 when there are no
    // names.
    float left, right, centre;
    float top, list_bottom;     // the rows hang down from the top
    float row_height;
    float rows_right;           // the rows end before the scrollbar
    float pixel;
    // How many whole rows fit between top and bottom, lowered to count when the list is shorter
    // than that.
    int32_t rows;
    int32_t count;
    bool scrollable;
};

// Tries the search text at each position of the name: "Big Duel" holds "du" from its fifth
// character. An empty search matches at once.
static bool contains_ignoring_case(const char *name, const char *search)
{
    for (; *name; name++) {
        size_t i = 0;
        while (search[i] && name[i] && tolower((unsigned char)name[i]) == tolower((unsigned char)search[i]))
            i++;
        if (!search[i])
            return true;
    }
    // Reached with an empty search only when the name is empty too.
    return !search[0];
}

// qsort passes pointers to the array's elements, hence the extra level. Names that differ only in
// case compare equal, so their order is unspecified.
static int compare_ignoring_case(const void *a, const void *b)
{
    return strcasecmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// Keeps the names that can be opened and hold the search text, and sorts
// them; the dropped ones are released at once. Returns how many are kept.
static int32_t names_filter_and_sort(char **names, const char *search)
{
    int32_t kept = 0;
    for (int32_t i = 0; names[i]; i++) {
        // Packs the kept names to the front of the same array; kept never passes i, so no unread
        // name is overwritten.
        if (map_name_usable(names[i]) && contains_ignoring_case(names[i], search))
            names[kept++] = names[i];
        else
            free(names[i]);
    }
    // The terminator moves up behind the kept names, so names_free does not reach the stale
    // pointers after it and free them twice.
    names[kept] = nullptr;
    qsort(names, size_t(kept), sizeof *names, compare_ignoring_case);
    return kept;
}

// Releases a null-terminated list and its strings. Null is accepted because map_listing_update
// passes on whatever list_directory gave.
static void names_free(char **names)
{
    if (!names)
        return;
    for (char **name = names; *name; name++)
        free(*name);
    free(names);
}

static const char *listing_name(const MapListing *listing, int32_t i)
{
    return &listing->bytes[listing->offsets[i]];
}

// Copies the first `count` names, as many as there is room for.
static void listing_fill(MapListing *listing, char *const *names, int32_t count)
{
    // Remembered so that the message below is printed when the listing becomes truncated, not on
    // each refill while it stays so.
    bool was_truncated = listing->truncated;
    uint32_t used = 0;
    listing->count = 0;
    listing->truncated = 0;
    for (int32_t i = 0; i < count; i++) {
        size_t size = strlen(names[i]) + 1;
        // Names are packed with their terminators: "arena" and "duel" get offsets 0 and 6 and
        // leave used at 11. Since used never passes MAP_LISTING_BYTES, the subtraction cannot go
        // below zero.
        if (listing->count == MAP_LISTING_NAMES || size > MAP_LISTING_BYTES - used) {
            listing->truncated = 1;
            break;
        }
        memcpy(&listing->bytes[used], names[i], size);
        listing->offsets[listing->count++] = used;
        used += uint32_t(size);
    }
    if (listing->truncated && !was_truncated)
        printf("Listing only the first %d of %d maps.\n", listing->count, count);
}

// The names of `maps` that hold the search text, sorted: the kept listing
// while the folder cannot have changed since it was made, a new one
// otherwise. The stamp is taken before the folder is read, so that a change
// in between shows as a new stamp on the next call.
static const MapListing *map_listing_update(AppState *app, const char *search)
{
    // The app holds this one listing; the pointer returned is not to be freed, and its contents
    // change with the next refill.
    MapListing *listing = &app->map_listing;
    FolderStamp stamp;
    bool stamped = app->services.folder_stamp("maps", &stamp);
    if (listing->reusable && stamped && folder_stamps_equal(stamp, listing->stamp) &&
        strcmp(listing->search, search) == 0)
        return listing;

    char **names = app->services.list_directory("maps");
    // A folder that cannot be listed gives an empty listing. The names are copied here, so the
    // list can be released right after.
    listing_fill(listing, names, names ? names_filter_and_sort(names, search) : 0);
    names_free(names);
    // Without a stamp, or with one not yet settled, the next call lists the folder again even if
    // nothing seems to have changed.
    listing->reusable = stamped && stamp.settled;
    listing->stamp = stamp;
    strncpy(listing->search, search, sizeof listing->search - 1);
    listing->search[sizeof listing->search - 1] = 0;
    return listing;
}

static void quad(float x0, float y0, float x1, float y1, float grey)
{
    vertex_color(grey, grey, grey, 1);
    quad_vertices(x0, y0, x1, y1);
}

// The thumb covers the same share of the track as the visible rows do of the list: 10 rows of 40
// on a track 0.8 high give 0.2. The count must not be 0.
static float thumb_height(const PickerLayout &l)
{
    return float(l.rows) / float(l.count) * (l.top - l.list_bottom);
}

static void scrollbar_draw(const AppState *app, const PickerLayout &l, int32_t scroll)
{
    float x0 = l.right - SCROLLBAR_WIDTH;
    Vec2 mouse = {app->mouse_x, app->mouse_y};
    float h = l.top - l.list_bottom;
    bool on_track = point_in_rect({x0, l.list_bottom}, {SCROLLBAR_WIDTH, h + l.pixel}, mouse);
    // Scroll counts rows from the top while y grows upwards, hence the subtraction. With top 0.9,
    // h 0.8, 10 rows of 40 and scroll 10, the thumb runs from 0.5 to 0.7, plus a pixel.
    float thumb_low = l.top - float(scroll + l.rows) / float(l.count) * h;
    float thumb_high = l.top - float(scroll) / float(l.count) * h + l.pixel;
    bool on_thumb = point_in_rect({x0, thumb_low}, {SCROLLBAR_WIDTH, thumb_high - thumb_low}, mouse);
    // A drag keeps the thumb lit even when the pointer slips off it.
    bool pressed = (on_thumb && (app->mouse_buttons & MOUSE_LEFT_BIT)) || app->picker_dragging;

    vertex_begin(GL_QUADS);
    quad(x0, l.list_bottom, l.right, l.top + l.pixel, on_track || app->picker_dragging ? 0.22f : 0.2f);
    quad(x0, thumb_low, l.right, thumb_high, pressed ? 0.5f : on_thumb ? 0.75f : 0.6f);
    vertex_end();
}

// Half of a row's highlight, from a faded end to the bright middle.
static void highlight_half(float end, float middle, float bottom, float top)
{
    // The colour applies to the vertices that follow, so alpha blends from 0 at the end to 0.4 in
    // the middle. The right half is wound the other way round from the left, so face culling would
    // drop one of them.
    vertex_color(0, 0, 1, 0);
    vertex_pos(end, bottom);
    vertex_color(0, 0, 1, 0.4f);
    vertex_pos(middle, bottom);
    vertex_pos(middle, top);
    vertex_color(0, 0, 1, 0);
    vertex_pos(end, top);
}

// Separators, the hovered row's highlight, and the clicks on rows.
// Returns the hovered row, or -1.
static int32_t rows_frame(const Platform *platform, const PickerLayout &l, int32_t scroll,
                          const MapListing *names, char result[MAP_RESULT_NAME_SIZE], PickResult *pick)
{
    // The cast only satisfies app_state's parameter; the state is just read here.
    const AppState *app = app_state(const_cast<Platform *>(platform));
    float middle = (l.left + l.rows_right) / 2;
    int32_t hovered = -1;
    vertex_begin(GL_LINES);
    // One separator more than there are rows, to close the last row from below.
    for (int32_t i = 0; i <= l.rows && scroll + i <= l.count; i++) {
        float row_top = l.top - float(i) * l.row_height;
        vertex_color(0.2f, 0.2f, 0.2f, 1);
        vertex_pos(l.left, row_top);
        vertex_color(0.8f, 0.8f, 0.8f, 1);
        vertex_pos(middle, row_top);
        // GL_LINES takes vertices in pairs, so the middle is given twice: one segment brightens
        // towards it, the other darkens away.
        vertex_pos(middle, row_top);
        vertex_color(0.2f, 0.2f, 0.2f, 1);
        vertex_pos(l.rows_right, row_top);
    }
    vertex_end();

    for (int32_t i = 0; i < l.rows && scroll + i < l.count; i++) {
        float row_top = l.top - float(i) * l.row_height;
        // The rectangle ends one pixel above the next row's top, so neighbouring rows share no
        // edge.
        Vec2 corner = {l.left, row_top - l.row_height + l.pixel};
        Vec2 size = {l.rows_right - l.left, l.row_height - l.pixel};
        if (point_in_rect(corner, size, {app->mouse_x, app->mouse_y})) {
            hovered = scroll + i;
            // blue, strongest in the middle, fading out towards both ends
            vertex_begin(GL_QUADS);
            highlight_half(l.left, middle, corner.y, row_top);
            highlight_half(l.rows_right, middle, corner.y, row_top);
            vertex_end();
        }
        // A click is tested at its event's own point, not at the current mouse position, so it can
        // pick a row other than the hovered one.
        for (uint32_t e = 0; e < platform->event_count; e++) {
            const PlatformEvent &ev = platform->events[e];
            if (ev.kind == EVENT_MOUSE_DOWN && ev.mouse.button == MOUSE_LEFT &&
                point_in_rect(corner, size, event_point(app, ev))) {
                // strncpy leaves no terminator when the name fills the space, so the last byte is
                // set by hand.
                strncpy(result, listing_name(names, scroll + i), MAP_RESULT_NAME_SIZE - 1);
                result[MAP_RESULT_NAME_SIZE - 1] = 0;
                *pick = PICK_EXISTING;
            }
        }
    }
    return hovered;
}

// Runs after rows_frame so that the text lies over the highlight, and in one batch because all
// names share the font's texture.
static void names_draw(const AppState *app, const PickerLayout &l, int32_t scroll, const MapListing *names)
{
    static const float NAME_COLOR[4] = {0.8f, 0.8f, 0.8f, 1};
    textured_batch_begin(app->font.texture);
    vertex_color(NAME_COLOR[0], NAME_COLOR[1], NAME_COLOR[2], NAME_COLOR[3]);
    for (int32_t i = 0; i < l.rows && scroll + i < l.count; i++) {
        char shown[MAP_RESULT_NAME_SIZE];
        strncpy(shown, listing_name(names, scroll + i), sizeof shown - 1);
        shown[sizeof shown - 1] = 0;
        draw_text_centered(&app->font, shown, {l.centre, l.top - (float(i) + 0.5f) * l.row_height});
    }
    textured_batch_end();
}

// Draws nothing when previews are off or map_load returns anything but 1. The board is fitted to
// the whole window, not to the list.
static void preview_draw(AppState *app, const char *name)
{
    if (app->show_previews && map_load(app, &app->preview_game, name, false, SCREEN_SELECT_MAP) == 1) {
        grid_fit(&app->preview_game, {0, 0}, {app->aspect, 1});
        board_show_over(app, &app->caches.preview, board_scene(&app->preview_game, 0.3f, false));
    }
}

// Puts the thumb's centre under the pointer; the next call clamps it.
static int32_t scroll_from_pointer(const PickerLayout &l, float y)
{
    float track = l.top - l.list_bottom;
    // This scroll puts the thumb's top half a thumb above y. With the track from 0.1 to 0.9, 10
    // rows of 40 and y at 0.6, the result is 10. Near the ends it can leave the valid range.
    return int32_t((1 - (y - l.list_bottom + thumb_height(l) / 2) / track) * float(l.count));
}

// Compares exactly, unlike the search: "Duel" is not found when only "duel" is listed.
static bool names_contain(const MapListing *names, const char *name)
{
    for (int32_t i = 0; i < names->count; i++)
        if (strcmp(listing_name(names, i), name) == 0)
            return true;
    return false;
}

// Result is empty unless the return value is other than PICK_NONE. Search may be null, which lists
// all usable names and leaves out the box.
PickResult map_picker(Platform *platform, TextBox *search, float bottom, float top, float width,
                      char result[MAP_RESULT_NAME_SIZE])
{
    AppState *app = app_state(platform);
    memset(result, 0, MAP_RESULT_NAME_SIZE);
    PickResult pick = PICK_NONE;
    if (search)
        text_box_draw(search, app);

    const MapListing *names = map_listing_update(app, search ? search->text : "");
    PickerLayout l = {};
    l.count = names->count;
    l.centre = app->aspect / 2;
    l.left = l.centre - width / 2;
    l.right = l.centre + width / 2;
    l.top = top;
    l.row_height = 1.5f * app->font.size;
    l.pixel = 1.0f / float(app->window_height);
    // The cast drops a partial row: 0.62 of height with rows of 0.06 gives 10. The test avoids
    // dividing by a zero font size.
    l.rows = l.row_height > 0 ? int32_t((top - bottom) / l.row_height) : 0;

    // The upper limit comes first because it is negative for a short list: 5 names in 8 rows give
    // -3, which the second test lifts to 0.
    if (app->picker_scroll > l.count - l.rows)
        app->picker_scroll = l.count - l.rows;
    if (app->picker_scroll < 0)
        app->picker_scroll = 0;
    int32_t scroll = app->picker_scroll;

    int32_t hovered = -1;
    if (l.count == 0) {
        static const float GREY[4] = {0.5f, 0.5f, 0.5f, 1};
        text_line_centered(&app->font, "No results.", {l.centre, top}, GREY);
    } else {
        // Must be decided before rows is lowered to count, after which the two would be equal.
        l.scrollable = l.count > l.rows;
        if (!l.scrollable)
            l.rows = l.count;
        l.rows_right = l.scrollable ? l.right - SCROLLBAR_WIDTH : l.right;
        l.list_bottom = top - float(l.rows) * l.row_height;
        if (l.scrollable)
            scrollbar_draw(app, l, scroll);
        hovered = rows_frame(platform, l, scroll, names, result, &pick);
        names_draw(app, l, scroll, names);
        if (hovered >= 0)
            preview_draw(app, listing_name(names, hovered));
    }

    // Ends a drag whose release did not arrive here as an event, for instance while the picker was
    // not being called.
    if (!(app->mouse_buttons & MOUSE_LEFT_BIT))
        app->picker_dragging = 0;
    for (uint32_t i = 0; i < platform->event_count; i++) {
        const PlatformEvent &ev = platform->events[i];
        // Text entered in the box overrides a row clicked in the same call, since rows_frame has
        // already run.
        if (search && text_box_handle_event(search, app, ev)) {
            strncpy(result, search->text, MAP_RESULT_NAME_SIZE - 1);
            result[MAP_RESULT_NAME_SIZE - 1] = 0;
            pick = names_contain(names, result) ? PICK_EXISTING : PICK_NEW;
        }
        // An empty list also ends up here, as scrollable is still false; the code below divides by
        // the track's height and the count.
        if (!l.scrollable) {
            if (ev.kind == EVENT_MOUSE_UP && ev.mouse.button == MOUSE_LEFT)
                app->picker_dragging = 0;
            continue;
        }
        Vec2 at = event_point(app, ev);
        float y = at.y;
        Vec2 track = {l.right - SCROLLBAR_WIDTH, l.list_bottom};
        switch (ev.kind) {
        case EVENT_KEY_DOWN:
            // No limits are checked here or in the cases below; the clamp at the start of the next
            // call handles overshoot.
            if (ev.key == KEY_UP)
                app->picker_scroll--;
            else if (ev.key == KEY_DOWN)
                app->picker_scroll++;
            else if (ev.key == KEY_PAGE_DOWN)
                app->picker_scroll += l.rows;
            else if (ev.key == KEY_PAGE_UP)
                app->picker_scroll -= l.rows;
            break;
        case EVENT_MOUSE_UP:
            if (ev.mouse.button == MOUSE_LEFT)
                app->picker_dragging = 0;
            break;
        case EVENT_MOUSE_DOWN:
            // A press anywhere on the track, not just on the thumb, moves the thumb there and
            // starts a drag.
            if (ev.mouse.button == MOUSE_LEFT &&
                point_in_rect(track, {SCROLLBAR_WIDTH, l.top - l.list_bottom + l.pixel}, at)) {
                app->picker_scroll = scroll_from_pointer(l, y);
                app->picker_dragging = 1;
            }
            break;
        case EVENT_MOUSE_MOVE:
            // Only the height of the pointer counts, so a drag goes on when it strays sideways off
            // the bar.
            if ((ev.mouse.buttons & MOUSE_LEFT_BIT) && app->picker_dragging)
                app->picker_scroll = scroll_from_pointer(l, y);
            break;
        // Each event moves one row, however large wheel_y is.
        case EVENT_WHEEL:
            // away from the user moves towards the start of the list
            app->picker_scroll -= ev.wheel_y > 0 ? 1 : ev.wheel_y < 0 ? -1 : 0;
            break;
        default:
            break;
        }
    }
    return pick;
}
