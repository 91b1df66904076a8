// Inside the generator: the signed-distance shapes and the painter that the
// picture files draw with. Distances are in sheet pixels, negative inside.
#pragma once

#include <math.h>

#include <functional>
#include <initializer_list>

#include "tools/spritesheet/spritesheet.h"

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return sqrtf(dot(a, a)); }
inline float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// A channel in 0..1 as the nearest of 0..255.
inline uint8_t to_byte(float v) { return (uint8_t)(clamp01(v) * 255 + 0.5f); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }

float sd_circle(Vec2 p, Vec2 centre, float radius);
// Close to the true distance near the edge, which is all anti-aliasing needs.
float sd_ellipse(Vec2 p, Vec2 centre, Vec2 radii, float turn_radians = 0);
float sd_rounded_box(Vec2 p, Vec2 centre, Vec2 half_size, float corner_radius);
float sd_capsule(Vec2 p, Vec2 a, Vec2 b, float radius);
// Any simple polygon, corners in either order.
float sd_polygon(Vec2 p, const Vec2 *corners, int count);
inline float sd_polygon(Vec2 p, std::initializer_list<Vec2> corners)
{
    return sd_polygon(p, corners.begin(), (int)corners.size());
}
// A stroke along a circular arc from `from` to `to` radians, counter-clockwise.
float sd_arc(Vec2 p, Vec2 centre, float radius, float from, float to, float half_width);

inline float sd_union(float a, float b) { return a < b ? a : b; }
inline float sd_intersect(float a, float b) { return a > b ? a : b; }
inline float sd_subtract(float a, float b) { return sd_intersect(a, -b); }

// One picture's rectangle of the canvas; pictures draw in its own pixels,
// origin at its lower-left corner, y up.
struct Picture {
    Canvas *canvas;
    SheetRect rect;
};

using Shape = std::function<float(Vec2)>;
using Shade = std::function<Color(Vec2)>;

inline Color grey(float lightness, float alpha = 1) { return {lightness, lightness, lightness, alpha}; }

// The dark rim every picture has, so that it reads on light and dark ground.
const Color OUTLINE = grey(0.16f);

// Lays the shape over what is there. `edge` is the width of the soft border
// in pixels: 1 is plain anti-aliasing, more blurs (shadows, glows).
void paint(const Picture &picture, const Shape &shape, const Shade &shade, float edge = 1);
void paint(const Picture &picture, const Shape &shape, Color color, float edge = 1);
// The shape grown by `width` in the outline colour, then the shape itself.
void paint_outlined(const Picture &picture, const Shape &shape, float width, const Shade &shade);

// The canvas in straight colours, where every transparent pixel takes the
// colour of the nearest painted one (its alpha stays 0), so that filtering
// and mipmaps do not darken the soft edges.
std::vector<Color> canvas_straight_colors(const Canvas &canvas);

void zelk_draw(const Picture &picture);
void rock_draw(const Picture &picture);
void move_arrow_draw(const Picture &picture);
void attack_arrow_draw(const Picture &picture);
void box_draw(const Picture &picture);
void box_checked_draw(const Picture &picture);
void left_arrow_draw(const Picture &picture);
