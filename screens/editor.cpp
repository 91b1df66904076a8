// The map editor: the grid-size buttons, the two number fields, three tools
// painted with the mouse, the keys, and the four prompts (save as, open,
// unsaved changes, overwrite), two of them over the map picker. It edits
// `game` in place; the same record later holds the game being played.
#include "screens/screens.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "maplib/maplib.h"

namespace {

// Turns a frame's events into edits of the map and then draws the result. editor_frame lays out
// the buttons and number fields, passes events in order to editor_event while no prompt is open,
// draws the map, and lets the open prompt draw and act last. The prompt in `dialog` decides who
// gets the input, and a name chosen there leads to editor_save or editor_open. The turn numbers
// live as text in their two boxes and reach the game record only when editor_save converts them.
// Larger temporary data comes from the scratch memory, whose top is put back afterwards.
const float ADD_COLOR[4] = {0.5f, 1, 0.5f, 1};
const float REMOVE_COLOR[4] = {1, 0.5f, 0.5f, 1};
const float FIELD_COLOR[4] = {1, 1, 0.6f, 1};

// The defaults are also written out as the refill texts "150" and "25" in editor_frame; change
// them together.
constexpr int32_t POINTS_MIN = 0, POINTS_MAX = MAX_TURN_POINTS, POINTS_DEFAULT = 150;
constexpr int32_t INCREMENT_MIN = -MAX_TURN_POINTS, INCREMENT_MAX = MAX_TURN_POINTS, INCREMENT_DEFAULT = 25;

// The map area every frame fits the grid into.
constexpr Vec2 MAP_LOWER_LEFT = {0.1f, 0.14f};
constexpr float MAP_RIGHT_MARGIN = 0.15f, MAP_TOP = 0.85f;

// Follows the window's shape: at an aspect of 1.6 the corner is (1.45, 0.85).
Vec2 map_upper_right(const AppState *app)
{
    return Vec2{app->graphics.aspect - MAP_RIGHT_MARGIN, MAP_TOP};
}

// A zoomed map is cut off at its area: what lies outside is neither drawn
// nor painted.
bool in_map_area(const AppState *app, Vec2 point)
{
    Vec2 upper_right = map_upper_right(app);
    return point.x >= MAP_LOWER_LEFT.x && point.x < upper_right.x && point.y >= MAP_LOWER_LEFT.y &&
           point.y < upper_right.y;
}

// The hex of the map under a point of the map's area; HEX_NONE elsewhere.
HexPos map_hex_at(const AppState *app, Vec2 point)
{
    const Game *game = &app->game;
    HexPos hex = hex_at_point(point, game->hex_size, game_origin(game));
    // Both tests are needed: a zoomed map has valid hexes beyond its area. Callers check the
    // result with hex_in_grid, so HEX_NONE must lie outside any grid.
    return hex_in_grid(game, hex) && in_map_area(app, point) ? hex : HEX_NONE;
}

enum { RESIZE_BUTTON_COUNT = 8 };

// A grid-size button: its x is `anchor` of the window's width plus `dx`.
struct ResizeButtonLayout {
    float anchor;        // 0 the left edge, 0.5 the centre, 1 the right edge
    float dx, y;
    int32_t rotation;    // quarter turns of the arrow, which points left
    const float *color;
    // Cells to add on each side, negative to remove; editor_event hands them to editor_resize in
    // this order.
    int8_t left, right, bottom, top;
};

// In the order their clicks are handled.
const ResizeButtonLayout RESIZE_BUTTONS[RESIZE_BUTTON_COUNT] = {
    {0, 0.05f, 0.47f, 0, ADD_COLOR, 1, 0, 0, 0},
    {0, 0.05f, 0.53f, 2, REMOVE_COLOR, -1, 0, 0, 0},
    {1, -0.05f, 0.47f, 2, ADD_COLOR, 0, 1, 0, 0},
    {1, -0.05f, 0.53f, 0, REMOVE_COLOR, 0, -1, 0, 0},
    {0.5f, -0.03f, 0.1f, 3, ADD_COLOR, 0, 0, 1, 0},
    {0.5f, 0.03f, 0.1f, 1, REMOVE_COLOR, 0, 0, -1, 0},
    {0.5f, -0.03f, 0.9f, 1, ADD_COLOR, 0, 0, 0, 1},
    {0.5f, 0.03f, 0.9f, 3, REMOVE_COLOR, 0, 0, 0, -1},
};

// Indexed by the dialog value, so the order must follow the DIALOG_ constants; the empty first
// entry stands for no prompt.
const char *const PROMPT_TITLES[] = {
    "", "Save as...", "Open...", "There are unsaved changes!", "Are you sure?",
};

// Rebuilt each frame because the positions depend on the window's aspect.
void resize_buttons_build(const AppState *app, Button out[RESIZE_BUTTON_COUNT])
{
    for (int i = 0; i < RESIZE_BUTTON_COUNT; i++) {
        const ResizeButtonLayout &layout = RESIZE_BUTTONS[i];
        Button &button = out[i];
        button = Button{};
        button.sprite = SPRITE_ARROW;
        button.sprite_size = Vec2{0.05f, 0.05f};
        button.sprite_rotation = layout.rotation;
        // With an aspect of 1.6, anchor 1 and dx -0.05 give x = 1.55, so the button keeps its
        // distance from the right edge at any width.
        button.pos = Vec2{layout.anchor * app->graphics.aspect + layout.dx, layout.y};
        button.centered = true;
        for (int k = 0; k < 4; k++)
            button.color[k] = layout.color[k];
    }
}

// Sets the look and rules of the box but leaves its focus and text, which carry over from the last
// frame.
void number_field_setup(TextBox *box, const AppState *app, float y, const char *refill)
{
    box->filter = filter_integer;
    box->font = nullptr;
    box->placeholder = nullptr;
    box->width = 0.15f;
    box->pos = Vec2{app->graphics.aspect - 0.1f, y};
    for (int k = 0; k < 4; k++)
        box->color[k] = FIELD_COLOR[k];
    box->capacity = 0;
    box->centered = true;
    // An empty field is refilled only without focus, so that it can be cleared while typing.
    if (!box->focused && !box->text[0])
        snprintf(box->text, TEXT_BOX_SIZE, "%s", refill);
}

// One range for both callers, editor_event and editor_save, so a field shows the value that a save
// would store.
void points_field_clamp(TextBox *box)
{
    text_box_clamp_int(box, POINTS_MIN, POINTS_MAX, POINTS_DEFAULT);
}

void increment_field_clamp(TextBox *box)
{
    text_box_clamp_int(box, INCREMENT_MIN, INCREMENT_MAX, INCREMENT_DEFAULT);
}

// A field's text once clamped: always a decimal within its range.
int32_t field_value(const TextBox *box)
{
    return int32_t(strtol(box->text, nullptr, 10));
}

// The reverse of the conversion in editor_save. Without it, the next save would write the previous
// map's numbers over those of a map just loaded or created.
void fields_from_game(AppState *app)
{
    snprintf(app->editor.turn_points_box.text, TEXT_BOX_SIZE, "%u", unsigned(app->game.turn_points));
    snprintf(app->editor.increment_box.text, TEXT_BOX_SIZE, "%d", int(app->game.turn_points_increment));
}

// Cuts a longer name to MAP_NAME_SIZE - 1 characters and always terminates it.
void name_copy(char out[MAP_NAME_SIZE], const char *name)
{
    snprintf(out, MAP_NAME_SIZE, "%s", name);
}

// Starts with an empty, focused box, so the name can be typed at once.
void name_prompt_open(EditorState *editor, int32_t dialog)
{
    editor->dialog = dialog;
    editor->name_box.text[0] = 0;
    editor->name_box.focused = true;
}

// Clearing the name makes the next save ask for one. The tool and any open prompt are left as they
// are.
void new_map(AppState *app)
{
    game_init_default(&app->game);
    app->editor.map_name[0] = 0;
    app->editor.unsaved_changes = false;
    fields_from_game(app);
}

void editor_key(AppState *app, const PlatformServices *services, uint16_t key, bool ctrl, bool shift)
{
    EditorState *editor = &app->editor;
    switch (key) {
    case KEY_T:
        editor->tool = TOOL_TILES;
        // The kind a left press paints, and the same value editor_resize gives to new cells.
        editor->tile_kind = 1;
        break;
    case KEY_B:
        editor->tool = TOOL_OBJECTS;
        editor->object_kind = 1;
        break;
    case KEY_1:
    case KEY_2:
        editor->tool = TOOL_ZELKS;
        // The keys count players from 1, the record from 0.
        editor->zelk_player = key == KEY_1 ? 0 : 1;
        break;
    case KEY_N:
        // Ctrl+N starts a new map at once if nothing is unsaved and otherwise shows the notice;
        // adding Shift skips the question. N alone does nothing.
        if (ctrl && (shift || !editor->unsaved_changes))
            new_map(app);
        else if (ctrl)
            editor->dialog = DIALOG_UNSAVED;
        break;
    case KEY_O:
        if (ctrl)
            name_prompt_open(editor, DIALOG_OPEN);
        break;
    case KEY_S:
        if (ctrl && shift)
            name_prompt_open(editor, DIALOG_SAVE_AS);
        else if (ctrl)
            editor_save(app, services);
        break;
    default:
        break;
    }
}

// One event with no prompt open: the buttons, the fields, then the keys or the tool.
void editor_event(AppState *app, const PlatformServices *services, const Button resize[RESIZE_BUTTON_COUNT],
                  const PlatformEvent &ev)
{
    EditorState *editor = &app->editor;
    // The buttons lie outside the map area, for example the left ones reach x = 0.075 while the
    // map starts at 0.1, so a press that resizes does not also paint.
    for (int i = 0; i < RESIZE_BUTTON_COUNT; i++) {
        const ResizeButtonLayout &s = RESIZE_BUTTONS[i];
        if (button_clicked(&resize[i], &app->graphics, ev))
            editor_resize(app, s.left, s.right, s.bottom, s.top);
    }

    // Both fields see the event, so a press inside one takes the focus from the other.
    text_box_handle_event(&editor->turn_points_box, &app->graphics, ev);
    text_box_handle_event(&editor->increment_box, &app->graphics, ev);
    // while a field has the focus every event counts as a change
    if (editor->turn_points_box.focused)
        editor->unsaved_changes = true;
    else
        points_field_clamp(&editor->turn_points_box);
    // Clamping waits until the focus is gone: a lone "-", typed on the way to "-5", would
    // otherwise turn into "25" at once.
    if (editor->increment_box.focused)
        editor->unsaved_changes = true;
    else
        increment_field_clamp(&editor->increment_box);

    switch (ev.kind) {
    case EVENT_KEY_DOWN:
        editor_key(app, services, ev.key, event_ctrl(ev), event_shift(ev));
        break;
    case EVENT_MOUSE_DOWN:
        // Turns the button's number into the bit mask that move events carry, so a press and a
        // drag share one path. The bound keeps the shift small.
        if (ev.mouse.button < 8)
            editor_apply_tool(app, ev.mouse.x, ev.mouse.y, 1u << ev.mouse.button);
        break;
    case EVENT_MOUSE_MOVE:
        // Moving with a button held paints each hex an event lands on; a fast drag can pass over
        // hexes between two events.
        if (ev.mouse.buttons)
            editor_apply_tool(app, ev.mouse.x, ev.mouse.y, ev.mouse.buttons);
        break;
    default:
        break;
    }
}

// The current tool's picture, faint, on the hovered hex.
void tool_preview_draw(AppState *app)
{
    Graphics *g = &app->graphics;
    const EditorState *editor = &app->editor;
    const Game *game = &app->game;
    float r = game->hex_size;
    Vec2 mouse = app->input.mouse;
    HexPos hex = map_hex_at(app, mouse);
    // Nothing is shown where a press would not paint either, since editor_apply_tool finds its hex
    // through the same function.
    if (!hex_in_grid(game, hex))
        return;
    Vec2 c = hex_center(hex.x, hex.y, r, game_origin(game));
    if (editor->tool == TOOL_TILES) {
        const float TILE_PREVIEW[4] = {1, 1, 1, 0.4f};
        hex_batch_begin(g);
        hex_draw(g, c, r, TILE_PREVIEW);
        vertex_end(&g->vertices);
        // Program 0 gives drawing back to the fixed pipeline before the outlines, text and quads
        // that follow.
        g->gl.UseProgram(0);
    } else if (editor->tool == TOOL_ZELKS && editor->zelk_player < PLAYER_COUNT) {
        // The condition above keeps the player number inside the colour table.
        const float *color = PLAYER_COLORS[editor->zelk_player];
        textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
        vertex_color(&g->vertices, color[0], color[1], color[2], color[3] / 2);
        sprite_on_hex(g, SPRITE_ZELK, c, r);
        textured_batch_end(&g->vertices);
    } else if (editor->tool == TOOL_OBJECTS && editor->object_kind == 1) {
        textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
        vertex_color(&g->vertices, 0.5f, 0.3f, 0, 0.5f);
        sprite_on_hex(g, SPRITE_OBJECT, c, r);
        textured_batch_end(&g->vertices);
    }
}

void editor_draw(AppState *app, const Button resize[RESIZE_BUTTON_COUNT])
{
    Graphics *g = &app->graphics;
    const EditorState *editor = &app->editor;
    Game *game = &app->game;
    float centre = g->aspect / 2;
    // placed again after this frame's edits: a resize changes the fit
    board_view_apply(game, MAP_LOWER_LEFT, map_upper_right(app));

    char title[MAP_NAME_SIZE + 8];
    const char *name = editor->map_name[0] ? editor->map_name : "Untitled";
    // Asterisks mark unsaved changes: "arena" shows as "*arena*". At most 15 characters of the
    // name are printed.
    snprintf(title, sizeof title, editor->unsaved_changes ? "*%.15s*" : "%.15s", name);
    text_line_centered(&g->vertices, &g->title_font, title, Vec2{centre, 0.97f}, LIGHT_GREY);

    textured_batch_begin(&g->vertices, g->sprite_sheet.texture);
    for (int i = 0; i < RESIZE_BUTTON_COUNT; i++)
        button_draw(&resize[i], g, app->input.mouse);
    textured_batch_end(&g->vertices);

    // While a prompt is open the board loses its highlight and the tool preview is left out, since
    // the mouse then belongs to the prompt.
    bool prompt = editor->dialog != DIALOG_NONE;
    // Clipping is needed only when zoomed in. It covers the board, its outline and the preview,
    // and must end before the number fields, which sit above the map area.
    bool zoomed = game->view.zoom > 1;
    if (zoomed)
        board_clip_begin(g, MAP_LOWER_LEFT, map_upper_right(app));
    board_show(g, &app->scratch, &g->caches.board, screen_board_scene(app, game, 1, !prompt));

    // the grid's bounding box, one pixel either side of its edges
    float r = game->hex_size;
    float pixel = pixel_size(g);
    vertex_begin(&g->vertices, GL_QUADS);
    vertex_color(&g->vertices, 1, 1, 1, 0.5f);
    // Columns stand 1.5 radii apart and a hex is 2 wide, so 10 columns span 15.5 radii. The extra
    // half row covers the columns shifted by half a hex: 8 rows span 8.5 row heights.
    draw_rect_outline(&g->vertices, game->view_x, game->view_y, float(game->width * 3 + 1) * r / 2,
                      (float(game->height) + 0.5f) * r * HEX_SQRT3, pixel);
    vertex_end(&g->vertices);
    if (!prompt)
        tool_preview_draw(app);
    if (zoomed)
        board_clip_end();

    text_box_draw(&editor->turn_points_box, g, app->input.mouse);
    text_box_draw(&editor->increment_box, g, app->input.mouse);
    const TextBox &increment = editor->increment_box;
    // Just left of the increment field, whose position is its centre.
    Vec2 plus = {increment.pos.x - increment.width / 2 - 0.02f, increment.pos.y};
    text_line_centered(&g->vertices, &g->font, "+", plus, FIELD_COLOR);
}

// Read aside and copied over only when the whole file is good: a failed open
// leaves the map being edited, its name, its fields and its marker as they were.
void editor_open(AppState *app, const char *name)
{
    EditorState *editor = &app->editor;
    // Remembered so that the loaded copy, and whatever map_load takes from the scratch memory, is
    // given back at the end.
    uint32_t top = app->scratch.top;
    Game *loaded = static_cast<Game *>(scratch_alloc(&app->scratch, sizeof(Game)));
    if (!loaded) {
        show_error(app, SCREEN_EDITOR, true, "Not enough scratch memory to open a map.");
        return;
    }
    // The whole record is copied over below, so the mode has to be carried into it first.
    loaded->mode = app->game.mode;
    Status status;
    MapLoad result = map_load(&app->scratch, loaded, name, &status);
    if (result == MAP_LOADED) {
        app->game = *loaded;
        name_copy(editor->map_name, name);
        // Closed only on success: after a failure the prompt is still open for another name.
        editor->dialog = DIALOG_NONE;
        fields_from_game(app);
    } else if (result == MAP_MISSING) {
        show_error(app, SCREEN_EDITOR, false, "Map %.16s does not exist.", name);
    } else if (status.failed) {
        show_error_status(app, SCREEN_EDITOR, status);
    }
    app->scratch.top = top;
}

// "Save as..." and "Open...": the name box and the list of maps.
void name_prompt_frame(Platform *platform)
{
    // The box is set up anew each frame, but its text and focus persist from name_prompt_open
    // onwards.
    AppState *app = app_state(platform);
    EditorState *editor = &app->editor;
    TextBox *box = &editor->name_box;
    box->placeholder = "Map name";
    box->pos = Vec2{app->graphics.aspect / 2, 0.82f};
    // Leaves room for the terminator in the MAP_NAME_SIZE arrays the name is copied to.
    box->capacity = MAP_NAME_SIZE - 1;
    box->filter = filter_map_name;
    box->centered = true;

    char name[MAP_RESULT_NAME_SIZE];
    // In the "Open..." prompt `name` is read whatever the result is, so the picker has to leave a
    // terminated string there even when nothing was picked.
    PickResult pick = map_picker(platform, box, 0.1f, 0.75f, 0.75f, name);
    if (editor->dialog == DIALOG_SAVE_AS) {
        if (pick == PICK_EXISTING) {
            // The name waits in pending_name and map_name stays untouched until the answer is yes.
            // The question appears in the next frame, so the press that picked the map cannot also
            // answer it.
            name_copy(editor->pending_name, name);
            editor->dialog = DIALOG_OVERWRITE;
        } else if (pick == PICK_NEW) {
            // Return on an empty name closes the prompt and keeps the map's name
            if (name[0]) {
                // Must come before the save: with an empty map_name, editor_save would open this
                // prompt again instead of writing.
                name_copy(editor->map_name, name);
                editor_save(app, &platform->services);
            }
            editor->dialog = DIALOG_NONE;
        }
    } else if (name[0]) {
        // A typed name that matches no map only clears the box; the prompt stays open.
        if (pick == PICK_NEW)
            box->text[0] = 0;
        else if (pick == PICK_EXISTING)
            editor_open(app, name);
    }
}

void overwrite_prompt_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    EditorState *editor = &app->editor;
    float centre = g->aspect / 2;
    char question[64];
    snprintf(question, sizeof question, "Do you want to overwrite '%.15s'?", editor->pending_name);
    text_line_centered(&g->vertices, &g->font, question, Vec2{centre, 0.6f}, LIGHT_GREY);

