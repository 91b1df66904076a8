// The main menu with its title banner, and the settings menu: vertical lists
// of entries driven by Up, Down, Return and the mouse.
#include "screens/screens.h"

#include <GL/gl.h>

namespace {

// Runs the main and settings menus through one shared set of functions. Each frame refills the
// menu's entries, passes the events to menu_event by way of menu_choice until one chooses an
// entry, acts on the index that comes back, and draws the list. Menu.selected is the one highlight
// that keys and mouse both move. Drawing and hit testing take their positions from
// menu_entry_centre, so the two agree.
const char *const MAIN_MENU_ITEMS[] = {
    "Hotseat", "Local Network - Host", "Local Network - Join", "Create a map", "Settings", "Quit",
};
// Must keep the order of MAIN_MENU_ITEMS, since main_menu_frame switches on the index of the
// chosen label.
enum MainMenuEntry {
    ENTRY_HOTSEAT, ENTRY_HOST, ENTRY_JOIN, ENTRY_CREATE_MAP, ENTRY_SETTINGS, ENTRY_QUIT,
};
const char *const SETTINGS_MENU_ITEMS[] = {"Accessibility", "Video"};

constexpr float MENU_STRIP_WIDTH = 1.4f;

// Only the pointers are stored, so the labels must outlive the menu, as the string literals here
// do. The caller keeps count within the room in menu->items.
void menu_set_items(Menu *menu, const char *const *items, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        menu->items[i] = items[i];
    menu->count = count;
}

Vec2 menu_entry_centre(const AppState *app, int32_t index)
{
    // Entries go down the window 0.1 apart: entry 0 sits at 0.8 and entry 5 at 0.3.
    return Vec2{app->graphics.aspect / 2, 0.8f - 0.1f * float(index)};
}

// The entries' sensitive strip: far wider than any label, one line high.
bool menu_entry_under_mouse(const AppState *app, int32_t index)
{
    Vec2 size = {MENU_STRIP_WIDTH, TEXT_LINE_HEIGHT * app->graphics.title_font.size};
    return point_in_centered_rect(menu_entry_centre(app, index), size, app->input.mouse);
}

// At most one choice a frame: the events after it do not reach the menu.
int32_t menu_choice(Menu *menu, const AppState *app, const Platform *platform)
{
    for (uint32_t i = 0; i < platform->event_count; i++) {
        int32_t choice = menu_event(menu, app, platform->events[i]);
        if (choice >= 0)
            return choice;
    }
    return -1;
}

// The mode is left in app->game, where map_select_frame picks it up. The search starts empty and
// focused, so the player can type at once and sees no filter from an earlier visit.
void open_map_selection(AppState *app, uint32_t mode)
{
    app->game.mode = mode;
    app->screen = SCREEN_SELECT_MAP;
    app->picker.search_box.text[0] = 0;
    app->picker.search_box.focused = true;
}

void banner_vertex(Graphics *g, float x, float y)
{
    // Runs from 0 at the left edge to 1 at the right whatever the window's shape, because x goes
    // up to the aspect. It is set before the position so that it belongs to this vertex.
    vertex_attrib(&g->vertices, &g->gl, g->title_v_x_pos, x / g->aspect);
    vertex_pos(&g->vertices, x, y);
}

void banner_quad(Graphics *g, float low, float high)
{
    banner_vertex(g, 0, low);
    banner_vertex(g, g->aspect, low);
    banner_vertex(g, g->aspect, high);
    banner_vertex(g, 0, high);
}

// The band first and the white lines over it, so that each line shows its
// two pixels whole.
void title_banner_draw(Graphics *g)
{
    float pixel = pixel_size(g);
    program_use(g, g->title_program, g->title_transform);
    vertex_begin(&g->vertices, GL_QUADS);
    vertex_color(&g->vertices, 0.5f, 0.4f, 1, 1);
    banner_quad(g, 0.95f - 0.1f, 0.95f);
    vertex_color(&g->vertices, 1, 1, 1, 1);
    banner_quad(g, 0.85f - pixel, 0.85f + pixel);
    banner_quad(g, 0.95f - pixel, 0.95f + pixel);
    vertex_end(&g->vertices);
    // Without this, later drawing would still go through the title program.
    g->gl.UseProgram(0);
}

}  // namespace

