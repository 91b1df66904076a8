#include "tools/spritesheet/paint.h"

// A boulder with a smaller stone and a pebble before it, 256 x 256. Flat
// facets in four greys, lit from the upper left, read as stone once the game
// tints them brown.
namespace {

float boulder(Vec2 p)
{
    return sd_polygon(p, {{44, 58}, {46, 122}, {82, 176}, {132, 196}, {180, 174},
                          {200, 118}, {190, 58}}) - 8;
}

float stone(Vec2 p)
{
    return sd_polygon(p, {{160, 38}, {164, 82}, {194, 104}, {226, 88}, {234, 42}}) - 7;
}

float pebble(Vec2 p)
{
    return sd_ellipse(p, {54, 40}, {24, 15});
}

// a facet is the part of a stone inside a hand-drawn region
Shape facet(Shape stone_shape, std::initializer_list<Vec2> region)
{
    std::vector<Vec2> corners(region);
    return [=](Vec2 p) {
        return sd_intersect(stone_shape(p), sd_polygon(p, corners.data(), (int)corners.size()));
    };
}

void crack_draw(const Picture &picture, std::initializer_list<Vec2> points)
{
    std::vector<Vec2> v(points);
    paint(picture, [=](Vec2 p) {
        float d = 1e9f;
        for (size_t i = 1; i < v.size(); i++)
            d = fminf(d, sd_capsule(p, v[i - 1], v[i], 2.2f));
        return d;
    }, grey(0.3f));
}

}  // namespace

void rock_draw(const Picture &picture)
{
    paint(picture, [](Vec2 p) { return sd_ellipse(p, {132, 40}, {112, 22}); }, grey(0, 0.35f), 14);

    paint_outlined(picture, boulder, 6, [](Vec2) { return grey(0.7f); });
    paint(picture, facet(boulder, {{20, 200}, {150, 230}, {240, 170}, {150, 138}, {96, 132}}), grey(1));
    paint(picture, facet(boulder, {{0, 30}, {0, 180}, {96, 132}, {104, 30}}), grey(0.84f));
    paint(picture, facet(boulder, {{150, 138}, {240, 170}, {240, 30}, {166, 30}}), grey(0.54f));
    crack_draw(picture, {{118, 124}, {128, 100}, {120, 78}});
    crack_draw(picture, {{60, 112}, {74, 98}});

    paint_outlined(picture, stone, 6, [](Vec2) { return grey(0.68f); });
    paint(picture, facet(stone, {{150, 90}, {190, 120}, {240, 96}, {200, 74}, {166, 70}}), grey(0.95f));
    paint(picture, facet(stone, {{200, 74}, {240, 96}, {240, 30}, {206, 30}}), grey(0.52f));

    paint_outlined(picture, pebble, 5, [](Vec2) { return grey(0.7f); });
    paint(picture, [](Vec2 p) { return sd_intersect(pebble(p), 44 - p.y); }, grey(0.92f));
}