    Button yes = {}, no = {};
    yes.text = "Yes";
    no.text = "No";
    yes.font = no.font = &g->font;
    yes.pos = Vec2{centre - 0.2f, 0.4f};
    no.pos = Vec2{centre + 0.2f, 0.4f};
    yes.centered = no.centered = true;
    const float YES_COLOR[4] = {0, 0.7f, 0, 1}, NO_COLOR[4] = {0.7f, 0, 0, 1};
    for (int k = 0; k < 4; k++) {
        yes.color[k] = YES_COLOR[k];
        no.color[k] = NO_COLOR[k];
    }
    // Both labels use the same font, so one batch with its texture serves the two buttons.
    textured_batch_begin(&g->vertices, g->font.texture);
    button_draw(&yes, g, app->input.mouse);
    button_draw(&no, g, app->input.mouse);
    textured_batch_end(&g->vertices);

    // Stops as soon as a button has answered, so a second press in the same frame cannot save
    // twice.
    for (uint32_t i = 0; i < platform->event_count && editor->dialog == DIALOG_OVERWRITE; i++) {
        const PlatformEvent &ev = platform->events[i];
        if (button_clicked(&yes, g, ev)) {
            // name_copy has terminated pending_name within its size, so copying the full array is
            // enough.
            memcpy(editor->map_name, editor->pending_name, MAP_NAME_SIZE);
            editor_save(app, &platform->services);
            editor->dialog = DIALOG_NONE;
        } else if (button_clicked(&no, g, ev)) {
            editor->dialog = DIALOG_NONE;
        }
    }
}

