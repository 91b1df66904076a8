// Where hexes are on screen, which hex is under a point, and how a grid
// fits a rectangle.
#include "render/render.h"

#include <math.h>

const float PLAYER_COLORS[2][4] = {{0.5f, 0.4f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.4f, 1.0f}};
const float TILE_COLORS[3][3] = {{0.7f, 0.6f, 0.6f}, {0.7f, 0.7f, 0.6f}, {0.6f, 0.6f, 0.7f}};

// Colour index by row mod 3 (down) and column parity (across).
static const uint8_t TILE_COLORING[3][2] = {{0, 1}, {2, 0}, {1, 2}};

uint32_t tile_color_index(uint32_t column, uint32_t row)
{
    return TILE_COLORING[row % 3][column & 1];
}

// Odd columns, -1 included, sit half a hex higher: picking relies on the
// same parity rule, and negative columns are never drawn.
static bool column_shifted(int32_t column)
{
    return (column & 1) != 0;
}

Vec2 hex_center(int32_t column, int32_t row, float r, Vec2 origin)
{
    float h = r * HEX_HALF_HEIGHT;
    float y = origin.y + h + 2 * h * float(row);
    if (column_shifted(column))
        y += h;
    return Vec2{origin.x + r + 1.5f * r * float(column), y};
}

static float distance_squared(Vec2 a, Vec2 b)
{
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

HexPos hex_at_point(Vec2 point, float r, Vec2 origin)
{
    if (r == 0)
        return HEX_NONE;
    float h = r * HEX_HALF_HEIGHT;
    // the strip from a hex's left shoulder to its right corner belongs to this
    // column or to two hexes of the next one
    int32_t column = int32_t(floorf((point.x - origin.x - 0.5f * r) / (1.5f * r)));
    float dy = point.y - origin.y;
    if (column_shifted(column))
        dy -= h;
    int32_t row = int32_t(floorf(dy / (2 * h)));
    int32_t next_row = column_shifted(column) ? row + 1 : row - 1;
    const int32_t candidates[3][2] = {{column, row}, {column + 1, row}, {column + 1, next_row}};

    // the nearest centre; a tie goes to the earlier candidate
    int best = 0;
    float best_distance = 0;
    for (int i = 0; i < 3; i++) {
        Vec2 centre = hex_center(candidates[i][0], candidates[i][1], r, origin);
        float d = distance_squared(point, centre);
        if (i == 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return HexPos{uint16_t(candidates[best][0]), uint16_t(candidates[best][1])};
}

GridPlacement grid_placement(int32_t columns, int32_t rows, Vec2 lower_left, Vec2 upper_right)
{
    float dx = upper_right.x - lower_left.x, dy = upper_right.y - lower_left.y;
    float w = float(columns), h = float(rows);
    float by_width = 2 * dx / (3 * w + 1);
    float by_height = dy / (2 * h + 1) * HEX_INV_HALF_HEIGHT;
    float r = by_width < by_height ? by_width : by_height;
    return GridPlacement{r, {lower_left.x + dx / 2 - r * (3 * w + 1) / 4,
                             lower_left.y + dy / 2 - r * HEX_SQRT3 * (h + 0.5f) / 2}};
}

void grid_fit(Game *game, Vec2 lower_left, Vec2 upper_right)
{
    GridPlacement fit = grid_placement(game->width, game->height, lower_left, upper_right);
    game->hex_size = fit.hex_size;
    game->view_x = fit.origin.x;
    game->view_y = fit.origin.y;
}
