/*
 * Computes signed distances from a point to simple shapes: negative inside, zero on the edge,
 * positive outside. The functions keep no state, so callers can combine or offset results, as
 * `zelk_draw` does when it subtracts 6 to widen the ears and feet. `sd_ellipse` returns an
 * estimate.
 */
#include "tools/spritesheet/paint.h"

namespace {

const float TAU = 6.28318531f;

Vec2 turned(Vec2 v, float radians)
{
    float c = cosf(radians), s = sinf(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

float sd_circle(Vec2 p, Vec2 centre, float radius)
{
    return length(p - centre) - radius;
}

float sd_ellipse(Vec2 p, Vec2 centre, Vec2 radii, float turn_radians)
{
    // Turning the point backwards leaves the ellipse aligned with the axes.
    Vec2 q = turned(p - centre, -turn_radians);
    Vec2 scaled = {q.x / radii.x, q.y / radii.y};
    Vec2 scaled_twice = {scaled.x / radii.x, scaled.y / radii.y};
    float k0 = length(scaled), k1 = length(scaled_twice);
    if (k1 == 0)
        return -fminf(radii.x, radii.y);
    // the implicit function divided by its gradient's length
    return k0 * (k0 - 1) / k1;
}

float sd_rounded_box(Vec2 p, Vec2 centre, Vec2 half_size, float corner_radius)
{
    // Shrinking the box by the radius, then subtracting it below, keeps the rounded shape within
    // `half_size`.
    Vec2 q = {fabsf(p.x - centre.x) - half_size.x + corner_radius,
              fabsf(p.y - centre.y) - half_size.y + corner_radius};
    Vec2 outside = {fmaxf(q.x, 0), fmaxf(q.y, 0)};
    return length(outside) + fminf(fmaxf(q.x, q.y), 0) - corner_radius;
}

float sd_capsule(Vec2 p, Vec2 a, Vec2 b, float radius)
{
    Vec2 pa = p - a, ba = b - a;
    float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h) - radius;
}

float sd_polygon(Vec2 p, const Vec2 *v, int n)
{
    float nearest = dot(p - v[0], p - v[0]);
    float sign = 1;
    for (int i = 0, j = n - 1; i < n; j = i, i++) {
        Vec2 edge = v[j] - v[i], w = p - v[i];
        Vec2 off = w - edge * clamp01(dot(w, edge) / dot(edge, edge));
        nearest = fminf(nearest, dot(off, off));
        // crossing count along a horizontal ray decides inside or out
        bool above_i = p.y >= v[i].y, below_j = p.y < v[j].y;
        // The half-open height tests count a vertex level with `p` once; either winding works.
        bool left = edge.x * w.y > edge.y * w.x;
        if ((above_i && below_j && left) || (!above_i && !below_j && !left))
            sign = -sign;
    }
    return sign * sqrtf(nearest);
}

float sd_arc(Vec2 p, Vec2 centre, float radius, float from, float to, float half_width)
{
    Vec2 q = p - centre;
    // fmodf keeps the dividend's sign, hence the added turns. With `from` 3.67 and `to` 5.76,
    // straight down gives -1.57 - 3.67 + 12.57 = 7.33, wrapped to 1.04, within the 2.09 span.
    float along = fmodf(atan2f(q.y, q.x) - from + 2 * TAU, TAU);
    if (along <= to - from)
        return fabsf(length(q) - radius) - half_width;
    Vec2 start = centre + Vec2{cosf(from), sinf(from)} * radius;
    Vec2 end = centre + Vec2{cosf(to), sinf(to)} * radius;
    return fminf(length(p - start), length(p - end)) - half_width;
}