void prompt_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    Graphics *g = &app->graphics;
    // A copy, so the switch below runs the prompt whose title was drawn even if that prompt
    // changes `dialog` on the way.
    int32_t dialog = app->editor.dialog;
    // Also guards the index into PROMPT_TITLES.
    if (dialog <= DIALOG_NONE || dialog > DIALOG_OVERWRITE)
        return;
    float centre = g->aspect / 2;
    const float PANEL[4] = {0.05f, 0.05f, 0.08f, 0.9f};
    untextured_quad(&g->vertices, centre - 0.4f, 0.1f, centre + 0.4f, 0.9f, PANEL);
    vertex_begin(&g->vertices, GL_QUADS);
    vertex_color(&g->vertices, LIGHT_GREY[0], LIGHT_GREY[1], LIGHT_GREY[2], LIGHT_GREY[3]);
    draw_rect_outline(&g->vertices, centre - 0.4f, 0.1f, 0.8f, 0.8f, pixel_size(g));
    vertex_end(&g->vertices);
    text_line_centered(&g->vertices, &g->font, PROMPT_TITLES[dialog], Vec2{centre, 0.875f}, LIGHT_GREY);

    switch (dialog) {
    // Only drawn here; editor_frame closes the notice on the next press.
    case DIALOG_UNSAVED:
        text_line_centered(&g->vertices, &g->font, "Either save or press Ctrl+Shift+N to discard changes.",
                           Vec2{centre, 0.45f}, LIGHT_GREY);
        break;
    case DIALOG_OVERWRITE:
        overwrite_prompt_frame(platform);
        break;
    default:
        name_prompt_frame(platform);
        break;
    }
}

}  // namespace

