// Zoom and pan over a fitted board: the wheel zooms around the mouse, the
// arrow keys pan, Home fits the board again. The view only changes where the
// grid is drawn (hex_size, view_x, view_y), so drawing and hit tests follow
// it exactly.
#include "render/render.h"

#include <math.h>

namespace {

// Half the area, and its middle.
struct Area {
    Vec2 middle, half;
};

Area area_of(Vec2 lower_left, Vec2 upper_right)
{
    Vec2 half = {(upper_right.x - lower_left.x) / 2, (upper_right.y - lower_left.y) / 2};
    return Area{{lower_left.x + half.x, lower_left.y + half.y}, half};
}

float fitted_hex_size(const Game *game, Vec2 lower_left, Vec2 upper_right)
{
    return grid_placement(game->width, game->height, lower_left, upper_right).hex_size;
}

// In until a hex stands a tenth of the window high; never out past the
// fitted view.
float zoom_within_limits(float zoom, float fitted_r)
{
    float deepest = fitted_r > 0 ? VIEW_DEEPEST_HEX_HEIGHT / (HEX_SQRT3 * fitted_r) : 1;
    if (zoom > deepest)
        zoom = deepest;
    return zoom > 1 ? zoom : 1;
}

// The point shown mid-area stays on the grid, so at most half the area
// shows what lies beyond an edge; nothing else holds the view, so a zoom
// keeps the point under the mouse where it is.
float centre_clamped(float centre, float grid_extent)
{
    return centre < 0 ? 0 : centre > grid_extent ? grid_extent : centre;
}

}  // namespace

void board_view_apply(Game *game, Vec2 lower_left, Vec2 upper_right)
{
    float fitted_r = fitted_hex_size(game, lower_left, upper_right);
    BoardView *view = &game->view;
    view->zoom = zoom_within_limits(view->zoom, fitted_r);
    if (view->zoom <= 1) {
        board_view_reset(game);
        grid_fit(game, lower_left, upper_right);
        return;
    }
    Area area = area_of(lower_left, upper_right);
    float r = fitted_r * view->zoom;
    // the grid's size in hex sizes
    view->centre_x = centre_clamped(view->centre_x, (3 * float(game->width) + 1) / 2);
    view->centre_y = centre_clamped(view->centre_y, HEX_HALF_HEIGHT * (2 * float(game->height) + 1));
    game->hex_size = r;
    game->view_x = area.middle.x - r * view->centre_x;
    game->view_y = area.middle.y - r * view->centre_y;
}

void board_view_zoom_at(Game *game, Vec2 lower_left, Vec2 upper_right, Vec2 point, float factor)
{
    board_view_apply(game, lower_left, upper_right);
    // the grid point under `point`, in hex sizes, stays under it
    float r = game->hex_size;
    if (r <= 0)
        return;
    Vec2 held = {(point.x - game->view_x) / r, (point.y - game->view_y) / r};
    float fitted_r = fitted_hex_size(game, lower_left, upper_right);
    BoardView *view = &game->view;
    view->zoom = zoom_within_limits(view->zoom * factor, fitted_r);
    float zoomed_r = fitted_r * view->zoom;
    Area area = area_of(lower_left, upper_right);
    view->centre_x = held.x + (area.middle.x - point.x) / zoomed_r;
    view->centre_y = held.y + (area.middle.y - point.y) / zoomed_r;
    board_view_apply(game, lower_left, upper_right);
}

void board_view_pan(Game *game, Vec2 lower_left, Vec2 upper_right, Vec2 shift)
{
    board_view_apply(game, lower_left, upper_right);
    float r = game->hex_size;
    if (r <= 0 || game->view.zoom <= 1)
        return;
    // the picture moves by `shift`: the point shown mid-area moves against it
    game->view.centre_x -= shift.x / r;
    game->view.centre_y -= shift.y / r;
    board_view_apply(game, lower_left, upper_right);
}

void board_view_reset(Game *game)
{
    game->view = BoardView{1, 0, 0};
}

void board_view_frame(const Platform *platform, Game *game, Vec2 lower_left, Vec2 upper_right)
{
    // each arrow shows more of its side: the picture moves the other way
    static const struct {
        Key key;
        Vec2 picture;
    } ARROWS[4] = {{KEY_LEFT, {1, 0}}, {KEY_RIGHT, {-1, 0}}, {KEY_UP, {0, -1}}, {KEY_DOWN, {0, 1}}};

    float height = float(platform->window_height);
    Vec2 mouse = {float(platform->mouse_x) / height, float(platform->mouse_y) / height};
    for (uint32_t i = 0; i < platform->event_count; i++) {
        const PlatformEvent &ev = platform->events[i];
        if (ev.kind == EVENT_WHEEL && ev.wheel_y != 0)
            board_view_zoom_at(game, lower_left, upper_right, mouse, powf(VIEW_ZOOM_STEP, float(ev.wheel_y)));
        if (ev.kind == EVENT_KEY_DOWN && ev.key == KEY_HOME)
            board_view_reset(game);
        // a press released within the frame still moves the picture a step
        for (const auto &arrow : ARROWS)
            if (ev.kind == EVENT_KEY_DOWN && ev.key == arrow.key && !platform->key_down[arrow.key])
                board_view_pan(game, lower_left, upper_right,
                               {arrow.picture.x * VIEW_PAN_TAP, arrow.picture.y * VIEW_PAN_TAP});
    }
    // a held arrow glides
    float glide = VIEW_PAN_SPEED * float(platform->dt);
    for (const auto &arrow : ARROWS)
        if (platform->key_down[arrow.key])
            board_view_pan(game, lower_left, upper_right, {arrow.picture.x * glide, arrow.picture.y * glide});
    board_view_apply(game, lower_left, upper_right);
}