int32_t menu_event(Menu *menu, const AppState *app, const PlatformEvent &event)
{
    // The count check keeps an empty menu from wrapping to -1 or choosing an entry it lacks. With
    // six entries, Up from 0 gives 5 and Down from 5 gives 0.
    if (event.kind == EVENT_KEY_DOWN && menu->count > 0) {
        if (event.key == KEY_UP)
            menu->selected = menu->selected == 0 ? menu->count - 1 : menu->selected - 1;
        else if (event.key == KEY_DOWN)
            menu->selected = menu->selected == menu->count - 1 ? 0 : menu->selected + 1;
        else if (event.key == KEY_ENTER)
            return menu->selected;
        return -1;
    }
    if (event.kind != EVENT_MOUSE_DOWN || event.mouse.button != MOUSE_LEFT)
        return -1;
    // the frame's mouse position, not the event's
    int32_t chosen = -1;
    // The loop runs on after a match, so where large text makes two strips overlap the lower entry
    // wins. menu_draw settles it the same way, so the highlighted entry is the one a click
    // chooses.
    for (int32_t i = 0; i < menu->count; i++)
        if (menu_entry_under_mouse(app, i))
            chosen = i;
    return chosen;
}

void menu_draw(Menu *menu, AppState *app)
{
    // keyboard and mouse share one highlight: off the entries it stays put
    for (int32_t i = 0; i < menu->count; i++)
        if (menu_entry_under_mouse(app, i))
            menu->selected = i;
    Graphics *g = &app->graphics;
    VertexBatch *batch = &g->vertices;
    textured_batch_begin(batch, g->title_font.texture);
    for (int32_t i = 0; i < menu->count; i++) {
        if (i == menu->selected)
            vertex_color(batch, 0.4f, 0.4f, 1, 1);
        else
            vertex_color(batch, 1, 1, 1, 1);
        draw_text_centered(batch, &g->title_font, menu->items[i], menu_entry_centre(app, i));
    }
    textured_batch_end(batch);
}

void main_menu_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    app->show_back = 0;
    Menu *menu = &app->main_menu;
    menu_set_items(menu, MAIN_MENU_ITEMS, sizeof MAIN_MENU_ITEMS / sizeof MAIN_MENU_ITEMS[0]);
    switch (menu_choice(menu, app, platform)) {
    case ENTRY_HOTSEAT:
        open_map_selection(app, MODE_HOT_SEAT);
        break;
    case ENTRY_HOST:
        open_map_selection(app, MODE_NETWORK);
        break;
    case ENTRY_JOIN:
        app->screen = SCREEN_JOIN;
        app->net.join_box.focused = true;
        break;
    case ENTRY_CREATE_MAP:
        editor_start(app);
        app->screen = SCREEN_EDITOR;
        break;
    case ENTRY_SETTINGS:
        app->screen = SCREEN_SETTINGS;
        break;
    case ENTRY_QUIT:
        platform->quit = 1;  // at once: nothing more is drawn
        return;
    default:
        break;
    }

    menu_draw(menu, app);
    Graphics *g = &app->graphics;
    title_banner_draw(g);
    const float BLACK[4] = {0, 0, 0, 1};
    text_line_centered(&g->vertices, &g->title_font, "ZELKS", Vec2{g->aspect / 2, 0.9f}, BLACK);
}

void settings_menu_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Menu *menu = &app->settings_menu;
    menu_set_items(menu, SETTINGS_MENU_ITEMS, sizeof SETTINGS_MENU_ITEMS / sizeof SETTINGS_MENU_ITEMS[0]);
    int32_t choice = menu_choice(menu, app, platform);
    // The numbers are positions in SETTINGS_MENU_ITEMS and must change with its order; -1, for no
    // choice, matches neither.
    if (choice == 0)
        app->screen = SCREEN_ACCESSIBILITY_SETTINGS;
    else if (choice == 1)
        app->screen = SCREEN_VIDEO_SETTINGS;

    const float GREY[4] = {0.4f, 0.4f, 0.4f, 1};
    Graphics *g = &app->graphics;
    text_line_centered(&g->vertices, &g->title_font, "Settings", Vec2{g->aspect / 2, 0.9f}, GREY);
    menu_draw(menu, app);
}