// The number fields start out empty, and the first editor_frame fills them with its refill texts.
void editor_start(AppState *app)
{
    app->editor = EditorState{};
    game_init_default(&app->game);
}

// Applies the current tool to the one hex under a pixel position; outside the map area or the grid
// it does nothing. `buttons` is a mask, so that a press and a drag look alike here.
void editor_apply_tool(AppState *app, int32_t x, int32_t y, uint32_t buttons)
{
    EditorState *editor = &app->editor;
    Game *game = &app->game;
    float height = float(app->graphics.window_height);
    Vec2 point = {float(x) / height, float(y) / height};
    HexPos hex = map_hex_at(app, point);
    if (!hex_in_grid(game, hex))
        return;
    // left wins over right; the middle button does nothing
    bool left = (buttons & MOUSE_LEFT_BIT) != 0, right = !left && (buttons & MOUSE_RIGHT_BIT) != 0;
    // Cells are stored row by row: on a map 10 wide, hex (3, 2) is cell 23. The references let the
    // cases below compare and overwrite in place.
    uint8_t &tile = game->tiles[hex.y * game->width + hex.x];
    uint8_t &object = game->objects[hex.y * game->width + hex.x];
    bool marked = false;
    switch (editor->tool) {
    case TOOL_TILES:
        if (left) {
            // Compared before the write, so painting a tile with the kind it already has does not
            // mark the map as changed.
            marked = tile != editor->tile_kind;
            tile = editor->tile_kind;
        } else if (right) {
            // Removing a tile takes the zelk on it along, since zelks are placed only on tiles.
            // The test must come before the removal, after which there would be no zelk to find.
            marked = tile != 0 || zelk_at(game, hex);
            remove_zelk_at(game, hex);
            tile = 0;
        }
        break;
    case TOOL_ZELKS:
        if (left && tile) {
            // at the limit the click still counts as a change
            marked = true;
            // Taking the old zelk away first keeps a hex to one zelk, and frees a slot so that one
            // can be replaced even at the limit.
            remove_zelk_at(game, hex);
            if (game->zelk_count < MAX_ZELKS)
                game->zelks[game->zelk_count++] = Zelk{hex, HexPos{0, 0}, editor->zelk_player, 0};
        } else if (right) {
            marked = zelk_at(game, hex) != nullptr;
            remove_zelk_at(game, hex);
        }
        break;
    case TOOL_OBJECTS:
        if (left) {
            marked = object != editor->object_kind;
            object = editor->object_kind;
        } else if (right) {
            marked = object != 0;
            object = 0;
        }
        break;
    default:
        break;
    }
    if (marked)
        editor->unsaved_changes = true;
}

// Adding on the left or at the bottom shifts the contents; the right and top amounts only move the
// far edges. On a map 10 wide, add_left = 1 makes 11 columns and old column 0 becomes column 1.
void editor_resize(AppState *app, int32_t add_left, int32_t add_right, int32_t add_bottom, int32_t add_top)
{
    Game *game = &app->game;
    int32_t old_width = game->width, old_height = game->height;
    int32_t width = old_width + add_left + add_right, height = old_height + add_bottom + add_top;
    // A size out of range is refused without a message and the map stays as it is.
    if (width < 1 || width > MAX_GRID_SIZE || height < 1 || height > MAX_GRID_SIZE)
        return;

    uint32_t top = app->scratch.top;
    uint64_t cells = uint64_t(width) * uint64_t(height);
    // The new grids are built aside because a changed width moves the cells to other indices, and
    // copying in place could overwrite cells not yet read.
    uint8_t *tiles = static_cast<uint8_t *>(scratch_alloc(&app->scratch, cells));
    uint8_t *objects = static_cast<uint8_t *>(scratch_alloc(&app->scratch, cells));
    // Nothing in the map has been touched so far, so giving up here leaves it whole.
    if (!tiles || !objects) {
        app->scratch.top = top;
        return;
    }
    // new cells are tiles without objects; the old ones keep theirs
    memset(tiles, 1, cells);
    for (int32_t y = 0; y < old_height; y++) {
        int32_t to_y = y + add_bottom;
        // With add_bottom = -1, row 0 maps to -1 and is dropped; a smaller top drops rows at the
        // other end.
        if (to_y < 0 || to_y >= height)
            continue;
        for (int32_t x = 0; x < old_width; x++) {
            int32_t to_x = x + add_left;
            if (to_x < 0 || to_x >= width)
                continue;
            // The two sides use different row lengths, the new width for the target and the old
            // one for the source.
            tiles[to_y * width + to_x] = game->tiles[y * old_width + x];
            objects[to_y * width + to_x] = game->objects[y * old_width + x];
        }
    }

    for (uint32_t i = 0; i < game->zelk_count;) {
        Zelk &zelk = game->zelks[i];
        // Signed arithmetic, so that a zelk pushed past the left or bottom edge shows up as
        // negative instead of wrapping in its 16-bit position.
        int32_t x = int32_t(zelk.pos.x) + add_left, y = int32_t(zelk.pos.y) + add_bottom;
        if (x < 0 || x >= width || y < 0 || y >= height) {
            swap_remove(game->zelks, &game->zelk_count, i);  // the slot is examined again
            continue;
        }
        zelk.pos = HexPos{uint16_t(x), uint16_t(y)};
        i++;
    }

    // Size and cells are replaced together, after the last step that can fail.
    game->width = uint16_t(width);
    game->height = uint16_t(height);
    memcpy(game->tiles, tiles, cells);
    memcpy(game->objects, objects, cells);
    app->scratch.top = top;
}

void editor_save(AppState *app, const PlatformServices *services)
{
    EditorState *editor = &app->editor;
    // Taking the focus away first keeps editor_event from marking the map as changed again at the
    // next event after a save.
    editor->turn_points_box.focused = false;
    editor->increment_box.focused = false;
    // Clamped before the conversion because a field may still hold half-typed text: a lone "-" is
    // saved as 25. The values then lie within the ranges at the top.
    points_field_clamp(&editor->turn_points_box);
    increment_field_clamp(&editor->increment_box);
    app->game.turn_points = uint16_t(field_value(&editor->turn_points_box));
    app->game.turn_points_increment = int16_t(field_value(&editor->increment_box));

    // An unnamed map cannot be written yet. The prompt sets map_name and calls this function
    // again.
    if (!editor->map_name[0]) {
        name_prompt_open(editor, DIALOG_SAVE_AS);
        return;
    }
    // The unsaved marker is cleared only after a successful write; a failure shows the error and
    // keeps the marker.
    Status status = map_save(services, &app->scratch, editor->map_name, &app->game);
    if (status.failed)
        show_error_status(app, SCREEN_EDITOR, status);
    else
        editor->unsaved_changes = false;
}

void editor_frame(Platform *platform)
{
    AppState *app = app_state(platform);
    EditorState *editor = &app->editor;
    Button resize[RESIZE_BUTTON_COUNT];
    // Can be built before the events: the layout depends on the window's aspect, not on the grid,
    // so a resize during the loop leaves the buttons where they are.
    resize_buttons_build(app, resize);
    number_field_setup(&editor->turn_points_box, app, 0.95f, "150");
    number_field_setup(&editor->increment_box, app, 0.9f, "25");
    // the wheel, the arrows and Home are the map's while no prompt needs them
    if (editor->dialog == DIALOG_NONE)
        board_view_frame(platform, &app->game, MAP_LOWER_LEFT, map_upper_right(app));

    for (uint32_t i = 0; i < platform->event_count; i++) {
        const PlatformEvent &ev = platform->events[i];
        // `dialog` is read again for each event, as the one before may have opened or closed a
        // prompt. Pressing Ctrl counts as a press too: it closes the notice, and the Shift and N
        // that follow reach editor_key and discard the changes.
        if (editor->dialog == DIALOG_UNSAVED) {
            // the notice takes the next press and nothing else
            if (ev.kind == EVENT_KEY_DOWN || ev.kind == EVENT_MOUSE_DOWN)
                editor->dialog = DIALOG_NONE;
        } else if (editor->dialog == DIALOG_NONE) {
            editor_event(app, &platform->services, resize, ev);
        }
        // with another prompt open the events are the prompt's, below
    }

    // Drawn after the events so that this frame shows its own edits; the prompt comes last to lie
    // on top.
    editor_draw(app, resize);
    prompt_frame(platform);
}
